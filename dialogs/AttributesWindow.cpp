/*
 * Fills a table with one row per attribute held by the processor. Each row shows the name, four
 * show/hide switches and a delete button, each built as a cell component when the table asks for
 * it. Switches, renames and deletions write through the processor and then raise its refresh
 * flags. The window's own row count is a snapshot that a 50 ms timer updates only after the
 * processor's filtersNeedRefresh flag has cleared. The add dialog's form is built in a separate
 * file, but its buttons are answered here in buttonClicked.
 */
#include "dialogs/AttributesWindow.h"
#include "dialogs/AttributesManager.h"
#include "core/ChangingAttsThread.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/PluginEditor.h"

using Look = myLookAndFeelClass;
using Window = attributesWindowClass;

namespace
{
    // Attribute row texts by position; a column id is its position plus one.
    constexpr int attIdEntry = 0, attNameEntry = 1, typeEntry = 2;

    // Column ids: the four switches (5 to 8) read row entries 4 to 7, and Delete is 9.
    constexpr int nameColumn = 2, firstFlagColumn = 5, lastFlagColumn = 8, deleteColumn = 9;

    // Built once on first use and shared by every later call.
    const juce::StringArray& excludedFromFilters()
    {
        static const juce::StringArray ids { "file_name", "full_path", "file_size", "duration", "comments",
                                             "addition_time" };
        return ids;
    }

    // Turns a switch column's id text into its tooltip ending; any text other than "5", "6" or "7"
    // gives " in Search".
    juce::String whereShown (const juce::String& columnText)
    {
        if (columnText == "5") return " in Filters";
        if (columnText == "6") return " in Table";
        if (columnText == "7") return " in Editor";
        return " in Search";
    }

    // The switches' columns are narrow: their captions take a smaller font and margin than other
    // tables' headers, so they show whole instead of cut. Nothing here sorts, so no arrow.
    struct CompactHeaderLook : juce::LookAndFeel_V4
    {
        // The column id and flags are ignored, and no sort arrow is drawn, because no column is
        // added as sortable.
        void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& name,
                                    int, int width, int height, bool isMouseOver, bool isMouseDown, int) override
        {
            if (isMouseOver || isMouseDown)
                g.fillAll (Look::highlight());

            g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
            g.setFont (juce::Font (11.0f, juce::Font::bold));
            // A 3-pixel left inset and a width of width - 5 keep the caption clear of the column's
            // divider; the text is limited to one line.
            g.drawFittedText (name, 3, 0, width - 5, height, juce::Justification::centredLeft, 1);
        }
    };

    // Looks the row up by its id rather than its index, because rows may have moved since a cell
    // was made. Returns nullptr when no row has that id.
    juce::StringArray* attributeWithId (SablecordAudioProcessor& processor, const juce::String& attId)
    {
        for (auto* attribute : processor.attributeRows)
            if (attribute != nullptr && (*attribute)[attIdEntry] == attId)
                return attribute;

        return nullptr;
    }
}

//==============================================================================
Window::attributesWindowClass (SablecordAudioProcessor* p, AttributesWindow_Container_Class* c)
    : processor (p), container (c)
{
    addAndMakeVisible (table);
    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, Look::lightgreyAt (25));
    table.setRowHeight (18);
    table.setHeaderHeight (18);

    auto& header = table.getHeader();
    const int columnFlags = juce::TableHeaderComponent::visible;
    // The fixed columns take 50 + 48 + 48 + 54 + 40 = 240 of the table's 350 pixels, so the name
    // column gets what is left, from at most 130 down to its minimum of 50.
    header.addColumn ("Name", nameColumn, 130, 50, 130, columnFlags);
    header.addColumn ("In Filters", 5, 50, 50, 50, columnFlags);
    header.addColumn ("In Table", 6, 48, 48, 48, columnFlags);
    header.addColumn ("In Editor", 7, 48, 48, 48, columnFlags);
    header.addColumn ("In Search", 8, 54, 54, 54, columnFlags);
    header.addColumn ("Delete", deleteColumn, 40, 40, 40, columnFlags);
    // The columns are wider together than the window: the name gives way (never below its
    // minimum), so Delete is never cut off behind a horizontal scroll bar.
    header.setStretchToFitActive (true);
    header.setPopupMenuActive (false);
    // The look is owned by this window and is set only on the header, so the other tables keep
    // their own header drawing.
    headerLook = std::make_unique<CompactHeaderLook>();
    header.setLookAndFeel (headerLook.get());
    header.setColour (juce::TableHeaderComponent::textColourId, Look::colour (Look::whitesmoke));
    header.setColour (juce::TableHeaderComponent::outlineColourId, Look::lightgreyAt (25));
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);

    // The window's own two buttons, Add New Attribute and Close, share one listener and one style.
    for (auto* button : { &addNewButton, &closeButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setColour (juce::TextButton::buttonColourId, Look::lightgreyAt (25));
    }

    cellFont = juce::Font (15.0f).withHorizontalScale (1.0f);
    // This is a static default, not a per-font one: it stops later fitted text from being squeezed
    // narrower than its natural width.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    // This is a snapshot; getNumRows reports it until the timer refreshes it, so the table never
    // counts rows it has not been told about.
    numRows = processor->attributeRows.size();
    table.updateContent();
}

Window::~attributesWindowClass()
{
    // No pending refresh may run while the members are being destroyed.
    stopTimer();
    addNewButton.removeListener (this);
    closeButton.removeListener (this);
    // Members are destroyed in reverse order, so headerLook goes before table. The header must
    // drop its pointer to the look first, or it would be left pointing at a deleted object.
    table.getHeader().setLookAndFeel (nullptr);
    // Stops the table from calling back into this model while it is being torn down.
    table.setModel (nullptr);
}

bool Window::isBuiltIn (const juce::StringArray& attribute)
{
    // An attribute is built in when its type text is "static" or its id is file_name or comments.
    const auto attId = attribute[attIdEntry];
    return attribute[typeEntry] == "static" || attId == "file_name" || attId == "comments";
}

bool Window::isExcludedFromFilters (const juce::String& attId)
{
    return excludedFromFilters().contains (attId);
}

// The comparison ignores letter case: with "Mood" stored, a typed "mood" counts as taken.
bool Window::nameIsTaken (const juce::String& name, const juce::OwnedArray<juce::StringArray>& attributes)
{
    for (auto* attribute : attributes)
        if (attribute != nullptr && (*attribute)[attNameEntry].equalsIgnoreCase (name))
            return true;

    return false;
}

bool Window::isAddDialogOpen() const
{
    // The form is kept after it closes (only hidden), so "exists" alone does not mean "open".
    return dialogPanel != nullptr && dialogPanel->isVisible();
}

//==============================================================================
void Window::paint (juce::Graphics& g)
{
    const bool dialogOpen = isAddDialogOpen();
    // While the form shows, only its 400-pixel height is painted as the ground, not the full 470.
    Look::paintManagerGround (g, *this, dialogOpen ? dialogFormHeight : windowHeight, dialogOpen);
}

void Window::resized()
{
    // The table fills the top, and the buttons sit in the 45-pixel band below it, y 425 to 455 of
    // 470.
    table.setBounds (5, 5, 350, 405);
    addNewButton.setBounds (17, 425, 150, 30);
    closeButton.setBounds (192, 425, 150, 30);

    // A width of 260 from x = 50 leaves 50 pixels on each side of the 360-pixel window.
    if (dialogPanel != nullptr)
        dialogPanel->setBounds (50, 0, 260, dialogFormHeight);
}

//==============================================================================
juce::String Window::cellText (int row, int columnId) const
{
    // The array's [] returns nullptr for a row out of range, and StringArray's [] returns an empty
    // string, so a stale row paints blank.
    auto* attribute = processor->attributeRows[row];
    return attribute != nullptr ? (*attribute)[columnId - 1] : juce::String();
}

int Window::getNumRows()
{
    // This returns the snapshot, not the processor's live count; the live count reaches the table
    // only through the constructor or the timer.
    return numRows;
}

void Window::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    // Shades only odd rows, which gives alternating bands.
    if (rowNumber % 2 != 0)
        g.fillAll (Look::lightgreyAt (25));
}

void Window::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (Look::colour (Look::dimLightgrey));
    g.setFont (cellFont);
    g.drawText (cellText (rowNumber, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);

    g.setColour (Look::lightgreyAt (25));
    // A one-pixel divider on the cell's right edge.
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* Window::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    // Cells are never reused: each call deletes the old one and makes a new one from the current
    // row, so each refresh rebuilds them.
    delete existing;

    auto* attribute = processor->attributeRows[rowNumber];

    // Returning nullptr leaves the cell to paintCell.
    if (attribute == nullptr)
        return nullptr;

    const auto attId = (*attribute)[attIdEntry];
    const bool builtIn = isBuiltIn (*attribute);

    // Columns 5 to 9: four switches and Delete. A built-in row's Delete cell gets a component that
    // shows nothing.
    if (columnId >= firstFlagColumn && columnId <= deleteColumn)
    {
        const bool isDelete = columnId == deleteColumn;
        // The column id goes in as text, for example "6", which picks the flag entry and tooltip;
        // the kind "text" marks the delete cell.
        auto* cell = new ToggleButtonCustomComponent (this, juce::String (columnId), attId, (*attribute)[attNameEntry],
                                                      isDelete ? "text" : "toggle", builtIn);
        cell->setRowAndColumn (rowNumber, columnId, isDelete ? "deleteatt" : "showhide");
        return cell;
    }

    // Built-in names get no component, so paintCell draws them as plain text that cannot be
    // edited.
    if (columnId == nameColumn && ! builtIn)
    {
        auto* cell = new EditableTextCustomComponent (this, juce::String (nameColumn), attId);
        cell->setRowAndColumn (rowNumber, nameColumn);
        return cell;
    }

    return nullptr;
}

// Empty on purpose: no column carries the sortable flag.
void Window::sortOrderChanged (int, bool)
{
}

//==============================================================================
void Window::buttonClicked (juce::Button* button)
{
    // Close is routed through the container's own close button, so it goes the same way as that
    // button.
    if (button == &closeButton)
        container->buttonClicked (&container->closeButton);
    else if (button == &addNewButton)
        openAddDialog();
    else if (dialogPanel != nullptr && button == dialogAddButton.get())
        answerAddDialog (true);
    else if (dialogPanel != nullptr && button == dialogCancelButton.get())
        answerAddDialog (false);
}

void Window::refreshAfterDeletion()
{
    // The rebuild is put off to the timer, which waits until the filter panel has reloaded.
    rebuildRowsPending = true;
    startTimer (50);
}

void Window::refreshAfterAddition()
{
    // A new attribute only adds a row, so a new count is enough; the existing cells stay.
    updateRowCountPending = true;
    startTimer (50);
}

void Window::timerCallback()
{
    // The filter panel has yet to reload the attributes from the catalogue.
    if (processor->filtersNeedRefresh)
        return;

    // Both pending flags may be set at once; the count update runs first, then the full rebuild.
    if (updateRowCountPending)
    {
        numRows = processor->attributeRows.size();
        table.updateContent();
        updateRowCountPending = false;
    }

    if (rebuildRowsPending)
    {
        // Shrinking to one row first makes the table ask for every row's cells anew.
        numRows = 1;
        table.updateContent();
        numRows = processor->attributeRows.size();
        table.updateContent();
        rebuildRowsPending = false;
    }

    // This is reached only when filtersNeedRefresh is clear; until then the early return keeps the
    // timer firing every 50 ms.
    stopTimer();
}

//==============================================================================
Window::ToggleButtonCustomComponent::ToggleButtonCustomComponent (attributesWindowClass* o, const juce::String& column,
                                                                  const juce::String& id, const juce::String& name,
                                                                  const juce::String& k, bool builtIn)
    : owner (o), kind (k), isBuiltIn (builtIn), columnText (column), attId (id), attName (name)
{
    // Kind "toggle" is a switch; any other kind is the delete button, which built-in rows do not
    // get.
    if (kind == "toggle")
    {
        addAndMakeVisible (toggle);

        // The Filters switch of an excluded attribute shows "N/A" and gets no listener or tooltip,
        // so it can never be changed.
        if (columnText == "5" && isExcludedFromFilters (attId))
        {
            toggle.setEnabled (false);
            toggle.setButtonText ("N/A");
            toggle.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
            return;
        }

        toggle.addListener (this);
        // For example: show / hide "Mood" in Table.
        toggle.setTooltip ("show / hide  \"" + attName + "\"" + whereShown (columnText));
    }
    else if (! isBuiltIn)
    {
        // Only user attributes get a live delete button.
        addAndMakeVisible (deleteButton);
        deleteButton.addListener (this);
        deleteButton.setButtonText ("delete");
        deleteButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        deleteButton.setTooltip ("Deleting \"" + attName + "\". All values in this attribute will be deleted!");
    }
}

Window::ToggleButtonCustomComponent::~ToggleButtonCustomComponent()
{
    toggle.removeListener (this);
    deleteButton.removeListener (this);
}

void Window::ToggleButtonCustomComponent::setRowAndColumn (int newRow, int newColumn, const juce::String& role)
{
    row = newRow;
    columnId = newColumn;

    if (role == "showhide")
    {
        auto* attribute = owner->processor->attributeRows[row];
        // For column 6 this reads entry 5; only the exact text "1" turns the switch on.
        const bool shown = attribute != nullptr && (*attribute)[columnId - 1] == "1";
        toggle.setToggleState (shown, juce::dontSendNotification);
    }
    else if (role == "deleteatt" && ! isBuiltIn)
    {
        // The caption is set again on each reuse, keeping the label the same however the cell got
        // here.
        deleteButton.setButtonText ("delete");
    }
}

void Window::ToggleButtonCustomComponent::resized()
{
    // The single child fills the whole cell; a built-in Delete cell has no child to place.
    if (kind == "toggle")
        toggle.setBounds (getLocalBounds());
    else if (! isBuiltIn)
        deleteButton.setBounds (getLocalBounds());
}

void Window::ToggleButtonCustomComponent::buttonClicked (juce::Button* button)
{
    if (button == &toggle)
        switchFlag();
    else if (button == &deleteButton)
        confirmAndDelete();
}

void Window::ToggleButtonCustomComponent::switchFlag()
{
    auto& proc = *owner->processor;
    // A toggle button has already flipped its state before the listener runs, so this is the state
    // the user asked for.
    const bool on = toggle.getToggleState();

    // A refused write has asked the views to reload; the switch shows what the file holds.
    if (! proc.changeAttributeDefinition (columnText, attId, on ? "1" : "0"))
    {
        toggle.setToggleState (! on, juce::dontSendNotification);
        return;
    }

    // Each column raises only the flags of the views that show that flag.
    if (columnText == "5")
    {
        if (on)
        {
            // A switched-on filter gets its section, and the filter panel builds it on reload.
            proc.addFilterSelectionGroup (attId);
        }
        else
        {
            // Values ticked in the section that goes no longer filter: the shown rows follow.
            proc.removeFilterSelectionGroup (attId);
            proc.tableNeedsRefresh = true;
        }

        proc.filtersNeedRefresh = true;
    }
    else if (columnText == "6")
    {
        // A table column appears or goes, so the main table's columns are rebuilt.
        proc.columnsChanged = true;
        proc.filtersNeedRefresh = true;
        proc.tableNeedsRefresh = true;
    }
    else if (columnText == "7")
    {
        // The attribute panel is drawn from the same refreshes as the filters and the table.
        proc.filtersNeedRefresh = true;
        proc.tableNeedsRefresh = true;
    }
    else if (columnText == "8")
    {
        // The search list is reloaded to add or drop this attribute.
        proc.filtersNeedRefresh = true;
        proc.searchNeedsRefresh = true;
    }
}

void Window::ToggleButtonCustomComponent::confirmAndDelete()
{
    // Nothing waits for the answer or the job: meanwhile timers may rebuild every cell (this
    // one included) and the host may close the editor. The callbacks keep copies of what they
    // need and check the window.
    auto* proc = owner->processor;
    // The SafePointer turns null when the window is deleted; the cell itself may already be gone,
    // so no member of it is used later.
    juce::Component::SafePointer<attributesWindowClass> window (owner);
    // The id is copied, because the cell holding attId may be deleted before the answer comes.
    const auto id = attId;

    proc->askMessage ("Deleting attribute \"" + attName + "\"", "All values in this attribute will be deleted!",
                      "Confirm", "Cancel", {}, [proc, window, id] (int answer)
    {
        // Answer 1 is "Confirm"; Cancel, or a window already closed, ends it here.
        if (answer != 1 || window == nullptr)
            return;

        // The deletion runs as a job under a progress bar; its completion callback runs whether or
        // not the job succeeded.
        myThreadWithProgressBar::start (std::make_unique<ChangingAttsThread> ("Deleting attribute", proc, id,
                                                                              juce::String(), "delAtt"),
                                        [proc, window] (ChangingAttsThread&, bool)
        {
            // Set even after a failure (already alerted) or a closed editor: the views reload
            // what the file holds.
            proc->columnsChanged = true;
            proc->filtersNeedRefresh = true;
            proc->tableNeedsRefresh = true;
            proc->searchNeedsRefresh = true;
            // Rows are reloaded as well, since their values for this attribute are gone.
            proc->rowsNeedReload = true;

            // The window's table follows only if the window still exists.
            if (window != nullptr)
                window->refreshAfterDeletion();
        });
    });
}

//==============================================================================
Window::EditableTextCustomComponent::EditableTextCustomComponent (attributesWindowClass* o, const juce::String& column,
                                                                  const juce::String& id)
    : owner (o), columnText (column), attId (id)
{
    // A double click edits; clicking elsewhere throws the typing away, Return keeps it.
    setEditable (false, true, true);
    // A default-sized font with no horizontal squeezing, set before the label takes it.
    labelFont = juce::Font().withHorizontalScale (1.0f);
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    setFont (labelFont);
    // White on black marks the label while it is being edited.
    setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
}

void Window::EditableTextCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;

    auto* attribute = owner->processor->attributeRows[row];
    // The text comes from entry columnId - 1, which is entry 1 (the name) for column 2; a missing
    // row gives an empty label.
    const auto text = attribute != nullptr ? (*attribute)[columnId - 1] : juce::String();
    setText (text, juce::dontSendNotification);
    setTooltip (text);
}

void Window::EditableTextCustomComponent::textWasEdited()
{
    auto& proc = *owner->processor;

    // The attributes may have been reloaded since this cell was made: its row is found by id.
    auto* attribute = attributeWithId (proc, attId);

    // The attribute was deleted meanwhile, so the rename is dropped.
    if (attribute == nullptr)
        return;

    // The stored form of the typed text; all the checks below use it, not the raw text.
    const auto name = SablecordAudioProcessor::sanitizeName (getText());
    const auto old = (*attribute)[attNameEntry];

    // Puts the stored name back, both as text and as tooltip. old is captured by reference, which
    // holds because the lambda is used only within this call.
    auto showStored = [this, &old]
    {
        setText (old, juce::dontSendNotification);
        setTooltip (old);
    };

    // Empty, unchanged, or the name of an attribute (its own in other letter case too).
    if (name.isEmpty() || name == old || nameIsTaken (name, proc.attributeRows)
        || ! proc.changeAttributeDefinition (columnText, attId, name))
    {
        showStored();
        return;
    }

    // The label keeps the text as typed until the cell is made again; the tooltip tells what
    // was stored (blanks trimmed, long names cut).
    attribute->set (attNameEntry, name);
    setTooltip (name);

    // The search in force names its attribute by name: it follows the rename.
    {
        // selectedSearch is read and written under stateLock.
        const juce::ScopedLock sl (proc.stateLock);

        if (proc.selectedSearch == old)
            proc.selectedSearch = name;
    }

    // The search list is renamed in place rather than rebuilt from the last search run, which
    // would drop a choice not searched yet.
    if (auto* editor = dynamic_cast<SablecordProcessorEditor*> (proc.getActiveEditor()))
        if (editor->mainPanel != nullptr)
            editor->mainPanel->searchBar.followAttributeRename (old, name);

    // The name shows in the filters, the table columns and the table, so all three reload.
    proc.filtersNeedRefresh = true;
    proc.columnsChanged = true;
    proc.tableNeedsRefresh = true;
}

void Window::EditableTextCustomComponent::paint (juce::Graphics& g)
{
    // Plain label drawing; no extra drawing is added.
    juce::Label::paint (g);
}
