#include "mainwindow/AttributePanel.h"
#include "catalogue/NewFileFacts.h"
#include "core/ChangingAttsThread.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PreviewPlayer.h"
#include "mainwindow/PropertyLines.h"
#include "platform/SafeRename.h"

#include <sys/stat.h>

using Look = myLookAndFeelClass;
using Panel = TableDemoComponent::TagTableComponent;

namespace
{
    // Catalogue row entries read by position.
    constexpr int idEntry = 0, fileNameEntry = 1, fullPathEntry = 2, durationEntry = 6;

    // Anything at the path, a dangling link included.
    bool somethingAt (const juce::String& path)
    {
        struct stat info;
        return ::lstat (path.toRawUTF8(), &info) == 0;
    }

    juce::StringArray* shownRowWithId (SablecordAudioProcessor& processor, const juce::String& id)
    {
        for (auto* row : processor.shownRows)
            if (row != nullptr && (*row)[idEntry] == id)
                return row;

        return nullptr;
    }

    // Marks a cell as running its handler for as long as the cell lives.
    template <class Cell>
    struct BusyScope
    {
        explicit BusyScope (Cell& c) : cell (&c) { c.busy = true; }
        ~BusyScope() { if (cell != nullptr) cell->busy = false; }
        juce::Component::SafePointer<Cell> cell;
    };
}

//==============================================================================
Panel::TagTableComponent (SablecordAudioProcessor* p, TableDemoComponent* o)
    : processor (p), owner (o)
{
    hasComments = PropertyLines::takeComments (processor->selectionPropertyRows, commentsText);
    rowCount = processor->selectionPropertyRows.size();
    shownIds = *processor->selectedIds;
    attemptedComments = commentsText;

    if (hasComments)
    {
        commentsEditor = std::make_unique<juce::TextEditor>();
        addAndMakeVisible (*commentsEditor);
        addAndMakeVisible (commentsLabel);
        PropertyLines::styleComments (*commentsEditor, commentsLabel, commentsText);
        // Return commits (and still adds its line break): see textEditorReturnKeyPressed.
        commentsEditor->setReturnKeyStartsNewLine (false);
        commentsEditor->addListener (this);
    }

    addAndMakeVisible (table);
    table.setModel (this);
    PropertyLines::styleTable (table);

    // Fitted text is cut, never squeezed.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    cellFont = juce::Font (15.0f, juce::Font::plain).withHorizontalScale (1.0f);
}

Panel::~TagTableComponent()
{
    // What was typed is kept; the focus loss that deleting the editor reports comes too late.
    storeTypedComments();

    if (commentsEditor != nullptr)
        commentsEditor->removeListener (this);

    commentsEditor.reset();
    table.setModel (nullptr);
}

void Panel::resized()
{
    PropertyLines::layOut (table, commentsLabel, commentsEditor.get(), getWidth(), getHeight(), rowCount);
}

//==============================================================================
juce::StringArray* Panel::propertyRow (int row) const
{
    return juce::isPositiveAndBelow (row, rowCount) ? processor->selectionPropertyRows[row] : nullptr;
}

juce::String Panel::tooltipFor (int row) const
{
    return PropertyLines::tooltip (propertyRow (row));
}

int Panel::getNumRows()
{
    return rowCount;
}

void Panel::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    PropertyLines::paintRowBackground (g, rowNumber, rowCount);
}

void Panel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    PropertyLines::paintCell (g, propertyRow (rowNumber), columnId, width, height, cellFont);
}

juce::String Panel::getCellTooltip (int rowNumber, int columnId)
{
    return columnId == 2 ? tooltipFor (rowNumber) : juce::String();
}

juce::Component* Panel::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    // A cell whose handler is running, or whose edit's job has not ended, stays as it is: the
    // table may lay itself out again meanwhile, and the job's end shows its value in it.
    // Nor does a cell of this row that holds what the user is typing.
    if (auto* text = dynamic_cast<EditableTextCustomComponent*> (existing);
        text != nullptr && (text->busy || (text->row == rowNumber && text->isBeingEdited())))
        return existing;

    if (auto* combo = dynamic_cast<ColumnCustomComponent*> (existing);
        combo != nullptr && (combo->busy || (combo->row == rowNumber && combo->holdsTyping())))
        return existing;

    // Otherwise never reused: each binding starts from a fresh cell.
    delete existing;

    auto* line = propertyRow (rowNumber);

    if (columnId != 2 || line == nullptr)
        return nullptr;

    const auto kind = (*line)[2];

    if (kind == "text" || kind == "multitext")
    {
        auto* cell = new EditableTextCustomComponent (*this);
        cell->setRowAndColumn (rowNumber, columnId);
        return cell;
    }

    if (kind == "combo")
    {
        auto* cell = new ColumnCustomComponent (*this, (*line)[3]);
        cell->setRowAndColumn (rowNumber, columnId, (*line)[3]);
        return cell;
    }

    return nullptr;
}

bool Panel::holdsTyping() const
{
    if (commentsEditor != nullptr && commentsEditor->hasKeyboardFocus (true))
        return true;

    for (int row = 0; row < rowCount; ++row)
    {
        auto* cell = table.getCellComponent (2, row);

        if (auto* text = dynamic_cast<EditableTextCustomComponent*> (cell); text != nullptr && text->isBeingEdited())
            return true;

        if (auto* combo = dynamic_cast<ColumnCustomComponent*> (cell); combo != nullptr && combo->holdsTyping())
            return true;
    }

    return false;
}

//==============================================================================
void Panel::storeForSelection (const juce::String& column, const juce::String& value, const juce::String& jobCode,
                               std::function<void (bool stored)> then)
{
    auto* proc = processor;

    if (proc->selectedIds->size() < jobThreshold)
    {
        const bool stored = proc->setColumnForSelection (column, value);

        if (stored && jobCode == "chngComm")
            proc->setColumnForSelectionInShownRows (column, value);

        then (stored);
        return;
    }

    // Counted as a running edit until the job's end has been handled: a selection change
    // meanwhile is taken afterwards, so this panel and its rows stay for the job's end.
    juce::Component::SafePointer<TagTableComponent> self (this);
    auto handling = std::make_shared<HandlerScope> (*this);

    myThreadWithProgressBar::start (std::make_unique<ChangingAttsThread> (jobTitle, proc, column, value, jobCode),
                                    [self, handling, then = std::move (then)] (ChangingAttsThread& job, bool editorStillOpen)
    {
        if (self != nullptr && editorStillOpen)
            then (job.outcome() == ChangingAttsThread::Outcome::stored);
    });
}

void Panel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != commentsEditor.get())
        return;

    const HandlerScope handling (*this);
    editor.setMultiLine (true, true);
    editor.insertTextAtCaret ("\n");

    if (editor.getText().removeCharacters ("\r\n").isEmpty())
        editor.setText ({}, true);

    // Stored as typed: line breaks kept, nothing trimmed or cut. Tried once: the focus loss
    // that may follow does not try it again.
    const auto text = editor.getText();
    attemptedComments = text;

    storeForSelection ("comments", text, "chngComm", [this, text] (bool stored)
    {
        if (stored)
            commentsText = text;
    });
}

void Panel::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == commentsEditor.get())
        storeTypedComments();
}

void Panel::storeTypedComments()
{
    if (commentsEditor == nullptr || commentsEditor->getText() == attemptedComments || shownIds.isEmpty())
        return;

    // Written at once for the files shown, whatever is selected by now (the panel may be
    // going away); a failure is told as on Return.
    auto& proc = *processor;
    const auto text = commentsEditor->getText();
    attemptedComments = text;

    if (! SablecordAudioProcessor::storeColumnForIds (proc.currentDatabasePath(), "comments", text, shownIds))
    {
        proc.reportUnstoredChange();
        return;
    }

    SablecordAudioProcessor::applyColumnToRows (proc.allRows, *proc.mainTableColumns, "comments", text, shownIds);
    SablecordAudioProcessor::applyColumnToRows (proc.shownRows, *proc.mainTableColumns, "comments", text, shownIds);
    commentsText = text;
}

//==============================================================================
Panel::ColumnCustomComponent::ColumnCustomComponent (TagTableComponent& o, const juce::String& attId)
    : owner (o), attributeId (attId)
{
    addAndMakeVisible (comboBox);
    PropertyLines::styleCombo (comboBox, owner.processor->comboValueLists, attributeId);
    comboBox.addListener (this);
}

Panel::ColumnCustomComponent::~ColumnCustomComponent()
{
    comboBox.removeListener (this);
}

void Panel::ColumnCustomComponent::resized()
{
    comboBox.setBounds (getLocalBounds());
}

void Panel::ColumnCustomComponent::showValue (const juce::String& value)
{
    int id = 0;

    for (int i = 0; i < comboBox.getNumItems(); ++i)
        if (comboBox.getItemText (i) == value)
            id = comboBox.getItemId (i);

    if (id != 0)
        comboBox.setSelectedId (id, juce::dontSendNotification);
    else
        // A value stored since the lists were collected is shown as it is, not as a blank.
        comboBox.setText (value, juce::dontSendNotification);

    const auto* line = owner.propertyRow (row);
    comboBox.setTooltip (line != nullptr && comboBox.getText().isNotEmpty() ? (*line)[0] + ": " + comboBox.getText()
                                                                            : juce::String());
}

void Panel::ColumnCustomComponent::setRowAndColumn (int newRow, int newColumn, const juce::String& attId)
{
    row = newRow;
    columnId = newColumn;
    attributeId = attId;

    const auto* line = owner.propertyRow (row);
    showValue (line != nullptr ? (*line)[1] : juce::String());
}

bool Panel::ColumnCustomComponent::holdsTyping() const
{
    // The box shows its text in a label of its own, which holds the editor while typing.
    for (auto* child : comboBox.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
            return true;

    // A text that is neither the value nor stored as it (a value read as it stands in the
    // file, or one that only differs in its blanks) is still to be taken.
    const auto* line = owner.propertyRow (row);
    const auto text = comboBox.getText();

    return line != nullptr && text != (*line)[1] && SablecordAudioProcessor::sanitizeName (text) != (*line)[1];
}

void Panel::ColumnCustomComponent::comboBoxChanged (juce::ComboBox*)
{
    auto* line = owner.propertyRow (row);

    if (line == nullptr)
        return;

    const auto value = SablecordAudioProcessor::sanitizeName (comboBox.getText());
    const auto column = (*line)[3];

    if (value == (*line)[1])
        return;

    // The cell stays as it is until the store has ended (a job's end comes later).
    const HandlerScope handling (owner);
    auto marking = std::make_shared<BusyScope<ColumnCustomComponent>> (*this);
    juce::Component::SafePointer<ColumnCustomComponent> self (this);
    auto* proc = owner.processor;
    const int rowIndex = row;

    owner.storeForSelection (column, value, "chngAtt", [self, marking, proc, rowIndex, value, column] (bool stored)
    {
        if (self == nullptr)
            return;

        auto* lineNow = self->owner.propertyRow (rowIndex);

        if (lineNow == nullptr)
            return;

        if (! stored)
        {
            // The box goes back to what the file holds.
            self->showValue ((*lineNow)[1]);
            return;
        }

        proc->syncFilterSelectionWithEditedValue (value, rowIndex);
        lineNow->set (1, value);

        // The repeated call finds the value unchanged and stops at once.
        self->comboBox.setText (value, juce::sendNotificationAsync);
        self->comboBox.setTooltip (value.isNotEmpty() ? (*lineNow)[0] + ": " + value : juce::String());

        if (proc->flagViewsAffectedByAttribute (column))
            proc->setColumnForSelectionInShownRows (column, value);
    });
}

//==============================================================================
Panel::EditableTextCustomComponent::EditableTextCustomComponent (TagTableComponent& o)
    : owner (o)
{
    // A double click edits; clicking elsewhere throws the typing away, Return keeps it.
    setEditable (false, true, true);
    setFont (juce::Font().withHorizontalScale (1.0f));
}

void Panel::EditableTextCustomComponent::paint (juce::Graphics& g)
{
    juce::Label::paint (g);
}

void Panel::EditableTextCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;
    showRowValue();
}

void Panel::EditableTextCustomComponent::showRowValue()
{
    const auto* line = owner.propertyRow (row);
    setText (line != nullptr ? (*line)[1] : juce::String(), juce::dontSendNotification);
    setTooltip (owner.tooltipFor (row));
}

void Panel::EditableTextCustomComponent::textWasEdited()
{
    auto* line = owner.propertyRow (row);

    if (line == nullptr)
        return;

    const auto text = getText().trim();

    if (text == (*line)[1])
        return;

    const HandlerScope handling (owner);
    const BusyScope<EditableTextCustomComponent> marking (*this);
    auto* proc = owner.processor;
    const auto column = (*line)[3];

    proc->selectedIds->removeDuplicates (true);

    if (column == "file_name" && proc->selectedIds->size() == 1)
    {
        const auto name = renameFile (getText());

        // The rename may have reloaded the preview, never the panel: this cell still stands.
        if (name.isNotEmpty() && proc->flagViewsAffectedByAttribute (column))
            proc->setColumnForSelectionInShownRows (column, name);

        return;
    }

    // Text values are only trimmed, never cut.
    if (! proc->setColumnForSelection (column, text))
    {
        showRowValue();
        return;
    }

    proc->syncFilterSelectionWithEditedValue (text, row);
    line->set (1, text);
    showRowValue();

    if (proc->flagViewsAffectedByAttribute (column))
        proc->setColumnForSelectionInShownRows (column, text);
}

juce::String Panel::EditableTextCustomComponent::renameFile (const juce::String& typed)
{
    auto& proc = *owner.processor;
    const auto id = proc.selectedIds->getReference (0);

    auto* shownRow = shownRowWithId (proc, id);
    const auto oldPath = shownRow != nullptr ? (*shownRow)[fullPathEntry] : juce::String();
    const auto duration = shownRow != nullptr ? (*shownRow)[durationEntry] : juce::String();
    const auto extension = NewFileFacts::extensionOf (oldPath);
    const auto name = SablecordAudioProcessor::sanitizeFileName (typed, extension);

    int previewers = 0;

    for (auto& path : openPreviewFilesByInstance().getAllValues())
        if (path == oldPath)
            ++previewers;

    // Nothing usable typed: the old name stays.
    if (name.isEmpty() || name == "." || name == ".." || ! juce::File::isAbsolutePath (oldPath))
    {
        showRowValue();
        return {};
    }

    if (previewers >= 2)
    {
        showRowValue();
        proc.showMessage ("Cannot rename", "This file currently selected in another instance of this plugin!", "Ok");
        return {};
    }

    const juce::File oldFile (oldPath);
    const juce::File newFile (oldFile.getParentDirectory().getFullPathName() + "/" + name + extension);

    if (newFile == oldFile)
    {
        showRowValue();
        return {};
    }

    if (somethingAt (newFile.getFullPathName()))
    {
        showRowValue();
        proc.showMessage ("File with this name already exists", {}, "Ok");
        return {};
    }

    juce::String previewed;
    {
        const juce::ScopedLock sl (proc.stateLock);
        previewed = proc.currentFileInThumb;
    }

    const bool wasPreviewed = (previewed == oldPath);

    // The preview lets go of the file before it moves; it comes back under whichever name the
    // file ends up with, its loop region kept.
    if (wasPreviewed)
    {
        proc.transportSource.stop();
        proc.transportSource.setSource (nullptr, nullptr);
    }

    auto previewAgain = [&] (const juce::File& file)
    {
        if (! wasPreviewed)
            return;

        proc.keepLoopOnNextLoad = true;
        owner.owner->openFileForPreview (file, true, duration);
    };

    const auto moved = platform::renameWithoutOverwrite (oldFile, newFile);

    if (moved != platform::RenameResult::ok)
    {
        showRowValue();
        previewAgain (oldFile);

        if (moved == platform::RenameResult::targetExists)
            proc.showMessage ("File with this name already exists", {}, "Ok");
        else
            proc.showMessage ("Cannot rename file", {}, "Ok");

        return {};
    }

    proc.browserNeedsRescan = true;

    if (! proc.relinkSelectedFile (newFile.getFullPathName()))
    {
        // The catalogue still names the old path: the file goes back there.
        const auto back = platform::renameWithoutOverwrite (newFile, oldFile) == platform::RenameResult::ok;
        showRowValue();
        previewAgain (back ? oldFile : newFile);
        proc.showMessage ("Cannot rename file", {}, "Ok");
        return {};
    }

    if (shownRow != nullptr)
    {
        while (shownRow->size() <= fullPathEntry)
            shownRow->add ({});

        shownRow->set (fileNameEntry, NewFileFacts::fileNameOf (newFile.getFullPathName()));
        shownRow->set (fullPathEntry, newFile.getFullPathName());
    }

    previewAgain (newFile);

    if (auto* line = owner.propertyRow (row))
        line->set (1, name);

    // The name as typed (a dot in it included), which the path alone cannot tell.
    proc.setColumnForSelection ("file_name", name);

    showRowValue();
    return name;
}
