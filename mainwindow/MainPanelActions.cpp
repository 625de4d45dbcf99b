/*
 * Carries out the table's row actions and the missing-file flow. A right click's menu leads either
 * to the file manager, to removal from the catalogue, or to moving the files to the trash and then
 * removing them. Removal runs the catalogue's selection-taking call on a fixed list of ids, then
 * starts a pause job whose end raises both refresh flags for the timer. A missing file leads
 * through a question, a folder chooser and a search job to a relink, or to the job that lists
 * every missing file. All steps share the processor's shownRows, selectedIds, stateLock and
 * refresh flags.
 */
#include "mainwindow/MainPanel.h"
#include "catalogue/NewFileFacts.h"
#include "core/CollectingMissingFilesThread.h"
#include "core/DeletingDelayThread.h"
#include "core/PluginProcessor.h"
#include "core/SearchingFileThread.h"
#include "core/Veil.h"
#include "platform/FolderChooser.h"
#include "dialogs/MissingFilesWindow.h"
#include "mainwindow/AttributePanel.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PreviewPlayer.h"
#include "platform/RegularFile.h"
#include "platform/Trash.h"

// Nothing here waits for the user or a job: the menu, the questions, the jobs and the folder
// chooser answer through callbacks, while timers fire and the host may close the editor. What
// a step needs is copied into the callback, rows are found again by their id, and each
// callback first checks that this panel still exists.

namespace
{
    // Positions within each shown row's StringArray: the catalogue id, the file name and the full
    // path.
    constexpr int idEntry = 0, fileNameEntry = 1, fullPathEntry = 2;
    const juce::String searchingTitle ("Searching, please wait...");

    // A linear search that skips null rows and returns the first row whose id matches. Callers
    // turn it back into a row index with indexOf, passing -1 when the row is no longer shown.
    juce::StringArray* shownRowWithId (SablecordAudioProcessor& processor, const juce::String& id)
    {
        for (auto* row : processor.shownRows)
            if (row != nullptr && (*row)[idEntry] == id)
                return row;

        return nullptr;
    }

    // A path in a notice's title: a long one loses its middle, so the words around it stay
    // whole within the title's lines.
    juce::String pathForTitle (const juce::String& path)
    {
        // Example: a 200-character path keeps its first 37 characters (120 - 80 - 3), then "...",
        // then its last 80, which is 120 in all. Paths of up to 120 characters come back
        // unchanged.
        constexpr int longest = 120, kept = 80;

        if (path.length() <= longest)
            return path;

        return path.substring (0, longest - kept - 3) + "..." + path.substring (path.length() - kept);
    }

    juce::String previewedPath (SablecordAudioProcessor& processor)
    {
        // currentFileInThumb is read under stateLock, and the caller gets its own String.
        const juce::ScopedLock sl (processor.stateLock);
        return processor.currentFileInThumb;
    }

    // The player lets go of the file: unlocked, its lock button off, the preview cleared.
    void releasePreview (TableDemoComponent& panel, SablecordAudioProcessor& processor)
    {
        processor.lockCurrentFile = false;

        // dontSendNotification sets the button's look without running its click handling a second
        // time.
        if (processor.thumbnailComp != nullptr && processor.thumbnailComp->lockButton != nullptr)
            processor.thumbnailComp->lockButton->setToggleState (false, juce::dontSendNotification);

        panel.clearPreview();
    }

    // Runs the selection-taking catalogue call on exactly these ids, then gives the selection
    // back: the rows a question named, whatever the table selected since.
    template <typename Call>
    auto withSelectedIds (SablecordAudioProcessor& processor, const juce::StringArray& ids, Call&& call)
    {
        // The table's selection is copied and put back after the call. The call therefore sees
        // only the given ids, and the caller's selection is left as it was.
        const auto kept = *processor.selectedIds;
        *processor.selectedIds = ids;
        auto result = call();
        *processor.selectedIds = kept;
        return result;
    }
}

//==============================================================================
juce::String TableDemoComponent::selectionText() const
{
    const int count = table.getNumSelectedRows();

    // Example: one selected row gives "\"kick.wav\""; three give "3 files"; none gives "0 files".
    if (count == 1)
        return "\"" + rowText (table.getSelectedRow (0), fileNameEntry) + "\"";

    return juce::String (count) + " files";
}

juce::PopupMenu TableDemoComponent::buildContextMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (processor->lookAndFeel.get());
    // These item ids are the cases in contextMenuItemChosen's switch, so a change to one must be
    // matched in the other.
    menu.addItem (1, "Show in Explorer");
    menu.addSeparator();
    menu.addItem (2, "Remove from Database");
    menu.addItem (3, "Delete");
    return menu;
}

void TableDemoComponent::showContextMenu (int row)
{
    juce::Component::SafePointer<TableDemoComponent> self (this);
    // The id is kept rather than the row index, because the index may point at another row once
    // the table is rebuilt.
    const auto id = rowText (row, idEntry);

    // At the mouse, as a right click's menu is.
    Veil::showMenu (*this, buildContextMenu(), juce::PopupMenu::Options().withDeletionCheck (*this), [self, id] (int chosen)
    {
        // A chosen value of 0 means the menu was dismissed.
        if (self == nullptr || chosen == 0)
            return;

        // The table may have been rebuilt while the menu was open.
        auto& proc = *self->processor;
        auto* shown = shownRowWithId (proc, id);
        self->contextMenuItemChosen (chosen, shown != nullptr ? proc.shownRows.indexOf (shown) : -1);
    });
}

void TableDemoComponent::contextMenuItemChosen (int itemId, int row)
{
    switch (itemId)
    {
        case 1: showRowInFileManager (row); break;
        case 2: askToRemoveSelection (row); break;
        case 3: deleteSelectionToTrash (row); break;
        default: break;
    }
}

void TableDemoComponent::showRowInFileManager (int row)
{
    const auto path = rowText (row, fullPathEntry);

    // A row without an absolute path has nothing to show. A file that no longer exists is shown
    // through its parent folder.
    if (! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);
    processor->showInFileManager (file.exists() ? file : file.getParentDirectory());
}

//==============================================================================
void TableDemoComponent::askToRemoveSelection (int row)
{
    juce::Component::SafePointer<TableDemoComponent> self (this);
    const auto rowId = rowText (row, idEntry);

    processor->askMessage ("Remove " + selectionText() + " from Database?", {}, "Confirm", "Cancel", {},
                           [self, rowId] (int answer)
    {
        // An answer of 1 is Confirm; any other answer leaves the catalogue as it is.
        if (self == nullptr || answer != 1)
            return;

        auto& proc = *self->processor;
        auto* shown = shownRowWithId (proc, rowId);
        self->removeSelectedFromDatabase (shown != nullptr ? proc.shownRows.indexOf (shown) : -1, true);
    });
}

void TableDemoComponent::removeSelectedFromDatabase (int row, bool checkPreview)
{
    auto& proc = *processor;

    // While either refresh flag is up, the shown rows are due to be rebuilt, so nothing is
    // removed.
    if (proc.filtersNeedRefresh || proc.tableNeedsRefresh)
        return;

    const auto ids = selectedCatalogueIds();

    if (ids.isEmpty())
        return;

    if (checkPreview)
    {
        const auto current = previewedPath (proc);

        // The player is let go of only when one of the selected rows holds the path it is
        // previewing. The first match is enough.
        for (int i = 0; i < table.getNumSelectedRows(); ++i)
        {
            if (current.isNotEmpty() && rowText (table.getSelectedRow (i), fullPathEntry) == current)
            {
                releasePreview (*this, proc);
                break;
            }
        }
    }

    removeIdsFromDatabase (ids, rowText (row, idEntry));
}

void TableDemoComponent::removeIdsFromDatabase (const juce::StringArray& ids, const juce::String& rowId)
{
    juce::Component::SafePointer<TableDemoComponent> self (this);
    auto* proc = processor;

    {
        const juce::ScopedLock sl (proc->stateLock);
        // The clicked row's id is stored under the lock before the removal starts.
        proc->selectedRowIds = rowId;
    }

    // A failed write has been reported and the views reload what the file holds.
    if (! withSelectedIds (*proc, ids, [&] { return proc->removeSelectedFiles (ids.size()); }))
        return;

    // The refresh waits for the pause; a window closed meanwhile reloads everything anyway.
    myThreadWithProgressBar::start (std::make_unique<DeletingDelayThread> (ids.size(), proc),
                                    [self] (DeletingDelayThread&, bool editorStillOpen)
    {
        if (self == nullptr || ! editorStillOpen)
            return;

        auto& processorNow = *self->processor;
        // shownRowCount is taken from the current rows, and both flags are raised so the next
        // timer tick rebuilds the table and the filters.
        self->shownRowCount = processorNow.shownRows.size();
        processorNow.filtersNeedRefresh = true;
        processorNow.tableNeedsRefresh = true;
    });
}

void TableDemoComponent::deleteSelectionToTrash (int row)
{
    juce::Component::SafePointer<TableDemoComponent> self (this);
    const auto rowId = rowText (row, idEntry);

    processor->askMessage ("Move " + selectionText() + " to Recycle Bin?", {}, "Confirm", "Cancel", {},
                           [self, rowId] (int answer)
    {
        if (self != nullptr && answer == 1)
            self->moveSelectionToTrash (rowId);
    });
}

void TableDemoComponent::moveSelectionToTrash (const juce::String& rowId)
{
    auto* proc = processor;

    // Nothing moves unless its row can leave the catalogue too.
    if (proc->filtersNeedRefresh || proc->tableNeedsRefresh)
        return;

    const auto ids = selectedCatalogueIds();

    if (ids.isEmpty())
        return;

    const auto current = previewedPath (*proc);
    juce::StringArray gone;

    // Each id is handled on its own. An id whose row is no longer shown gets an empty path and is
    // counted as gone without any move.
    for (auto& id : ids)
    {
        auto* shown = shownRowWithId (*proc, id);
        const auto path = shown != nullptr ? (*shown)[fullPathEntry] : juce::String();

        if (path.isNotEmpty() && path == current)
            releasePreview (*this, *proc);

        // A row without a file to move has nothing to keep it.
        if (! juce::File::isAbsolutePath (path))
        {
            gone.add (id);
            continue;
        }

        // Only files are moved, never folders.
        const auto result = platform::moveToTrash (juce::File (path), platform::TrashItems::filesOnly);

        // A successful move also marks the file browser for a rescan.
        if (result == platform::TrashResult::ok)
            proc->browserNeedsRescan = true;

        // A file already missing from disk is treated as moved. On any other failure the error is
        // reported and the row's id stays in the catalogue.
        if (result == platform::TrashResult::ok || result == platform::TrashResult::missing)
            gone.add (id);
        else
            proc->showMessage ("Error while moving '" + pathForTitle (path) + "' to Recycle Bin", {}, "Ok");
    }

    // Rows whose file stayed in place stay in the catalogue.
    if (! gone.isEmpty())
        removeIdsFromDatabase (gone, rowId);
}

//==============================================================================
void TableDemoComponent::runMissingFileDialog (const juce::File& file, bool play, const juce::String& duration)
{
    auto* proc = processor;

    // Asked only about a single selected row, and only where the question can be seen.
    if (proc->selectedIds->size() != 1 || file == juce::File() || ! isShowing())
        return;

    // The first question names the file's own parent folder as the place it is missing from.
    askAboutMissingFile (proc->selectedIds->getReference (0), file, file.getParentDirectory().getFullPathName(),
                         play, duration);
}

void TableDemoComponent::askAboutMissingFile (const juce::String& id, const juce::File& file, const juce::String& folder,
                                              bool play, const juce::String& duration)
{
    juce::Component::SafePointer<TableDemoComponent> self (this);

    processor->askMessage (file.getFileName(), "missing at:\n\n" + folder, "Search file", "Search all missing files", "Close",
                           [self, id, file, play, duration] (int answer)
    {
        if (self == nullptr)
            return;

        // Answer 2 opens the finder for every missing file, and answer 1 asks for a folder to
        // search. Any other answer ends the flow.
        if (answer == 2)
            self->openMissingFilesFinder();
        else if (answer == 1)
            self->searchMissingFile (id, file, play, duration);
    });
}

void TableDemoComponent::searchMissingFile (const juce::String& id, const juce::File& file, bool play,
                                            const juce::String& duration)
{
    juce::Component::SafePointer<TableDemoComponent> self (this);

    // The chooser answers later; the host may close the editor (and with it this table) meanwhile.
    platform::FolderChooser::current().chooseFolder (
        processor->getActiveEditor(), "Searching file...", file.getParentDirectory(),
        [self, id, file, play, duration] (const juce::File& chosen)
        {
            // A cancelled chooser gives File(), which ends the flow.
            if (self == nullptr || chosen == juce::File())
                return;

            myThreadWithProgressBar::start (
                std::make_unique<SearchingFileThread> (searchingTitle, self->processor, file.getFullPathName(), chosen),
                [self, id, file, play, duration] (SearchingFileThread&, bool editorStillOpen)
                {
                    if (self == nullptr || ! editorStillOpen)
                        return;

                    // The result is read once the job has ended. A result other than "1" that does
                    // not start with "00" is taken as the found path.
                    const auto result = self->processor->searchFileResult;

                    // "00" and the searched folder: not there; asked again, naming that folder.
                    if (result.startsWith ("00"))
                        self->askAboutMissingFile (id, file, result.substring (2), play, duration);
                    else if (result != "1")
                        self->relinkFoundFile (id, result, play, duration);
                });
        });
}

void TableDemoComponent::relinkFoundFile (const juce::String& id, const juce::String& foundPath, bool play,
                                          const juce::String& duration)
{
    juce::Component::SafePointer<TableDemoComponent> self (this);
    auto* shown = shownRowWithId (*processor, id);
    // The name comes from the row's stored path while the row is still shown, and otherwise from
    // the found path.
    const auto name = juce::File (shown != nullptr ? (*shown)[fullPathEntry] : foundPath).getFileName();

    // The folder shown is the found path up to its last "/": "/a/b/kick.wav" shows "/a/b".
    processor->askMessage ("\"" + name + "\" \n\nhas been found at:", foundPath.upToLastOccurrenceOf ("/", false, false),
                           "Replace in Database?", "Cancel", {},
                           [self, id, foundPath, play, duration] (int answer)
    {
        if (self != nullptr && answer == 1)
            self->replaceMissingFile (id, foundPath, play, duration);
    });
}

void TableDemoComponent::replaceMissingFile (const juce::String& id, const juce::String& foundPath, bool play,
                                             const juce::String& duration)
{
    auto* proc = processor;

    // The relink runs on this one id alone, whatever rows the table has selected since.
    if (! withSelectedIds (*proc, { id }, [&] { return proc->relinkSelectedFile (foundPath); }))
    {
        proc->showMessage ("Cannot replace. Something went wrong", {}, "Ok");
        return;
    }

    if (auto* row = shownRowWithId (*proc, id))
    {
        // A shorter row is padded with empty entries until the full-path position exists. A row of
        // size 1 gets two entries, so both set calls land.
        while (row->size() <= fullPathEntry)
            row->add ({});

        // The shown row gets its new name and path at once, before the timer rebuilds the table.
        row->set (fileNameEntry, NewFileFacts::fileNameOf (foundPath));
        row->set (fullPathEntry, foundPath);
    }

    const juce::File found (foundPath);

    // The file is played only when asked for and when it is a regular file. It goes to both the
    // processor and the thumbnail, with the stored duration.
    if (play && platform::isRegularFile (found))
    {
        proc->loadPreviewFile (found);

        if (proc->thumbnailComp != nullptr)
            proc->thumbnailComp->loadFile (found, true, duration);
    }

    proc->tableNeedsRefresh = true;
}

void TableDemoComponent::openMissingFilesFinder()
{
    juce::Component::SafePointer<TableDemoComponent> self (this);

    // The job collects the missing files first, and the dialog opens only if the editor is still
    // open when it ends.
    myThreadWithProgressBar::start (std::make_unique<CollectingMissingFilesThread> (searchingTitle, processor),
                                    [self] (CollectingMissingFilesThread&, bool editorStillOpen)
    {
        if (self == nullptr || ! editorStillOpen)
            return;

        auto& proc = *self->processor;
        openVeiledDialog (proc, proc.missingFilesWindow, "Search all missing files");
    });
}
