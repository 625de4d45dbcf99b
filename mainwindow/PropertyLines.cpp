/*
 * Holds static helpers for a two-column property table with an optional comments box under it.
 * Each row is a string array: index 0 is the name, index 1 is the value and index 3 marks a
 * comments row. takeComments pulls the comments row out before the table shows the rest.
 * styleTable, styleComments and styleCombo set up the widgets, layOut splits the height between
 * them, and paintRowBackground, paintCell and tooltip render each row.
 */
#include "mainwindow/PropertyLines.h"
#include "catalogue/ComposedText.h"
#include "mainwindow/LookAndFeel.h"

using Look = myLookAndFeelClass;

// Only the first comments row is taken. Its text goes to text, and the row is removed from rows,
// which deletes it. If no row matches, this returns false and leaves text unchanged.
bool PropertyLines::takeComments (juce::OwnedArray<juce::StringArray>& rows, juce::String& text)
{
    for (int i = 0; i < rows.size(); ++i)
    {
        if ((*rows.getUnchecked (i))[3] == "comments")
        {
            text = (*rows.getUnchecked (i))[1];
            rows.remove (i);
            return true;
        }
    }

    return false;
}

void PropertyLines::styleComments (juce::TextEditor& editor, juce::Label& caption, const juce::String& text)
{
    editor.setMultiLine (true, true);
    editor.setPopupMenuEnabled (false);
    editor.setFont (juce::Font().withHorizontalScale (1.0f));
    editor.setColour (juce::TextEditor::textColourId, Look::colour (Look::lightgrey));
    editor.setColour (juce::TextEditor::backgroundColourId, Look::lightgreyAt (25));
    editor.setColour (juce::TextEditor::outlineColourId, Look::lightgreyAt (0));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Look::lightgreyAt (0));

    // Laid out with no width, each character of a long word would get a line of its own: the
    // editor has the panel's smallest size until the panel lays it out.
    if (editor.getWidth() <= 0)
        editor.setSize (minimumWidth, minimumCommentsHeight);

    editor.setText (text, false);
    editor.setTextToShowWhenEmpty ("write your comments here... ", Look::colour (Look::dimLightgrey));

    caption.setText ("Comments", juce::dontSendNotification);
    caption.setEditable (false);
    caption.setFont (juce::Font().withHorizontalScale (1.0f));
    caption.setColour (juce::Label::textColourId, Look::colour (Look::lightgrey));
    caption.setColour (juce::Label::backgroundColourId, Look::lightgreyAt (25));
}

void PropertyLines::styleTable (juce::TableListBox& table)
{
    table.setColour (juce::ListBox::backgroundColourId, Look::lightgreyAt (25));

    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    // Column IDs 1 and 2 index each row as columnId - 1 in paintCell, so Name shows index 0 and
    // Value shows index 1.
    header.addColumn ("Name", 1, 50, 50, 400, flags);
    header.addColumn ("Value", 2, 100, 50, 400, flags);
    header.setStretchToFitActive (true);
    header.setPopupMenuActive (false);
    header.setColour (juce::TableHeaderComponent::textColourId, Look::colour (Look::whitesmoke));
    header.setColour (juce::TableHeaderComponent::outlineColourId, Look::lightgreyAt (25));
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    header.setColour (juce::TableHeaderComponent::highlightColourId, juce::Colours::transparentBlack);
    table.setMultipleSelectionEnabled (false);
    table.setHeaderHeight (lineHeight);
    table.setRowHeight (lineHeight);
}

void PropertyLines::layOut (juce::TableListBox& table, juce::Label& caption, juce::TextEditor* comments,
                            int w, int h, int rowCount)
{
    // The table needs one line for the header plus one per row.
    const int tableHeight = lineHeight * (rowCount + 1);

    if (comments == nullptr)
    {
        table.setBounds (0, 0, w, h);
        return;
    }

    // The table gets its full height unless that would leave the comments less than
    // minimumCommentsHeight, counting the caption. With lineHeight 20, 5 rows and a minimum of
    // 100: at h = 300 the comments start at 120, and at h = 200 they start at 100 and the table
    // scrolls.
    const int commentsTop = h - tableHeight >= minimumCommentsHeight ? tableHeight : h - minimumCommentsHeight;

    table.setBounds (0, 0, w, commentsTop);
    caption.setBounds (0, commentsTop, w, lineHeight);
    comments->setBounds (0, commentsTop + lineHeight, w, h - commentsTop - lineHeight);
}

void PropertyLines::paintRowBackground (juce::Graphics& g, int rowNumber, int rowCount)
{
    // Shading counts from the last row, so the bottom row is always shaded. With 5 rows, rows 4, 2
    // and 0 are shaded.
    if ((rowCount - 1 - rowNumber) % 2 == 0)
        g.fillAll (Look::lightgreyAt (25));
}

void PropertyLines::paintCell (juce::Graphics& g, const juce::StringArray* line, int columnId, int width, int height,
                               const juce::Font& font)
{
    g.setColour (Look::colour (columnId == 1 ? Look::lightgrey : Look::dimLightgrey));
    g.setFont (font);
    g.drawText (line != nullptr ? composedtext::composed ((*line)[columnId - 1]) : juce::String(), 2, 0, width - 4, height,
                juce::Justification::centredLeft, true);

    g.setColour (Look::lightgreyAt (25));
    // A 1 px line at the right edge separates the columns.
    g.fillRect (width - 1, 0, 1, height);
}

void PropertyLines::styleCombo (juce::ComboBox& combo, const juce::OwnedArray<juce::StringArray>& comboValueLists,
                                const juce::String& attId)
{
    combo.setEditableText (true);
    combo.setWantsKeyboardFocus (false);
    combo.setColour (juce::ComboBox::backgroundColourId, Look::lightgreyAt (0));
    combo.setColour (juce::ComboBox::textColourId, Look::colour (Look::lightgrey));
    combo.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::black);

    for (auto* list : comboValueLists)
    {
        if ((*list)[0] != attId)
            continue;

        // Items take their index in the list as their ID, starting at 1 because a ComboBox ID must
        // not be 0. Empty entries are skipped while later items keep their position. If no list's
        // first entry matches attId, the combo stays empty.
        for (int p = 1; p < list->size(); ++p)
            if ((*list)[p].isNotEmpty())
                combo.addItem ((*list)[p], p);

        break;
    }
}

juce::String PropertyLines::tooltip (const juce::StringArray* line)
{
    // A row with an empty value gets no tooltip.
    if (line == nullptr || (*line)[1].isEmpty())
        return {};

    return (*line)[0] + ": " + (*line)[1];
}
