/*
 * Builds a stored column layout again from its numbers alone. The text is read by StateChunk. The
 * result is nothing unless the root is TABLELAYOUT and every child is COLUMN. Only sortedCol,
 * sortForwards and each column's id, visible and width are carried over, with widths clamped. The
 * output is written on one line without a header.
 */
#include "mainwindow/TableLayout.h"
#include "core/StateChunk.h"

#include <limits>
#include <memory>
#include <vector>

namespace
{
    // Reads the attribute as an int over the whole int range, passing 0 to the reader as its
    // default.
    int number (const juce::XmlElement& e, const char* name)
    {
        constexpr auto low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
        return StateChunk::readInt (e.getStringAttribute (name), 0, low, high);
    }

    bool flag (const juce::XmlElement& e, const char* name, bool fallback)
    {
        // An absent attribute gives the fallback; a present one goes through readBool.
        return e.hasAttribute (name) ? StateChunk::readBool (e.getStringAttribute (name)) : fallback;
    }
}

std::optional<juce::String> TableLayout::cleaned (const juce::String& text, int minimumWidth, int maximumWidth)
{
    const auto layout = StateChunk::parseValue (text, 2);

    if (layout == nullptr || ! layout->hasTagName ("TABLELAYOUT"))
        return std::nullopt;

    juce::XmlElement out ("TABLELAYOUT");
    out.setAttribute ("sortedCol", number (*layout, "sortedCol"));
    out.setAttribute ("sortForwards", flag (*layout, "sortForwards", true) ? 1 : 0);

    // Children are written after the element is complete: appending one walks the list.
    std::vector<std::unique_ptr<juce::XmlElement>> columns;

    for (auto* column : layout->getChildIterator())
    {
        // One foreign child rejects the whole layout, not just that child.
        if (! column->hasTagName ("COLUMN"))
            return std::nullopt;

        auto written = std::make_unique<juce::XmlElement> ("COLUMN");
        written->setAttribute ("id", number (*column, "id"));
        written->setAttribute ("visible", flag (*column, "visible", false) ? 1 : 0);
        // With limits 30 and 400, a width of 1000 becomes 400, and a missing width (read as 0)
        // becomes 30.
        written->setAttribute ("width", juce::jlimit (minimumWidth, maximumWidth, number (*column, "width")));
        columns.push_back (std::move (written));
    }

    // Prepending from the back keeps the stored order: C, then B, then A gives A, B, C.
    for (auto column = columns.rbegin(); column != columns.rend(); ++column)
        out.prependChildElement (column->release());

    return out.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
