/*
 * Shows the processor's loaded extension sets in a table and keeps the table in step with them
 * through a deferred refresh. The table model paints each cell's stored text and lays an editable
 * label or a Delete button over it for every set except the seed set; each of these cells carries
 * the set's id. startRefresh records which refresh is wanted, and the 50 ms timer applies it only
 * once the filter panel has cleared filtersNeedRefresh. numRows is a snapshot that only the
 * constructor and the timer update. The checks at the end compare typed lists and names against
 * the catalogue rows and the other sets.
 */
#include "dialogs/FileFilterTable.h"
#include "catalogue/NewFileFacts.h"
#include "catalogue/TextHash.h"
#include "core/PluginProcessor.h"
#include "dialogs/ExtensionsManager.h"
#include "mainwindow/LookAndFeel.h"

using Look = myLookAndFeelClass;

namespace
{
    // Positions in an ExtensionSetRow.
    constexpr int idEntry = 0, nameEntry = 1, extensionsEntry = 2;
    // Position of full_path in a catalogue row.
    constexpr int fullPathEntry = 2;

    constexpr int nameColumn = 2, extensionsColumn = 3, deleteColumn = 6;
}

FileFilterTableClass::FileFilterTableClass (SablecordAudioProcessor* p, Extensions_Container_Class* c)
    : processor (p), container (c)
{
    // The window always starts from the sets in the file.
    processor->loadExtensionSets();

    addAndMakeVisible (table);

    for (auto* button : { &addNewButton, &closeButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setColour (juce::TextButton::buttonColourId, Look::lightgreyAt (25));
    }

    // getNumRows returns this copy, not the live count, so later loads reach the table only
    // through timerCallback.
    numRows = processor->extensionSetRows.size();
    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, Look::lightgreyAt (25));

    auto& header = table.getHeader();
    // With only the visible flag and equal minimum, maximum and initial widths, columns cannot be
    // resized, sorted or hidden; 120 + 175 + 45 = 340 of the table's 350 pixels.
    const int columnFlags = juce::TableHeaderComponent::visible;
    // "Delete" needs 45 pixels to show whole in the header's bold font; the lists give them up.
    header.addColumn ("Name", nameColumn, 120, 120, 120, columnFlags);
    header.addColumn ("Set of extensions", extensionsColumn, 175, 175, 175, columnFlags);
    header.addColumn ("Delete", deleteColumn, 45, 45, 45, columnFlags);
    header.setStretchToFitActive (true);
    header.setColour (juce::TableHeaderComponent::textColourId, Look::colour (Look::whitesmoke));
    header.setColour (juce::TableHeaderComponent::outlineColourId, Look::lightgreyAt (25));
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    header.setPopupMenuActive (false);
    table.setMultipleSelectionEnabled (false);
    table.setHeaderHeight (18);
    table.setRowHeight (18);

    // Text that does not fit is cut, never squeezed.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    cellFont.setHorizontalScale (1.0f);
}

FileFilterTableClass::~FileFilterTableClass()
{
    // The timer is stopped first so that no callback can reach the table or the processor during
    // teardown, and the model is detached before the member table is destroyed after this body.
    stopTimer();
    addNewButton.removeListener (this);
    closeButton.removeListener (this);
    table.setModel (nullptr);

    // The dialog buttons are children of the panel, so they are released before it.
    dialogCancelButton.reset();
    dialogAddButton.reset();
    dialogPanel.reset();
}

//==============================================================================
bool FileFilterTableClass::isAddDialogOpen() const
{
    // answerAddDialog only hides the panel, so a panel that is not null may be a closed one.
    return dialogPanel != nullptr && dialogPanel->isVisible();
}

void FileFilterTableClass::paint (juce::Graphics& g)
{
    const bool dialogOpen = isAddDialogOpen();
    // The ground depends on whether the dialog is open, which is why showAddDialog repaints.
    Look::paintManagerGround (g, *this, dialogOpen ? dialogWindowHeight : windowHeight, dialogOpen);
}

void FileFilterTableClass::resized()
{
    table.setBounds (5, 5, 350, 335);
    addNewButton.setBounds (17, 355, 150, 30);
    closeButton.setBounds (192, 355, 150, 30);

    // 50 + 260 + 50 = 360, the window's width, so the form is centred.
    if (dialogPanel != nullptr)
        dialogPanel->setBounds (50, 0, 260, dialogWindowHeight);
}

void FileFilterTableClass::showAddDialog (bool shouldShow)
{
    table.setVisible (! shouldShow);
    addNewButton.setVisible (! shouldShow);
    closeButton.setVisible (! shouldShow);

    if (dialogPanel != nullptr)
    {
        dialogPanel->setVisible (shouldShow);
        dialogPanel->setEnabled (shouldShow);
    }

    // resized places the panel again, and repaint redraws the ground at its new height.
    resized();
    repaint();
}

//==============================================================================
void FileFilterTableClass::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // Closing goes through the container's own Close handling.
        container->buttonClicked (&container->closeButton);
    }
    else if (button == &addNewButton)
    {
        openAddDialog();
    }
    else if (dialogPanel != nullptr && (button == dialogAddButton.get() || button == dialogCancelButton.get()))
    {
        // Both buttons close the form; only Add passes the typed texts on.
        answerAddDialog (button == dialogAddButton.get());
    }
}

//==============================================================================
void FileFilterTableClass::startRefresh (bool rebuildRows)
{
    if (rebuildRows)
        rebuildRowsPending = true;
    else
        updateRowCountPending = true;

    // Both flags may be set by the time the timer fires, and restarting the timer on each call
    // folds calls within 50 ms into one reload.
    startTimer (50);
}

void FileFilterTableClass::timerCallback()
{
    auto& proc = *processor;

    // The filter panel reloads the catalogue first.
    if (proc.filtersNeedRefresh)
        return;

    // The early return leaves the timer running, so this callback comes back every 50 ms with both
    // flags kept until the filter panel clears filtersNeedRefresh.
    if (updateRowCountPending)
    {
        proc.loadExtensionSets();
        numRows = proc.extensionSetRows.size();
        table.updateContent();
        updateRowCountPending = false;
    }

    if (rebuildRowsPending)
    {
        proc.loadExtensionSets();
        // Every row's cells are asked for anew, with the sets as they are now.
        numRows = 1;
        table.updateContent();
        numRows = proc.extensionSetRows.size();
        table.updateContent();
        rebuildRowsPending = false;
    }

    table.repaint();
    // One-shot: the timer stops once the pending work is done.
    stopTimer();
}

//==============================================================================
int FileFilterTableClass::getNumRows()
{
    return numRows;
}

juce::String FileFilterTableClass::setEntry (int row, int position) const
{
    // OwnedArray's [] gives nullptr past the end and StringArray's [] gives an empty text, so any
    // row and position get an answer.
    auto* set = processor->extensionSetRows[row];
    return set != nullptr ? (*set)[position] : juce::String();
}

int FileFilterTableClass::rowOfSet (const juce::String& setId) const
{
    auto& sets = processor->extensionSetRows;

    // A linear search over the loaded sets; the index it returns holds only until the sets are
    // reloaded.
    for (int i = 0; i < sets.size(); ++i)
        if ((*sets.getUnchecked (i))[idEntry] == setId)
            return i;

    return -1;
}

void FileFilterTableClass::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    // Odd rows that are not selected get the stripe; even rows and selected rows keep the list's
    // background.
    if (rowNumber % 2 == 1 && ! rowIsSelected)
        g.fillAll (Look::lightgreyAt (25));
}

void FileFilterTableClass::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (Look::colour (Look::dimLightgrey));
    g.setFont (cellFont);
    // A column id is one more than its entry position: Name (2) draws entry 1, the set's name, and
    // Set of extensions (3) draws entry 2, its list. The text is painted even under a cell
    // component, so the seed set's rows still show theirs.
    g.drawText (setEntry (rowNumber, columnId - 1), 2, 0, width - 4, height, juce::Justification::centredLeft, true);

    g.setColour (Look::lightgreyAt (25));
    // A 1-pixel line on the cell's right edge separates the columns.
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* FileFilterTableClass::refreshComponentForCell (int rowNumber, int columnId, bool,
                                                                juce::Component* existing)
{
    // Each refresh builds a new component, so a cell never keeps another row's set.
    delete existing;

    const auto setId = setEntry (rowNumber, idEntry);

    // Rows without an id, and the seed set, get no component and show only the text that paintCell
    // draws.
    if (setId.isEmpty() || SablecordAudioProcessor::isSeedExtensionSet (setId))
        return nullptr;

    if (columnId == nameColumn || columnId == extensionsColumn)
    {
        // The column id as text, "2" or "3", becomes the cell's column text.
        auto* cell = new EditableTextCustomComponent (this, juce::String (columnId), setId);
        cell->setRowAndColumn (rowNumber, columnId);
        return cell;
    }

    if (columnId == deleteColumn)
    {
        auto* cell = new ToggleButtonCustomComponent (this, setEntry (rowNumber, nameEntry),
                                                      setEntry (rowNumber, extensionsEntry), "6", setId);
        cell->setRowAndColumn (rowNumber, deleteColumn, "deleteatt");
        return cell;
    }

    // Any other column gets no component.
    return nullptr;
}

//==============================================================================
bool FileFilterTableClass::hasFilesWithRemovedExtensions (const juce::String& oldList, const juce::String& newList)
{
    // Looked up in sets: a list may hold a great many extensions.
    TextSet kept;

    // New items are lower-cased for the lookup, while old items keep their case in removed, and
    // empty items never count. Example: old "wav,,aif" with new "WAV" gives removed = {aif}, so a
    // catalogued "x.aif" returns true and "x.AIF" does not.
    for (auto& extension : juce::StringArray::fromTokens (newList, ",", {}))
        kept.insert (extension.toLowerCase());

    TextSet removed;

    for (auto& extension : juce::StringArray::fromTokens (oldList, ",", {}))
        if (extension.isNotEmpty() && kept.count (extension.toLowerCase()) == 0)
            removed.insert (extension);

    // When nothing is removed, no catalogue row is read.
    if (removed.empty())
        return false;

    for (auto* row : processor->allRows)
    {
        const auto& path = (*row)[fullPathEntry];
        // The extension is the text after the last "." of the full path; a path with no "." is
        // compared whole.
        const auto extension = path.containsChar ('.') ? path.fromLastOccurrenceOf (".", false, false) : path;

        // Letter case counts: a file "kick.WAV" does not hold "wav" back.
        if (removed.count (extension) > 0)
            return true;
    }

    return false;
}

bool FileFilterTableClass::findExistingExtensions (const juce::String& list, int rowIndex)
{
    TextSet others;

    // Each ";"-separated pattern keeps its text after the first "*.", so "*.wav;*.AIF" gives {wav,
    // aif}; a pattern without "*." adds an empty text.
    for (auto& other : juce::StringArray::fromTokens (processor->buildWildcardExcept (rowIndex), ";", {}))
        others.insert (other.fromFirstOccurrenceOf ("*.", false, false).toLowerCase());

    for (auto& extension : juce::StringArray::fromTokens (SablecordAudioProcessor::normaliseExtensionList (list), ",", {}))
        if (others.count (extension.toLowerCase()) > 0)
            return true;

    return false;
}

bool FileFilterTableClass::isNameTaken (const juce::String& name, const juce::String& exceptId) const
{
    // exceptId skips the set being renamed; with an empty exceptId, as addTypedSet passes, every
    // set is compared.
    for (auto* set : processor->extensionSetRows)
        if ((*set)[idEntry] != exceptId && (*set)[nameEntry].equalsIgnoreCase (name))
            return true;

    // A name that no other set uses is still taken when it is a reader type.
    return NewFileFacts::isReaderType (name);
}
