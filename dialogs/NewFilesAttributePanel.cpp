/*
 * Shows one line per entry of the processor's newFilePropertyRows, where entry 1 of a row is its
 * value, entry 2 its kind and entry 3 its attribute id. Rows of kind "text" or "multitext" get an
 * editable label, "combo" rows a combo box, and every other cell is painted. Each edit is
 * sanitized, written into the row and passed to the owning table's writePreset under the row's
 * attribute id, except a file_name row, which renames the file. A comments row is handled apart,
 * in an editor below the table whose text is stored on focus loss or when the owner asks.
 */
#include "dialogs/NewFilesAttributePanel.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PropertyLines.h"

using Look = myLookAndFeelClass;
using Panel = NewFilesTableClass::newTagTableComponent;

Panel::newTagTableComponent (SablecordAudioProcessor* p, NewFilesTableClass* o)
    : processor (p), owner (o)
{
    // takeComments fills commentsText and reports whether there is a comments row; rowCount is
    // read after it, so it counts the rows as that call leaves them.
    hasComments = PropertyLines::takeComments (processor->newFilePropertyRows, commentsText);
    // The count is fixed for this panel's life: getNumRows and propertyRow both go by it, so rows
    // added to the processor later show only in a new panel.
    rowCount = processor->newFilePropertyRows.size();

    if (hasComments)
    {
        commentsEditor = std::make_unique<juce::TextEditor>();
        addAndMakeVisible (*commentsEditor);
        addAndMakeVisible (commentsLabel);
        PropertyLines::styleComments (*commentsEditor, commentsLabel, commentsText);
        commentsEditor->addListener (this);
    }

    addAndMakeVisible (table);
    table.setModel (this);
    PropertyLines::styleTable (table);

    cellFont = juce::Font (15.0f).withHorizontalScale (1.0f);
}

Panel::~newTagTableComponent()
{
    // Deleting a focused editor reports a focus loss; by then the selection is another one.
    if (commentsEditor != nullptr)
        commentsEditor->removeListener (this);

    // The table stops referring to this model before the panel's members are torn down.
    table.setModel (nullptr);
}

void Panel::resized()
{
    PropertyLines::layOut (table, commentsLabel, commentsEditor.get(), getWidth(), getHeight(), rowCount);
}

//==============================================================================
juce::StringArray* Panel::propertyRow (int row) const
{
    // Bounded by rowCount, not by the processor's array: with rowCount 3, rows -1 and 3 both give
    // null, and every caller treats null as an empty line.
    return row >= 0 && row < rowCount ? processor->newFilePropertyRows[row] : nullptr;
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
    // Only the value column carries a tooltip; column 1 gives none.
    return columnId == 2 ? tooltipFor (rowNumber) : juce::String();
}

juce::Component* Panel::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    // The cell JUCE hands back is always deleted and a new one built, so setRowAndColumn always
    // runs on a fresh cell.
    delete existing;

    auto* line = propertyRow (rowNumber);

    // Column 1 and rows out of range get no component; paintCell draws them instead.
    if (columnId == 1 || line == nullptr)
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
        cell->setRowAndColumn (rowNumber, columnId);
        return cell;
    }

    // Kinds other than text, multitext and combo get no editor, so their value is painted and
    // cannot be changed here.
    return nullptr;
}

//==============================================================================
void Panel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return adds a line break instead of ending the edit: comments may have several lines, and
    // they are stored on focus loss.
    editor.insertTextAtCaret ("\n");
}

void Panel::textEditorFocusLost (juce::TextEditor&)
{
    storeComments();
}

void Panel::storeComments()
{
    if (commentsEditor == nullptr)
        return;

    // The editor is only given the trimmed text back when trimming removed something, so unchanged
    // typing is not replaced.
    commentsText = commentsEditor->getText().trim();

    if (commentsEditor->getText() != commentsText)
        commentsEditor->setText (commentsText, false);

    // The owner ignores this write while its add job is running.
    owner->writePreset ("comments", commentsText);
}

void Panel::storeTypedComments()
{
    // Comparing with the last stored text keeps an untouched editor from writing its shown comment
    // over the comments entry of every selected record.
    if (commentsEditor != nullptr && commentsEditor->getText().trim() != commentsText)
        storeComments();
}

//==============================================================================
Panel::ColumnCustomComponent::ColumnCustomComponent (newTagTableComponent& o, const juce::String& attId)
    : owner (o), attributeId (attId)
{
    addAndMakeVisible (comboBox);
    // styleCombo fills the box for this attribute id from the processor's comboValueLists.
    PropertyLines::styleCombo (comboBox, owner.processor->comboValueLists, attributeId);
    comboBox.addListener (this);
}

Panel::ColumnCustomComponent::~ColumnCustomComponent()
{
    comboBox.removeListener (this);
}

void Panel::ColumnCustomComponent::resized()
{
    comboBox.setBoundsInset (juce::BorderSize<int> (0));
}

void Panel::ColumnCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;

    // An empty stored value leaves the box blank; the async notification reaches comboBoxChanged
    // later, which returns without writing when the sanitized text equals the stored value.
    if (auto* line = owner.propertyRow (row); line != nullptr && (*line)[1].isNotEmpty())
        comboBox.setText ((*line)[1], juce::sendNotificationAsync);

    comboBox.setTooltip (owner.tooltipFor (row));
}

void Panel::ColumnCustomComponent::comboBoxChanged (juce::ComboBox*)
{
    auto* line = owner.propertyRow (row);

    if (line == nullptr)
        return;

    // Sanitizing here covers both picked items and typed text before anything is stored.
    const auto value = SablecordAudioProcessor::sanitizeName (comboBox.getText());

    // This early return also ends the round trip started by the async setText below, whose
    // notification arrives with the value already stored.
    if (value == (*line)[1])
        return;

    line->set (1, value);
    owner.owner->writePreset (attributeId, value);
    comboBox.setText (value, juce::sendNotificationAsync);
    comboBox.setTooltip (owner.tooltipFor (row));
}

//==============================================================================
Panel::EditableTextCustomComponent::EditableTextCustomComponent (newTagTableComponent& o)
    : owner (o)
{
    // A double click edits; clicking elsewhere throws the typing away, Return keeps it.
    setEditable (false, true, true);
    setFont (juce::Font().withHorizontalScale (1.0f));
}

void Panel::EditableTextCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;

    auto* line = owner.propertyRow (row);
    // A row out of range shows an empty label.
    setText (line != nullptr ? (*line)[1] : juce::String(), juce::dontSendNotification);
    setTooltip (owner.tooltipFor (row));
}

void Panel::EditableTextCustomComponent::textWasEdited()
{
    auto* line = owner.propertyRow (row);

    if (line == nullptr)
        return;

    const auto value = SablecordAudioProcessor::sanitizeName (getText());

    if (value == (*line)[1])
        return;

    // With exactly one file selected, a file_name edit moves that file on disk instead of storing
    // a preset; renameSelectedFile sanitizes the raw text itself against the file's extension.
    if ((*line)[3] == "file_name" && owner.owner->selectedPaths.size() == 1)
    {
        // Moves the file and posts the rebuild of the list, which will delete this cell.
        const auto name = owner.owner->renameSelectedFile (getText());

        // An empty result means the rename was refused or failed, so the label goes back to the
        // stored name.
        if (name.isNotEmpty())
            line->set (1, name);

        setText ((*line)[1], juce::dontSendNotification);
        setTooltip (owner.tooltipFor (row));
        return;
    }

    // Every other row stores its value in the panel's row and in each selected record's preset
    // entries.
    line->set (1, value);
    owner.owner->writePreset ((*line)[3], value);
    setText (value, juce::dontSendNotification);
    setTooltip (owner.tooltipFor (row));
}
