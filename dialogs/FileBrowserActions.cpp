// What the file browser's clicks, keys, context menu and drags do.

#include "dialogs/FileBrowser.h"
#include "dialogs/FavoritesList.h"
#include "dialogs/FileBrowserRules.h"

#include "core/InfoThread.h"
#include "core/PluginProcessor.h"
#include "core/WalkResults.h"
#include "core/Veil.h"
#include "mainwindow/DurationText.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PreviewPlayer.h"
#include "platform/FolderCollector.h"
#include "platform/Trash.h"

//==============================================================================
void myFileTreeClass::previewFile (const juce::File& file)
{
    auto& proc = *processor;

    FileBrowserRules::PreviewRequest request;
    request.file = file;
    request.scanFinished = ! directoryList.isStillLoading();
    request.locked = proc.lockCurrentFile;

    // The first extension set only.
    if (auto* firstSet = proc.extensionSetRows[0])
        request.firstSetExtensions = (*firstSet)[2];

    {
        const juce::ScopedLock sl (proc.stateLock);
        request.currentFile = proc.currentFileInThumb;
    }

    if (! FileBrowserRules::shouldPreview (request))
        return;

    proc.selectFromBrowser = true;
    proc.loadPreviewFile (file); // starts the read-ahead thread itself

    if (proc.thumbnailComp != nullptr)
        proc.thumbnailComp->loadFile (file, true, formatDuration (proc.transportSource.getLengthInSeconds()));
}

void myFileTreeClass::fileClicked (const juce::File& clicked, const juce::MouseEvent& e)
{
    // The reference is into a tree item that a rescan may delete.
    const auto file = clicked;

    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }

    if (e.mods.isLeftButtonDown() && ! processor->lockCurrentFile)
        previewFile (file);
}

//==============================================================================
juce::PopupMenu myFileTreeClass::contextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (processor->lookAndFeel.get());

    const auto entries = selectedEntries();

    menu.addItem (addToDatabaseItem, "Add to Database");

    if (! entries.isEmpty() && entries.getFirst().isDirectory())
        menu.addItem (addToFavoritesItem, "Add to Favorites");

    menu.addSeparator();
    menu.addItem (rescanItem, "Rescan");
    menu.addSeparator();
    menu.addItem (showInFileManagerItem, "Show in Explorer");
    menu.addItem (deleteItem, "Delete");
    return menu;
}

void myFileTreeClass::showContextMenu()
{
    // Nothing waits for the choice: the host's GUI thread goes on while the menu is open (at
    // the mouse). The command acts on the entries the menu was made for, if the browser is
    // still there; the menu closes with nothing chosen when the browser goes.
    juce::Component::SafePointer<myFileTreeClass> self (this);
    const auto entries = selectedEntries();
    const auto options = juce::PopupMenu::Options().withDeletionCheck (*this);

    Veil::showMenu (*this, contextMenu(), options, [self, entries] (int chosen)
    {
        if (self != nullptr && chosen != 0)
            self->runMenuCommand (chosen, entries);
    });

    shownMenu.follow();
}

void myFileTreeClass::runMenuCommand (int itemId)
{
    runMenuCommand (itemId, selectedEntries());
}

void myFileTreeClass::runMenuCommand (int itemId, const juce::Array<juce::File>& entries)
{
    switch (itemId)
    {
        case addToDatabaseItem:
            addToDatabase (entries);
            break;

        case addToFavoritesItem:
            if (! entries.isEmpty())
                addToFavorites (entries.getFirst());
            break;

        case rescanItem:
            saveOpennessState();
            processor->wildcardChanged = true;
            applyAudioFilter();
            reloadAfterHandler();
            break;

        case showInFileManagerItem:
            if (! entries.isEmpty())
            {
                const auto& first = entries.getFirst();
                processor->showInFileManager (first.exists() ? first : first.getParentDirectory());
            }
            break;

        case deleteItem:
            if (! entries.isEmpty())
                deleteEntries (entries);
            break;

        default:
            break;
    }
}

void myFileTreeClass::addToFavorites (const juce::File& folder)
{
    auto& proc = *processor;

    if (! folder.isDirectory())
        return;

    const auto path = folder.getFullPathName();

    if (proc.isFavorite (path))
    {
        proc.showMessage ("Already in Favorites", {}, "Ok");
        return;
    }

    // A failed insert has shown the catalogue's own alert; the list stays as stored.
    if (! proc.addFavorite (path))
        return;

    proc.favorites->add (path);
    favoritesPanel->refreshRows (true);
    InfoThread::launch ("Adding to Favorites \n\n" + path, processor);
}

void myFileTreeClass::deleteEntries (const juce::Array<juce::File>& entries)
{
    juce::Component::SafePointer<myFileTreeClass> self (this);

    processor->askMessage (FileBrowserRules::deleteTitle (entries), {}, "Confirm", "Cancel", {},
                           [self, entries] (int answer)
                           {
                               if (self != nullptr && answer == 1)
                                   self->moveEntriesToTrash (entries);
                           });
}

void myFileTreeClass::moveEntriesToTrash (const juce::Array<juce::File>& entries)
{
    // The player lets go of the file before it moves.
    unloadPreviewOf (entries);

    bool moved = true;

    for (auto& entry : entries)
    {
        const auto result = platform::moveToTrash (entry, platform::TrashItems::filesAndFolders);
        moved = result == platform::TrashResult::ok || result == platform::TrashResult::missing;
    }

    if (entries.size() == 1 && ! moved)
    {
        // The tree is read again once the failure has been seen.
        juce::Component::SafePointer<myFileTreeClass> self (this);

        processor->askMessage ("Error while moving file to Recycle Bin", {}, "Ok", {}, {}, [self] (int)
        {
            if (self != nullptr)
                self->reloadAfterChange();
        });

        return;
    }

    reloadAfterChange();
}

void myFileTreeClass::reloadAfterChange()
{
    saveOpennessState();
    reloadAfterHandler();
}

void myFileTreeClass::unloadPreviewOf (const juce::Array<juce::File>& entries)
{
    auto& proc = *processor;
    juce::String current;
    {
        const juce::ScopedLock sl (proc.stateLock);
        current = proc.currentFileInThumb;
    }

    if (current.isEmpty() || ! juce::File::isAbsolutePath (current))
        return;

    const juce::File shown (current);
    bool affected = false;

    for (auto& entry : entries)
        affected = affected || shown == entry || shown.isAChildOf (entry);

    if (! affected)
        return;

    proc.lockCurrentFile = false;

    if (proc.thumbnailComp != nullptr)
    {
        proc.thumbnailComp->lockButton->setToggleState (false, juce::dontSendNotification);
        proc.thumbnailComp->clear();
    }

    proc.stopPreviewThread();
    proc.previewFileSampleRate = 0.0;
    openPreviewFilesByInstance().set (proc.instanceId, {});

    const juce::ScopedLock sl (proc.stateLock);
    proc.currentFileInThumb = {};
}

void myFileTreeClass::reloadAfterHandler()
{
    // The menu runs inside the tree's own click handler; rebuilding the tree there would
    // delete the item that is still handling the click.
    juce::Component::SafePointer<myFileTreeClass> self (this);

    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->reloadTree();
    });
}

void myFileTreeClass::reloadTree()
{
    // The folder is read again from scratch, and the openness saved before comes back.
    directoryList.clear();
    directoryList.refresh();
    restoreTries = 0;
    restorePending = true;
    startTimer (timerMs);
    fileTree.refresh();
}

//==============================================================================
void myFileTreeClass::addSelectedFilesToDatabase()
{
    addToDatabase (selectedEntries());
}

void myFileTreeClass::addToDatabase (const juce::Array<juce::File>& entries)
{
    auto& proc = *processor;
    proc.browserAddPending = false;
    filesToAdd.clear();

    // Folders give their matching files at any depth, files themselves when they match;
    // a file inside a selected folder comes once, and trash folders are never entered.
    platform::WalkProblems problems;
    filesToAdd = platform::FolderCollector::forWildcard (proc.audioWildcard).collect (entries, {}, &problems);

    juce::StringArray found;

    for (auto& file : filesToAdd)
        found.add (file.getFullPathName());

    // This browser may be gone once the files are offered, so only the processor is touched afterwards.
    auto* p = processor;
    WalkResults::offerNewFiles (p, WalkResults::withoutCatalogued (found, proc.allRows), WalkResults::noticeFor (problems));
    p->browserAddPending = false;
}

//==============================================================================
juce::StringArray myFileTreeClass::filesForExternalDrag (const juce::DragAndDropTarget::SourceDetails&)
{
    return draggedPaths != nullptr ? *draggedPaths : juce::StringArray();
}

void myFileTreeClass::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    // Only a drop of this drag on the main table may set it again.
    processor->browserAddPending = false;

    const auto entries = selectedEntries();

    if (entries.isEmpty())
        return;

    auto paths = std::make_unique<juce::StringArray>();

    for (auto& entry : entries)
        paths->add (entry.getFullPathName());

    draggedPaths = std::move (paths);
}

void myFileTreeClass::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (processor->browserAddPending)
    {
        addPending = true;
        startTimer (dropTimerMs);
    }
}
