#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SablecordAudioProcessor;
class SearchFiles_Container_Class;

// The missing-files finder's window: the processor's missingFiles (MissingFileRows
// [full path, "missing"/"found", "0"/"1", id]) in red or green, the number still missing,
// "Select Folder" to search a folder and everything below it for them, and "Close".
class SearchFilesTableClass : public juce::Component,
                              public juce::Button::Listener,
                              public juce::TableListBoxModel
{
public:
    SearchFilesTableClass (SablecordAudioProcessor* processor, SearchFiles_Container_Class* container);
    ~SearchFilesTableClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    juce::String getCellTooltip (int rowNumber, int columnId) override;
    void selectedRowsChanged (int) override {}

    // "0 missing files", "1 missing file", "7 missing files".
    static juce::String countText (int missing);

    static constexpr int windowWidth = 800, windowHeight = 400;

    juce::Label countLabel;
    SablecordAudioProcessor* processor;
    SearchFiles_Container_Class* container;
    juce::TableListBox table;
    juce::TextButton selectFolderButton { "Select Folder" };
    juce::TextButton closeButton { "Close" };
    juce::Font cellFont { 15.0f, juce::Font::plain };
    int numRows = 0;
    int missingCount = 0;

private:
    void searchFolder();                          // asks for the folder first
    void searchFolder (const juce::File& folder); // returns at once; the job shows its result
    void showFound (int found);
    juce::String cellText (int row, int columnId) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchFilesTableClass)
};
