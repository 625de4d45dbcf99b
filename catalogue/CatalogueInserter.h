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
class CatalogueInserter
{
public:
    CatalogueInserter (const juce::String& databasePath, int rowsPerBatch = 1, int msPerBatch = 0);
    ~CatalogueInserter();

    bool isOpen() const noexcept { return db.isOpen(); }

    // Reads the file's facts and inserts its row with its preset values; false when the row
    // could not be stored.
    bool insert (const juce::StringArray& pendingFile);

    // The full paths the catalogue file holds now; false when they could not be read.
    bool collectCataloguedPaths (std::unordered_set<std::string>& paths);

    // Commits the open batch.
    void commit();

    // Rows that insert() reported as stored, lost afterwards with a batch the engine refused.
    const juce::StringArray& lostPaths() const noexcept { return lost; }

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
    SqlStatement* statementFor (const juce::StringArray& extraColumns);
    void beginBatchIfNeeded();

    SqlConnection db;
    juce::AudioFormatManager formats;
    juce::OwnedArray<juce::StringArray> extensionSets;
    juce::StringArray columns;
    std::map<juce::String, std::unique_ptr<SqlStatement>> statements;
    juce::StringArray batchPaths, lost;
    const int rowsPerBatch, msPerBatch;
    juce::uint32 batchStartMs = 0;
    bool inBatch = false;

    JUCE_DECLARE_NON_COPYABLE (CatalogueInserter)
};
