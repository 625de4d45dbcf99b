#include "dialogs/NewFilesAttributePanel.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"

using Look = myLookAndFeelClass;
using Panel = NewFilesTableClass::newTagTableComponent;

Panel::newTagTableComponent (SablecordAudioProcessor* p, NewFilesTableClass* o)
    : processor (p), owner (o)
{
    auto& rows = processor->newFilePropertyRows;

    // The comments get their own editor below the table, never a line in it.
    for (int i = 0; i < rows.size(); ++i)
    {
        if ((*rows.getUnchecked (i))[3] == "comments")
        {
            hasComments = true;
            commentsText = (*rows.getUnchecked (i))[1];
            rows.remove (i);
            break;
        }
    }

    rowCount = rows.size();

    if (hasComments)
    {
        commentsEditor = std::make_unique<juce::TextEditor>();
        addAndMakeVisible (*commentsEditor);
        commentsEditor->setMultiLine (true, true);
        commentsEditor->setPopupMenuEnabled (false);
        commentsEditor->setFont (juce::Font().withHorizontalScale (1.0f));
        commentsEditor->setText (commentsText, false);
        commentsEditor->setTextToShowWhenEmpty ("write your comments here... ", Look::colour (Look::dimLightgrey));
        commentsEditor->setColour (juce::TextEditor::textColourId, Look::colour (Look::lightgrey));
        commentsEditor->setColour (juce::TextEditor::backgroundColourId, Look::lightgreyAt (0x19));
        commentsEditor->setColour (juce::TextEditor::outlineColourId, Look::lightgreyAt (0));
        commentsEditor->setColour (juce::TextEditor::focusedOutlineColourId, Look::lightgreyAt (0));
        commentsEditor->addListener (this);

        addAndMakeVisible (commentsLabel);
        commentsLabel.setText ("Comments", juce::dontSendNotification);
        commentsLabel.setEditable (false);
        commentsLabel.setFont (juce::Font().withHorizontalScale (1.0f));
        commentsLabel.setColour (juce::Label::textColourId, Look::colour (Look::lightgrey));
        commentsLabel.setColour (juce::Label::backgroundColourId, Look::lightgreyAt (0x19));
    }

    addAndMakeVisible (table);
    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, Look::lightgreyAt (0x19));

    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    header.addColumn ("Name", 1, 50, 50, 400, flags);
    header.addColumn ("Value", 2, 100, 50, 400, flags);
    header.setStretchToFitActive (true);
    header.setColour (juce::TableHeaderComponent::textColourId, Look::colour (Look::whitesmoke));
    header.setColour (juce::TableHeaderComponent::outlineColourId, Look::lightgreyAt (0x19));
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0));
    header.setColour (juce::TableHeaderComponent::highlightColourId, juce::Colours::black.withAlpha ((juce::uint8) 0));
    header.setPopupMenuActive (false);
    table.setMultipleSelectionEnabled (false);
    table.setHeaderHeight (lineHeight);
    table.setRowHeight (lineHeight);

    cellFont = juce::Font (15.0f).withHorizontalScale (1.0f);
}

Panel::~newTagTableComponent()
{
    // Deleting a focused editor reports a focus loss; by then the selection is another one.
    if (commentsEditor != nullptr)
        commentsEditor->removeListener (this);

    table.setModel (nullptr);
}

void Panel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int tableHeight = lineHeight * (rowCount + 1);

    if (! hasComments)
    {
        table.setBounds (0, 0, w, h);
        return;
    }

    if (h - tableHeight >= minimumCommentsHeight)
    {
        table.setBounds (0, 0, w, tableHeight);
        commentsLabel.setBounds (0, tableHeight, w, lineHeight);
        commentsEditor->setBounds (0, tableHeight + lineHeight, w, h - tableHeight - lineHeight);
    }
    else
    {
        table.setBounds (0, 0, w, h - minimumCommentsHeight);
        commentsLabel.setBounds (0, h - minimumCommentsHeight, w, lineHeight);
        commentsEditor->setBounds (0, h - minimumCommentsHeight + lineHeight, w, minimumCommentsHeight - lineHeight);
    }
}

//==============================================================================
juce::StringArray* Panel::propertyRow (int row) const
{
    return row >= 0 && row < rowCount ? processor->newFilePropertyRows[row] : nullptr;
}

juce::String Panel::tooltipFor (int row) const
{
    auto* line = propertyRow (row);

    if (line == nullptr || (*line)[1].isEmpty())
        return {};

    return (*line)[0] + ": " + (*line)[1];
}

int Panel::getNumRows()
{
    return rowCount;
}

void Panel::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    // The last line is always shaded, whatever the count.
    if ((rowNumber % 2) != (rowCount % 2))
        g.fillAll (Look::lightgreyAt (0x19));
}

void Panel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    auto* line = propertyRow (rowNumber);

    g.setColour (Look::colour (columnId == 1 ? Look::lightgrey : Look::dimLightgrey));
    g.setFont (cellFont);
    g.drawText (line != nullptr ? (*line)[columnId - 1] : juce::String(), 2, 0, width - 4, height,
                juce::Justification::centredLeft, true);

    g.setColour (Look::lightgreyAt (0x19));
    g.fillRect (width - 1, 0, 1, height);
}

juce::String Panel::getCellTooltip (int rowNumber, int columnId)
{
    return columnId == 2 ? tooltipFor (rowNumber) : juce::String();
}

juce::Component* Panel::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    delete existing;

    auto* line = propertyRow (rowNumber);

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

    return nullptr;
}

//==============================================================================
void Panel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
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

    commentsText = commentsEditor->getText().trim();

    if (commentsEditor->getText() != commentsText)
        commentsEditor->setText (commentsText, false);

    owner->writePreset ("comments", commentsText);
}

//==============================================================================
Panel::ColumnCustomComponent::ColumnCustomComponent (newTagTableComponent& o, const juce::String& attId)
    : owner (o), attributeId (attId)
{
    addAndMakeVisible (comboBox);
    comboBox.setEditableText (true);
    comboBox.setWantsKeyboardFocus (false);
    comboBox.setColour (juce::ComboBox::backgroundColourId, Look::lightgreyAt (0));
    comboBox.setColour (juce::ComboBox::textColourId, Look::colour (Look::lightgrey));
    comboBox.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::black);

    for (auto* list : owner.processor->comboValueLists)
    {
        if ((*list)[0] != attributeId)
            continue;

        for (int p = 1; p < list->size(); ++p)
            if ((*list)[p].isNotEmpty())
                comboBox.addItem ((*list)[p], p);

        break;
    }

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

    if (auto* line = owner.propertyRow (row); line != nullptr && (*line)[1].isNotEmpty())
        comboBox.setText ((*line)[1], juce::sendNotificationAsync);

    comboBox.setTooltip (owner.tooltipFor (row));
}

void Panel::ColumnCustomComponent::comboBoxChanged (juce::ComboBox*)
{
    auto* line = owner.propertyRow (row);

    if (line == nullptr)
        return;

    const auto value = SablecordAudioProcessor::sanitizeName (comboBox.getText());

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

    if ((*line)[3] == "file_name" && owner.owner->selectedPaths.size() == 1)
    {
        // Moves the file and posts the rebuild of the list, which will delete this cell.
        const auto name = owner.owner->renameSelectedFile (getText());

        if (name.isNotEmpty())
            line->set (1, name);

        setText ((*line)[1], juce::dontSendNotification);
        setTooltip (owner.tooltipFor (row));
        return;
    }

    line->set (1, value);
    owner.owner->writePreset ((*line)[3], value);
    setText (value, juce::dontSendNotification);
    setTooltip (owner.tooltipFor (row));
}
