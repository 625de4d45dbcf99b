#include "mainwindow/MainPanel.h"
#include "catalogue/ComposedText.h"
#include "mainwindow/AttributePanel.h"
#include "catalogue/TableRowSorter.h"
#include "catalogue/TextHash.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PreviewPlayer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace
{
    // Catalogue row entries the table reads by position.
    constexpr int idEntry = 0, fullPathEntry = 2, typeEntry = 4, durationEntry = 6;
}

//==============================================================================
juce::String TableDemoComponent::rowText (int row, int columnIndex) const
{
    const auto& rows = processor->shownRows;
    return juce::isPositiveAndBelow (row, rows.size()) ? (*rows.getUnchecked (row))[columnIndex] : juce::String();
}

juce::StringArray TableDemoComponent::selectedCatalogueIds() const
{
    // By ranges: asking the selection for its n-th row walks its ranges each time.
    juce::StringArray ids;
    const auto selected = table.getSelectedRows();
    ids.ensureStorageAllocated (selected.size());

    for (int r = 0; r < selected.getNumRanges(); ++r)
    {
        const auto range = selected.getRange (r);

        for (int row = range.getStart(); row < range.getEnd(); ++row)
            ids.add (rowText (row, idEntry));
    }

    return ids;
}

juce::String TableDemoComponent::storedIdsText (const juce::StringArray& ids)
{
    return ids.isEmpty() ? juce::String() : ids.joinIntoString (",") + ",";
}

int TableDemoComponent::getNumRows()
{
    return shownRowCount;
}

void TableDemoComponent::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (myLookAndFeelClass::highlight());
    else if (rowNumber % 2 != 0)
        g.fillAll (myLookAndFeelClass::lightgreyAt (25));
}

void TableDemoComponent::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (juce::Colour (myLookAndFeelClass::lightgrey));
    g.setFont (cellFont);
    // Accents written as combining marks drawn on their letters; the stored text keeps its bytes.
    g.drawText (composedtext::composed (rowText (rowNumber, columnId - 1)), 2, 0, width - 4, height,
                juce::Justification::centredLeft, true);

    g.setColour (myLookAndFeelClass::lightgreyAt (25));
    g.fillRect (width - 1, 0, 1, height);
}

juce::String TableDemoComponent::getCellTooltip (int rowNumber, int columnId)
{
    const auto text = rowText (rowNumber, columnId - 1);
    return text.isEmpty() ? juce::String() : table.getHeader().getColumnName (columnId) + ": " + text;
}

void TableDemoComponent::cellClicked (int rowNumber, int, const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        previewRow (rowNumber);
    else if (e.mods.isRightButtonDown())
        showContextMenu (rowNumber);
}

//==============================================================================
void TableDemoComponent::selectKeptIds()
{
    if (keptSelectedIds.isEmpty())
        return;

    // Each id selects the first shown row that has it. Looked up through one map, so a large
    // selection (every row of a big catalogue) costs one pass, not one pass per id.
    const auto& rows = processor->shownRows;
    std::unordered_map<juce::String, int, TextHash> firstRowOfId;
    firstRowOfId.reserve ((size_t) rows.size());

    for (int r = 0; r < juce::jmin (rows.size(), shownRowCount); ++r)
        firstRowOfId.emplace ((*rows.getUnchecked (r))[idEntry], r);

    std::vector<int> foundRows;
    foundRows.reserve ((size_t) keptSelectedIds.size());

    for (auto& id : keptSelectedIds)
    {
        const auto it = firstRowOfId.find (id);

        if (it != firstRowOfId.end())
            foundRows.push_back (it->second);
    }

    if (foundRows.empty())
        return;

    // The last kept id's row is selected last: it is the one the keys move from, and the
    // table scrolls to show it. The others go in as runs of neighbouring rows.
    const int lastFound = foundRows.back();
    foundRows.pop_back();
    std::sort (foundRows.begin(), foundRows.end());

    juce::SparseSet<int> others;

    for (size_t i = 0; i < foundRows.size();)
    {
        auto end = i + 1;

        while (end < foundRows.size() && foundRows[end] <= foundRows[end - 1] + 1)
            ++end;

        others.addRange ({ foundRows[i], foundRows[end - 1] + 1 });
        i = end;
    }

    table.setSelectedRows (others, juce::dontSendNotification);
    table.selectRow (lastFound, false, false);
}

void TableDemoComponent::reselectKeptIds (bool selectionWasShown)
{
    // The attribute panel is rebuilt once, for the final selection, also when the last kept
    // id is no longer shown (the stored ids then follow what the table really selects).
    selectionHandlingEnabled = false;
    selectKeptIds();
    selectionHandlingEnabled = true;

    if (selectionWasShown || ! keptSelectedIds.isEmpty())
        selectedRowsChanged (table.getLastRowSelected());
}

void TableDemoComponent::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    if (! restoringSort)
        keptSelectedIds = selectedCatalogueIds();

    const bool selectionWasShown = table.getNumSelectedRows() > 0;
    selectionHandlingEnabled = false;
    table.deselectAllRows();
    selectionHandlingEnabled = true;

    sortRowsByColumn (processor->shownRows, TableRowSorter (newSortColumnId, isForwards));
    sortColumnId = newSortColumnId;
    sortForwards = isForwards;
    table.repaint();

    reselectKeptIds (selectionWasShown);
}

void TableDemoComponent::selectedRowsChanged (int)
{
    if (! selectionHandlingEnabled)
        return;

    // An edit of the attribute panel is under way (its handler, or the job it started): the
    // new selection is taken once it has ended, so the panel and its rows stay under it.
    if (attributePanel != nullptr && attributePanel->isHandlingEdit())
    {
        if (! selectionChangePosted)
        {
            selectionChangePosted = true;
            juce::Component::SafePointer<TableDemoComponent> self (this);

            juce::Timer::callAfterDelay (20, [self]
            {
                if (self != nullptr)
                {
                    self->selectionChangePosted = false;
                    self->selectedRowsChanged (-1);
                }
            });
        }

        return;
    }

    // Nor is what is being typed into the panel thrown away (a refresh comes on a timer
    // whenever an edit asked for one): the panel stays, and what is typed goes to the files
    // it shows.
    if (attributePanel != nullptr && attributePanel->holdsTyping())
    {
        selectionChangeWaiting = true;
        return;
    }

    selectionChangeWaiting = false;

    // A comment typed for the files shown so far is theirs, and the new panel shows it.
    if (attributePanel != nullptr)
        attributePanel->storeTypedComments();

    auto& proc = *processor;
    const auto ids = selectedCatalogueIds();

    proc.selectedIds->clear();
    proc.selectedIds->addArray (ids);

    const auto text = storedIdsText (ids);
    {
        const juce::ScopedLock sl (proc.stateLock);
        proc.selectedRowIds = text;
    }

    proc.buildPropertyRows (ids.size());
    rebuildAttributePanel();
}

juce::StringArray TableDemoComponent::storedIds (const juce::String& text, juce::String& rest)
{
    juce::StringArray ids;
    const auto* start = text.toRawUTF8();
    const auto* const end = start + text.getNumBytesAsUTF8();
    ids.ensureStorageAllocated ((int) std::count (start, end, ','));

    // "," is one byte in UTF-8 and never part of another character's bytes.
    while (auto* comma = static_cast<const char*> (std::memchr (start, ',', (size_t) (end - start))))
    {
        ids.add (juce::String::fromUTF8 (start, (int) (comma - start)));
        start = comma + 1;
    }

    rest = juce::String::fromUTF8 (start, (int) (end - start));
    return ids;
}

void TableDemoComponent::restoreSavedSelection()
{
    auto& proc = *processor;
    restoringSort = false;

    // The stored ids are consumed; the next selection change writes them again. The text is
    // split outside the lock a host's state calls take: a large selection takes a while.
    juce::String stored;
    {
        const juce::ScopedLock sl (proc.stateLock);
        stored = proc.selectedRowIds;
    }

    juce::String rest;
    keptSelectedIds.addArray (storedIds (stored, rest));

    {
        const juce::ScopedLock sl (proc.stateLock);

        // A restore meanwhile brought another selection: that one stays for the next panel.
        if (proc.selectedRowIds.getCharPointer() == stored.getCharPointer())
            proc.selectedRowIds = rest;
    }

    if (! keptSelectedIds.isEmpty())
        reselectKeptIds (false);

    if (! proc.selectFromBrowser && (keptSelectedIds.isEmpty() || table.getNumSelectedRows() == 0)
        && ! proc.lockCurrentFile)
        clearPreview();
}

//==============================================================================
void TableDemoComponent::timerCallback()
{
    auto& proc = *processor;

    // A running job may have been started from a component this would rebuild.
    if (proc.modalJobsRunning.load() > 0)
        return;

    listenToKeyboardToggle();

    if (proc.tableNeedsRefresh && ! proc.filtersNeedRefresh)
    {
        // The names come with the rows (the filter panel reloads both): a reload that brought
        // other columns (one deleted here or by another instance) gives the header new ones.
        if (proc.columnsChanged || shownRowCount == 0 || headerColumnNames != *proc.mainTableColumns)
        {
            table.getHeader().removeAllColumns();
            updateColumns();
            proc.columnsChanged = false;
        }

        // Until the kept ids are selected again, the table's selection points at old rows.
        keptSelectedIds = selectedCatalogueIds();
        selectionHandlingEnabled = false;
        proc.rebuildVisibleRows();
        shownRowCount = proc.shownRows.size();

        const auto scroll = table.getVerticalPosition();
        proc.verticalScroll = scroll;
        resized();
        table.updateContent();
        table.setVerticalPosition (scroll);
        selectionHandlingEnabled = true;

        restoringSort = true;
        sortOrderChanged (sortColumnId, sortForwards);
        restoringSort = false;

        proc.tableNeedsRefresh = false;

        if (! proc.selectFromBrowser && table.getNumSelectedRows() == 0 && ! proc.lockCurrentFile)
            clearPreview();

        repaint();
    }

    // A refresh still to come takes the waiting selection with the values typed meanwhile:
    // the rows it shows have them only after it.
    if (selectionChangeWaiting && ! proc.tableNeedsRefresh)
        selectedRowsChanged (-1);

    if (scrollRestorePending)
    {
        table.setVerticalPosition (proc.verticalScroll.load());
        scrollRestorePending = false;
    }
}

//==============================================================================
bool TableDemoComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const bool up = key.isKeyCode (juce::KeyPress::upKey);
    const bool down = key.isKeyCode (juce::KeyPress::downKey);

    if (key.isKeyCode (juce::KeyPress::deleteKey))
    {
        askToRemoveSelection (table.getSelectedRow (0));
        return true;
    }

    if (! up && ! down)
        return false;

    const int rows = getNumRows();

    if (rows <= 0)
        return true;

    const int last = table.getLastRowSelected();

    if (key.getModifiers().isShiftDown() && last >= 0)
    {
        table.selectRangeOfRows (last, up ? last - 1 : last + 1);
        return true;
    }

    const int target = up ? juce::jmax (last - 1, 0) : juce::jmin (juce::jmax (last, 0) + 1, rows - 1);
    table.selectRow (target);
    previewRow (table.getSelectedRow (0));
    return true;
}

//==============================================================================
bool TableDemoComponent::isPreviewableFile (const juce::File& file)
{
    std::error_code error;
    return file.existsAsFile() && std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

void TableDemoComponent::previewRow (int row)
{
    auto& proc = *processor;

    if (proc.lockCurrentFile || ! juce::isPositiveAndBelow (row, juce::jmin (shownRowCount, proc.shownRows.size())))
        return;

    const auto path = rowText (row, fullPathEntry);
    const auto duration = rowText (row, durationEntry);
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (rowText (row, typeEntry).startsWith ("Audio"))
    {
        juce::String current;
        {
            const juce::ScopedLock sl (proc.stateLock);
            current = proc.currentFileInThumb;
        }

        if (path != current)
        {
            openFileForPreview (file, true, duration);
            proc.selectFromBrowser = false;
        }

        return;
    }

    clearPreview();

    if (! file.existsAsFile())
        openFileForPreview (file, false, duration);
}

void TableDemoComponent::openFileForPreview (const juce::File& file, bool play, const juce::String& duration)
{
    auto& proc = *processor;

    if (file != juce::File() && file.exists())
    {
        if (! play || ! isPreviewableFile (file))
            return;

        proc.loadPreviewFile (file); // starts the read-ahead thread itself
        proc.thumbnailComp->loadFile (file, true, duration);
        return;
    }

    // A missing file: the player empties and the user may look for it.
    if (proc.thumbnailComp != nullptr)
        proc.thumbnailComp->clear();

    proc.previewFileSampleRate = 0.0;
    runMissingFileDialog (file, play, duration);
}

void TableDemoComponent::clearPreview()
{
    auto& proc = *processor;

    // The player detaches the source first, so the read-ahead thread is idle when it stops:
    // it is never killed in the middle of decoding.
    if (proc.thumbnailComp != nullptr)
        proc.thumbnailComp->clear();

    proc.stopPreviewThread();
    openPreviewFilesByInstance().set (proc.instanceId, {});

    {
        const juce::ScopedLock sl (proc.stateLock);
        proc.currentFileInThumb = {};
    }

    proc.previewFileSampleRate = 0.0;
}
