/*
 * Lists the processor's waiting new files, where entry 0 of each record is its path and later
 * entries are preset "column+value" strings, beside an attribute panel for the selected records.
 * Each selection change stores a pending comment, gathers the selected paths, has the processor
 * rebuild its property rows and replaces the panel. The panel's edits come back through
 * writePreset, which rewrites the matching entries of every selected record, and through
 * renameSelectedFile, which moves the one selected file on disk. Add runs AddFilesThread and
 * Cancel drops the waiting lists at once; both close through the container, and the adding flag
 * blocks a second Add and late writes.
 */
#include "dialogs/NewFilesTable.h"
#include "catalogue/ComposedText.h"
#include "dialogs/NewFilesAttributePanel.h"
#include "dialogs/NewFilesDialog.h"
#include "catalogue/CatalogueInserter.h"
#include "catalogue/NewFileFacts.h"
#include "core/AddFilesThread.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PreviewPlayer.h"
#include "platform/SafeRename.h"

using Look = myLookAndFeelClass;

NewFilesTableClass::NewFilesTableClass (SablecordAudioProcessor* p, NewFiles_Container_Class* c)
    : processor (p), container (c), layoutBar (&layout, 1, true)
{
    addAndMakeVisible (fileList);
    fileList.setModel (this);
    fileList.setColour (juce::ListBox::backgroundColourId, Look::lightgreyAt (0x19));

    auto& header = fileList.getHeader();
    // A single path column, stretched to the list's width.
    header.addColumn ("Filepath", 1, 500, 100, -1,
                      juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);
    header.setStretchToFitActive (true);
    header.setColour (juce::TableHeaderComponent::textColourId, Look::colour (Look::whitesmoke));
    header.setColour (juce::TableHeaderComponent::outlineColourId, Look::lightgreyAt (0x19));
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0));
    header.setPopupMenuActive (false);
    fileList.setMultipleSelectionEnabled (true);
    fileList.setHeaderHeight (18);
    fileList.setRowHeight (18);

    for (auto* button : { &addButton, &cancelButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setAlwaysOnTop (true);
        button->setColour (juce::TextButton::buttonColourId, Look::lightgreyAt (0x19));
    }

    cancelButton.setButtonText ("Cancel");

    // A snapshot of the waiting files: 0 or 1 gives "Add file into Database", 3 gives "Add 3 files
    // into Database"; reloadFileList takes it again after a rename.
    rowCount = processor->newFiles.size();
    addButton.setButtonText (rowCount <= 1 ? juce::String ("Add file into Database")
                                           : "Add " + juce::String (rowCount) + " files into Database");

    cellFont = juce::Font (15.0f).withHorizontalScale (1.0f);
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    addAndMakeVisible (layoutBar);
    // Negative sizes are proportions: the list takes 30 to 70 percent of the width, preferring 60,
    // the bar a fixed 5 pixels and the panel the rest, preferring 40.
    layout.setItemLayout (0, -0.3, -0.7, -0.6);
    layout.setItemLayout (1, 5, 5, 5);
    layout.setItemLayout (2, -0.3, -0.7, -0.4);

    addAndMakeVisible (panelHolder);
    // A first panel exists before any selection; selecting the rows then triggers
    // selectedRowsChanged, which replaces it.
    rebuildAttributePanel();

    fileList.updateContent();

    // All files start selected, so edits apply to every waiting file; with none, the handler is
    // called by hand to build the rows of an empty selection.
    if (rowCount > 0)
        fileList.selectRangeOfRows (0, rowCount - 1, true);
    else
        selectedRowsChanged (-1);
}

NewFilesTableClass::~NewFilesTableClass()
{
    addButton.removeListener (this);
    cancelButton.removeListener (this);
    // The panel holds a pointer to this table, so it is destroyed first, while the table is still
    // whole.
    attributePanel.reset();
    fileList.setModel (nullptr);
}

void NewFilesTableClass::paint (juce::Graphics& g)
{
    g.setColour (Look::lightgreyAt (0x99));
    g.drawRect (0, 0, dialogWidth, dialogHeight, 1);
    g.setColour (juce::Colours::black);
    g.fillRect (1, 1, dialogWidth - 2, dialogHeight - 2);
    g.setColour (Look::lightgreyAt (0x19));
    // The footer strip behind the two buttons, from y 445 to 495.
    g.fillRect (5, 445, dialogWidth - 10, 50);
}

void NewFilesTableClass::resized()
{
    addButton.setBounds (100, 455, 150, 30);
    cancelButton.setBounds (350, 455, 150, 30);

    juce::Component* items[] = { &fileList, &layoutBar, &panelHolder };
    // The three items lie side by side from (5, 5), leaving 65 pixels at the bottom for the
    // footer.
    layout.layOutComponents (items, 3, 5, 5, getWidth() - 10, getHeight() - 65, false, true);

    // The panel fills its holder: the width left after the list, the 5-pixel bar and the 5-pixel
    // margins on both sides.
    if (attributePanel != nullptr)
        attributePanel->setBounds (0, 0, getWidth() - fileList.getWidth() - 15, getHeight() - 65);
}

//==============================================================================
int NewFilesTableClass::getNumRows()
{
    return rowCount;
}

void NewFilesTableClass::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (Look::highlight());
    else if (rowNumber % 2 != 0)
        g.fillAll (Look::lightgreyAt (0x19));
}

void NewFilesTableClass::paintCell (juce::Graphics& g, int rowNumber, int, int width, int height, bool)
{
    // newFiles gives null past its end, so a row outside the list paints an empty cell.
    auto* record = processor->newFiles[rowNumber];

    g.setColour (Look::colour (Look::lightgrey));
    g.setFont (cellFont);
    g.drawText (record != nullptr ? composedtext::composed ((*record)[0]) : juce::String(), 2, 0, width - 4, height,
                juce::Justification::centredLeft, true);

    g.setColour (Look::lightgreyAt (0x19));
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* NewFilesTableClass::refreshComponentForCell (int, int, bool, juce::Component* existing)
{
    // Plain painted rows only: any component offered back is deleted.
    delete existing;
    return nullptr;
}

template <typename Function>
void NewFilesTableClass::forEachSelectedRecord (Function&& function)
{
    auto& records = processor->newFiles;

    for (int r = 0; r < selectedRows.getNumRanges(); ++r)
    {
        // Ranges are clipped to the records, since a selection can reach past the list: a
        // selection of rows 0 to 5 over 3 records visits only 0, 1 and 2.
        const auto range = selectedRows.getRange (r).getIntersectionWith ({ 0, records.size() });

        for (int i = range.getStart(); i < range.getEnd(); ++i)
            function (*records.getUnchecked (i));
    }
}

void NewFilesTableClass::selectedRowsChanged (int)
{
    // A comment typed for the files selected so far is theirs.
    if (attributePanel != nullptr)
        attributePanel->storeTypedComments();

    selectedPaths.clear();

    // Range by range: asking the list row by row costs its number of ranges for each row.
    selectedRows = fileList.getSelectedRows();
    // Reserves the smaller of the record count and the selected count, as each selected row adds
    // at most one path.
    selectedPaths.ensureStorageAllocated (juce::jmin (processor->newFiles.size(), selectedRows.size()));
    forEachSelectedRecord ([this] (juce::StringArray& record) { selectedPaths.add (record[0]); });

    // The property rows are rebuilt for the new selection before the panel that reads them is
    // made.
    processor->buildNewFilePropertyRows (selectedPaths.size(), selectedPaths);
    rebuildAttributePanel();
}

void NewFilesTableClass::rebuildAttributePanel()
{
    // The old panel is destroyed before its replacement is built, so its destructor detaches its
    // model and its listener first.
    attributePanel.reset();
    attributePanel = std::make_unique<newTagTableComponent> (processor, this);
    panelHolder.addAndMakeVisible (*attributePanel);
    // Lays the new panel out in its holder.
    resized();
}

//==============================================================================
juce::StringArray NewFilesTableClass::presetColumns() const
{
    juce::StringArray columns;

    // Only attributes whose id is "comments" or begins with "att_" are preset columns.
    for (auto* attribute : processor->attributeRows)
        if ((*attribute)[0] == "comments" || (*attribute)[0].startsWith ("att_"))
            columns.add ((*attribute)[0]);

    return columns;
}

void NewFilesTableClass::writePreset (const juce::String& column, const juce::String& value)
{
    // While the add job reads the records, a late edit (a focus loss delivered meanwhile)
    // must not change them under it.
    if (adding)
        return;

    const auto columns = presetColumns();
    const auto entry = column + value;

    forEachSelectedRecord ([&] (juce::StringArray& record)
    {
        // An entry belongs to the longest column name it begins with, as the add job reads
        // it: att_Drums entries are never taken for att_Drum ones.
        for (int i = record.size(); --i >= 1;)
            if (CatalogueInserter::presetColumnOf (record[i], columns) == column)
                record.remove (i);

        record.add (entry);
    });
}

//==============================================================================
juce::String NewFilesTableClass::renamedPath (const juce::String& oldPath, const juce::String& name)
{
    // "/a/b/kick.wav" with name "snare" gives "/a/b/snare.wav"; a file name without a dot gets no
    // extension.
    const auto fileName = oldPath.fromLastOccurrenceOf ("/", false, false);
    const auto extension = fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", true, false)
                                                       : juce::String();

    return oldPath.upToLastOccurrenceOf ("/", true, false) + name + extension;
}

juce::String NewFilesTableClass::renameSelectedFile (const juce::String& typedName)
{
    if (selectedPaths.size() != 1)
        return {};

    const auto oldPath = selectedPaths[0];
    juce::StringArray* record = nullptr;

    // Finds the record by path; with duplicate paths the last one is taken.
    for (auto* candidate : processor->newFiles)
        if ((*candidate)[0] == oldPath)
            record = candidate;

    const auto name = SablecordAudioProcessor::sanitizeFileName (typedName, NewFileFacts::extensionOf (oldPath));

    if (record == nullptr || name.isEmpty())
        return {};

    const auto newPath = renamedPath (oldPath, name);

    // A name that produces the same path changes nothing.
    if (newPath == oldPath)
        return {};

    // Its catalogue row would keep pointing at the old path.
    if (processor->isFileCatalogued (oldPath))
    {
        processor->showMessage ("This file is already in Database", "Rename it in the main window.", "Ok");
        return {};
    }

    if (juce::File (newPath).exists())
    {
        processor->showMessage ("File with this name already exists", {}, "Ok");
        return {};
    }

    bool inPlayer = false;
    juce::String duration;
    {
        // The player's file and duration are read under stateLock, as other threads share them.
        const juce::ScopedLock sl (processor->stateLock);
        inPlayer = processor->currentFileInThumb == oldPath;
        duration = processor->currentFileDuration;
    }

    // The player lets go of the file before it moves.
    if (inPlayer)
    {
        // The thumbnail is cleared and the preview thread stopped before the move, so the player
        // no longer holds the file.
        if (processor->thumbnailComp != nullptr)
            processor->thumbnailComp->clear();

        processor->stopPreviewThread();
        processor->previewFileSampleRate = 0;
    }

    // The exists check above can be outrun; renameWithoutOverwrite still refuses an existing
    // target and reports targetExists.
    const auto result = platform::renameWithoutOverwrite (juce::File (oldPath), juce::File (newPath));
    const bool moved = result == platform::RenameResult::ok;

    if (moved)
    {
        // Both the record and selectedPaths take the new path, so later preset writes and renames
        // find it; the browser is flagged for a rescan.
        record->set (0, newPath);
        selectedPaths.set (0, newPath);
        processor->browserNeedsRescan = true;
    }

    // The player shows the file again, under its new path, or where it still is.
    if (inPlayer)
    {
        // The player reloads the file at whichever path it now has, with the duration read before
        // the move.
        const juce::File shown (moved ? newPath : oldPath);
        processor->loadPreviewFile (shown);

        if (processor->thumbnailComp != nullptr)
            processor->thumbnailComp->loadFile (shown, true, duration);
    }

    // Other failures return empty without a message here; only a target that appeared meanwhile is
    // reported.
    if (result == platform::RenameResult::targetExists)
    {
        processor->showMessage ("File with this name already exists", {}, "Ok");
        return {};
    }

    // The rows are rebuilt after the editing cell's own handler has returned: the rebuild
    // deletes that cell.
    juce::Component::SafePointer<NewFilesTableClass> self (this);
    // The rebuild runs after the editing cell's handler returns, and is skipped if the dialog has
    // gone by then.
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->reloadFileList();
    });

    // Empty unless the file moved, so the cell keeps showing the stored name.
    return moved ? name : juce::String();
}

void NewFilesTableClass::reloadFileList()
{
    // Row -1 when nothing is selected; the rebuild reselects the first selected row, which
    // replaces the panel through selectedRowsChanged.
    const auto row = fileList.getSelectedRow (0);

    // Dropping to zero rows first makes the list rebuild every row even when the count is
    // unchanged.
    rowCount = 0;
    fileList.updateContent();
    rowCount = processor->newFiles.size();
    fileList.updateContent();
    fileList.selectRow (row, true, true);
}

//==============================================================================
void NewFilesTableClass::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        // Cancel discards the waiting files at once; no job runs.
        processor->newFiles.clear();
        processor->newFilePropertyRows.clear();
        closeDialog();
        return;
    }

    // A second Add while the job reads the records would add them twice.
    if (button != &addButton || adding)
        return;

    // A comment being typed counts, whenever its focus loss would arrive.
    if (attributePanel != nullptr)
        attributePanel->storeComments();

    // Set before the job starts, so writePreset and a second Add are refused from now on.
    adding = true;

    // Nothing waits for the job. The editor, and this dialog with it, may close before it ends;
    // the processor outlives the job (it stops the job when it goes, and then nothing follows).
    auto* p = processor;
    juce::Component::SafePointer<NewFilesTableClass> self (this);

    myThreadWithProgressBar::start (std::make_unique<AddFilesThread> (p), [p, self] (AddFilesThread&, bool)
    {
        // The waiting lists are cleared when the job ends even if the dialog is gone; the flag and
        // the close only touch a dialog that still exists.
        p->newFiles.clear();
        p->newFilePropertyRows.clear();

        if (self != nullptr)
        {
            self->adding = false;
            self->closeDialog();
        }
    });
}

void NewFilesTableClass::closeDialog()
{
    // Closes through the container's own close-button handler, the same path as the user clicking
    // it.
    if (container != nullptr)
        container->buttonClicked (&container->closeButton);
}
