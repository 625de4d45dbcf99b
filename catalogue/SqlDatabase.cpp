/*
 * Wraps the SQLite C API in a connection class and a statement class, and defines the catalogue's
 * table layout. A connection opens or creates the file; if opening failed, later calls return
 * empty results or failure. Statements are prepared against a connection, bound with 1-based
 * indexes, stepped with next or run, and reset for reuse. CatalogueSchema lists each table's
 * columns, creates a fresh catalogue with seed attribute and extension rows, and checks column
 * names that other code pastes into SQL.
 */
#include "catalogue/SqlDatabase.h"

#include <sqlite3.h>

SqlConnection::SqlConnection (const juce::String& path)
{
    // SQLite may return a handle even when opening fails, and that handle must still be closed. db
    // is then cleared so the other calls see a closed connection.
    if (sqlite3_open_v2 (path.toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        sqlite3_close (db);
        db = nullptr;
        return;
    }

    // Waits up to busyTimeoutMs for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout (db, busyTimeoutMs);
}

SqlConnection::~SqlConnection()
{
    if (db != nullptr)
        sqlite3_close (db);
}

bool SqlConnection::execute (const juce::String& sql, std::initializer_list<juce::String> values)
{
    SqlStatement statement (*this, sql);
    int index = 1;

    for (auto& value : values)
        statement.bind (index++, value);

    return statement.run();
}

// IMMEDIATE takes the write lock at the start, so writes inside the transaction cannot later fail
// on a lock another writer got first.
bool SqlConnection::beginTransaction() { return execute ("BEGIN IMMEDIATE"); }
bool SqlConnection::commit()           { return execute ("COMMIT"); }

void SqlConnection::rollback()
{
    // Runs only while a transaction is open. After a failed BEGIN or a COMMIT there is nothing to
    // roll back, and no statement runs.
    if (db != nullptr && sqlite3_get_autocommit (db) == 0)
        execute ("ROLLBACK");
}

juce::int64 SqlConnection::lastInsertRowId() const
{
    return db != nullptr ? (juce::int64) sqlite3_last_insert_rowid (db) : 0;
}

int SqlConnection::changes() const
{
    // Counts the rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    return db != nullptr ? sqlite3_changes (db) : 0;
}

//==============================================================================
const int SqlStatement::doneResult = SQLITE_DONE;

SqlStatement::SqlStatement (SqlConnection& connection, const juce::String& sql)
{
    // Without an open connection no statement is prepared, and every later call on it then does
    // nothing or reports failure.
    if (connection.isOpen()
         && sqlite3_prepare_v2 (connection.handle(), sql.toRawUTF8(), -1, &stmt, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (stmt);
        stmt = nullptr;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize (stmt);
}

SqlStatement& SqlStatement::bind (int index, const juce::String& value)
{
    if (stmt != nullptr)
    {
        auto utf8 = value.toUTF8();
        // The length leaves out the terminator. SQLITE_TRANSIENT makes SQLite copy the bytes,
        // because utf8 is released when this method returns.
        sqlite3_bind_text (stmt, index, utf8.getAddress(), (int) utf8.sizeInBytes() - 1, SQLITE_TRANSIENT);
    }

    return *this;
}

SqlStatement& SqlStatement::bind (int index, juce::int64 value)
{
    if (stmt != nullptr)
        sqlite3_bind_int64 (stmt, index, (sqlite3_int64) value);

    return *this;
}

SqlStatement& SqlStatement::bindNull (int index)
{
    if (stmt != nullptr)
        sqlite3_bind_null (stmt, index);

    return *this;
}

bool SqlStatement::next()
{
    if (stmt == nullptr)
    {
        lastResult = SQLITE_ERROR;
        return false;
    }

    lastResult = sqlite3_step (stmt);
    return lastResult == SQLITE_ROW;
}

bool SqlStatement::run()
{
    next();
    return succeeded();
}

void SqlStatement::reset()
{
    if (stmt != nullptr)
    {
        sqlite3_reset (stmt);
        // Bindings are cleared too, so a reused statement starts with every parameter NULL.
        sqlite3_clear_bindings (stmt);
    }

    lastResult = 0;
}

int SqlStatement::columnCount() const
{
    return stmt != nullptr ? sqlite3_column_count (stmt) : 0;
}

juce::String SqlStatement::columnName (int column) const
{
    auto* name = stmt != nullptr ? sqlite3_column_name (stmt, column) : nullptr;
    return name != nullptr ? juce::String::fromUTF8 (name) : juce::String();
}

juce::String SqlStatement::text (int column) const
{
    if (stmt == nullptr)
        return {};

    auto* chars = reinterpret_cast<const char*> (sqlite3_column_text (stmt, column));
    // The byte count is read after the text so it matches the converted value. SQL NULL gives
    // empty text.
    return chars != nullptr ? juce::String::fromUTF8 (chars, sqlite3_column_bytes (stmt, column)) : juce::String();
}

const char* SqlStatement::rawText (int column) const
{
    // The pointer stays valid only until the statement is stepped, reset or finalised.
    return stmt != nullptr ? reinterpret_cast<const char*> (sqlite3_column_text (stmt, column)) : nullptr;
}

juce::StringArray SqlStatement::row() const
{
    juce::StringArray texts;
    auto count = columnCount();

    for (int i = 0; i < count; ++i)
        texts.add (text (i));

    return texts;
}

//==============================================================================
namespace CatalogueSchema
{
    const juce::StringArray& mainTableColumns()
    {
        static const juce::StringArray names { "id", "file_name", "full_path", "file_size", "type", "addition_time",
                                               "duration", "channels_count", "bit_depth", "sample_rate", "comments" };
        return names;
    }

    const juce::StringArray& attTableColumns()
    {
        static const juce::StringArray names { "att_id", "att_name", "type", "items",
                                               "in_filter", "in_table", "in_att", "in_search" };
        return names;
    }

    const juce::StringArray& exteTableColumns()
    {
        static const juce::StringArray names { "id", "name", "ext_array", "type", "enabled" };
        return names;
    }

    const juce::StringArray& favoritesTableColumns()
    {
        static const juce::StringArray names { "path" };
        return names;
    }

    // flags hold in_filter, in_table, in_att and in_search, in the order the insert below binds
    // them.
    struct SeedAttribute { const char* id; const char* name; const char* type; const char* flags[4]; };

    const SeedAttribute seedAttributes[] = {
        { "file_name",      "File Name",     "text",      { "0", "1", "1", "1" } },
        { "full_path",      "Fullpath",      "static",    { "0", "1", "1", "1" } },
        { "file_size",      "File Size",     "static",    { "0", "1", "1", "0" } },
        { "type",           "Type",          "static",    { "1", "1", "1", "0" } },
        { "addition_time",  "Addition Time", "static",    { "0", "1", "1", "0" } },
        { "duration",       "Duration",      "static",    { "0", "1", "1", "0" } },
        { "channels_count", "Channels",      "static",    { "0", "0", "1", "1" } },
        { "bit_depth",      "Bit Depth",     "static",    { "0", "0", "1", "0" } },
        { "sample_rate",    "Sample Rate",   "static",    { "0", "0", "1", "0" } },
        { "comments",       "Comments",      "multitext", { "0", "0", "1", "1" } },
    };

    bool create (SqlConnection& db)
    {
        if (! db.execute ("CREATE TABLE attTable (att_id TEXT PRIMARY KEY,att_name TEXT,type TEXT,items TEXT,"
                          "in_filter BOOLEAN,in_table BOOLEAN,in_att BOOLEAN,in_search BOOLEAN )"))
            return false;

        for (auto& seed : seedAttributes)
            if (! db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                              "VALUES (?,?,?,?,?,?,?)",
                              { seed.id, seed.name, seed.type, seed.flags[0], seed.flags[1], seed.flags[2], seed.flags[3] }))
                return false;

        // The steps are chained with &&, so a failed step leaves the later tables uncreated. The
        // seed extension set "Audio" lists its formats without dots.
        return db.execute ("CREATE TABLE mainTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,file_name TEXT,full_path TEXT,"
                           "file_size TEXT,type TEXT,addition_time TEXT,duration TEXT,channels_count TEXT,bit_depth TEXT,"
                           "sample_rate TEXT,comments TEXT )")
            && db.execute ("CREATE TABLE favoritesTable (path TEXT )")
            && db.execute ("CREATE TABLE exteTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,name TEXT,ext_array TEXT,"
                           "type TEXT,enabled BOOLEAN )")
            && db.execute ("INSERT INTO exteTable (name,ext_array,type,enabled) VALUES (?,?,?,?)",
                           { "Audio", "mp3,wav,ogg,flac,aif", "audio", "1" });
    }

    bool readColumnNames (SqlConnection& db, const juce::String& table, juce::StringArray& names)
    {
        // The table name is bound rather than pasted into the SQL, and the names found are
        // appended to whatever names already holds.
        SqlStatement query (db, "SELECT name FROM pragma_table_info(?)");
        query.bind (1, table);

        while (query.next())
            names.add (query.text (0));

        return query.succeeded();
    }

    bool isUserAttributeId (const juce::String& name)
    {
        // "att_mood" passes. "att_", "att_1" and "att_my_tag" fail, because only ASCII letters may
        // follow the prefix.
        if (! name.startsWith ("att_") || name.length() <= 4)
            return false;

        for (auto c : name.substring (4))
            if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return false;

        return true;
    }

    bool isSafeColumnName (const juce::String& name)
    {
        return mainTableColumns().contains (name) || attTableColumns().contains (name)
            || exteTableColumns().contains (name) || favoritesTableColumns().contains (name)
            || isUserAttributeId (name);
    }
}
