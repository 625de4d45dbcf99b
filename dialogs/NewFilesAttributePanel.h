#pragma once

#include "dialogs/NewFilesTable.h"

// The dialog's attribute panel: one line per property row of the selected waiting files
// (SablecordAudioProcessor::newFilePropertyRows) and a comments editor below them. A new
// panel is built for every selection; edits go straight into the waiting records.
class NewFilesTableClass::newTagTableComponent : public juce::Component,
                                                 public juce::TableListBoxModel,
                                                 public juce::ChangeBroadcaster,
                                                 public juce::TextEditor::Listener,
                                                 public juce::ChangeListener
{
public:
    // Value cell of a "combo" row: the attribute's known values, or a typed one.
    class ColumnCustomComponent : public juce::Component,
                                  public juce::ComboBox::Listener
    {
    public:
        ColumnCustomComponent (newTagTableComponent& owner, const juce::String& attributeId);
        ~ColumnCustomComponent() override;

        void paint (juce::Graphics&) override {}
        void resized() override;
        void comboBoxChanged (juce::ComboBox*) override;
        void setRowAndColumn (int row, int columnId);

        newTagTableComponent& owner;
        juce::ComboBox comboBox;
        int row = 0;
        int columnId = 0;
        juce::String attributeId;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnCustomComponent)
    };

    // Value cell of a "text" row: edited after a double click, kept only on Return.
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent (newTagTableComponent& owner);

        void paint (juce::Graphics& g) override { juce::Label::paint (g); }
        void textWasEdited() override;
        void setRowAndColumn (int row, int columnId);

        newTagTableComponent& owner;
        int row = 0;
        int columnId = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    newTagTableComponent (SablecordAudioProcessor* processor, NewFilesTableClass* owner);
    ~newTagTableComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void sortOrderChanged (int, bool) override {}
    int getColumnAutoSizeWidth (int) override { return 100; }
    juce::String getCellTooltip (int rowNumber, int columnId) override;

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // Stores the comments editor's text, trimmed, as the selected files' comment.
    void storeComments();
    // The same, only when the text was changed since it was shown or stored: before the
    // selection changes (the focus loss arrives after the panel has gone).
    void storeTypedComments();

    // The property row shown at a line; null outside the rows.
    juce::StringArray* propertyRow (int row) const;
    // "label: value" for a row with a value, else empty.
    juce::String tooltipFor (int row) const;

    juce::String commentsText;
    bool hasComments = false;
    juce::Label commentsLabel;
    SablecordAudioProcessor* processor;
    NewFilesTableClass* owner;
    juce::TableListBox table;
    juce::Font cellFont;
    int rowCount = 0;
    std::unique_ptr<juce::TextEditor> commentsEditor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (newTagTableComponent)
};
