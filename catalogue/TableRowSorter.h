#pragma once

#include "catalogue/TextRows.h"
#include "catalogue/NaturalOrder.h"

// Orders text rows by one column in natural order ignoring case ("Item 2" before "Item 10",
// "a" equal to "A"), forwards or backwards. The column is given as a table column id, so the
// rows' entry columnId - 1 is compared; an entry beyond a row's end compares as an empty text.
struct TableRowSorter
{
    TableRowSorter (int columnIdToSort, bool forwards)
        : columnId (columnIdToSort), direction (forwards ? 1 : -1) {}

    // Negative when a comes first, positive when b does, 0 when they are equal.
    int compareElements (const juce::StringArray& a, const juce::StringArray& b) const noexcept
    {
        return direction * order.compare (a[columnId - 1], b[columnId - 1]);
    }

    int columnId;
    int direction; // +1 forwards, -1 backwards
    NaturalOrder order;
};

// Sorts a range of row pointers in place. The sort is stable, so rows that compare equal keep
// their order, and it stays safe whatever the comparison does with unusual texts.
void sortRowsByColumn (juce::StringArray** first, juce::StringArray** last, const TableRowSorter& sorter);
void sortRowsByColumn (TextRows& rows, const TableRowSorter& sorter);
