/*
 * Computes, for headless tests, the reference results for a sample catalogue's value indexes,
 * combo value lists and visible rows. A Catalogue holds the rows, the column names by position and
 * the attribute rows. firstAttribute links a column name to its attribute, and valueIndex builds
 * the filter and search indexes from that link. comboValueLists takes the search index as input,
 * so that index must be built first. visibleRows picks search or filter selection from a Query and
 * returns copies of the matching rows in catalogue order.
 */
#pragma once

// The filtering, search and value-list rules written the plain way: every cell looks its
// attribute up in the attribute list, duplicates are found by a linear scan, every index row
// is a copy. Slow, and easy to read against the rules; the fast code must give exactly the
// same rows, in the same order.

#include <juce_core/juce_core.h>
#include <vector>

namespace literal
{
    using Rows = std::vector<juce::StringArray>;

    // Cells of each row line up by position with columns; field 0 of an attribute row is its id,
    // which is what a column name is compared against.
    struct Catalogue
    {
        Rows rows;
        juce::StringArray columns;
        Rows attributes;
    };

    // Returns the first attribute with this id whose field at flagPosition is exactly "1"; later
    // rows with the same id are never reached, and nullptr makes callers leave the column out.
    inline const juce::StringArray* firstAttribute (const Rows& attributes, const juce::String& attId,
                                                    int flagPosition)
    {
        for (auto& a : attributes)
            if (a[0] == attId && a[flagPosition] == "1")
                return &a;

        return nullptr;
    }

    inline Rows valueIndex (const Catalogue& c, int flagPosition, bool userColumnsOnly)
    {
        Rows index;

        for (auto& row : c.rows)
        {
            for (int p = 0; p < row.size(); ++p)
            {
                // Empty cells give no entry, so a row adds one entry for each filled column that
                // has a flagged attribute.
                if (row[p].isEmpty())
                    continue;

                auto name = c.columns[p];

                if (userColumnsOnly && ! name.startsWith ("att_"))
                    continue;

                if (auto* a = firstAttribute (c.attributes, name, flagPosition))
                    index.push_back (juce::StringArray ((*a)[1], row[p], (*a)[2], (*a)[0], (*a)[4], (*a)[5]));
            }
        }

        return index;
    }

    // The filter index keys on flag field 4 over every column; the search index keys on field 7
    // and only on columns whose names start with att_.
    inline Rows filterValueIndex (const Catalogue& c) { return valueIndex (c, 4, false); }
    inline Rows searchValueIndex (const Catalogue& c) { return valueIndex (c, 7, true); }

    // Builds one list per attribute of type combo with field 6 set, headed by its id. Values come
    // from searchIndex entries of that id, each distinct value once; the check is case-sensitive,
    // so "A" and "a" both stay. The values are then sorted ignoring case behind the head.
    inline Rows comboValueLists (const Rows& attributes, const Rows& searchIndex)
    {
        Rows lists;

        for (auto& a : attributes)
            if (a[2] == "combo" && a[6] == "1")
                lists.push_back (juce::StringArray (a[0]));

        for (auto& entry : searchIndex)
            for (auto& list : lists)
                if (list[0] == entry[3] && ! list.contains (entry[1]))
                    list.add (entry[1]);

        for (auto& list : lists)
        {
            auto attId = list[0];
            // The id is taken off before sorting so it stays first, whatever its spelling.
            list.remove (0);
            list.sort (true);
            list.insert (0, attId);
        }

        return lists;
    }

    struct Query
    {
        juce::String logicalOrAnd { "OR" };
        bool fromSearch = false;
        juce::String selectedSearch;
        juce::String searchString;
        bool searchAllAttributes = false;
        Rows filterSelections;
    };

    inline Rows search (const Catalogue& c, const juce::String& name, const juce::String& text, bool searchAll)
    {
        std::vector<int> searched;

        if (searchAll)
        {
            for (int p = 0; p < c.columns.size(); ++p)
                if (firstAttribute (c.attributes, c.columns[p], 7) != nullptr)
                    searched.push_back (p);
        }
        else
        {
            int position = -1;

            for (auto& a : c.attributes)
            {
                if (a[1] == name)
                {
                    position = c.columns.indexOf (a[0]);
                    break;
                }
            }

            // A name with no attribute, or whose id names no column, falls back to column 0.
            searched.push_back (position >= 0 ? position : 0);
        }

        Rows shown;

        for (auto& row : c.rows)
        {
            bool matches = false;

            // A row is shown if any scanned cell contains the text, ignoring case; rows keep
            // catalogue order.
            for (auto p : searched)
                if (row[p].indexOfIgnoreCase (text) >= 0)
                    matches = true;

            if (matches)
                shown.push_back (row);
        }

        return shown;
    }

    inline Rows visibleRows (const Catalogue& c, const Query& q)
    {
        if (q.fromSearch)
            return search (c, q.selectedSearch, q.searchString, q.searchAllAttributes);

        Rows groups;

        for (auto& g : q.filterSelections)
            if (g.size() > 1)
                groups.push_back (g);

        if (groups.empty())
            return c.rows;

        Rows shown;

        for (auto& row : c.rows)
        {
            bool passes;

            if (q.logicalOrAnd == "OR")
            {
                // Every selected value, each in its own group's column.
                passes = true;

                for (auto& g : groups)
                {
                    for (int i = 1; i < g.size(); ++i)
                    {
                        bool found = false;

                        for (int p = 0; p < row.size(); ++p)
                            if (c.columns[p] == g[0] && row[p] == g[i])
                                found = true;

                        if (! found)
                            passes = false;
                    }
                }
            }
            else
            {
                // One hit of any selected value in any filtered column.
                juce::StringArray ids, pool;

                // Groups merge here: ids and values are pooled, so with groups {att_a, x} and
                // {att_b, y}, a row whose att_a cell is y counts as a hit.
                for (auto& g : groups)
                {
                    ids.add (g[0]);

                    for (int i = 1; i < g.size(); ++i)
                        pool.add (g[i]);
                }

                int hits = 0;

                for (int p = 0; p < row.size(); ++p)
                    if (ids.contains (c.columns[p]) && pool.contains (row[p]))
                        ++hits;

                passes = hits > 0;
            }

            if (passes)
                shown.push_back (row);
        }

        return shown;
    }
}
