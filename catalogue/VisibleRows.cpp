/*
 * Fills shownRows from allRows with copies of the rows that pass, either by a text search or by
 * the filter selections. rebuildVisibleRows picks the mode and the test, and applySearch matches a
 * text against the chosen columns. runSearch and endSearchOnAttribute only change the search state
 * under stateLock and raise refresh flags, leaving the rebuild to a later call. Column positions
 * are resolved once per rebuild from mainTableColumns, and each row is then tested only at those
 * positions.
 */
#include "core/PluginProcessor.h"
#include "catalogue/IgnoreCaseFinder.h"
#include "catalogue/TextHash.h"

#include <vector>

namespace
{
    // Null rows are skipped; an empty table gives 0, so no position is tested.
    int longestRowOf (const TextRows& rows)
    {
        int longest = 0;

        for (auto* row : rows)
            if (row != nullptr)
                longest = juce::jmax (longest, row->size());

        return longest;
    }

    // The positions (below limit) whose column name passes the test, in order.
    template <typename Test>
    std::vector<int> positionsWhere (const juce::StringArray& columnNames, int limit, Test&& test)
    {
        std::vector<int> positions;

        for (int p = 0; p < limit; ++p)
            if (test (columnNames[p]))
                positions.push_back (p);

        return positions;
    }

    template <typename Test>
    void copyRowsWhere (const TextRows& from, TextRows& to, Test&& passes)
    {
        for (auto* row : from)
            if (row != nullptr && passes (*row))
                to.add (new juce::StringArray (*row));
    }

    // The selected values; a few are compared one by one (most cells differ at the first
    // character), many through a hash set.
    class SelectedValues
    {
    public:
        void add (const juce::String& value)
        {
            list.add (value);
            set.insert (value);
        }

        bool contains (const juce::String& text) const
        {
            // Both the list and the set hold every added value, so either path gives the same
            // answer; the set is used only above 16 values.
            if (list.size() > 16)
                return set.count (text) != 0;

            for (auto& value : list)
                if (value == text)
                    return true;

            return false;
        }

    private:
        juce::StringArray list;
        TextSet set;
    };

    // A row passes when one of the filtered columns holds one of the selected values, whichever
    // attribute it was selected for.
    bool holdsAnySelectedValue (const juce::StringArray& row, const std::vector<int>& filteredPositions,
                                const SelectedValues& pool)
    {
        const int length = row.size();

        for (auto p : filteredPositions)
        {
            // Positions come from positionsWhere in ascending order, so once one is past this
            // row's end the rest are too.
            if (p >= length)
                break;

            if (pool.contains (row.getReference (p)))
                return true;
        }

        return false;
    }

    struct SelectedGroup
    {
        std::vector<int> positions; // the columns named by the group's att_id
        juce::StringArray values;
    };

    // A row passes when each group's every selected value is in that group's own column.
    bool holdsEverySelectedValue (const juce::StringArray& row, const std::vector<SelectedGroup>& groups)
    {
        const int length = row.size();

        for (auto& group : groups)
        {
            for (auto& value : group.values)
            {
                // A value absent from every column of its group fails the row at once: with "calm"
                // and "dark" selected, a row holding only "calm" is dropped.
                bool found = false;

                for (auto p : group.positions)
                {
                    if (p >= length)
                        break;

                    if (row.getReference (p) == value)
                    {
                        found = true;
                        break;
                    }
                }

                if (! found)
                    return false;
            }
        }

        return true;
    }
}

void SablecordAudioProcessor::rebuildVisibleRows()
{
    shownRows.clear();

    // Search mode ignores the filter selections; the name and text are copied under stateLock so
    // applySearch runs on a matching pair without holding the lock.
    if (fromSearch)
    {
        juce::String name, text;

        {
            const juce::ScopedLock sl (stateLock);
            name = selectedSearch;
            text = searchString;
        }

        applySearch (name, text);
        return;
    }

    juce::StringArray ids;
    std::vector<const juce::StringArray*> selected;

    for (auto* group : filterSelections)
    {
        // A group holds its att_id first and then its selected values, so a size above 1 means at
        // least one value is selected.
        if (group != nullptr && group->size() > 1)
        {
            ids.add ((*group)[0]);
            selected.push_back (group);
        }
    }

    shownRows.ensureStorageAllocated (allRows.size());

    // With no selection, every non-null row is shown.
    if (selected.empty())
    {
        copyRowsWhere (allRows, shownRows, [] (const juce::StringArray&) { return true; });
        return;
    }

    bool everyValue;

    {
        const juce::ScopedLock sl (stateLock);
        everyValue = logicalOrAnd == "OR";
    }

    const int longest = longestRowOf (allRows);
    auto& columnNames = *mainTableColumns;

    if (everyValue)
    {
        std::vector<SelectedGroup> groups;

        for (auto* group : selected)
        {
            auto& attId = (*group)[0];
            // A group's positions are every column named by its att_id; its values are the entries
            // after that att_id.
            groups.push_back ({ positionsWhere (columnNames, longest, [&] (const juce::String& name) { return name == attId; }),
                                juce::StringArray (group->begin() + 1, group->size() - 1) });
        }

        copyRowsWhere (allRows, shownRows, [&] (const juce::StringArray& row) { return holdsEverySelectedValue (row, groups); });
    }
    else
    {
        SelectedValues pool;

        for (auto* group : selected)
            for (int i = 1; i < group->size(); ++i)
                pool.add ((*group)[i]);

        // All groups' values share one pool and all their columns are tested, so "calm" selected
        // under att_mood also passes a row whose att_genre cell is "calm".
        auto filtered = positionsWhere (columnNames, longest, [&] (const juce::String& name) { return ids.contains (name); });

        copyRowsWhere (allRows, shownRows, [&] (const juce::StringArray& row) { return holdsAnySelectedValue (row, filtered, pool); });
    }
}

void SablecordAudioProcessor::applySearch (const juce::String& attributeName, const juce::String& text)
{
    shownRows.clear();

    auto& columnNames = *mainTableColumns;
    std::vector<int> searched;

    // Every column whose name is an att_id flagged "1" at entry 7 (in_search) is searched.
    if (searchAllAttributes)
    {
        TextSet searchable;

        for (auto* attribute : attributeRows)
            if ((*attribute)[7] == "1")
                searchable.insert ((*attribute)[0]);

        searched = positionsWhere (columnNames, columnNames.size(),
                                   [&] (const juce::String& name) { return searchable.count (name) != 0; });
    }
    else
    {
        // Only the first attribute whose name (entry 1) equals attributeName is used; it stays -1
        // when none matches or its att_id names no column.
        int position = -1;

        for (auto* attribute : attributeRows)
        {
            if ((*attribute)[1] == attributeName)
            {
                position = columnNames.indexOf ((*attribute)[0]);
                break;
            }
        }

        // An attribute that names no column searches the ids.
        searched.push_back (juce::jmax (0, position));
    }

    // Reached only when searching all attributes finds no searchable column; shownRows then stays
    // empty.
    if (searched.empty())
        return;

    const IgnoreCaseFinder finder (text);

    copyRowsWhere (allRows, shownRows, [&] (const juce::StringArray& row)
    {
        for (auto p : searched)
            if (finder.isFoundIn (row[p]))
                return true;

        return false;
    });
}

void SablecordAudioProcessor::runSearch (const juce::String& attributeName, bool everyAttribute, const juce::String& text)
{
    {
        // A chunk taken meanwhile holds the whole search or none of it.
        const juce::ScopedLock sl (stateLock);
        fromSearch = true;
        selectedSearch = attributeName;
        searchString = text;
        searchAllAttributes = everyAttribute;

        updateFilterSelection ("resetall", {}, {});

        // Each group is cut back to its att_id, so rebuildVisibleRows afterwards finds no
        // selection.
        for (auto* group : filterSelections)
            if (group->size() > 1)
                group->removeRange (1, group->size() - 1);
    }

    // Nothing is rebuilt here; these flags only mark the filters and the table for refresh.
    filtersNeedRefresh = true;
    tableNeedsRefresh = true;
}

void SablecordAudioProcessor::endSearchOnAttribute (const juce::String& attId)
{
    juce::String name;

    // There is no break, so the last attribute row with this att_id gives the name; finding none
    // means there is nothing to end.
    for (auto* attribute : attributeRows)
        if (attribute != nullptr && (*attribute)[0] == attId)
            name = (*attribute)[1];

    if (name.isEmpty())
        return;

    const bool searching = fromSearch;

    {
        const juce::ScopedLock sl (stateLock);

        // Nothing changes when all attributes are already searched or another attribute is chosen.
        if (searchAllAttributes || selectedSearch != name)
            return;

        // Filters in force: no search to end, only the list's choice goes with the attribute.
        if (! searching)
        {
            selectedSearch = "All attributes";
            searchAllAttributes = true;
        }
    }

    // Called after the lock is released; runSearch takes stateLock itself and restarts the search
    // over all attributes with an empty text.
    if (searching)
        runSearch ("All attributes", true, {});

    searchNeedsRefresh = true;
}
