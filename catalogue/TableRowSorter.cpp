#include "catalogue/TableRowSorter.h"

#include <algorithm>
#include <vector>

void sortRowsByColumn (juce::StringArray** first, juce::StringArray** last, const TableRowSorter& sorter)
{
    if (first == nullptr || last - first < 2)
        return;

    // Each row's text is looked up once and kept beside it, so the comparisons read the texts
    // directly instead of going through row and array every time.
    struct Keyed
    {
        const char* bytes;
        juce::StringArray* row;
    };

    std::vector<Keyed> keyed;
    keyed.reserve ((size_t) (last - first));

    for (auto* p = first; p != last; ++p)
    {
        auto& text = (**p)[sorter.columnId - 1];
        keyed.push_back ({ NaturalOrder::bytesOf (text), *p });
    }

    const auto& order = sorter.order;
    const auto direction = sorter.direction;

    std::stable_sort (keyed.begin(), keyed.end(), [&] (const Keyed& a, const Keyed& b)
    {
        return direction * order.compare (a.bytes, b.bytes) < 0;
    });

    for (auto& k : keyed)
        *first++ = k.row;
}

void sortRowsByColumn (TextRows& rows, const TableRowSorter& sorter)
{
    sortRowsByColumn (rows.begin(), rows.end(), sorter);
}
