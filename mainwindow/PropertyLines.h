#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the two attribute panels (the selection's, and the waiting files' in the new-files
// dialog) share: the Name/Value table over a comments editor, its look, layout and painting,
// and the value cells' combo box.
struct PropertyLines
{
    static constexpr int lineHeight = 18;
    static constexpr int minimumCommentsHeight = 150;
    // The narrowest the main panel lays the attribute panel out.
    static constexpr int minimumWidth = 200;

    // Takes the "comments" line out of the rows (it gets its own editor, never a line in the
    // table); true with its text when there was one.
    static bool takeComments (juce::OwnedArray<juce::StringArray>& rows, juce::String& text);

    static void styleComments (juce::TextEditor& editor, juce::Label& caption, const juce::String& text);
    static void styleTable (juce::TableListBox& table);

    // The table over as many lines as it has, the comments below; the comments keep their
    // minimum height and the table scrolls when both do not fit.
    static void layOut (juce::TableListBox& table, juce::Label& caption, juce::TextEditor* comments,
                        int width, int height, int rowCount);

    // The last line is always shaded, whatever the count.
    static void paintRowBackground (juce::Graphics&, int rowNumber, int rowCount);
    static void paintCell (juce::Graphics&, const juce::StringArray* line, int columnId, int width, int height,
                           const juce::Font& font);

    // "Name: value" for a value cell; nothing for a line without a value.
    static juce::String tooltip (const juce::StringArray* line);

    // An editable combo box holding the attribute's known values.
    static void styleCombo (juce::ComboBox& combo, const juce::OwnedArray<juce::StringArray>& comboValueLists,
                            const juce::String& attId);
};
