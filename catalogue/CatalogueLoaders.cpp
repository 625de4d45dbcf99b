#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"
#include "catalogue/ColumnTextPool.h"

#include <memory>
#include <vector>

namespace
{
    // Refills rows from a query; on a failure the rows read so far stay.
    void loadRows (const juce::String& path, const char* sql, TextRows& rows)
    {
        rows.clear();

        SqlConnection db (path);
        SqlStatement query (db, sql);

        while (query.next())
            rows.add (new juce::StringArray (query.row()));
    }
}

void SablecordAudioProcessor::loadCatalogueRows()
{
    allRows.clear();

    SqlConnection db (currentDatabasePath());
    SqlStatement query (db, "SELECT * FROM mainTable");
    std::vector<ColumnTextPool> pools;

    while (query.next())
    {
        const int columns = query.columnCount();

        if (columns == 0)
            continue;

        if ((int) pools.size() < columns)
            pools.resize ((size_t) columns);

        auto row = std::make_unique<juce::StringArray>();
        row->ensureStorageAllocated (columns);

        for (int c = 0; c < columns; ++c)
        {
            int numBytes = 0;
            auto* chars = query.rawText (c, numBytes);
            row->add (pools[(size_t) c].textFor (chars, numBytes));
        }

        allRows.add (row.release());
    }
}

void SablecordAudioProcessor::loadMainTableColumns()
{
    mainTableColumns->clear();

    SqlConnection db (currentDatabasePath());
    CatalogueSchema::readColumnNames (db, "mainTable", *mainTableColumns);
}

void SablecordAudioProcessor::loadAttributes()
{
    loadRows (currentDatabasePath(), "SELECT * FROM attTable", attributeRows);
}

void SablecordAudioProcessor::loadExtensionSets()
{
    loadRows (currentDatabasePath(), "SELECT * FROM exteTable", extensionSetRows);
}
