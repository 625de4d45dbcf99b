#pragma once

#include "catalogue/SqlDatabase.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>
#include <string>
#include <unordered_set>
#include <memory>

// Turns waiting files into catalogue rows through one connection. With batches, rows are
// committed every rowsPerBatch rows or msPerBatch milliseconds, whichever comes first, so a
// crash loses at most the open batch; without, every row is committed on its own.
//
// Every row is written inside a write transaction (BEGIN IMMEDIATE) that first checks that
// the catalogue does not hold its path yet: other writers (another instance's add job on the
// same file) wait for the lock, so the check and the insert can never be split by theirs.
class CatalogueInserter
{
public:
    CatalogueInserter (const juce::String& databasePath, int rowsPerBatch = 1, int msPerBatch = 0);
    ~CatalogueInserter();

    bool isOpen() const noexcept { return db.isOpen(); }

    enum class Outcome { stored, alreadyCatalogued, failed };

    // Inserts the waiting file's row with its preset values unless a row already holds its path
    // (as given, or in its absolute form). A duplicate's file is not read. failed: the row could
    // not be stored, or the check could not be made.
    Outcome insert (const juce::StringArray& pendingFile);

    // Keeps the catalogued paths in memory from now on, so each check is a lookup instead of a
    // scan of the table; the copy is read again inside a write transaction whenever another
    // connection has changed the file since. False when they could not be read now (they are
    // then read in the first transaction).
    bool readCataloguedPaths();

    // Commits the open batch; false when the engine refused it (its rows are then lost).
    bool commit();

    // Rows that insert() reported as stored, lost afterwards with a batch the engine refused.
    const juce::StringArray& lostPaths() const noexcept { return lost; }

    // The preset entries of a waiting file as (column, value), one per column: an entry
    // belongs to the longest column name it begins with, so att_Drums never feeds att_Drum.
    static std::vector<std::pair<juce::String, juce::String>> presetsOf (const juce::StringArray& pendingFile,
                                                                         const juce::StringArray& presetColumns);

    // The columns a preset may fill: attributes that are mainTable columns, apart from the
    // ones every new row gets from its file.
    const juce::StringArray& presetColumns() const noexcept { return columns; }

private:
    enum class Presence { absent, present, unknown };

    SqlStatement* statementFor (const juce::StringArray& extraColumns);
    bool beginWrite();
    Presence presenceOf (const juce::String& path, const juce::String& fullPath);
    bool reloadKnownPaths();
    bool readDataVersion (juce::int64& version);
    bool store (const juce::StringArray& pendingFile);
    void forgetLostBatch();

    SqlConnection db;
    juce::AudioFormatManager formats;
    juce::OwnedArray<juce::StringArray> extensionSets;
    juce::StringArray columns;
    std::map<juce::String, std::unique_ptr<SqlStatement>> statements;
    std::unique_ptr<SqlStatement> pathQuery, versionQuery;
    juce::StringArray batchPaths, lost;
    const int rowsPerBatch, msPerBatch;
    juce::uint32 batchStartMs = 0;
    bool inTransaction = false;

    // The in-memory copy of the catalogued paths and the file's data version it was read at.
    std::unordered_set<std::string> known;
    juce::int64 knownVersion = 0;
    bool keepsKnownPaths = false, knownIsCurrent = false;

    JUCE_DECLARE_NON_COPYABLE (CatalogueInserter)
};
