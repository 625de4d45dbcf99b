/*
 * Decides the columns of a ValueIndex and derives counts and copies through forEachEntry. No cell
 * is stored: only the rows pointer and each column's attribute texts are kept.
 */
#include "catalogue/ValueIndex.h"

void ValueIndex::clear()
{
    source = nullptr;
    cols.clear();
}

void ValueIndex::build (const TextRows& rows, const juce::StringArray& columnNames, const TextRows& attributes,
                        int flagPosition, bool userColumnsOnly)
{
    clear();
    source = &rows;

    int longestRow = 0;

    for (auto* row : rows)
        if (row != nullptr)
            longestRow = juce::jmax (longestRow, row->size());

    // Positions run up to the longest row, so a column that only some rows reach is still
    // considered.
    for (int p = 0; p < longestRow; ++p)
    {
        auto& name = columnNames[p];

        if (userColumnsOnly && ! name.startsWith ("att_"))
            continue;

        for (auto* attribute : attributes)
        {
            auto& a = *attribute;

            // Only the first matching attribute row is taken for a position (break), so a
            // duplicated att_id still yields one column.
            if (a[0] == name && a[flagPosition] == "1")
            {
                cols.push_back ({ p, a[1], a[2], a[0], a[4], a[5] });
                break;
            }
        }
    }
}

int ValueIndex::size() const
{
    int count = 0;
    forEachEntry ([&count] (int, const juce::String&, int) { ++count; });
    return count;
}

TextRows ValueIndex::toRows() const
{
    TextRows rows;

    // Each entry is copied out in the six-text layout the header describes, with the value taken
    // from the row now.
    forEachEntry ([&] (int c, const juce::String& value, int)
    {
        auto& column = cols[(size_t) c];
        rows.add (new juce::StringArray (column.attName, value, column.type, column.attId, column.inFilter, column.inTable));
    });

    return rows;
}
