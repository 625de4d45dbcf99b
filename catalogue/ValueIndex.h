#pragma once

#include "catalogue/TextRows.h"

#include <vector>

// The catalogue cells of chosen attribute columns that hold a text: one entry per row and
// column, in row order and, within a row, in column order. An entry reads as the six texts
// 0 att_name, 1 value, 2 type, 3 att_id, 4 in_filter, 5 in_table.
//
// Building decides the columns (each column's attribute is looked up once). The entries are
// not copied: they are read from the rows in place whenever they are visited, so they are
// always those of the rows as they are now. Rebuild after the columns or attributes changed.
class ValueIndex
{
public:
    // A column of the index: its position in the rows and its attribute's texts.
    struct Column
    {
        int position = 0;
        juce::String attName, type, attId, inFilter, inTable;
    };

    // Takes each position whose column name has an attribute row (the first whose att_id is
    // the name and whose text at flagPosition is "1": 4 in_filter, 7 in_search); with
    // userColumnsOnly only names beginning with "att_". The rows must outlive the index.
    void build (const TextRows& rows, const juce::StringArray& columnNames, const TextRows& attributes,
                int flagPosition, bool userColumnsOnly);
    void clear();

    // The columns taken, in position order.
    const std::vector<Column>& columns() const noexcept { return cols; }

    // Visits every entry in order: visit (column index, value, row index), where the column
    // index points into columns() and the value is the row's own text.
    template <typename Visitor>
    void forEachEntry (Visitor&& visit) const
    {
        std::vector<int> all (cols.size());

        for (size_t c = 0; c < cols.size(); ++c)
            all[c] = (int) c;

        forEachEntry (all, visit);
    }

    // The same for some columns only (column indexes in ascending order); the cells of the
    // other columns are not read at all.
    template <typename Visitor>
    void forEachEntry (const std::vector<int>& columnIndexes, Visitor&& visit) const
    {
        if (source == nullptr || columnIndexes.empty())
            return;

        for (int r = 0; r < source->size(); ++r)
        {
            auto* row = source->getUnchecked (r);

            if (row == nullptr)
                continue;

            const int length = row->size();

            for (auto c : columnIndexes)
            {
                const int p = cols[(size_t) c].position;

                if (p >= length)
                    break;

                auto& value = row->getReference (p);

                if (value.isNotEmpty())
                    visit (c, value, r);
            }
        }
    }

    // The number of entries (one pass over the rows).
    int size() const;
    bool isEmpty() const { return size() == 0; }

    // Every entry as a row of its six texts, copied: for small catalogues and checks.
    TextRows toRows() const;

private:
    const TextRows* source = nullptr;
    std::vector<Column> cols;
};
