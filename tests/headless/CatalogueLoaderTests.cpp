#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

#include <sqlite3.h>

using namespace testsupport;

namespace
{
    // Every row as reading each cell on its own gives it.
    TextRows cellsOf (const juce::File& file)
    {
        TextRows rows;
        SqlConnection db (file.getFullPathName());
        SqlStatement query (db, "SELECT * FROM mainTable");

        while (query.next())
            rows.add (new juce::StringArray (query.row()));

        return rows;
    }

    juce::String textOf (const TextRows& rows)
    {
        juce::StringArray lines;

        for (auto* row : rows)
            lines.add (row->joinIntoString ("|"));

        return lines.joinIntoString ("\n");
    }
}

// The catalogue loader shares equal texts of a column between rows; what it reads must be
// exactly what reading each cell on its own gives.
TEST (CatalogueLoader, RowsAreExactlyTheCellsAsTheFileHoldsThem)
{
    ReadyCatalogue catalogue;
    auto file = catalogue.databaseFile();
    ASSERT_TRUE (runSql (file, "ALTER TABLE mainTable ADD att_Mood TEXT"));
    ASSERT_TRUE (runSql (file, "ALTER TABLE mainTable ADD att_Note TEXT"));

    {
        SqlConnection db (file.getFullPathName());
        ASSERT_TRUE (db.beginTransaction());
        SqlStatement insert (db, "INSERT INTO mainTable (file_name,type,file_size,comments,att_Mood,att_Note) VALUES (?,?,?,?,?,?)");
        const juce::String moods[] = { "Dark", "dark", "", juce::CharPointer_UTF8 ("\xd0\x96\xd0\xb0\xd1\x80"), "Dark " };

        for (int r = 0; r < 600; ++r)
        {
            insert.reset();
            insert.bind (1, "file " + juce::String (r));
            insert.bind (2, r % 3 == 0 ? "Audio WAV file" : "Audio AIFF file");
            insert.bind (3, (juce::int64) (r % 5)); // stored as numbers
            r % 7 == 0 ? insert.bindNull (4) : insert.bind (4, r < 300 ? juce::String ("same") : "note " + juce::String (r));
            insert.bind (5, moods[r % 5]);
            r % 11 == 0 ? insert.bindNull (6) : insert.bind (6, r % 2 == 0 ? "x" : "y");
            ASSERT_TRUE (insert.run());
        }

        ASSERT_TRUE (db.commit());

        // A text with a NUL inside it reads as the framework reads it.
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (db.handle(), "UPDATE mainTable SET att_Note = ? WHERE id IN (5, 6)", -1, &stmt, nullptr);
        sqlite3_bind_text (stmt, 1, "ab\0cd", 5, SQLITE_STATIC);
        ASSERT_EQ (sqlite3_step (stmt), SQLITE_DONE);
        sqlite3_finalize (stmt);
    }

    auto processor = catalogue.makeProcessor();
    processor->databasePath = file.getFullPathName();
    processor->loadCatalogueRows();

    auto expected = cellsOf (file);
    ASSERT_EQ (processor->allRows.size(), 600);
    ASSERT_EQ (expected.size(), 600);

    for (int r = 0; r < 600; ++r)
        ASSERT_EQ (*processor->allRows[r], *expected[r]) << "row " << r;

    EXPECT_EQ ((*processor->allRows[4])[12], "ab");
    EXPECT_EQ ((*processor->allRows[0])[3], "0");

    // Rows share their equal texts (held once in memory), yet a change to one cell leaves the
    // others as they were.
    auto addressOf = [&] (int row, int column) { return (*processor->allRows[row])[column].getCharPointer().getAddress(); };
    EXPECT_EQ (addressOf (1, 4), addressOf (2, 4));
    EXPECT_EQ (addressOf (0, 11), addressOf (500, 11));
    processor->allRows[0]->getReference (11) << " and more";
    processor->allRows[1]->set (4, "changed");
    EXPECT_EQ ((*processor->allRows[5])[11], "Dark");
    EXPECT_EQ ((*processor->allRows[0])[11], "Dark and more");
    EXPECT_EQ ((*processor->allRows[2])[4], "Audio AIFF file");
}

// A reload keeps the rows and texts that did not change and must still give exactly what the
// file holds, whatever happened to the file and to the loaded rows since the last load.
TEST (CatalogueLoader, AReloadGivesWhatTheFileHoldsNow)
{
    ReadyCatalogue catalogue;
    auto file = catalogue.databaseFile();
    ASSERT_TRUE (runSql (file, "ALTER TABLE mainTable ADD att_Mood TEXT"));

    for (int r = 0; r < 300; ++r)
        ASSERT_TRUE (runSql (file, "INSERT INTO mainTable (file_name,type,att_Mood) VALUES ('f" + juce::String (r)
                                       + "','Audio WAV file','" + (r % 2 == 0 ? "Dark" : "Light") + "')"));

    auto processor = catalogue.makeProcessor();
    processor->databasePath = file.getFullPathName();
    processor->loadCatalogueRows();
    ASSERT_EQ (textOf (processor->allRows), textOf (cellsOf (file)));

    auto* keptRow = processor->allRows[150];
    auto keptText = (*keptRow)[1].getCharPointer().getAddress();

    // Changes in the file: removed, changed (to and from NULL), added rows and a new column.
    ASSERT_TRUE (runSql (file, "DELETE FROM mainTable WHERE id IN (1, 2, 50, 51, 52, 300)"));
    ASSERT_TRUE (runSql (file, "UPDATE mainTable SET att_Mood = 'Warm' WHERE id % 7 = 0"));
    ASSERT_TRUE (runSql (file, "UPDATE mainTable SET type = NULL WHERE id = 10"));
    ASSERT_TRUE (runSql (file, "UPDATE mainTable SET comments = 'new' WHERE id = 11"));
    ASSERT_TRUE (runSql (file, "INSERT INTO mainTable (file_name) VALUES ('added')"));
    ASSERT_TRUE (runSql (file, "ALTER TABLE mainTable ADD att_Key TEXT"));
    ASSERT_TRUE (runSql (file, "UPDATE mainTable SET att_Key = 'C' WHERE id > 290"));

    // Changes in memory only, and a row the file never had.
    processor->allRows[3]->set (12, "edited in memory");
    processor->allRows[4]->removeRange (5, 20);
    processor->allRows.insert (6, new juce::StringArray ({ "x9", "junk" }));
    processor->allRows.add (new juce::StringArray ({ "99999", "gone" }));

    processor->loadCatalogueRows();
    EXPECT_EQ (textOf (processor->allRows), textOf (cellsOf (file)));
    EXPECT_EQ (processor->allRows.size(), 295);

    // An unchanged row stayed where it was, with its texts.
    EXPECT_EQ (processor->allRows[145], keptRow);
    EXPECT_EQ ((*keptRow)[1].getCharPointer().getAddress(), keptText);

    // Dropping the column again shortens every row.
    ASSERT_TRUE (runSql (file, "ALTER TABLE mainTable DROP COLUMN att_Key"));
    processor->loadCatalogueRows();
    EXPECT_EQ (textOf (processor->allRows), textOf (cellsOf (file)));
    EXPECT_EQ (processor->allRows[0]->size(), 12);
}
