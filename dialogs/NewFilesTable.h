#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SablecordAudioProcessor;
class NewFiles_Container_Class;

// The "Adding new files" dialog: the waiting files of SablecordAudioProcessor::newFiles on
// the left, the attribute panel of the selected ones on the right, Add and Cancel below.
// Edits change only the waiting records; nothing reaches the catalogue before Add. Add starts
// the add job and returns; the dialog closes when the job has ended, if it is still there.
class NewFilesTableClass : public juce::Component,
                           public juce::Button::Listener,
                           public juce::TableListBoxModel
{
public:
    class newTagTableComponent;

    NewFilesTableClass (SablecordAudioProcessor* processor, NewFiles_Container_Class* container);
    ~NewFilesTableClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void sortOrderChanged (int, bool) override {}
    void selectedRowsChanged (int lastRowSelected) override;

    // Stores a preset (an att_id or "comments", and its value) in every selected waiting
    // file, replacing the one it had for that column.
    void writePreset (const juce::String& column, const juce::String& value);

    // Gives the single selected waiting file on disk the name typed into the "Filename" row,
    // never over an existing file or folder. Gives the new name when the file was moved, else
    // empty (the reason was shown: a taken name, a file already catalogued; or none for an
    // empty name or a failed move). The file list is rebuilt afterwards, once the caller's
    // handler has returned.
    juce::String renameSelectedFile (const juce::String& typedName);

    // The path a waiting file gets for a new name: same folder and extension.
    static juce::String renamedPath (const juce::String& oldPath, const juce::String& name);

    static constexpr int dialogWidth = 600, dialogHeight = 500;

    SablecordAudioProcessor* processor;
    NewFiles_Container_Class* container;
    juce::TableListBox fileList;
    juce::TextButton addButton, cancelButton;
    juce::Font cellFont;
    int rowCount = 0;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar layoutBar;
    juce::StringArray selectedPaths;
    juce::SparseSet<int> selectedRows;   // the same files, by their place in newFiles
    juce::Component panelHolder;
    std::unique_ptr<newTagTableComponent> attributePanel;
    bool adding = false; // the add job is reading the waiting records

private:
    // The columns a preset entry can belong to: "comments" and the user attributes, the same
    // the property rows read them from.
    juce::StringArray presetColumns() const;
    // Each waiting file of the selection, in list order.
    template <typename Function>
    void forEachSelectedRecord (Function&& function);
    void closeDialog();
    void reloadFileList();
    void rebuildAttributePanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewFilesTableClass)
};
