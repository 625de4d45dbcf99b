#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "mainwindow/FileDragSource.h"
#include "mainwindow/SearchBar.h"
#include "mainwindow/SettingsPopUp.h"
#include "platform/FolderCollector.h"

#include <memory>

class SablecordAudioProcessor;

// The editor's main panel: the search bar over the catalogue table, the preview player and
// the on-screen keyboard below it, the settings button and the attribute panel of the
// selection on the right, the logo and the version in the top right corner.
//
// The table shows the processor's shownRows. A 300 ms timer rebuilds them when a view or a
// job flagged a change, keeping the sort, the selection and the scroll position.
class TableDemoComponent : public juce::Component,
                           public juce::ComponentListener,
                           public juce::Button::Listener,
                           public juce::DragAndDropTarget,
                           public FileDragSource,
                           public juce::FileDragAndDropTarget,
                           public juce::TableListBoxModel,
                           public juce::ChangeBroadcaster,
                           public juce::Timer,
                           public juce::TableHeaderComponent::Listener,
                           public juce::KeyListener,
                           public juce::ChangeListener,
                           public juce::ScrollBar::Listener
{
public:
    class TagTableComponent;

    explicit TableDemoComponent (SablecordAudioProcessor* processor);
    ~TableDemoComponent() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int) override {}

    // Only the processor's keyboard toggle is acted on.
    void buttonClicked (juce::Button*) override;

    // Header changes are stored in the processor as they happen.
    void tableColumnsChanged (juce::TableHeaderComponent*) override;
    void tableColumnsResized (juce::TableHeaderComponent*) override;
    void tableSortOrderChanged (juce::TableHeaderComponent*) override;
    void tableColumnDraggingChanged (juce::TableHeaderComponent*, int columnIdNowBeingDragged) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // The table's scroll position is stored as it changes.
    void scrollBarMoved (juce::ScrollBar*, double) override;

    //==============================================================================
    // Drops and drags (MainPanelDrops.cpp).
    // Entries dragged from the file browser: the browser adds them once it hears of the drop.
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override { repaint(); }
    void itemDragExit (const SourceDetails&) override { repaint(); }
    void itemDragMove (const SourceDetails&) override {}
    void itemDropped (const SourceDetails&) override;

    // Files and folders from a file manager.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { repaint(); }
    void fileDragExit (const juce::StringArray&) override { repaint(); }
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void filesDropped (const juce::StringArray& paths, int, int) override;

    // Selected rows dragged: the editor (the window's drag container) asks for the files only
    // when the pointer leaves the plug-in's windows, so a drop back on the table stays internal.
    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override { return 11; }
    juce::StringArray filesForExternalDrag (const SourceDetails&) override;
    void dragOperationStarted (const SourceDetails&) override;

    // What a drop of these paths adds: every enabled file below the dropped folders and the
    // dropped files, each once, in drop order. A dropped file whose extension is not enabled
    // refuses the whole drop: refused is set and extension names it ("" when it has none).
    // A dropped file whose name is not UTF-8 is not refused but left out, in problems.
    struct DroppedFiles
    {
        juce::Array<juce::File> files;
        bool refused = false;
        juce::String extension;
        platform::WalkProblems problems;
    };

    // Any thread; shouldStop is asked between entries (stopped, the files found until then).
    static DroppedFiles collectDroppedFiles (const juce::StringArray& paths, const juce::String& audioWildcard,
                                             const platform::FolderCollector::ShouldStop& shouldStop = {});
    // A path's extension as the notice names it: from its last "." after the last "/", dot included.
    static juce::String extensionOfPath (const juce::String& path);
    static juce::String refusalMessage (const juce::String& extension);

    //==============================================================================
    // The table's rows (MainPanelRows.cpp)
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::String getCellTooltip (int rowNumber, int columnId) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    // The ids of a stored selection text: each one that a "," follows, in one pass; the text
    // after the last "," goes to rest.
    static juce::StringArray storedIds (const juce::String& text, juce::String& rest);
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int) override {}

    // The refresh: acts on the processor's refresh flags.
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

    void previewRow (int row);
    void clearPreview();
    void openFileForPreview (const juce::File& file, bool play, const juce::String& duration);

    //==============================================================================
    // Context menu, removal and missing files (MainPanelActions.cpp). Each returns at once:
    // what follows the menu, a question, a job or the folder chooser runs in its callback,
    // and only while this panel still exists (a question left unanswered counts as Cancel).

    // The right click's menu: 1 "Show in Explorer", 2 "Remove from Database", 3 "Delete".
    juce::PopupMenu buildContextMenu() const;
    // Shows the menu at the mouse; the choice acts on the clicked row, found again by its id.
    void showContextMenu (int row);
    // Acts on a menu choice for the clicked row (0: dismissed).
    void contextMenuItemChosen (int itemId, int row);
    // The Delete key's question, then the removal.
    void askToRemoveSelection (int row);
    // Removes the selected rows from the catalogue (nothing while a refresh is pending or
    // nothing is selected); checkPreview clears the player first when it shows one of them.
    void removeSelectedFromDatabase (int row, bool checkPreview);
    // The selected file's name in double quotes, or the number of selected files + " files".
    juce::String selectionText() const;

    // Builds the header's columns from the catalogue's column list and restores the saved layout.
    void updateColumns();

    // What the empty table says: nothing while rows are shown.
    juce::String emptyTableText() const;

    // Only regular files are opened for preview (never a folder, a device or a pipe).
    static bool isPreviewableFile (const juce::File& file);

    static constexpr int refreshPeriodMs = 300;

    //==============================================================================
    SablecordAudioProcessor* processor;
    bool selectionHandlingEnabled = false;
    bool scrollRestorePending = false;
    juce::StringArray keptSelectedIds;
    bool restoringSort = false;
    juce::TableListBox table;
    int shownRowCount = 0;
    // The catalogue's column names the header was built from.
    juce::StringArray headerColumnNames;
    int sortColumnId = 0;      // 0: no sort, the catalogue order stays
    bool sortForwards = true;
    juce::Font cellFont;
    settingsPopUpClass settingsButton;
    juce::DrawableImage logoImage;
    juce::Label versionLabel;
    std::unique_ptr<juce::StringArray> dragFileList;
    juce::Component rightPanel;
    SearchFilterClass searchBar;
    juce::StretchableLayoutManager columnLayout;
    juce::StretchableLayoutManager panelLayout;
    juce::StretchableLayoutResizerBar columnResizer;
    juce::StretchableLayoutResizerBar panelResizer;
    // The attribute panel of the selection in the right panel, rebuilt with each selection
    // change (after its running edit, when one is under way).
    std::unique_ptr<TagTableComponent> attributePanel;

private:
    // Removes the rows with these ids from the catalogue, then the "Deleting files" pause; the
    // views refresh after it, unless the editor was closed meanwhile.
    void removeIdsFromDatabase (const juce::StringArray& ids, const juce::String& rowId);
    // The Delete item's question, then moveSelectionToTrash on Confirm.
    void deleteSelectionToTrash (int row);
    void moveSelectionToTrash (const juce::String& rowId);
    void showRowInFileManager (int row);
    // The missing file's questions: search one folder, or list every missing file.
    void runMissingFileDialog (const juce::File& file, bool play, const juce::String& duration);
    // One round of the question about a missing file: asked again, naming the folder searched,
    // while the file is not found there.
    void askAboutMissingFile (const juce::String& id, const juce::File& file, const juce::String& folder,
                              bool play, const juce::String& duration);
    // "Search file": the folder chooser, then the search job in the chosen folder.
    void searchMissingFile (const juce::String& id, const juce::File& file, bool play, const juce::String& duration);
    // The found file's question, then replaceMissingFile on "Replace in Database?".
    void relinkFoundFile (const juce::String& id, const juce::String& foundPath, bool play,
                          const juce::String& duration);
    void replaceMissingFile (const juce::String& id, const juce::String& foundPath, bool play,
                             const juce::String& duration);
    void openMissingFilesFinder();

    bool selectionChangePosted = false;
    // A selection change came while the attribute panel held typing: the refresh timer takes
    // it once the typing has ended.
    bool selectionChangeWaiting = false;

    void storeHeaderState();
    void storeLayoutSizes();
    void rebuildAttributePanel();
    void restoreSavedSelection();
    void selectKeptIds();
    void reselectKeptIds (bool selectionWasShown);
    juce::String rowText (int row, int columnIndex) const;
    juce::StringArray selectedCatalogueIds() const;
    // The stored form of selected ids: each followed by ",".
    static juce::String storedIdsText (const juce::StringArray& ids);
    void listenToKeyboardToggle();

    int keyboardItemSize = 0;

    // The toggle we listen to: a host restore may replace the player and its toggle.
    juce::Component::SafePointer<juce::Button> keyboardToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableDemoComponent)
};

// Users of the main panel reach its attribute panel through attributePanel.
#include "mainwindow/AttributePanel.h"
