/*
 * Builds and keeps the filter tab's panel of attribute sections. The constructor and timerCallback
 * reload attributes and catalogue rows through the processor, rebuild its value indexes, recreate
 * both property panels and fill them through buildFilterSections. buildFilterSections counts each
 * value of every in-filter column into processor tables (filterSectionValues,
 * filterSectionCounts), drops ticks of values that vanished, and lists the ticked ones in
 * selectedFilterEntries, which buildSelectedSection and resized read. Rows and buttons change the
 * shared selection state only under the processor's stateLock, and a row click goes through
 * postRebuild so the rows are replaced after its handler returns. Header presses are caught
 * through a mouse listener; their open or closed choice is kept against the panel's own toggling
 * and stored as openness text.
 */
#include "mainwindow/FilterPanel.h"
#include "catalogue/NaturalOrder.h"
#include "core/PluginProcessor.h"
#include "core/StateChunk.h"
#include "mainwindow/FilterValueRow.h"
#include "mainwindow/LookAndFeel.h"

#include <algorithm>
#include <unordered_map>

namespace
{
    // Attribute row texts by position.
    constexpr int attIdEntry = 0, attNameEntry = 1, inFilterEntry = 4;

    // An attribute that gets a section: its id keys the selection groups and row names, and its
    // name is the section title and is matched against index columns.
    struct Section
    {
        juce::String attId, attName;
    };

    // Orders the list by NaturalOrder; stable_sort keeps entries that compare equal in their
    // previous order.
    void sortNaturally (juce::StringArray& list)
    {
        const NaturalOrder order;
        std::stable_sort (list.begin(), list.end(), [&order] (const juce::String& a, const juce::String& b)
        {
            return order.compare (a, b) < 0;
        });
    }

    // Reads the integer after the last "_": "a_b_3" gives 3. An entry with no "_" is parsed whole,
    // and text with no leading number gives 0.
    int numberAfterLastUnderscore (const juce::String& entry)
    {
        return entry.fromLastOccurrenceOf ("_", false, false).getIntValue();
    }
}

// Rows at positions 0, 1, 2, 4, 5 and 9 never get a section, whatever their in-filter flag; every
// other position can.
bool myFilterAttributesClass::isFilterablePosition (int position) noexcept
{
    return position != 0 && position != 1 && position != 2 && position != 4 && position != 5 && position != 9;
}

myFilterAttributesClass::myFilterAttributesClass (SablecordAudioProcessor* p)
    : juce::Component ("FILTERS"), processor (p)
{
    auto& proc = *processor;
    // The timer polls filtersNeedRefresh every refreshPeriodMs; its first tick comes after this
    // constructor has already built the sections.
    startTimer (refreshPeriodMs);

    // Counts and index left from an earlier panel are dropped before this one rebuilds them.
    proc.filterSectionCounts.clear();
    proc.filterValueIndex.clear();

    addAndMakeVisible (resetButton);
    resetButton.setName ("btnReset");
    resetButton.addListener (this);
    resetButton.setButtonText ("RESET");
    resetButton.setTooltip ("Reset all selected filters");
    resetButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

    // The rule is copied under stateLock and used after the lock is released.
    juce::String rule;
    {
        const juce::ScopedLock sl (proc.stateLock);
        rule = proc.logicalOrAnd;
    }

    logicalSwitch.setName ("b_logicalOrAnd");
    addAndMakeVisible (logicalSwitch);
    logicalSwitch.addListener (this);
    // The button shows the rule a click switches to: with AND stored it reads "OR" and starts
    // toggled on; with anything else it reads "AND" and starts off.
    logicalSwitch.setButtonText (rule == "AND" ? "OR" : "AND");
    logicalSwitch.setToggleState (rule == "AND", juce::dontSendNotification);
    logicalSwitch.setTooltip ("Logical OR/AND switch. AND - resulting files should have all selected values, "
                              "OR - resulting files can have at least one.");
    logicalSwitch.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    logicalSwitch.setClickingTogglesState (true);

    // loadAttributes runs outside the lock; the block below reads its attributeRows under it.
    proc.loadAttributes();
    {
        const juce::ScopedLock sl (proc.stateLock);

        if (proc.toggleButtonsState == nullptr)
            proc.toggleButtonsState = std::make_unique<juce::XmlElement> ("TOGGLEBTNSSTATE");

        // Each in-filter attribute gets an empty child if its id is a valid XML name and is not
        // yet a child tag (compared ignoring case); this pass does not check isFilterablePosition.
        for (auto* attribute : proc.attributeRows)
        {
            if ((*attribute)[inFilterEntry] != "1")
                continue;

            const auto attId = (*attribute)[attIdEntry];
            bool found = false;

            for (auto* child : proc.toggleButtonsState->getChildIterator())
                found = found || child->getTagName().equalsIgnoreCase (attId);

            if (! found && juce::XmlElement::isValidXmlName (attId))
                proc.toggleButtonsState->createNewChildElement (attId);
        }

        // The mirror is updated while the lock is still held.
        proc.mirrorFilterSelections();
    }

    // Rows come first because the value and search indexes are built from them; the visible rows
    // and combo values follow. rebuildVisibleRows runs here but not in timerCallback.
    proc.loadCatalogueRows();
    proc.buildFilterValueIndex();
    proc.buildSearchValueIndex();
    proc.rebuildVisibleRows();
    proc.collectComboValues();

    // The panels must exist before buildFilterSections, which adds sections to both and may hide
    // selectedPanel; restoreOpenness then applies the stored state to those sections.
    makePanels();
    // Small enough for the line to fit its 10 pixels whole instead of being cut to "...".
    dividerLabel.setText ("________________________", juce::dontSendNotification);
    dividerLabel.setFont (juce::Font (9.0f));
    dividerLabel.setMinimumHorizontalScale (0.5f);
    dividerLabel.setBorderSize ({});
    dividerLabel.setJustificationType (juce::Justification::bottomLeft);
    addAndMakeVisible (dividerLabel);

    buildFilterSections();
    restoreOpenness();
    resized();
}

myFilterAttributesClass::~myFilterAttributesClass()
{
    // Stopped first so no timer callback reaches a half-destroyed panel.
    stopTimer();

    // This component listens to the panel and all its children; it is unregistered before the
    // members destroy the panels.
    if (sectionsPanel != nullptr)
        sectionsPanel->removeMouseListener (this);

    resetButton.removeListener (this);
    logicalSwitch.removeListener (this);
}

void myFilterAttributesClass::makePanels()
{
    // The old panel is deleted by the reassignment below, so this listener is removed from it
    // first.
    if (sectionsPanel != nullptr)
        sectionsPanel->removeMouseListener (this);

    // The old rows go with their panels.
    sectionsPanel = std::make_unique<juce::PropertyPanel>();
    sectionsPanel->setMessageWhenEmpty ({});
    addAndMakeVisible (*sectionsPanel);
    // With true, presses on any child of the panel, such as a section header, also reach
    // mouseDown.
    sectionsPanel->addMouseListener (this, true);

    selectedPanel = std::make_unique<juce::PropertyPanel>();
    selectedPanel->setMessageWhenEmpty ({});
    addAndMakeVisible (*selectedPanel);

    // The divider stays above the panels' backgrounds.
    dividerLabel.toFront (false);
}

//==============================================================================
void myFilterAttributesClass::timerCallback()
{
    auto& proc = *processor;

    // A job pumping the message loop writes the tables; its end flags the refresh again.
    if (! proc.filtersNeedRefresh || proc.modalJobsRunning.load() > 0)
        return;

    // The section tables and the index are emptied here; loadAttributes and the rebuild below
    // refill them.
    proc.filterSectionValues.clear();
    proc.filterValueIndex.clear();
    proc.loadAttributes();
    {
        const juce::ScopedLock sl (proc.stateLock);
        proc.mirrorFilterSelections();
    }

    // The column names come with the rows: after a column was deleted the values are read
    // under the names the file now gives them.
    if (proc.rowsNeedReload)
    {
        // rowsNeedReload is cleared only after the rows have been loaded.
        proc.loadCatalogueRows();
        proc.rowsNeedReload = false;
    }

    proc.buildFilterValueIndex();
    proc.buildSearchValueIndex();
    proc.collectComboValues();

    // Same rebuild order as the constructor, minus rebuildVisibleRows.
    makePanels();
    buildFilterSections();
    restoreOpenness();
    resized();

    // Cleared only after a full rebuild; the early return above leaves it set, so a later tick
    // retries.
    proc.filtersNeedRefresh = false;
}

void myFilterAttributesClass::postRebuild()
{
    // While one rebuild is queued, further clicks queue none; the flag is cleared when the queued
    // call runs.
    if (rebuildPosted)
        return;

    rebuildPosted = true;
    // The SafePointer becomes null if the panel is deleted before the message loop reaches the
    // call, which then does nothing.
    juce::Component::SafePointer<myFilterAttributesClass> self (this);

    juce::MessageManager::callAsync ([self]
    {
        if (self == nullptr)
            return;

        self->rebuildPosted = false;
        // Setting the flag makes timerCallback rebuild now, unless a modal job is running; then
        // the flag waits for a later tick.
        self->processor->filtersNeedRefresh = true;
        self->timerCallback();
    });
}

//==============================================================================
void myFilterAttributesClass::buildFilterSections()
{
    auto& proc = *processor;
    // Both tables are emptied; when sections exist they end with one entry per section, index s
    // matching sections[s].
    proc.filterSectionValues.clear();
    proc.filterSectionCounts.clear();

    juce::Array<Section> sections;

    for (int i = 0; i < proc.attributeRows.size(); ++i)
    {
        const auto& attribute = *proc.attributeRows.getUnchecked (i);

        if (isFilterablePosition (i) && attribute[inFilterEntry] == "1")
            sections.add ({ attribute[attIdEntry], attribute[attNameEntry] });
    }

    // With no sections, nothing is added to sectionsPanel and the tables stay empty.
    if (sections.isEmpty())
    {
        // Ticks listed from an earlier catalogue would show in a "Selected" section of nothing.
        proc.selectedFilterEntries.clear();
        selectedPanel->setVisible (false);
        return;
    }

    // For each section, a value's text maps to its index in that section's values and counts,
    // which grow in step.
    std::vector<std::unordered_map<juce::String, int>> positions ((size_t) sections.size());

    for (int s = 0; s < sections.size(); ++s)
    {
        proc.filterSectionValues.add (new juce::StringArray());
        proc.filterSectionCounts.add (new juce::StringArray());
    }

    // Which sections each column of the index feeds (matched by attribute name, as the values are).
    const auto& columns = proc.filterValueIndex.columns();
    // One column can feed several sections when several sections share its attribute name; columns
    // not in the filter feed none.
    std::vector<juce::Array<int>> sectionsOfColumn (columns.size());

    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].inFilter == "1")
            for (int s = 0; s < sections.size(); ++s)
                if (columns[c].attName == sections.getReference (s).attName)
                    sectionsOfColumn[c].add (s);

    // Only columns that feed at least one section are scanned.
    std::vector<int> feedingColumns;

    for (size_t c = 0; c < columns.size(); ++c)
        if (! sectionsOfColumn[c].isEmpty())
            feedingColumns.push_back ((int) c);

    // One pass over the cells of the columns that feed a section, in the index's order.
    proc.filterValueIndex.forEachEntry (feedingColumns, [&] (int column, const juce::String& value, int)
    {
        for (int s : sectionsOfColumn[(size_t) column])
        {
            auto& values = *proc.filterSectionValues.getUnchecked (s);
            auto& counts = *proc.filterSectionCounts.getUnchecked (s);
            auto& where = positions[(size_t) s];
            // Example: cells "rock", "pop", "rock" give values [rock, pop] and counts [rock_2,
            // pop_1]; the second "rock" finds index 0 and rewrites "rock_1" as "rock_2".
            auto found = where.find (value);

            if (found != where.end())
            {
                auto& entry = counts.getReference (found->second);
                // The number is read after the last "_", so a value that holds underscores itself
                // still counts up: "a_b_1" becomes "a_b_2".
                entry = value + "_" + juce::String (numberAfterLastUnderscore (entry) + 1);
            }
            else
            {
                where.emplace (value, values.size());
                values.add (value);
                counts.add (value + "_1");
            }
        }
    });

    // Values and counts are each sorted on their own; then the section's id heads values and "00"
    // heads counts, so real entries start at index 1 in both.
    for (int s = 0; s < sections.size(); ++s)
    {
        auto& values = *proc.filterSectionValues.getUnchecked (s);
        auto& counts = *proc.filterSectionCounts.getUnchecked (s);
        sortNaturally (values);
        sortNaturally (counts);
        values.insert (0, sections.getReference (s).attId);
        counts.insert (0, "00");
    }

    // Ticks of values the catalogue no longer holds are dropped.
    {
        // Under stateLock the selections are pruned and the mirror follows.
        const juce::ScopedLock sl (proc.stateLock);

        for (int s = 0; s < sections.size(); ++s)
        {
            const auto& attId = sections.getReference (s).attId;
            const auto& values = *proc.filterSectionValues.getUnchecked (s);
            juce::StringArray stale;

            for (auto* group : proc.filterSelections)
                if ((*group)[0] == attId)
                    for (int k = 1; k < group->size(); ++k)
                        if (values.indexOf ((*group)[k], false, 1) < 0) // [0] is the att_id, not a value
                            stale.add ((*group)[k]);

            // Stale values are gathered during the scan and removed only after it.
            for (auto& value : stale)
                proc.updateFilterSelection ("remove_att", value, attId);
        }

        proc.mirrorFilterSelections();
    }

    // buildValueToggles refills this list with each ticked value it finds, so buildSelectedSection
    // must run after every section has been built.
    proc.selectedFilterEntries.clear();

    for (int s = 0; s < sections.size(); ++s)
    {
        const auto& section = sections.getReference (s);
        // Each section is added open.
        sectionsPanel->addSection (section.attName, buildValueToggles (*proc.filterSectionCounts.getUnchecked (s), section.attId), true);
    }

    // selectedPanel gets a "Selected" section only when something is ticked, and it is shown only
    // then.
    const auto selectedRows = buildSelectedSection();

    if (! selectedRows.isEmpty())
        selectedPanel->addSection ("Selected", selectedRows, true);

    selectedPanel->setVisible (! proc.selectedFilterEntries.isEmpty());
}

juce::Array<juce::PropertyComponent*> myFilterAttributesClass::buildValueToggles (const juce::StringArray& counts,
                                                                                   const juce::String& attId)
{
    auto& proc = *processor;
    juce::Array<juce::PropertyComponent*> rows;
    const auto transparent = myLookAndFeelClass::lightgreyAt (0);

    // A counts list holding only the "00" head gets one disabled placeholder row named attId +
    // "_1" that reads "no attributes", so the section still shows.
    if (counts.size() <= 1)
    {
        auto* row = new myBooleanPropertyComponent (false, attId + "_1", "no attributes", processor, this);
        row->button.setEnabled (false);
        row->setEnabled (false);
        row->setColour (juce::PropertyComponent::backgroundColourId, transparent);
        rows.add (row);
        return rows;
    }

    // These are the ticked values of this attribute, from every selection group whose first entry
    // is attId.
    juce::StringArray ticked;

    for (auto* group : proc.filterSelections)
        if ((*group)[0] == attId)
            for (int k = 1; k < group->size(); ++k)
                ticked.add ((*group)[k]);

    // Index 0 is the "00" head. Example: entry "rock_12" at i = 3 makes a row named attId + "_3"
    // with the caption "rock (12)".
    for (int i = 1; i < counts.size(); ++i)
    {
        const auto& entry = counts[i];
        const auto value = entry.containsChar ('_') ? entry.upToLastOccurrenceOf ("_", false, false) : entry;
        const auto number = numberAfterLastUnderscore (entry);
        bool isTicked = false;

        for (auto& tick : ticked)
        {
            if (tick == value)
            {
                isTicked = true;
                // Each matching tick adds {attId, value, count entry} to selectedFilterEntries,
                // which buildSelectedSection and resized read.
                proc.selectedFilterEntries.add (new juce::StringArray (juce::StringArray { attId, value, entry }));
            }
        }

        // The row name keeps the attribute recoverable, since the row's attIdOf reads the text
        // before the last "_".
        auto* row = new myBooleanPropertyComponent (isTicked, attId + "_" + juce::String (i),
                                                    value + " (" + juce::String (number) + ")", processor, this);
        row->setColour (juce::PropertyComponent::backgroundColourId, transparent);
        rows.add (row);
    }

    return rows;
}

juce::Array<juce::PropertyComponent*> myFilterAttributesClass::buildSelectedSection()
{
    auto& proc = *processor;
    juce::Array<juce::PropertyComponent*> rows;

    // Rows start ticked, so a click unticks. As with section rows, the name attId + "_" + (k + 1)
    // resolves to attId and the caption "value (n)" resolves to the value.
    for (int k = 0; k < proc.selectedFilterEntries.size(); ++k)
    {
        const auto& entry = *proc.selectedFilterEntries.getUnchecked (k);
        auto* row = new myBooleanPropertyComponent (true, entry[0] + "_" + juce::String (k + 1),
                                                    entry[1] + " (" + juce::String (numberAfterLastUnderscore (entry[2])) + ")",
                                                    processor, this);
        row->setColour (juce::PropertyComponent::backgroundColourId, myLookAndFeelClass::lightgreyAt (0));
        rows.add (row);
    }

    return rows;
}

//==============================================================================
void myFilterAttributesClass::endTextSearch()
{
    auto& proc = *processor;
    // Leaving text search empties the string under stateLock and flags the search view for a
    // refresh.
    proc.fromSearch = false;
    {
        const juce::ScopedLock sl (proc.stateLock);
        proc.searchString = {};
    }
    proc.searchNeedsRefresh = true;
}

void myFilterAttributesClass::buttonClicked (juce::Button* button)
{
    auto& proc = *processor;

    // RESET runs the processor's "resetall", then cuts every group back to its first entry, the
    // attribute id; a group of one entry loses nothing.
    if (button == &resetButton)
    {
        {
            const juce::ScopedLock sl (proc.stateLock);
            proc.updateFilterSelection ("resetall", {}, {});

            for (auto* group : proc.filterSelections)
                group->removeRange (1, group->size() - 1);
        }

        proc.filtersNeedRefresh = true;
        // The panel is rebuilt at once, then the table is flagged and text search ended.
        timerCallback();
        proc.tableNeedsRefresh = true;
        endTextSearch();
        return;
    }

    if (button == &logicalSwitch)
    {
        // The button toggles itself on click, so the state read here is the new one: on means AND.
        const bool on = logicalSwitch.getToggleState();
        {
            const juce::ScopedLock sl (proc.stateLock);
            proc.logicalOrAnd = on ? "AND" : "OR";
        }
        // The caption again names the other rule.
        logicalSwitch.setButtonText (on ? "OR" : "AND");

        proc.filtersNeedRefresh = true;
        timerCallback();
        proc.tableNeedsRefresh = true;
        endTextSearch();
    }
}

//==============================================================================
void myFilterAttributesClass::restoreOpenness()
{
    juce::String saved;
    {
        const juce::ScopedLock sl (processor->stateLock);
        saved = processor->propertyPanelOpenness;
    }

    // The text may come from a host's chunk: read through the parser that refuses document types.
    if (saved.isEmpty())
        return;

    // When the text does not parse, the sections keep their current openness.
    if (auto xml = StateChunk::parseValue (saved))
        sectionsPanel->restoreOpennessState (*xml);
}

void myFilterAttributesClass::storeOpenness()
{
    // The state is read as single-line XML outside the lock; only the store is locked.
    const auto text = sectionsPanel->getOpennessState()->toString (juce::XmlElement::TextFormat().singleLine());
    const juce::ScopedLock sl (processor->stateLock);
    processor->propertyPanelOpenness = text;
}

void myFilterAttributesClass::mouseDown (const juce::MouseEvent& e)
{
    // Cleared on every press, so only a header pressed this time is reasserted.
    pressedHeader = {};

    if (sectionsPanel == nullptr || e.eventComponent == nullptr)
        return;

    const auto name = e.eventComponent->getName();

    if (name.isEmpty())
        return;

    bool isHeader = false;

    // A name counts as a header only when an in-filter attribute has that name; other named
    // children, such as value rows, fall through.
    for (auto* attribute : processor->attributeRows)
        isHeader = isHeader || ((*attribute)[inFilterEntry] == "1" && (*attribute)[attNameEntry] == name);

    if (! isHeader)
        return;

    // The name must still be a section of the current panel.
    const int k = sectionsPanel->getSectionNames().indexOf (name);

    if (k < 0)
        return;

    // The press flips the section and records the choice, and storeOpenness saves it at once.
    pressedHeaderOpen = ! sectionsPanel->isSectionOpen (k);
    sectionsPanel->setSectionOpen (k, pressedHeaderOpen);
    pressedHeader = name;
    storeOpenness();
}

// The framework's section toggles itself on a release or a double click in its title: the
// press has decided, so its choice is put back.
void myFilterAttributesClass::reassertPressedHeader()
{
    if (pressedHeader.isEmpty() || sectionsPanel == nullptr)
        return;

    // The section is looked up again by name because makePanels may have replaced the panel since
    // the press.
    const int k = sectionsPanel->getSectionNames().indexOf (pressedHeader);

    if (k >= 0 && sectionsPanel->isSectionOpen (k) != pressedHeaderOpen)
        sectionsPanel->setSectionOpen (k, pressedHeaderOpen);
}

void myFilterAttributesClass::mouseUp (const juce::MouseEvent&)
{
    reassertPressedHeader();
}

void myFilterAttributesClass::mouseDoubleClick (const juce::MouseEvent&)
{
    reassertPressedHeader();
}

//==============================================================================
void myFilterAttributesClass::resized()
{
    const int w = getWidth(), h = getHeight();

    if (sectionsPanel == nullptr || selectedPanel == nullptr)
        return;

    // The layout depends on whether anything is ticked. Example: with selected content 100 high in
    // a 600-high panel, the divider sits at 137 and the sections panel at 155 with height 445.
    if (! processor->selectedFilterEntries.isEmpty())
    {
        resetButton.setVisible (true);
        resetButton.setEnabled (true);
        resetButton.setBounds (10, 10, 70, 18);
        logicalSwitch.setVisible (true);
        logicalSwitch.setEnabled (true);
        logicalSwitch.setBounds (95, 10, 70, 18);

        const int s = selectedPanel->getTotalContentHeight();
        selectedPanel->setBounds (0, 37, w, s);
        dividerLabel.setVisible (true);
        dividerLabel.setBounds (0, s + 37, 170, 10);
        // jmax holds the height at zero when the selected list is taller than the room left.
        sectionsPanel->setBounds (0, s + 55, w, juce::jmax (0, h - s - 55));
    }
    else
    {
        resetButton.setVisible (false);
        resetButton.setEnabled (false);
        logicalSwitch.setVisible (false);
        logicalSwitch.setEnabled (false);
        dividerLabel.setVisible (false);
        // With nothing ticked, the buttons, divider and selected list are hidden and the sections
        // fill the whole panel.
        sectionsPanel->setBounds (0, 0, w, h);
    }

    // A panel with no sections is hidden and disabled.
    const bool hasSections = ! sectionsPanel->getSectionNames().isEmpty();
    sectionsPanel->setVisible (hasSections);
    sectionsPanel->setEnabled (hasSections);
}

void myFilterAttributesClass::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x19d3d3d3));
}
