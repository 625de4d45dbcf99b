#include "catalogue/ValueIndex.h"

namespace
{
    const ValueIndex::Column noColumn;
}

void ValueIndex::clear()
{
    source = nullptr;
    cols.clear();
    entries.clear();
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

    // Each column's attribute is looked up once, not once per cell.
    for (int p = 0; p < longestRow; ++p)
    {
        auto& name = columnNames[p];

        if (userColumnsOnly && ! name.startsWith ("att_"))
            continue;

        for (auto* attribute : attributes)
        {
            auto& a = *attribute;

            if (a[0] == name && a[flagPosition] == "1")
            {
                cols.push_back ({ p, a[1], a[2], a[0], a[4], a[5] });
                break;
            }
        }
    }

    if (cols.empty())
        return;

    // An upper bound; pages never written are never made resident.
    entries.reserve ((size_t) rows.size() * cols.size());

    const int columnCount = (int) cols.size();

    for (int r = 0; r < rows.size(); ++r)
    {
        auto* row = rows.getUnchecked (r);

        if (row == nullptr)
            continue;

        const int length = row->size();

        for (int c = 0; c < columnCount; ++c)
        {
            const int p = cols[(size_t) c].position;

            if (p >= length)
                break;

            if (row->getReference (p).isNotEmpty())
                entries.push_back ({ r, c });
        }
    }
}

const ValueIndex::Column& ValueIndex::columnOf (int i) const noexcept
{
    return isPositiveAndBelow (i) ? cols[(size_t) entries[(size_t) i].column] : noColumn;
}

const juce::String& ValueIndex::value (int i) const noexcept
{
    if (source != nullptr && isPositiveAndBelow (i))
    {
        auto& e = entries[(size_t) i];

        if (auto* row = (*source)[e.row])
            return (*row)[cols[(size_t) e.column].position];
    }

    static const juce::String empty;
    return empty;
}

juce::StringArray ValueIndex::row (int i) const
{
    auto& c = columnOf (i);
    return { c.attName, value (i), c.type, c.attId, c.inFilter, c.inTable };
}
