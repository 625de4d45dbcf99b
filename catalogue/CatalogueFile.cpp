#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"
#include "core/Alerts.h"

namespace
{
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

    // Column names of one table, or false when the query itself failed.
    bool readColumnNames (SqlConnection& db, const char* table, juce::StringArray& names)
    {
        SqlStatement query (db, "SELECT * FROM pragma_table_info(?)");
        query.bind (1, juce::String (table));

        while (query.next())
            names.add (query.text (1));

        return query.succeeded();
    }
}

bool SablecordAudioProcessor::createDatabaseTables()
{
    {
        SqlConnection db (databasePath);

        if (! db.execute ("CREATE TABLE attTable (att_id TEXT PRIMARY KEY,att_name TEXT,type TEXT,items TEXT,"
                          "in_filter BOOLEAN,in_table BOOLEAN,in_att BOOLEAN,in_search BOOLEAN )"))
            return false;

        for (auto& seed : seedAttributes)
            if (! db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                              "VALUES (?,?,?,?,?,?,?)",
                              { seed.id, seed.name, seed.type, seed.flags[0], seed.flags[1], seed.flags[2], seed.flags[3] }))
                return false;

        if (! db.execute ("CREATE TABLE mainTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,file_name TEXT,full_path TEXT,"
                          "file_size TEXT,type TEXT,addition_time TEXT,duration TEXT,channels_count TEXT,bit_depth TEXT,"
                          "sample_rate TEXT,comments TEXT )")
             || ! db.execute ("CREATE TABLE favoritesTable (path TEXT )")
             || ! db.execute ("CREATE TABLE exteTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,name TEXT,ext_array TEXT,"
                              "type TEXT,enabled BOOLEAN )")
             || ! db.execute ("INSERT INTO exteTable (name,ext_array,type,enabled) VALUES (?,?,?,?)",
                              { "Audio", "mp3,wav,ogg,flac,aif", "audio", "1" }))
            return false;

        allStates->setAttribute ("selectedfavfolder", juce::String());
        allStates->setAttribute ("selecteddisk", juce::String());
        allStates->setAttribute ("selectedtab", 0);
        allStates->setAttribute ("selectedrow", juce::String());
        allStates->setAttribute ("getbrowserselect", juce::String());
        allStates->setAttribute ("size", juce::String());
        allStates->setAttribute ("logicalorand", "AND");
    }

    switch (checkDatabase())
    {
        case 11:
            Alerts::showAsync ("Error while creating Database", "Go to Setting->Database Folder->Create New");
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

int SablecordAudioProcessor::checkDatabase()
{
    SqlConnection db (databasePath);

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

        if (! readColumnNames (db, table.name, names))
            return 0;

        for (auto& column : table.fixed)
            if (! names.contains (column))
                return 11;
    }

    return 1;
}
