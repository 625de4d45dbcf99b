#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SablecordAudioProcessor;
class Extensions_Container_Class;

// The Extensions Manager's window: the extension sets of the catalogue, their names and lists
// editable by double click, a Delete cell per set that removes the set with its files, and
// "Add New Extension" with a small dialog inside this window. The seed set "Audio" (id 1) is
// shown but cannot be changed or deleted.
//
// After a change the shared audio wildcard is rebuilt from the enabled sets and a one-shot 50 ms
// timer reloads the sets once the filter panel has taken the change. Nothing here waits for the
// user or a job: the confirmation and the jobs answer through callbacks that keep copies of what
// they need and check this window (the host may close the editor meanwhile, and the timer may
// rebuild every cell); the add dialog is a form over the window, answered by its buttons.
class FileFilterTableClass : public juce::Component,
                             public juce::Button::Listener,
                             public juce::Timer,
                             public juce::TableListBoxModel
{
public:
    class ToggleButtonCustomComponent;
    class EditableTextCustomComponent;

    FileFilterTableClass (SablecordAudioProcessor* processor, Extensions_Container_Class* container);
    ~FileFilterTableClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void sortOrderChanged (int, bool) override {}

    // Whether an extension that the new list drops (whole items, case ignored) is the extension
    // of a catalogued file, letter case counting.
    bool hasFilesWithRemovedExtensions (const juce::String& oldList, const juce::String& newList);
    // Whether an extension of the list is listed by another set than the one at rowIndex
    // (-1: any set), case ignored. Reloads the sets.
    bool findExistingExtensions (const juce::String& list, int rowIndex);

    // The window's handlers for its cells, by set id (row indexes change with every reload).
    void renameSet (const juce::String& setId, const juce::String& typedName,
                    juce::Component::SafePointer<EditableTextCustomComponent> cell);
    void changeSetExtensions (const juce::String& setId, const juce::String& typedList,
                              juce::Component::SafePointer<EditableTextCustomComponent> cell);
    // Asks, then deletes the set and its files as a job. Returns at once.
    void deleteSet (const juce::String& setId);

    // Shows the add dialog over the window and returns at once; "Add" then adds what was typed,
    // "Cancel" closes it. A window closed meanwhile takes the dialog with it, unanswered.
    void openAddDialog();
    // What "Add" does with the typed texts: the checks, then the new set.
    void addTypedSet (const juce::String& typedName, const juce::String& typedList);

    // The set with this id in the loaded sets, or -1.
    int rowOfSet (const juce::String& setId) const;
    // A set's stored text at an ExtensionSetRow position; empty for an unknown row.
    juce::String setEntry (int row, int position) const;

    static constexpr int windowWidth = 360, windowHeight = 400;
    // The add dialog shows in the upper part of the window only.
    static constexpr int dialogWindowHeight = 300;

    bool updateRowCountPending = false;
    bool rebuildRowsPending = false;
    SablecordAudioProcessor* processor;
    Extensions_Container_Class* container;
    juce::TableListBox table;
    juce::TextButton addNewButton { "Add New Extension" };
    juce::TextButton closeButton { "Close" };
    juce::Font cellFont { 15.0f };
    int numRows = 0;
    // Replaced at every opening of the add dialog; deleted buttons first.
    std::unique_ptr<juce::Component> dialogPanel;
    std::unique_ptr<juce::TextButton> dialogAddButton;
    std::unique_ptr<juce::TextButton> dialogCancelButton;

private:
    bool isAddDialogOpen() const;
    // The add dialog's buttons: closes the form, then after "Add" goes on with the typed texts.
    // Once per opening.
    void answerAddDialog (bool add);
    void showAddDialog (bool shouldShow);
    // A name of another set than exceptId, case ignored, or a type the readers write.
    bool isNameTaken (const juce::String& name, const juce::String& exceptId) const;
    void startRefresh (bool rebuildRows);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileFilterTableClass)
};

// The Delete cell of a set other than the seed set. Keeps the set's id, name and list as they
// were when the cell was built.
class FileFilterTableClass::ToggleButtonCustomComponent : public juce::Component,
                                                          public juce::Button::Listener
{
public:
    ToggleButtonCustomComponent (FileFilterTableClass* owner, const juce::String& name, const juce::String& extensions,
                                 const juce::String& columnText, const juce::String& setId);
    ~ToggleButtonCustomComponent() override;

    void setRowAndColumn (int newRow, int newColumn, const juce::String& role);
    void resized() override;
    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button*) override;

    FileFilterTableClass* owner;
    juce::TextButton deleteButton;
    int row = 0;
    int columnId = 6;
    juce::String columnText, setId, setName, extensionList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonCustomComponent)
};

// The Name ("2") and Set of extensions ("3") cells of a set other than the seed set: a label
// edited by double click; the column text is the code of the exteTable column an edit writes.
class FileFilterTableClass::EditableTextCustomComponent : public juce::Label
{
public:
    EditableTextCustomComponent (FileFilterTableClass* owner, const juce::String& columnText, const juce::String& setId);

    void setRowAndColumn (int newRow, int newColumn);
    // The cell shows this text again, with its caption in the tooltip.
    void showText (const juce::String& text);
    // The cell shows a text just stored, the tooltip without its caption.
    void showEditedText (const juce::String& text);

    void textWasEdited() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override {}

    static juce::String tooltipPrefix (int columnId);

    FileFilterTableClass* owner;
    int row = 0;
    int columnId = 0;
    juce::Font labelFont;
    juce::String columnText, setId;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
};
