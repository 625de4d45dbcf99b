#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "mainwindow/SearchBar.h"

#include <memory>

class SablecordAudioProcessor;
struct TableRowSorter;

// The editor's main panel: the search bar over the catalogue table, the preview player and
// the on-screen keyboard below it, the settings button and the attribute panel of the
// selection on the right, the logo and the version in the top right corner.
//
// The table shows the processor's shownRows. A 300 ms timer rebuilds them when a view or a
// job flagged a change, keeping the sort, the selection and the scroll position.
class TableDemoComponent : public juce::Component,
                           public juce::ComponentListener,
                           public juce::Button::Listener,
                           public juce::DragAndDropContainer,
                           public juce::DragAndDropTarget,
                           public juce::FileDragAndDropTarget,
                           public juce::TableListBoxModel,
                           public juce::ChangeBroadcaster,
                           public juce::Timer,
                           public juce::TableHeaderComponent::Listener,
                           public juce::KeyListener,
                           public juce::ChangeListener
{
public:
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
    void tableColumnsResized (juce::TableHeaderComponent*) override {}
    void tableSortOrderChanged (juce::TableHeaderComponent*) override;
    void tableColumnDraggingChanged (juce::TableHeaderComponent*, int columnIdNowBeingDragged) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // Dropping files in and dragging rows out are not handled yet.
    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    void itemDropped (const SourceDetails&) override {}
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}

    //==============================================================================
    // The table's rows (MainPanelRows.cpp)
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::String getCellTooltip (int rowNumber, int columnId) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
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

    // Sorts entries 0 to lastIndex of rows in place, as the table's sort does.
    static void sortRows (const TableRowSorter& sorter, juce::OwnedArray<juce::StringArray>& rows, int lastIndex);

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
    int sortColumnId = 0;      // 0: no sort, the catalogue order stays
    bool sortForwards = true;
    juce::Font cellFont;
    juce::Component settingsButton { "settingsButton" }; // the settings menu's place
    juce::DrawableImage logoImage;
    juce::Label versionLabel;
    std::unique_ptr<juce::StringArray> dragFileList;
    juce::Component rightPanel;
    SearchFilterClass searchBar;
    juce::StretchableLayoutManager columnLayout;
    juce::StretchableLayoutManager panelLayout;
    juce::StretchableLayoutResizerBar columnResizer;
    juce::StretchableLayoutResizerBar panelResizer;
    // The attribute panel of the selection's place in the right panel, rebuilt with each
    // selection change.
    std::unique_ptr<juce::Component> attributePanel;

private:
    void storeHeaderState();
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
