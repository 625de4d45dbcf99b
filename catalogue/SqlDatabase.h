#pragma once

#include <juce_core/juce_core.h>
#include <initializer_list>

struct sqlite3;
struct sqlite3_stmt;

// One connection to a catalogue file, opened read-write (created when absent) for the
// length of one operation and closed on every path when it goes out of scope.
class SqlConnection
{
public:
    explicit SqlConnection (const juce::String& path);
    ~SqlConnection();

    bool isOpen() const noexcept { return db != nullptr; }
    sqlite3* handle() const noexcept { return db; }

    // Prepares, binds the values in order, steps once; true when the statement completed.
    bool execute (const juce::String& sql, std::initializer_list<juce::String> values = {});

    bool beginTransaction();
    bool commit();
    void rollback();

    // Runs work() inside one transaction: committed when it returned true, rolled back
    // otherwise. True only when the work succeeded and was committed.
    template <typename Work>
    bool transaction (Work&& work)
    {
        if (! isOpen() || ! beginTransaction())
            return false;

        if (work() && commit())
            return true;

        rollback();
        return false;
    }

    juce::int64 lastInsertRowId() const;

    // Rows changed by the last INSERT, UPDATE or DELETE on this connection.
    int changes() const;

    // Another writer holds the file: wait this long before giving up.
    static constexpr int busyTimeoutMs = 5000;

private:
    sqlite3* db = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SqlConnection)
};

// A prepared statement, finalized when it goes out of scope.
class SqlStatement
{
public:
    SqlStatement (SqlConnection& connection, const juce::String& sql);
    ~SqlStatement();

    bool isValid() const noexcept { return stmt != nullptr; }

    // Values are bound as parameters, never spliced into the text.
    SqlStatement& bind (int index, const juce::String& value);
    SqlStatement& bind (int index, juce::int64 value);
    SqlStatement& bindNull (int index);

    // Steps once; true while a row is available. After it returns false, succeeded()
    // tells whether the statement ran to its end.
    bool next();
    bool succeeded() const noexcept { return lastResult == doneResult; }

    // Steps a statement that returns no rows; true when it completed.
    bool run();
    void reset();

    int columnCount() const;
    juce::String columnName (int column) const;
    juce::String text (int column) const; // NULL reads as an empty text
    // The column's text as the engine holds it (UTF-8, ends at its first NUL), valid until the
    // next step; nullptr for NULL. juce::String (CharPointer_UTF8 (rawText (c))) == text (c).
    const char* rawText (int column) const;
    juce::StringArray row() const;

private:
    sqlite3_stmt* stmt = nullptr;
    int lastResult = 0;
    static const int doneResult;

    JUCE_DECLARE_NON_COPYABLE (SqlStatement)
};

namespace CatalogueSchema
{
    // The fixed columns of each table, in table order.
    const juce::StringArray& mainTableColumns();
    const juce::StringArray& attTableColumns();
    const juce::StringArray& exteTableColumns();
    const juce::StringArray& favoritesTableColumns();

    // Runs the fifteen statements that make a new catalogue (tables and seed rows), each on its
    // own; stops at the first that fails, leaving what was made before it.
    bool create (SqlConnection& db);

    // Appends the column names of a table as the file holds them; false when the query failed.
    bool readColumnNames (SqlConnection& db, const juce::String& table, juce::StringArray& names);

    // True for a name the catalogue itself makes: a fixed column or "att_" and letters.
    // Only such names are ever written into SQL text.
    bool isSafeColumnName (const juce::String& name);
    bool isUserAttributeId (const juce::String& name);
}
