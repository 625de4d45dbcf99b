#pragma once

#include "catalogue/SqlDatabase.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>
#include <string>
#include <unordered_set>
#include <memory>
#include <vector>

// Turns waiting files into catalogue rows through one connection.
//
// A file's facts are read when it is added, without holding the catalogue's write lock; its
// row waits until the batch is written: every rowsPerBatch rows or msPerBatch milliseconds,
// whichever comes first, and at commit(). A batch is written in one write transaction
// (BEGIN IMMEDIATE) that checks each path just before inserting it, so no other writer (another
// instance's add job on the same file) can add the same path in between, and the lock is held
// only for the writing, never for the disc reads. A crash loses at most the waiting rows.
class CatalogueInserter
{
public:
    CatalogueInserter (const juce::String& databasePath, int rowsPerBatch = 1, int msPerBatch = 0);
    ~CatalogueInserter();

    bool isOpen() const noexcept { return db.isOpen(); }

    // Keeps the catalogued paths in memory from now on, so each check is a lookup instead of a
    // scan of the table, and a file that looks catalogued already is not read. The copy is read
    // again inside the write transaction whenever another connection has changed the file since.
    // False when the paths could not be read now (they are then read in the first transaction).
    bool readCataloguedPaths();

    // Queues a waiting file's row with its preset values; it is written with its batch, unless a
    // row holds its path by then (as given, or in its absolute form).
    void add (const juce::StringArray& pendingFile);

    // Writes the waiting rows; false when some could not be written.
    bool commit();

    // Files skipped because the catalogue held their paths, and files whose rows could not be
    // stored (refused, or lost with a batch the engine rolled back), full paths in the order found.
    const juce::StringArray& skippedPaths() const noexcept { return skipped; }
    const juce::StringArray& failedPaths() const noexcept { return failed; }

    // One file, written at once.
    enum class Outcome { stored, alreadyCatalogued, failed };
    Outcome insert (const juce::StringArray& pendingFile);

    // The column a preset entry belongs to: the longest of the column names it begins with,
    // so att_DrumsLoud is att_Drums's even when att_Drum exists; empty when none fits.
    static juce::String presetColumnOf (const juce::String& entry, const juce::StringArray& presetColumns);

    // The preset entries of a waiting file as (column, value), one per column, each entry
    // going to its presetColumnOf.
    static std::vector<std::pair<juce::String, juce::String>> presetsOf (const juce::StringArray& pendingFile,
                                                                         const juce::StringArray& presetColumns);

    // The columns a preset may fill: attributes that are mainTable columns, apart from the
    // ones every new row gets from its file.
    const juce::StringArray& presetColumns() const noexcept { return columns; }

private:
    enum class Presence { absent, present, unknown };

    struct WaitingRow
    {
        juce::StringArray pendingFile, facts;
        juce::String path, fullPath;
    };

    SqlStatement* statementFor (const juce::StringArray& extraColumns);
    bool beginWrite();
    Presence presenceOf (const juce::String& path, const juce::String& fullPath);
    bool reloadKnownPaths();
    bool readDataVersion (juce::int64& version);
    juce::StringArray readFacts (const juce::String& path);
    bool store (WaitingRow& row);
    void lose (juce::StringArray& storedRows);
    void writeWaitingRows();

    SqlConnection db;
    juce::AudioFormatManager formats;
    juce::OwnedArray<juce::StringArray> extensionSets;
    juce::StringArray columns;
    std::map<juce::String, std::unique_ptr<SqlStatement>> statements;
    std::unique_ptr<SqlStatement> pathQuery, versionQuery;
    const int rowsPerBatch, msPerBatch;

    std::vector<WaitingRow> waiting;
    juce::uint32 firstWaitingMs = 0;
    juce::StringArray skipped, failed;

    // The in-memory copy of the catalogued paths and the file's data version it was read at.
    std::unordered_set<std::string> known;
    juce::int64 knownVersion = 0;
    bool keepsKnownPaths = false, knownIsCurrent = false;

    JUCE_DECLARE_NON_COPYABLE (CatalogueInserter)
};
