/*
 * Runs the processor's catalogue handling against real SQLite files. Each test starts from a
 * prepared catalogue and a processor made over it, then builds or alters database files with the
 * support helpers. It points the processor's databasePath at a file and calls checkDatabase,
 * createDatabaseTables or the load methods on it. The tests cover which schemas pass the check,
 * the exact tables and seed rows a new file gets, and texts read back byte for byte. They also
 * cover an attribute id holding SQL text, which stays plain data, and a second connection waiting
 * on a held write transaction.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

#include <thread>

using namespace testsupport;

namespace
{
    // Members are built in declaration order, so the processor is made from the already-prepared
    // catalogue. scratch gives each test its own folder for extra files.
    struct CatalogueFileTest : ::testing::Test
    {
        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor = catalogue.makeProcessor();
        TempFolder scratch;

        // checkDatabase reads databasePath rather than taking a path, so the path is set first.
        // The processor keeps that path after the call.
        int checkFile (const juce::File& file)
        {
            processor->databasePath = file.getFullPathName();
            return processor->checkDatabase();
        }
    };
}

TEST_F (CatalogueFileTest, CheckAcceptsOrRefusesByFixedColumns)
{
    // Each case builds its file from nothing and names the code checkDatabase must return: 1 for a
    // file that passes, 11 or 0 for the others.
    struct Case { const char* name; std::function<void (const juce::File&)> make; int expected; };

    const Case cases[] = {
        { "fresh catalogue", [] (auto& f) { createCatalogue (f); }, 1 },
        { "extra user columns", [] (auto& f) { createCatalogue (f);
                                               runSql (f, "ALTER TABLE mainTable ADD att_Drums TEXT");
                                               runSql (f, "ALTER TABLE mainTable ADD att_Mood TEXT"); }, 1 },
        { "mainTable without comments", [] (auto& f) {
              createCatalogue (f);
              runSql (f, "DROP TABLE mainTable");
              runSql (f, "CREATE TABLE mainTable (id INTEGER PRIMARY KEY,file_name TEXT,full_path TEXT,file_size TEXT,type TEXT,"
                         "addition_time TEXT,duration TEXT,channels_count TEXT,bit_depth TEXT,sample_rate TEXT )"); }, 11 },
        { "column in other letter case", [] (auto& f) {
              createCatalogue (f);
              runSql (f, "DROP TABLE exteTable");
              runSql (f, "CREATE TABLE exteTable (id INTEGER PRIMARY KEY,Name TEXT,ext_array TEXT,type TEXT,enabled BOOLEAN )"); }, 11 },
        { "favoritesTable missing", [] (auto& f) { createCatalogue (f); runSql (f, "DROP TABLE favoritesTable"); }, 11 },
        { "empty file", [] (auto& f) { f.create(); }, 11 },
        { "plain text file", [] (auto& f) { f.replaceWithText ("these are not the droids you are looking for\n"
                                                               "just a plain text file with some lines\n"); }, 0 },
    };

    // n gives each case its own file name, and the case name is streamed into any failure message.
    int n = 0;
    for (auto& c : cases)
    {
        auto file = scratch.file ("case" + juce::String (n++) + ".db");
        c.make (file);
        EXPECT_EQ (checkFile (file), c.expected) << c.name;
    }
}

TEST_F (CatalogueFileTest, CreationLeavesExactlyTheSchemaAndSeedRows)
{
    auto file = scratch.file ("new.db");
    processor->databasePath = file.getFullPathName();
    // databaseReady is cleared first so that the check after creation shows createDatabaseTables
    // set it.
    processor->databaseReady = false;

    EXPECT_TRUE (processor->createDatabaseTables());
    EXPECT_TRUE (processor->databaseReady);
    EXPECT_EQ (processor->checkDatabase(), 1);

    // sqlite_master lists every table, and ORDER BY name makes the comparison independent of
    // creation order: exactly these four tables, nothing else.
    EXPECT_EQ (querySingleColumn (file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
               juce::StringArray ({ "attTable", "exteTable", "favoritesTable", "mainTable" }));

    processor->loadAttributes();
    // Ten rows, matching in order the ten non-id columns of mainTable (file_name through
    // comments). Each row is compared as eight texts.
    ASSERT_EQ (processor->attributeRows.size(), 10);
    const char* expectedAttributes[][8] = {
        { "file_name", "File Name", "text", "", "0", "1", "1", "1" },
        { "full_path", "Fullpath", "static", "", "0", "1", "1", "1" },
        { "file_size", "File Size", "static", "", "0", "1", "1", "0" },
        { "type", "Type", "static", "", "1", "1", "1", "0" },
        { "addition_time", "Addition Time", "static", "", "0", "1", "1", "0" },
        { "duration", "Duration", "static", "", "0", "1", "1", "0" },
        { "channels_count", "Channels", "static", "", "0", "0", "1", "1" },
        { "bit_depth", "Bit Depth", "static", "", "0", "0", "1", "0" },
        { "sample_rate", "Sample Rate", "static", "", "0", "0", "1", "0" },
        { "comments", "Comments", "multitext", "", "0", "0", "1", "1" },
    };

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (*processor->attributeRows[i], juce::StringArray (expectedAttributes[i], 8)) << i;

    processor->loadExtensionSets();
    ASSERT_EQ (processor->extensionSetRows.size(), 1);
    // One seeded extension set, read back with its id 1 as the first text.
    EXPECT_EQ (*processor->extensionSetRows[0], juce::StringArray ({ "1", "Audio", "mp3,wav,ogg,flac,aif", "audio", "1" }));

    processor->loadCatalogueRows();
    // No sample rows are seeded, and the column list read from the new file equals
    // CatalogueSchema's fixed list.
    EXPECT_TRUE (processor->allRows.isEmpty());
    processor->loadMainTableColumns();
    EXPECT_EQ (*processor->mainTableColumns, CatalogueSchema::mainTableColumns());

    EXPECT_EQ (processor->allStates->getStringAttribute ("logicalorand"), "AND");
    EXPECT_EQ (processor->allStates->getStringAttribute ("selectedtab"), "0");
    EXPECT_TRUE (processor->allStates->hasAttribute ("getbrowserselect"));
}

TEST_F (CatalogueFileTest, CreationOverAnExistingCatalogueFailsAndChangesNothing)
{
    auto file = scratch.file ("existing.db");
    createCatalogue (file);
    // A user set is added so that any wipe or reseed of exteTable would change its count.
    runSql (file, "INSERT INTO exteTable (name,ext_array,type,enabled) VALUES ('Loops','wav','user','1')");

    processor->databasePath = file.getFullPathName();
    // The call returns false and both counts are unchanged: 10 seeded attributes, and 2 sets (the
    // seed plus the one added above).
    EXPECT_FALSE (processor->createDatabaseTables());
    EXPECT_EQ (querySingleColumn (file, "SELECT count(*) FROM attTable"), juce::StringArray ("10"));
    EXPECT_EQ (querySingleColumn (file, "SELECT count(*) FROM exteTable"), juce::StringArray ("2"));
}

TEST_F (CatalogueFileTest, TextsRoundTripExactly)
{
    auto file = catalogue.databaseFile();
    // With this column the rows are 12 wide: 11 fixed columns with att_Mood last.
    runSql (file, "ALTER TABLE mainTable ADD att_Mood TEXT");

    {
        // The block closes this connection before the processor reads the file.
        SqlConnection db (file.getFullPathName());
        // Values are bound as parameters, so the apostrophes reach the file without any escaping.
        ASSERT_TRUE (db.execute ("INSERT INTO mainTable (file_name,full_path,comments) VALUES (?,?,?)",
                                 { juce::String (juce::CharPointer_UTF8 ("\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd")),
                                   "/samples/don't/kick.wav", "don't" }));
        ASSERT_TRUE (db.execute ("INSERT INTO mainTable (file_name) VALUES ('second')"));
    }

    processor->loadCatalogueRows();
    processor->loadMainTableColumns();

    ASSERT_EQ (processor->allRows.size(), 2);
    auto& first = *processor->allRows[0];
    // Index 10 is comments and 11 is att_Mood; the id 1 comes from the INTEGER PRIMARY KEY of the
    // first insert.
    EXPECT_EQ (first.size(), 12);
    EXPECT_EQ (first[0], "1");
    EXPECT_EQ (first[1], juce::String (juce::CharPointer_UTF8 ("\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd")));
    EXPECT_EQ (first[2], "/samples/don't/kick.wav");
    EXPECT_EQ (first[10], "don't");
    EXPECT_EQ (first[11], ""); // a NULL reads as an empty text
    EXPECT_EQ (processor->mainTableColumns->size(), 12);
    EXPECT_EQ (processor->mainTableColumns->strings.getLast(), "att_Mood");
}

TEST_F (CatalogueFileTest, CraftedAttributeIdIsOnlyData)
{
    auto file = catalogue.databaseFile();
    // The text holds a quote, a statement end and a comment marker, so it would close a quoted
    // literal if it were pasted into SQL.
    const juce::String crafted ("x'); DROP TABLE mainTable; --");

    {
        SqlConnection db (file.getFullPathName());
        ASSERT_TRUE (db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                                 "VALUES (?,'Evil','text','1','1','1','1')", { crafted }));
    }

    processor->loadAttributes();
    processor->loadMainTableColumns();

    // The id comes back unchanged as the last attribute row.
    EXPECT_EQ ((*processor->attributeRows.getLast())[0], crafted);
    EXPECT_EQ (processor->checkDatabase(), 1);
    // The check still passes and mainTable keeps its 11 columns, so loading the attribute built no
    // column from that id.
    EXPECT_EQ (processor->mainTableColumns->size(), 11);

    struct Case { const char* name; bool safe; };
    // Accepted names are att_ followed by letters, or fixed column names. An empty suffix, a
    // digit, a blank, a quote or an empty text fails.
    const Case names[] = { { "att_Drums", true }, { "comments", true }, { "full_path", true },
                           { "att_", false }, { "att_1", false }, { "att_Dr ums", false },
                           { "att_x'--", false }, { "x'); DROP TABLE mainTable; --", false }, { "", false } };

    for (auto& c : names)
        EXPECT_EQ (CatalogueSchema::isSafeColumnName (c.name), c.safe) << c.name;
}

TEST_F (CatalogueFileTest, SecondWriterWaitsForTheFirstInsteadOfFailing)
{
    auto path = catalogue.databaseFile().getFullPathName();
    SqlConnection holder (path);
    // holder keeps the write lock from this insert until its commit.
    ASSERT_TRUE (holder.beginTransaction());
    ASSERT_TRUE (holder.execute ("INSERT INTO favoritesTable (path) VALUES ('/a')"));

    // The commit comes 300 ms later on another thread while this thread is blocked in the second
    // insert.
    std::thread releaser ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (300)); holder.commit(); });

    SqlConnection second (path);
    // The insert must return true after waiting out the held lock rather than failing at once.
    EXPECT_TRUE (second.execute ("INSERT INTO favoritesTable (path) VALUES ('/b')"));
    // Joined before reading, so holder's commit has surely finished.
    releaser.join();

    // Order /a then /b shows the held transaction committed before the waiting insert.
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT path FROM favoritesTable"),
               juce::StringArray ({ "/a", "/b" }));
}
