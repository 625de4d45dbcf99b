#pragma once

#include "catalogue/TextRows.h"

#include <vector>

// The catalogue cells of chosen attribute columns that hold a text: one entry per row and
// column, in row order and, within a row, in column order. An entry reads as the six texts
// 0 att_name, 1 value, 2 type, 3 att_id, 4 in_filter, 5 in_table.
//
// The index holds where each value is, not a copy of it: values are read from the rows it was
// built from, in place. It is therefore valid until those rows change; rebuild it after a
// reload or an edit (value() of an entry whose row has gone reads as an empty text).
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
    // userColumnsOnly only names beginning with "att_". Entries are the cells of those
    // columns that are not empty.
    void build (const TextRows& rows, const juce::StringArray& columnNames, const TextRows& attributes,
                int flagPosition, bool userColumnsOnly);
    void clear();

    int size() const noexcept                            { return (int) entries.size(); }
    bool isEmpty() const noexcept                        { return entries.empty(); }

    const juce::String& attName (int i) const noexcept   { return columnOf (i).attName; }
    const juce::String& value (int i) const noexcept;
    const juce::String& type (int i) const noexcept      { return columnOf (i).type; }
    const juce::String& attId (int i) const noexcept     { return columnOf (i).attId; }
    const juce::String& inFilter (int i) const noexcept  { return columnOf (i).inFilter; }
    const juce::String& inTable (int i) const noexcept   { return columnOf (i).inTable; }

    // The entry's six texts as one row.
    juce::StringArray row (int i) const;

    // Where the entry's value is: the row's index in the rows and the column position.
    int rowIndex (int i) const noexcept                  { return isPositiveAndBelow (i) ? entries[(size_t) i].row : -1; }
    int position (int i) const noexcept                  { return columnOf (i).position; }

    // The columns taken, in position order; columnIndex (i) says which one entry i belongs to.
    const std::vector<Column>& columns() const noexcept  { return cols; }
    int columnIndex (int i) const noexcept               { return isPositiveAndBelow (i) ? entries[(size_t) i].column : -1; }

private:
    struct Entry
    {
        int row;
        int column;
    };

    bool isPositiveAndBelow (int i) const noexcept       { return i >= 0 && (size_t) i < entries.size(); }
    const Column& columnOf (int i) const noexcept;

    const TextRows* source = nullptr;
    std::vector<Column> cols;
    std::vector<Entry> entries;
};
