/*
 * Writes catalogue edits and removals to the database file, then mirrors them in the loaded rows.
 * Each database step opens its own connection, runs inside a transaction and works only on ids
 * that pass isRowId. The in-memory rows change only after the write succeeded; a failed write
 * instead marks the views for reload and shows an alert. Long id lists are split into IN (...)
 * statements of at most idsPerStatement placeholders, and rows are matched by the id text in their
 * first column.
 */
#include "core/PluginProcessor.h"
#include "core/Alerts.h"
#include "catalogue/SqlDatabase.h"
#include "catalogue/NewFileFacts.h"

#include <unordered_set>

namespace
{
    // Well under the engine's limit of bound values per statement.
    constexpr int idsPerStatement = 500;

    // The texts the file gives its ids: decimal digits without a leading zero. Any other text
    // would match no loaded row while the engine still found a row for it ("007" is 7).
    bool isRowId (const juce::String& id)
    {
        // At most 18 digits are allowed, so a 19-digit text is dropped. "0" passes, while "00" and
        // "" do not.
        return id.isNotEmpty() && id.length() <= 18 && id.containsOnly ("0123456789")
            && (id == "0" || ! id.startsWithChar ('0'));
    }

    juce::StringArray rowIdsOf (const juce::StringArray& ids)
    {
        juce::StringArray valid;
        valid.ensureStorageAllocated (ids.size());

        for (auto& id : ids)
            if (isRowId (id))
                valid.add (id);

        return valid;
    }

    // Keeps only valid ids, and repeated ids collapse into one entry.
    std::unordered_set<juce::String> setOf (const juce::StringArray& ids)
    {
        std::unordered_set<juce::String> set;
        set.reserve ((size_t) ids.size());

        for (auto& id : ids)
            if (isRowId (id))
                set.insert (id);

        return set;
    }

    juce::String placeholders (int count)
    {
        // placeholders (3) gives "?,?,?".
        return juce::String::repeatedString ("?,", count).dropLastCharacters (1);
    }

    // Runs `head` + " IN (...)" over the ids in slices, each statement with the leading values
    // bound first; `changed` counts the rows they touched. The caller holds the transaction.
    bool runForIds (SqlConnection& db, const juce::String& head, const juce::StringArray& leading,
                    const juce::StringArray& ids, int* changed = nullptr)
    {
        std::unique_ptr<SqlStatement> full;

        for (int start = 0; start < ids.size(); start += idsPerStatement)
        {
            auto count = juce::jmin (idsPerStatement, ids.size() - start);
            std::unique_ptr<SqlStatement> partial;
            SqlStatement* statement = nullptr;

            // Full slices share one prepared statement, reset between uses; only the last, shorter
            // slice prepares its own. For example, 1200 ids run as 500, 500 and 200, with two
            // statements prepared.
            if (count == idsPerStatement)
            {
                if (full == nullptr)
                    full = std::make_unique<SqlStatement> (db, head + " IN (" + placeholders (count) + ")");
                else
                    full->reset();

                statement = full.get();
            }
            else
            {
                partial = std::make_unique<SqlStatement> (db, head + " IN (" + placeholders (count) + ")");
                statement = partial.get();
            }

            // Parameters are 1-based. The leading values take the first indexes and the ids
            // follow, so one leading value and 500 ids bind 1 to 501.
            int index = 1;

            for (auto& value : leading)
                statement->bind (index++, value);

            for (int i = 0; i < count; ++i)
                statement->bind (index++, ids[start + i]);

            if (! statement->run())
                return false;

            // changes() reports the rows touched by the statement just run, so it is read after
            // each slice and summed.
            if (changed != nullptr)
                *changed += db.changes();
        }

        return true;
    }

    juce::Array<int> positionsOf (const juce::StringArray& columns, const juce::String& column)
    {
        juce::Array<int> positions;

        // Every position carrying the name is collected, so a column listed twice is written in
        // both places.
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i] == column)
                positions.add (i);

        return positions;
    }
}

//==============================================================================
void SablecordAudioProcessor::reportUnstoredChange()
{
    // The views go back to what the file holds instead of what was typed.
    rowsNeedReload = true;
    filtersNeedRefresh = true;
    tableNeedsRefresh = true;

    Alerts::showAsync (*this, "Cannot store changes",
                       "The catalogue database could not be written. The table is reloaded from it.");
}

//==============================================================================
bool SablecordAudioProcessor::storeColumnForIds (const juce::String& databaseFile, const juce::String& column,
                                                 const juce::String& value, const juce::StringArray& ids)
{
    // The column name is pasted into the SQL text instead of being bound, so only names the schema
    // knows get through.
    if (! CatalogueSchema::isSafeColumnName (column))
        return false;

    auto rowIds = rowIdsOf (ids);

    // No valid ids means nothing to write, which counts as success without opening the file.
    if (rowIds.isEmpty())
        return true;

    SqlConnection db (databaseFile);

    // Rows another instance removed are not edited: when none of them is left, the edit failed.
    return db.transaction ([&]
    {
        int changed = 0;
        return runForIds (db, "UPDATE mainTable SET " + column + "=? WHERE id", { value }, rowIds, &changed)
               && changed > 0;
    });
}

std::vector<bool> SablecordAudioProcessor::storeFilePaths (const juce::String& databaseFile, const juce::StringArray& ids,
                                                           const juce::StringArray& paths, const juce::StringArray& names)
{
    std::vector<bool> changed ((size_t) ids.size(), false);
    SqlConnection db (databaseFile);

    auto committed = db.transaction ([&]
    {
        SqlStatement update (db, "UPDATE mainTable SET full_path=? WHERE id=?");
        SqlStatement rename (db, "UPDATE mainTable SET full_path=?, file_name=? WHERE id=?");

        for (int i = 0; i < juce::jmin (ids.size(), paths.size()); ++i)
        {
            if (! isRowId (ids[i]))
                continue;

            // A row with a non-empty name also gets a new file_name. Names may be shorter than
            // ids, and missing entries read as empty, so a call without names, as updateFilePath
            // makes, sets only the path.
            const auto withName = names[i].isNotEmpty();
            auto& statement = withName ? rename : update;
            // Both statements are prepared once for the whole loop, and reset clears the previous
            // row's bindings before the new ones are bound.
            statement.reset();
            statement.bind (1, paths[i]);

            if (withName)
                statement.bind (2, names[i]).bind (3, ids[i]);
            else
                statement.bind (2, ids[i]);

            if (! statement.run())
                return false;

            changed[(size_t) i] = db.changes() > 0;
        }

        return true;
    });

    // Nothing was kept when the transaction failed, so no entry may report a change.
    if (! committed)
        std::fill (changed.begin(), changed.end(), false);

    return changed;
}

bool SablecordAudioProcessor::isCataloguedPath (const juce::String& databaseFile, const juce::String& path)
{
    SqlConnection db (databaseFile);
    SqlStatement query (db, "SELECT 1 FROM mainTable WHERE full_path=? LIMIT 1");
    query.bind (1, path);

    if (query.next())
        return true;

    // A file that cannot be asked holds it as far as we know.
    return ! query.succeeded();
}

bool SablecordAudioProcessor::storeRemoval (const juce::String& databaseFile, const juce::StringArray& ids)
{
    auto rowIds = rowIdsOf (ids);

    if (rowIds.isEmpty())
        return true;

    SqlConnection db (databaseFile);

    return db.transaction ([&] { return runForIds (db, "DELETE FROM mainTable WHERE id", {}, rowIds); });
}

void SablecordAudioProcessor::applyColumnToRows (TextRows& rows, const juce::StringArray& columns,
                                                 const juce::String& column, const juce::String& value,
                                                 const juce::StringArray& ids)
{
    auto positions = positionsOf (columns, column);

    if (positions.isEmpty() || ids.isEmpty())
        return;

    auto wanted = setOf (ids);

    for (auto* row : rows)
    {
        // Rows whose id is not in the set are left as they are.
        if (wanted.count (row->getReference (0)) == 0)
            continue;

        for (auto position : positions)
        {
            // A short row reads as empty texts up to the column; it gets them written out.
            while (row->size() <= position)
                row->add ({});

            // A row of size 3 written at position 5 first gets three empty texts, then index 5 is
            // set.
            row->set (position, value);
        }
    }
}

void SablecordAudioProcessor::removeRowsWithIds (TextRows& rows, const juce::StringArray& ids)
{
    if (ids.isEmpty())
        return;

    auto doomed = setOf (ids);
    TextRows kept;
    kept.ensureStorageAllocated (rows.size());

    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows.getUnchecked (i);

        // The array owns its rows: a removed row is deleted here, and a kept one moves to kept.
        if (doomed.count (row->getReference (0)) > 0)
            delete row;
        else
            kept.add (row);
    }

    // clear (false) releases the pointers without deleting them, since each one was either already
    // deleted or now belongs to kept.
    rows.clear (false);
    rows.swapWith (kept);
}

//==============================================================================
bool SablecordAudioProcessor::setColumnForSelection (const juce::String& column, const juce::String& value)
{
    // Takes a copy, so the ids stored and the ids applied to the rows are the same list.
    auto ids = *selectedIds;

    // The database is written first, and the loaded rows change only after the file holds the
    // value.
    if (! storeColumnForIds (currentDatabasePath(), column, value, ids))
    {
        reportUnstoredChange();
        return false;
    }

    applyColumnToRows (allRows, *mainTableColumns, column, value, ids);
    return true;
}

void SablecordAudioProcessor::setColumnForSelectionInShownRows (const juce::String& column, const juce::String& value)
{
    // Changes the shown rows only; nothing is stored.
    applyColumnToRows (shownRows, *mainTableColumns, column, value, *selectedIds);
}

bool SablecordAudioProcessor::updateFilePath (const juce::String& path, const juce::String& id)
{
    return storeFilePaths (currentDatabasePath(), { id }, { path }).front();
}

bool SablecordAudioProcessor::relinkSelectedFile (const juce::String& path)
{
    if (selectedIds->isEmpty() || ! isRowId (selectedIds->getReference (0)))
        return false;

    auto id = selectedIds->getReference (0);
    auto name = NewFileFacts::fileNameOf (path);

    // The file gets the name the loaded row shows, so a reload brings back the same row.
    SqlConnection db (currentDatabasePath());
    auto stored = db.transaction ([&]
    {
        // A row already gone from the file changes nothing, and the relink then counts as failed.
        return db.execute ("UPDATE mainTable SET full_path=?, file_name=? WHERE id=?", { path, name, id })
               && db.changes() > 0;
    });

    if (! stored)
        return false;

    for (auto* row : allRows)
    {
        if (row->getReference (0) == id)
        {
            // Name and path sit at positions 1 and 2, so a short row is padded to three texts
            // first.
            while (row->size() < 3)
                row->add ({});

            row->set (1, name);
            row->set (2, path);
            break;
        }
    }

    return true;
}

bool SablecordAudioProcessor::removeSelectedFiles (int count)
{
    juce::StringArray ids;
    // Takes only the first count selected ids, never more than the selection holds.
    auto selected = juce::jmin (count, selectedIds->size());

    for (int i = 0; i < selected; ++i)
        ids.add (selectedIds->getReference (i));

    if (! storeRemoval (currentDatabasePath(), ids))
    {
        reportUnstoredChange();
        return false;
    }

    removeRowsWithIds (allRows, ids);
    return true;
}
