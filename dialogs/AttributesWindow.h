#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SablecordAudioProcessor;
class AttributesWindow_Container_Class;

// The Attributes Manager's window: every attribute of the catalogue with its four switches
// (filter panel, main table, attribute panel, text search), the user attributes' names to
// rename and their delete buttons, and "Add New Attribute" with its dialog.
//
// Nothing here waits for the user or a job: the delete question and its job answer through
// callbacks, and the add dialog is a form over this window (not modal) answered by its buttons.
//
// It writes through the processor's attribute operations and tells the other views through
// the refresh flags; its own table follows with a one-shot timer once the filter panel has
// reloaded the attributes. Cells are rebuilt at every refresh of the table.
class attributesWindowClass : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Timer,
                              public juce::TableListBoxModel
{
public:
    attributesWindowClass (SablecordAudioProcessor* processor, AttributesWindow_Container_Class* container);
    ~attributesWindowClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;

    //==============================================================================
    // A switch (columns 5 to 8) or the delete button (column 9) of one attribute.
    class ToggleButtonCustomComponent : public juce::Component,
                                        public juce::Button::Listener
    {
    public:
        ToggleButtonCustomComponent (attributesWindowClass* owner, const juce::String& columnText,
                                     const juce::String& attId, const juce::String& attName,
                                     const juce::String& kind, bool isBuiltIn);
        ~ToggleButtonCustomComponent() override;

        // role "showhide" shows the row's flag, "deleteatt" names the delete button.
        void setRowAndColumn (int row, int columnId, const juce::String& role);

        void resized() override;
        void paint (juce::Graphics&) override {}
        void buttonClicked (juce::Button*) override;

        attributesWindowClass* owner;
        juce::ToggleButton toggle;
        juce::TextButton deleteButton;
        juce::String kind;
        int row = 0;
        int columnId = 0;
        bool isBuiltIn;
        juce::String columnText;
        juce::String attId;
        juce::String attName;

    private:
        void switchFlag();
        void confirmAndDelete();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonCustomComponent)
    };

    //==============================================================================
    // The name of a user attribute, renamed by a double click.
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        EditableTextCustomComponent (attributesWindowClass* owner, const juce::String& columnText,
                                     const juce::String& attId);

        void setRowAndColumn (int row, int columnId);
        void textWasEdited() override;
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override {}

        attributesWindowClass* owner;
        int row = 0;
        int columnId = 0;
        juce::Font labelFont;
        juce::String columnText;
        juce::String attId;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    //==============================================================================
    // Built-in attributes keep their names and cannot be deleted.
    static bool isBuiltIn (const juce::StringArray& attribute);
    // Attributes whose values never make a filter section.
    static bool isExcludedFromFilters (const juce::String& attId);
    // "Name \"Mood\" already exists" when name equals an attribute's name ignoring case.
    static bool nameIsTaken (const juce::String& name, const juce::OwnedArray<juce::StringArray>& attributes);

    // After the catalogue lost or gained an attribute: the table follows once the filter
    // panel has reloaded the attributes.
    void refreshAfterDeletion();
    void refreshAfterAddition();

    // Whether the add dialog is showing (the table and the window's buttons are hidden).
    bool isAddDialogOpen() const;

    // Shows the add dialog over the window and returns at once; its "Add" and "Cancel" go on in
    // answerAddDialog. A window closed meanwhile takes the dialog with it, unanswered.
    void openAddDialog();

    static constexpr int windowWidth = 360, windowHeight = 470;
    // The window's drawn height while the add dialog shows.
    static constexpr int dialogFormHeight = 400;

    bool updateRowCountPending = false;
    bool rebuildRowsPending = false;
    SablecordAudioProcessor* processor;
    AttributesWindow_Container_Class* container;
    juce::TableListBox table;
    juce::TextButton addNewButton { "Add New Attribute" };
    juce::TextButton closeButton { "Close" };
    juce::Font cellFont;
    int numRows = 0;
    // Replaced at every opening of the add dialog; deleted buttons first.
    std::unique_ptr<juce::Component> dialogPanel;
    std::unique_ptr<juce::TextButton> dialogAddButton;
    std::unique_ptr<juce::TextButton> dialogCancelButton;

private:
    // The add dialog (dialogs/AttributesWindowAddDialog.cpp): closes the form, then after "Add"
    // checks the typed name and adds the attribute. Once per opening.
    void answerAddDialog (bool add);
    void showDialogForm (bool open);

    juce::String cellText (int row, int columnId) const;

    std::unique_ptr<juce::LookAndFeel> headerLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (attributesWindowClass)
};
