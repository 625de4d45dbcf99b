#include "catalogue/TableRowSorter.h"

#include <algorithm>

void sortRowsByColumn (juce::StringArray** first, juce::StringArray** last, const TableRowSorter& sorter)
{
    if (first == nullptr || last - first < 2)
        return;

    std::stable_sort (first, last, [&sorter] (const juce::StringArray* a, const juce::StringArray* b)
    {
        return sorter.compareElements (*a, *b) < 0;
    });
}

void sortRowsByColumn (TextRows& rows, const TableRowSorter& sorter)
{
    sortRowsByColumn (rows.begin(), rows.end(), sorter);
}
