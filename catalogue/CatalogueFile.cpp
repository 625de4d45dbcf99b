/*
 * Creates the catalogue's tables and checks that a database file has the columns the code relies
 * on. createDatabaseTables builds the schema, resets the saved browser selections under stateLock,
 * then lets checkDatabase's code choose between an alert and marking the database ready.
 */
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"
#include "core/Alerts.h"

bool SablecordAudioProcessor::createDatabaseTables()
{
    {
        SqlConnection db (currentDatabasePath());

        if (! CatalogueSchema::create (db))
            return false;

        // The block ends here so the connection closes and stateLock is released before
        // checkDatabase opens its own connection.
        const juce::ScopedLock sl (stateLock);
        allStates->setAttribute ("selectedfavfolder", juce::String());
        allStates->setAttribute ("selecteddisk", juce::String());
        allStates->setAttribute ("selectedtab", 0);
        allStates->setAttribute ("selectedrow", juce::String());
        allStates->setAttribute ("getbrowserselect", juce::String());
        allStates->setAttribute ("size", juce::String());
        allStates->setAttribute ("logicalorand", "AND");
    }

    // Code 0 (file not open or a table unreadable) changes nothing, so databaseReady keeps its
    // earlier value.
    switch (checkDatabase())
    {
        case 11:
            Alerts::showAsync (*this, "Error while creating Database", "Go to Setting->Database Folder->Create New");
            databaseReady = false;
            break;
        case 1:
            databaseReady = true;
            break;
        default:
            break;
    }

    return true;
}

// Returns 0 when the file cannot be opened or a table's columns cannot be read, 11 when a table
// lacks one of its fixed columns, and 1 otherwise; extra columns are allowed.
int SablecordAudioProcessor::checkDatabase()
{
    SqlConnection db (currentDatabasePath());

    if (! db.isOpen())
        return 0;

    struct Table { const char* name; const juce::StringArray& fixed; };
    const Table tables[] = {
        { "mainTable",      CatalogueSchema::mainTableColumns() },
        { "attTable",       CatalogueSchema::attTableColumns() },
        { "exteTable",      CatalogueSchema::exteTableColumns() },
        { "favoritesTable", CatalogueSchema::favoritesTableColumns() },
    };

    for (auto& table : tables)
    {
        juce::StringArray names;

        if (! CatalogueSchema::readColumnNames (db, table.name, names))
            return 0;

        for (auto& column : table.fixed)
            if (! names.contains (column))
                return 11;
    }

    return 1;
}
