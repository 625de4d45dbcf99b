#include "catalogue/CatalogueInserter.h"
#include "catalogue/NewFileFacts.h"

#include <sqlite3.h>

// Preset columns are chosen once here: att_ids that are mainTable columns, not id, not a fact
// column and accepted by isSafeColumnName, each once; attributes added to the file later are not
// seen by this inserter.
CatalogueInserter::CatalogueInserter (const juce::String& databasePath, int rows, int ms)
    : db (databasePath), rowsPerBatch (rows), msPerBatch (ms)
{
    // Registers the framework's basic audio formats for NewFileFacts::read.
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

// Writes any rows still waiting; failures are only recorded in failed, since a destructor returns
// nothing.
CatalogueInserter::~CatalogueInserter()
{
    commit();
}

// Only a strictly longer candidate replaces the current one, so an empty name is never chosen and,
// between equal names, the first stays.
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

    // Index 0 is the file's path, so presets start at 1. The value is the rest of the entry after
    // its column name: att_Drums7 gives (att_Drums, 7).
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

// One prepared INSERT per set of extra columns, keyed by their names joined with commas, so rows
// with the same presets reuse it. Fact columns come first, then the extras, each with one
// placeholder: n facts and two extras give n+2 marks. A statement that fails to prepare is not
// cached, so the next row with that key tries again.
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

// The statement is reset before stepping so it starts from the top, and after, so it is not left
// active between calls.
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

// The set is cleared and marked stale before any read, so a failure at any step leaves known empty
// and knownIsCurrent false; presenceOf then answers unknown and those rows fail rather than risk a
// duplicate.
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
        // The byte count gives the column text exactly; a NULL full_path is kept as an empty
        // string.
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

// Once this transaction holds the write lock no other connection can commit, so a data version
// equal to knownVersion means known still matches the table. A failed reload is not an error here:
// knownIsCurrent stays false and presenceOf reports each row unknown.
bool CatalogueInserter::beginWrite()
{
    // Waits up to the busy timeout for another writer's transaction to end.
    if (! db.beginTransaction())
        return false;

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

    // Without the kept set each check is one prepared query bound to both path forms; a query that
    // errors gives unknown rather than absent.
    if (pathQuery == nullptr)
        pathQuery = std::make_unique<SqlStatement> (db, "SELECT 1 FROM mainTable WHERE full_path=?1 OR full_path=?2 LIMIT 1");

    pathQuery->reset();
    pathQuery->bind (1, path).bind (2, fullPath);

    auto presence = pathQuery->next() ? Presence::present
                                      : (pathQuery->succeeded() ? Presence::absent : Presence::unknown);
    pathQuery->reset();
    return presence;
}

juce::StringArray CatalogueInserter::readFacts (const juce::String& path)
{
    return NewFileFacts::read (path, formats, extensionSets, juce::Time::getCurrentTime());
}

// Facts are empty only when add judged the file already catalogued; presenceOf has since said
// absent, so the file is read here, inside the transaction.
bool CatalogueInserter::store (WaitingRow& row)
{
    if (row.facts.isEmpty())
        row.facts = readFacts (row.path);

    auto presets = presetsOf (row.pendingFile, columns);
    juce::StringArray extraColumns;

    for (auto& preset : presets)
        extraColumns.add (preset.first);

    auto* statement = statementFor (extraColumns);

    if (statement == nullptr)
        return false;

    statement->reset();
    int index = 1;

    // Placeholders follow statementFor's order: facts at 1 to n, then the presets in presetsOf's
    // order, the same order as extraColumns.
    for (auto& text : row.facts)
        statement->bind (index++, text);

    for (auto& preset : presets)
        statement->bind (index++, preset.second);

    auto stored = statement->run();
    statement->reset();

    // Only the full path is added; presenceOf checks both forms against it, so a later add of
    // either form in this batch is skipped.
    if (stored && keepsKnownPaths)
        known.insert (row.fullPath.toStdString());

    return stored;
}

void CatalogueInserter::add (const juce::StringArray& pendingFile)
{
    WaitingRow row;
    row.pendingFile = pendingFile;
    row.path = pendingFile[0];
    row.fullPath = NewFileFacts::fullPathOf (row.path);

    // With no open connection the file fails at once and is never queued.
    if (! db.isOpen())
    {
        failed.add (row.fullPath);
        return;
    }

    // A file that looks catalogued already is not read; the check in the transaction decides.
    const auto looksCatalogued = keepsKnownPaths && knownIsCurrent
                                  && (known.count (row.path.toStdString()) > 0 || known.count (row.fullPath.toStdString()) > 0);

    if (! looksCatalogued)
        row.facts = readFacts (row.path);

    // A batch's age is measured from its first waiting row; with the defaults of 1 row and 0 ms
    // every add writes at once.
    if (waiting.empty())
        firstWaitingMs = juce::Time::getMillisecondCounter();

    waiting.push_back (std::move (row));

    // The unsigned subtraction keeps the age right across the millisecond counter's wrap-around.
    if ((int) waiting.size() >= rowsPerBatch || (int) (juce::Time::getMillisecondCounter() - firstWaitingMs) >= msPerBatch)
        writeWaitingRows();
}

void CatalogueInserter::writeWaitingRows()
{
    std::vector<WaitingRow> rows;
    // The queue is emptied before writing, so each row here ends in skipped, failed or a committed
    // insert and none is written twice.
    rows.swap (waiting);

    juce::StringArray storedRows; // in the open transaction
    bool open = false;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];

        // A transaction is opened when the first row needs one, and again after the engine has
        // ended one, so each row is checked under the write lock.
        if (! open && ! (open = beginWrite()))
        {
            // No lock within the busy timeout: the rest of this batch is not written.
            for (; i < rows.size(); ++i)
                failed.add (rows[i].fullPath);

            break;
        }

        switch (presenceOf (row.path, row.fullPath))
        {
            case Presence::present:
                skipped.add (row.fullPath);
                break;

            case Presence::absent:
                if (store (row))
                    storedRows.add (row.fullPath);
                else
                    failed.add (row.fullPath);
                break;

            case Presence::unknown:
                failed.add (row.fullPath);
                break;
        }

        // Some failures make the engine roll the whole transaction back; the next row begins another.
        if (sqlite3_get_autocommit (db.handle()) != 0)
        {
            lose (storedRows);
            open = false;
        }
    }

    // A failed commit undoes every row stored since the transaction began, so all of them move to
    // failed.
    if (open && ! db.commit())
    {
        db.rollback();
        lose (storedRows);
    }
}

// Rows stored in a transaction that did not commit are counted failed and dropped from known, so
// the set does not hold paths the table lacks.
void CatalogueInserter::lose (juce::StringArray& storedRows)
{
    failed.addArray (storedRows);

    for (auto& path : storedRows)
        known.erase (path.toStdString());

    storedRows.clear();
}

// Comparing failed's size around the write keeps failures recorded earlier from making this call
// false.
bool CatalogueInserter::commit()
{
    const auto failedBefore = failed.size();
    writeWaitingRows();
    return failed.size() == failedBefore;
}

CatalogueInserter::Outcome CatalogueInserter::insert (const juce::StringArray& pendingFile)
{
    // Rows added before go first, so this one's outcome is the last recorded.
    commit();

    // The outcome comes from the counters' growth around this one add: a failure wins, then a
    // skip; anything else was stored.
    const auto skippedBefore = skipped.size(), failedBefore = failed.size();
    add (pendingFile);
    commit();

    if (failed.size() > failedBefore)
        return Outcome::failed;

    return skipped.size() > skippedBefore ? Outcome::alreadyCatalogued : Outcome::stored;
}
