#pragma once

#include "mainwindow/MainPanel.h"

class SablecordAudioProcessor;

// The attribute panel of the selection: a Name/Value table over the processor's
// selectionPropertyRows and, when the rows hold the comments, a comments editor below it.
// The main panel builds a new one for every selection. Edits go to the catalogue file first
// and change the shown values only once they are stored; 100 files or more go through a job.
class TableDemoComponent::TagTableComponent : public juce::Component,
                                              public juce::TableListBoxModel,
                                              public juce::ChangeBroadcaster,
                                              public juce::TextEditor::Listener,
                                              public juce::ChangeListener
{
public:
    // Value cell of a "text" row: edited after a double click, kept only on Return.
    // Renaming the file name of a single file renames the file on disk.
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent (TagTableComponent& owner);

        void paint (juce::Graphics&) override;
        void textWasEdited() override;
        void setRowAndColumn (int row, int columnId);

        TagTableComponent& owner;
        int row = 0;
        int columnId = 0;
        bool busy = false; // inside textWasEdited: the table must not delete this cell

    private:
        // Renames the selected file on disk; gives the name stored, or an empty text.
        juce::String renameFile (const juce::String& typed);
        void showRowValue();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    // Value cell of a "combo" row: the attribute's known values, or a typed one.
    class ColumnCustomComponent : public juce::Component,
                                  public juce::ComboBox::Listener
    {
    public:
        explicit ColumnCustomComponent (TagTableComponent& owner, const juce::String& attributeId);
        ~ColumnCustomComponent() override;

        void paint (juce::Graphics&) override {}
        void resized() override;
        void comboBoxChanged (juce::ComboBox*) override;
        void setRowAndColumn (int row, int columnId, const juce::String& attributeId);
        // True while a value is being typed into the box, or typed or picked and not yet
        // taken (the box tells its listeners a moment later).
        bool holdsTyping() const;

        TagTableComponent& owner;
        juce::ComboBox comboBox;
        int row = 0;
        int columnId = 0;
        juce::String attributeId;
        bool busy = false; // from comboBoxChanged until its store (maybe a job) has ended

    private:
        void showValue (const juce::String& value);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnCustomComponent)
    };

    TagTableComponent (SablecordAudioProcessor* processor, TableDemoComponent* owner);
    ~TagTableComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    juce::String getCellTooltip (int rowNumber, int columnId) override;
    int getColumnAutoSizeWidth (int) override { return 100; }
    void sortOrderChanged (int, bool) override {}

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    // Leaving the comments editor stores what was typed, as Return does.
    void textEditorFocusLost (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // Stores a comment typed and not yet stored (or tried) for the files this panel shows:
    // on focus loss, before the selection changes and when the panel goes away.
    void storeTypedComments();

    // The property row shown at a line; null outside the rows.
    juce::StringArray* propertyRow (int row) const;
    // "label: value" for a line with a value, else empty.
    juce::String tooltipFor (int row) const;

    // True while one of this panel's handlers runs or the job an edit started has not ended:
    // the main panel then posts its rebuild instead of deleting the panel under it.
    bool isHandlingEdit() const noexcept { return handlersRunning > 0; }
    // True while something typed into the panel is neither stored nor given up yet: a cell's
    // editor is open (its Return is handled a moment later), a combo's value waits for its
    // notification, or the comments editor has the keys. Rebuilding the panel would lose it.
    bool holdsTyping() const;

    // From this many selected files on, an edit runs as a job behind the progress overlay.
    static constexpr int jobThreshold = 100;
    static constexpr const char* jobTitle = "Applying changes. Please, wait...";

    juce::String commentsText;
    bool hasComments = false;
    juce::Label commentsLabel;
    SablecordAudioProcessor* processor;
    TableDemoComponent* owner;
    juce::TableListBox table;
    juce::Font cellFont;
    int rowCount = 0;
    std::unique_ptr<juce::TextEditor> commentsEditor;

private:
    friend class EditableTextCustomComponent;
    friend class ColumnCustomComponent;

    // Counts the handlers of this panel and its cells on the stack, and the edits' jobs.
    // A closed editor may delete the panel before the handler returns.
    struct HandlerScope
    {
        explicit HandlerScope (TagTableComponent& p) : panel (&p) { ++p.handlersRunning; }
        ~HandlerScope() { if (panel != nullptr) --panel->handlersRunning; }
        juce::Component::SafePointer<TagTableComponent> panel;
    };

    // Stores column := value for the selected files: directly below the job threshold, else
    // as a job, and returns. then hears whether it was stored (a failure has been reported):
    // at once, or once the job has ended; never when this panel or the editor went meanwhile.
    void storeForSelection (const juce::String& column, const juce::String& value, const juce::String& jobCode,
                            std::function<void (bool stored)> then);

    int handlersRunning = 0;
    // The files the panel was built for, and the comment last stored or tried for them.
    juce::StringArray shownIds;
    juce::String attemptedComments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagTableComponent)
};
