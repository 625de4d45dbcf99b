#include "catalogue/CatalogueInserter.h"
#include "catalogue/NewFileFacts.h"

#include <sqlite3.h>

CatalogueInserter::CatalogueInserter (const juce::String& databasePath, int rows, int ms)
    : db (databasePath), rowsPerBatch (rows), msPerBatch (ms)
{
    formats.registerBasicFormats();

    // The definitions as the file holds them now, not as some window last loaded them.
    {
        SqlStatement query (db, "SELECT * FROM exteTable");

        while (query.next())
            extensionSets.add (new juce::StringArray (query.row()));
    }

    juce::StringArray tableColumns;
    CatalogueSchema::readColumnNames (db, "mainTable", tableColumns);

    SqlStatement query (db, "SELECT att_id FROM attTable");

    while (query.next())
    {
        auto attId = query.text (0);

        if (tableColumns.contains (attId) && attId != "id" && ! NewFileFacts::columnNames().contains (attId)
             && CatalogueSchema::isSafeColumnName (attId))
            columns.addIfNotAlreadyThere (attId);
    }
}

CatalogueInserter::~CatalogueInserter()
{
    statements.clear();
    commit();
}

juce::String CatalogueInserter::presetColumnOf (const juce::String& entry, const juce::StringArray& presetColumns)
{
    juce::String column;

    for (auto& candidate : presetColumns)
        if (entry.startsWith (candidate) && candidate.length() > column.length())
            column = candidate;

    return column;
}

std::vector<std::pair<juce::String, juce::String>> CatalogueInserter::presetsOf (const juce::StringArray& pendingFile,
                                                                                 const juce::StringArray& presetColumns)
{
    std::vector<std::pair<juce::String, juce::String>> presets;

    for (int i = 1; i < pendingFile.size(); ++i)
    {
        auto& entry = pendingFile.getReference (i);
        auto column = presetColumnOf (entry, presetColumns);

        if (column.isEmpty())
            continue;

        auto value = entry.substring (column.length());
        auto same = std::find_if (presets.begin(), presets.end(), [&] (auto& p) { return p.first == column; });

        // A later entry for the same column is the newer value.
        if (same != presets.end())
            same->second = value;
        else
            presets.emplace_back (column, value);
    }

    return presets;
}

SqlStatement* CatalogueInserter::statementFor (const juce::StringArray& extraColumns)
{
    auto key = extraColumns.joinIntoString (",");

    if (auto found = statements.find (key); found != statements.end())
        return found->second.get();

    auto names = NewFileFacts::columnNames();
    names.addArray (extraColumns);

    juce::StringArray marks;

    for (int i = 0; i < names.size(); ++i)
        marks.add ("?");

    auto sql = "INSERT INTO mainTable (" + names.joinIntoString (", ") + ") VALUES (" + marks.joinIntoString (", ") + ")";
    auto statement = std::make_unique<SqlStatement> (db, sql);

    if (! statement->isValid())
        return nullptr;

    return (statements[key] = std::move (statement)).get();
}

void CatalogueInserter::beginBatchIfNeeded()
{
    if (rowsPerBatch <= 1 || inBatch)
        return;

    // When the batch cannot start (another writer), rows go one by one until it can.
    if (db.beginTransaction())
    {
        inBatch = true;
        batchStartMs = juce::Time::getMillisecondCounter();
    }
}

bool CatalogueInserter::insert (const juce::StringArray& pendingFile)
{
    if (! db.isOpen())
        return false;

    auto facts = NewFileFacts::read (pendingFile[0], formats, extensionSets, juce::Time::getCurrentTime());
    auto presets = presetsOf (pendingFile, columns);

    juce::StringArray extraColumns;

    for (auto& preset : presets)
        extraColumns.add (preset.first);

    beginBatchIfNeeded();

    auto* statement = statementFor (extraColumns);
    auto stored = false;

    if (statement != nullptr)
    {
        statement->reset();
        int index = 1;

        for (auto& text : facts)
            statement->bind (index++, text);

        for (auto& preset : presets)
            statement->bind (index++, preset.second);

        stored = statement->run();
        statement->reset();
    }

    if (inBatch)
    {
        if (stored)
            batchPaths.add (facts[1]);

        // Some failures make the engine roll the whole open batch back.
        if (sqlite3_get_autocommit (db.handle()) != 0)
        {
            lost.addArray (batchPaths);
            batchPaths.clear();
            inBatch = false;
        }
        else if (batchPaths.size() >= rowsPerBatch
                  || (int) (juce::Time::getMillisecondCounter() - batchStartMs) >= msPerBatch)
        {
            commit();
        }
    }

    return stored;
}

bool CatalogueInserter::collectCataloguedPaths (std::unordered_set<std::string>& paths)
{
    sqlite3_stmt* query = nullptr;

    if (! db.isOpen() || sqlite3_prepare_v2 (db.handle(), "SELECT full_path FROM mainTable", -1, &query, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (query);
        return false;
    }

    int result;

    while ((result = sqlite3_step (query)) == SQLITE_ROW)
    {
        auto* text = reinterpret_cast<const char*> (sqlite3_column_text (query, 0));
        paths.emplace (text != nullptr ? text : "", (size_t) sqlite3_column_bytes (query, 0));
    }

    sqlite3_finalize (query);
    return result == SQLITE_DONE;
}

void CatalogueInserter::commit()
{
    if (! inBatch)
        return;

    inBatch = false;

    if (! db.commit())
    {
        db.rollback();
        lost.addArray (batchPaths);
    }

    batchPaths.clear();
}
