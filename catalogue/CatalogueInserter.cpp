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
    pathQuery.reset();
    versionQuery.reset();
    commit();
}

std::vector<std::pair<juce::String, juce::String>> CatalogueInserter::presetsOf (const juce::StringArray& pendingFile,
                                                                                 const juce::StringArray& presetColumns)
{
    std::vector<std::pair<juce::String, juce::String>> presets;

    for (int i = 1; i < pendingFile.size(); ++i)
    {
        auto& entry = pendingFile.getReference (i);
        juce::String column;

        for (auto& candidate : presetColumns)
            if (entry.startsWith (candidate) && candidate.length() > column.length())
                column = candidate;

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

bool CatalogueInserter::readDataVersion (juce::int64& version)
{
    // Changes only when another connection commits to the file.
    if (versionQuery == nullptr)
        versionQuery = std::make_unique<SqlStatement> (db, "PRAGMA data_version");

    versionQuery->reset();
    auto found = versionQuery->next();

    if (found)
        version = versionQuery->text (0).getLargeIntValue();

    versionQuery->reset();
    return found;
}

bool CatalogueInserter::reloadKnownPaths()
{
    known.clear();
    knownIsCurrent = false;

    // The version first: a commit between the two reads costs one more reload, never a miss.
    juce::int64 version = 0;
    sqlite3_stmt* query = nullptr;

    if (! db.isOpen() || ! readDataVersion (version)
         || sqlite3_prepare_v2 (db.handle(), "SELECT full_path FROM mainTable", -1, &query, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (query);
        return false;
    }

    int result;

    while ((result = sqlite3_step (query)) == SQLITE_ROW)
    {
        auto* text = reinterpret_cast<const char*> (sqlite3_column_text (query, 0));
        known.emplace (text != nullptr ? text : "", (size_t) sqlite3_column_bytes (query, 0));
    }

    sqlite3_finalize (query);

    if (result != SQLITE_DONE)
    {
        known.clear();
        return false;
    }

    knownVersion = version;
    knownIsCurrent = true;
    return true;
}

bool CatalogueInserter::readCataloguedPaths()
{
    keepsKnownPaths = true;
    return reloadKnownPaths();
}

bool CatalogueInserter::beginWrite()
{
    if (inTransaction)
        return true;

    // Waits up to the busy timeout for another writer's transaction to end.
    if (! db.beginTransaction())
        return false;

    inTransaction = true;
    batchStartMs = juce::Time::getMillisecondCounter();

    if (keepsKnownPaths)
    {
        juce::int64 version = 0;

        if (! knownIsCurrent || ! readDataVersion (version) || version != knownVersion)
            reloadKnownPaths();
    }

    return true;
}

CatalogueInserter::Presence CatalogueInserter::presenceOf (const juce::String& path, const juce::String& fullPath)
{
    if (keepsKnownPaths)
    {
        if (! knownIsCurrent)
            return Presence::unknown;

        return known.count (path.toStdString()) > 0 || known.count (fullPath.toStdString()) > 0 ? Presence::present
                                                                                                 : Presence::absent;
    }

    if (pathQuery == nullptr)
        pathQuery = std::make_unique<SqlStatement> (db, "SELECT 1 FROM mainTable WHERE full_path=?1 OR full_path=?2 LIMIT 1");

    pathQuery->reset();
    pathQuery->bind (1, path).bind (2, fullPath);

    auto presence = pathQuery->next() ? Presence::present
                                      : (pathQuery->succeeded() ? Presence::absent : Presence::unknown);
    pathQuery->reset();
    return presence;
}

bool CatalogueInserter::store (const juce::StringArray& pendingFile)
{
    auto facts = NewFileFacts::read (pendingFile[0], formats, extensionSets, juce::Time::getCurrentTime());
    auto presets = presetsOf (pendingFile, columns);

    juce::StringArray extraColumns;

    for (auto& preset : presets)
        extraColumns.add (preset.first);

    auto* statement = statementFor (extraColumns);

    if (statement == nullptr)
        return false;

    statement->reset();
    int index = 1;

    for (auto& text : facts)
        statement->bind (index++, text);

    for (auto& preset : presets)
        statement->bind (index++, preset.second);

    auto stored = statement->run();
    statement->reset();

    if (stored)
    {
        batchPaths.add (facts[1]);

        if (keepsKnownPaths)
            known.insert (facts[1].toStdString());
    }

    return stored;
}

CatalogueInserter::Outcome CatalogueInserter::insert (const juce::StringArray& pendingFile)
{
    if (! db.isOpen())
        return Outcome::failed;

    auto path = pendingFile[0];
    auto fullPath = NewFileFacts::fullPathOf (path);

    if (! beginWrite())
        return Outcome::failed;

    auto outcome = Outcome::failed;

    switch (presenceOf (path, fullPath))
    {
        case Presence::present:  outcome = Outcome::alreadyCatalogued; break;
        case Presence::absent:   outcome = store (pendingFile) ? Outcome::stored : Outcome::failed; break;
        case Presence::unknown:  break;
    }

    const auto lostBefore = lost.size();

    // Some failures make the engine roll the whole open transaction back.
    if (sqlite3_get_autocommit (db.handle()) != 0)
    {
        inTransaction = false;
        forgetLostBatch();
    }
    else if (rowsPerBatch <= 1 || batchPaths.size() >= rowsPerBatch
              || (int) (juce::Time::getMillisecondCounter() - batchStartMs) >= msPerBatch)
    {
        commit();
    }

    // Row by row, a row that did not survive its commit was not stored.
    if (rowsPerBatch <= 1 && outcome == Outcome::stored && lost.size() > lostBefore)
        outcome = Outcome::failed;

    return outcome;
}

void CatalogueInserter::forgetLostBatch()
{
    lost.addArray (batchPaths);

    for (auto& path : batchPaths)
        known.erase (path.toStdString());

    batchPaths.clear();
}

bool CatalogueInserter::commit()
{
    if (! inTransaction)
        return true;

    inTransaction = false;

    if (db.commit())
    {
        batchPaths.clear();
        return true;
    }

    db.rollback();
    forgetLostBatch();
    return false;
}
