#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

namespace
{
    // Refills rows from a query; on a failure the rows read so far stay.
    void loadRows (const juce::String& path, const char* sql, TextRows& rows, bool dropEmptyRows)
    {
        rows.clear();

        SqlConnection db (path);
        SqlStatement query (db, sql);

        while (query.next())
        {
            auto row = query.row();

            if (dropEmptyRows && row.isEmpty())
                continue;

            rows.add (new juce::StringArray (std::move (row)));
        }
    }
}

void SablecordAudioProcessor::loadCatalogueRows()
{
    loadRows (currentDatabasePath(), "SELECT * FROM mainTable", allRows, true);
}

void SablecordAudioProcessor::loadMainTableColumns()
{
    mainTableColumns->clear();

    SqlConnection db (currentDatabasePath());
    CatalogueSchema::readColumnNames (db, "mainTable", *mainTableColumns);
}

void SablecordAudioProcessor::loadAttributes()
{
    loadRows (currentDatabasePath(), "SELECT * FROM attTable", attributeRows, false);
}

void SablecordAudioProcessor::loadExtensionSets()
{
    loadRows (currentDatabasePath(), "SELECT * FROM exteTable", extensionSetRows, false);
}
