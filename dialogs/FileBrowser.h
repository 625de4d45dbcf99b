#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dialogs/FileTreeComponent.h"
#include "mainwindow/FileDragSource.h"
#include "mainwindow/HorizontalResizerBar.h"

#include <functional>
#include <memory>

class SablecordAudioProcessor;

// The pop-up menu a component has open. The framework leaves a menu open after the component
// it was shown for has gone; this one is closed then, with nothing chosen, as Escape closes it.
class MenuClosedWithOwner
{
public:
    MenuClosedWithOwner() = default;
    ~MenuClosedWithOwner() { close(); }

    // Right after showMenuAsync: the menu just shown is the top modal window, alone on the desktop.
    void follow()
    {
        auto* shown = juce::Component::getCurrentlyModalComponent();
        window = shown != nullptr && shown->isOnDesktop() && shown->getParentComponent() == nullptr ? shown : nullptr;
    }

    void close()
    {
        if (auto* open = window.getComponent())
        {
            window = nullptr;
            open->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }

private:
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (MenuClosedWithOwner)
};

// The "BROWSER" tab: a button per root ("/", the home folder, local disks) and "Favorites",
// the favourite folders list above the tree while "Favorites" is on, and the tree of the chosen
// folder, filled by a background scan and filtered by the enabled extension sets.
//
// A click or Up/Down previews a file, the right button opens the context menu, entries dragged
// onto the main table are added to the catalogue and entries dragged out of the plug-in reach
// other applications as files. The tree's openness is kept per root in the processor (and so in
// the host's state) and restored by a 100 ms timer once the folder has been read.
//
// Nothing waits for the menu's choice or a question's answer: what follows runs in a callback
// that first checks the browser is still there.
class myFileTreeClass : public juce::Component,
                        public FileDragSource,
                        public juce::FileBrowserListener,
                        public juce::Button::Listener,
                        public juce::ChangeListener,
                        public juce::Timer
{
public:
    explicit myFileTreeClass (SablecordAudioProcessor* processor);
    ~myFileTreeClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Left presses on the browser and anywhere in the tree store the tree's openness.
    void mouseDown (const juce::MouseEvent&) override;

    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void timerCallback() override;

    // Drags of tree entries (FileDragSource).
    juce::StringArray filesForExternalDrag (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    void applyAudioFilter();
    void addSelectedFilesToDatabase();
    // Offers the matching files of these entries (folders at any depth) for the catalogue.
    void addToDatabase (const juce::Array<juce::File>& entries);
    void saveOpennessState();
    // The favourites panel's split into the processor, where the host's state calls read it.
    void storeFavoritesSplit();
    void previewFile (const juce::File&);
    void setRootFolder (const juce::String& path);
    // Empties the tree (the list forgets its entries; the folder is read again when shown).
    void clearTree();

    // The context menu for the tree's selection and what its items do, for the selection now
    // or for the entries the menu was opened on. Delete asks first and returns at once.
    enum MenuItem { addToFavoritesItem = 1, showInFileManagerItem = 2, addToDatabaseItem = 3,
                    deleteItem = 4, rescanItem = 5 };
    juce::PopupMenu contextMenu();
    void runMenuCommand (int itemId);
    void runMenuCommand (int itemId, const juce::Array<juce::File>& entries);

    juce::Array<juce::File> selectedEntries() const;
    juce::String captionOf (const juce::Button*) const;
    juce::TextButton* favoritesButton() const;

    // Re-reads the tree when the extension sets changed or the plug-in renamed or deleted
    // files elsewhere, keeping its openness; run by the timer and, for the browser's whole
    // life, by the change watch.
    void followOutsideChanges();

    static constexpr int timerMs = 100, dropTimerMs = 300, restoreTicks = 10;
    static constexpr int radioGroup = 34567;

    class FavoritesTableClass;

    SablecordAudioProcessor* processor;
    // Declared before the scan and the lists, so they outlive both: a folder list still
    // being read uses the filter it was given.
    juce::OwnedArray<juce::WildcardFileFilter> fileFilters;
    juce::TimeSliceThread scanThread { "filebrowser" };
    juce::DirectoryContentsList directoryList { nullptr, scanThread };
    myFileTreeComponent fileTree { directoryList, this };
    bool addPending = false;
    int restoreTries = 0;
    bool restorePending = false;
    bool constructing = true;
    int buttonColumn = 0, buttonRow = 0;
    juce::StretchableLayoutManager layout;
    myStretchableLayoutResizerBar resizerBar { &layout };
    juce::OwnedArray<juce::TextButton> rootButtons;
    juce::StringArray rootCaptions;   // of each root button, in the same order
    juce::Array<juce::File> filesToAdd;
    std::unique_ptr<juce::StringArray> draggedPaths;
    std::unique_ptr<FavoritesTableClass> favoritesPanel;

    // The browser's own timer stops once an openness is restored; this one keeps looking
    // for the changes followOutsideChanges acts on.
    struct ChangeWatch : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    };

    ChangeWatch changeWatch;

private:
    MenuClosedWithOwner shownMenu;

    void showFolder (const juce::File&);
    void rememberOpenness (const juce::String& caption, const juce::String& text);
    void showContextMenu();
    void addToFavorites (const juce::File& folder);
    void deleteEntries (const juce::Array<juce::File>& entries);
    void moveEntriesToTrash (const juce::Array<juce::File>& entries);
    void reloadAfterChange();
    void unloadPreviewOf (const juce::Array<juce::File>& entries);
    void reloadAfterHandler();
    void reloadTree();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myFileTreeClass)
};
