#include "dialogs/FileFilterTable.h"
#include "core/ChangingAttsThread.h"
#include "core/PluginProcessor.h"

namespace
{
    constexpr int nameEntry = 1, extensionsEntry = 2;
}

//==============================================================================
// Delete cell

FileFilterTableClass::ToggleButtonCustomComponent::ToggleButtonCustomComponent (FileFilterTableClass* o,
                                                                                const juce::String& name,
                                                                                const juce::String& extensions,
                                                                                const juce::String& column,
                                                                                const juce::String& id)
    : owner (o), columnText (column), setId (id), setName (name), extensionList (extensions)
{
    addAndMakeVisible (deleteButton);
    deleteButton.addListener (this);
    deleteButton.setButtonText ("delete");
    deleteButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
}

FileFilterTableClass::ToggleButtonCustomComponent::~ToggleButtonCustomComponent()
{
    deleteButton.removeListener (this);
}

void FileFilterTableClass::ToggleButtonCustomComponent::setRowAndColumn (int newRow, int newColumn, const juce::String&)
{
    row = newRow;
    columnId = newColumn;
    deleteButton.setButtonText ("delete");
    deleteButton.setTooltip ("Deleting \"" + setName + "\". All files with \"" + extensionList
                             + "\" extensions will be deleted from Database!");
}

void FileFilterTableClass::ToggleButtonCustomComponent::resized()
{
    deleteButton.setBounds (getLocalBounds());
}

void FileFilterTableClass::ToggleButtonCustomComponent::buttonClicked (juce::Button*)
{
    // The window asks and runs the job; meanwhile the table may rebuild this cell.
    auto* window = owner;
    const auto id = setId;
    window->deleteSet (id);
}

//==============================================================================
// Name and list cells

FileFilterTableClass::EditableTextCustomComponent::EditableTextCustomComponent (FileFilterTableClass* o,
                                                                                const juce::String& column,
                                                                                const juce::String& id)
    : owner (o), columnText (column), setId (id)
{
    // A double click edits; clicking elsewhere throws the typing away, Return keeps it.
    setEditable (false, true, true);

    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    labelFont = juce::Font().withHorizontalScale (1.0f);
    setFont (labelFont);
    setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
}

juce::String FileFilterTableClass::EditableTextCustomComponent::tooltipPrefix (int column)
{
    return column == 2 ? "Name: " : "Set of extensions: ";
}

void FileFilterTableClass::EditableTextCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;
    showText (owner->setEntry (row, columnId - 1));
}

void FileFilterTableClass::EditableTextCustomComponent::showText (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
    setTooltip (tooltipPrefix (columnId) + text);
}

void FileFilterTableClass::EditableTextCustomComponent::showEditedText (const juce::String& text)
{
    // The caption returns when the cell is made again.
    setText (text, juce::dontSendNotification);
    setTooltip (text);
}

void FileFilterTableClass::EditableTextCustomComponent::paint (juce::Graphics& g)
{
    juce::Label::paint (g);
}

void FileFilterTableClass::EditableTextCustomComponent::textWasEdited()
{
    auto* window = owner;
    const auto id = setId;
    const auto typed = getText();
    juce::Component::SafePointer<EditableTextCustomComponent> self (this);

    if (columnText == "2")
        window->renameSet (id, typed, self);
    else if (columnText == "3")
        window->changeSetExtensions (id, typed, self);
}

//==============================================================================
// What the cells ask for. The sets are reloaded first and found by id: the cell may be older
// than the last reload.

void FileFilterTableClass::renameSet (const juce::String& setId, const juce::String& typedName,
                                      juce::Component::SafePointer<EditableTextCustomComponent> cell)
{
    auto* p = processor;
    p->loadExtensionSets();

    const int row = rowOfSet (setId);
    const auto oldName = setEntry (row, nameEntry);
    const auto name = SablecordAudioProcessor::sanitizeName (typedName);

    auto showStoredName = [&cell, &oldName]
    {
        if (cell != nullptr)
            cell->showText (oldName);
    };

    if (row < 0 || name.isEmpty() || name == "Audio" || name == "audio")
    {
        showStoredName();
        return;
    }

    // A change of letter case alone passes: only the other sets count.
    if (isNameTaken (name, setId))
    {
        showStoredName();
        p->showMessage ("Name \"" + name + "\" already exists", {}, "Ok");
        return;
    }

    juce::Component::SafePointer<FileFilterTableClass> self (this);

    myThreadWithProgressBar::start (std::make_unique<ChangingAttsThread> ("Renaming extension", p, setId + "rrr" + name,
                                                                          oldName, "rnmExt"),
                                    [p, self, cell, setId, name, oldName] (ChangingAttsThread& job, bool)
    {
        // The views reload what the file holds, also after a failure (already alerted) and when
        // the editor closed during the job.
        p->rowsNeedReload = true;
        p->filtersNeedRefresh = true;
        p->tableNeedsRefresh = true;

        if (self == nullptr)
            return;

        // Only a stored name is shown as the set's name.
        const bool stored = job.outcome() == ChangingAttsThread::Outcome::stored;

        if (stored)
        {
            if (auto* set = p->extensionSetRows[self->rowOfSet (setId)])
                set->set (nameEntry, name);
        }

        if (cell != nullptr)
        {
            if (stored)
                cell->showEditedText (name);
            else
                cell->showText (oldName);
        }

        self->startRefresh (true);
    });
}

void FileFilterTableClass::changeSetExtensions (const juce::String& setId, const juce::String& typedList,
                                                juce::Component::SafePointer<EditableTextCustomComponent> cell)
{
    auto* p = processor;
    p->loadExtensionSets();

    const int row = rowOfSet (setId);
    const auto oldList = setEntry (row, extensionsEntry);
    const auto list = SablecordAudioProcessor::normaliseExtensionList (typedList);

    auto showStoredList = [&cell, &oldList]
    {
        if (cell != nullptr)
            cell->showText (oldList);
    };

    // Every refusal leaves the shared pattern as it is: the test below builds its own.
    if (row < 0)
    {
        showStoredList();
        return;
    }

    if (hasFilesWithRemovedExtensions (oldList, list))
    {
        showStoredList();
        p->showMessage ("In Database, you have files with some extensions you trying to change", {}, "Ok");
        return;
    }

    if (findExistingExtensions (list, row))
    {
        showStoredList();
        p->showMessage ("Some extensions already exist", {}, "Ok");
        return;
    }

    if (list.isEmpty())
    {
        showStoredList();
        return;
    }

    // A failed write has shown its alert: the stored list stays on show, and the pattern and
    // the table follow the sets in the file as after a change.
    if (p->changeExtensionSet ("3", setId, list, {}))
    {
        if (auto* set = p->extensionSetRows[rowOfSet (setId)])
            set->set (extensionsEntry, list);

        if (cell != nullptr)
            cell->showEditedText (list);
    }
    else
    {
        showStoredList();
    }

    // Catalogued files keep their type: only the pattern and this table follow.
    p->buildEnabledWildcard();
    p->wildcardChanged = true;
    startRefresh (true);
}

void FileFilterTableClass::deleteSet (const juce::String& setId)
{
    auto* p = processor;
    p->loadExtensionSets();

    // The set as the file holds it now: a cell built before a rename still knows the old name,
    // and the job removes the files typed with the name it is given.
    const int row = rowOfSet (setId);

    if (row < 0)
        return;

    const auto name = setEntry (row, nameEntry);
    const auto extensions = setEntry (row, extensionsEntry);
    juce::Component::SafePointer<FileFilterTableClass> self (this);

    p->askMessage ("Deleting \"" + name + "\"",
                   "All files with \"" + extensions + "\" extensions will be deleted from Database!", "Confirm", "Cancel",
                   {}, [p, self, setId, name] (int answer)
    {
        if (self == nullptr || answer != 1)
            return;

        myThreadWithProgressBar::start (std::make_unique<ChangingAttsThread> ("Deleting extension", p, setId, name, "delExt"),
                                        [p, self] (ChangingAttsThread&, bool)
        {
            // The set and its files have left the file even when the editor closed during the
            // job: the shared pattern and the views follow all the same.
            p->buildEnabledWildcard();
            p->wildcardChanged = true;
            p->rowsNeedReload = true;
            p->filtersNeedRefresh = true;
            p->tableNeedsRefresh = true;

            if (self != nullptr)
                self->startRefresh (true);
        });
    });
}
