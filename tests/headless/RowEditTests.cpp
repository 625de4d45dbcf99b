/*
 * Checks the processor's edits of catalogue rows: setting a column for the selected files,
 * removal, relinking and path updates. Each test compares what the database file holds, read back
 * with SQL, against the processor's allRows, so the stored and loaded copies must change together
 * or not at all. The fixture builds rows with ids 1, 2, 5 and 7 plus an att_Mood column, loads
 * them, and clears rowsNeedReload. Failures show up in return values, alert titles and the
 * rowsNeedReload and tableNeedsRefresh flags.
 */
#include "headless/CatalogueFixture.h"

using namespace testsupport;

// Four files with ids that have gaps, and one user attribute column.
class RowEdits : public CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        addUserAttribute ("att_Mood");

        for (auto* id : { "1", "2", "5", "7" })
            addRow (id, "/samples/f" + juce::String (id) + ".wav");

        load();
        // The flag is cleared here so that a later true can only come from the edit under test.
        processor->rowsNeedReload = false;
    }

    // The texts of one column for every row, in id order.
    juce::StringArray fileColumn (const juce::String& column)
    {
        juce::StringArray values;

        // The column name is spliced into the statement, so it is only given fixed names from
        // these tests; a NULL reads back as "".
        for (auto& row : query ("SELECT " + column + " FROM mainTable ORDER BY id"))
            values.add (row[0]);

        return values;
    }

    juce::StringArray loadedColumn (int position)
    {
        juce::StringArray values;

        // allRows is read in its own order, which the comparisons with fileColumn take to be id
        // order: 1, 2, 5, 7.
        for (auto* row : processor->allRows)
            values.add ((*row)[position]);

        return values;
    }

    // att_Mood's field in a loaded row. Comments sit at 10, and the user attribute follows right
    // after.
    static constexpr int moodPosition = 11;
};

TEST_F (RowEdits, AColumnIsSetForNoneOneOrThreeSelectedFiles)
{
    // Expected values are in id order, so selecting "2" marks the second entry. An empty selection
    // still succeeds and stores nothing.
    struct Case { juce::StringArray selection; juce::StringArray expected; } cases[] = {
        { {},                  { "", "", "", "" } },
        { { "2" },             { "", "Dark", "", "" } },
        { { "1", "5", "7" },   { "Dark", "", "Dark", "Dark" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.selection.joinIntoString (","));
        // Every case starts from NULL and reloads, so values from earlier cases cannot carry over.
        exec ("UPDATE mainTable SET att_Mood=NULL");
        load();
        select (c.selection);

        EXPECT_TRUE (processor->setColumnForSelection ("att_Mood", "Dark"));
        EXPECT_EQ (fileColumn ("att_Mood"), c.expected);
        EXPECT_EQ (loadedColumn (moodPosition), c.expected);
    }

    EXPECT_TRUE (alertTitles().isEmpty());
}

TEST_F (RowEdits, QuotesAndLineBreaksAreStoredAsTyped)
{
    // Quotes, a semicolon, a SQL comment marker and line breaks must come back byte for byte. The
    // table must also still exist, or fileColumn would find nothing.
    const juce::String comment ("don't \"stop\"\n'now'); DROP TABLE mainTable; --\n");
    select ({ "5" });

    // shownRows is filled from allRows so the shown-row update has rows to change. Only id 5's row
    // (index 2) gets the comment.
    for (auto* row : processor->allRows)
        processor->shownRows.add (new juce::StringArray (*row));

    EXPECT_TRUE (processor->setColumnForSelection ("comments", comment));
    processor->setColumnForSelectionInShownRows ("comments", comment);

    EXPECT_EQ (fileColumn ("comments"), texts ({ "", "", comment, "" }));
    EXPECT_EQ (loadedColumn (10), texts ({ "", "", comment, "" }));
    EXPECT_EQ ((*processor->shownRows[2])[10], comment);
    EXPECT_EQ ((*processor->shownRows[0])[10], "");
}

TEST_F (RowEdits, OnlyTheCataloguesOwnColumnNamesReachTheStatement)
{
    auto before = fileRows();
    select ({ "1", "2" });

    // Each name is either a statement fragment or not exactly a column, such as the bare "att_" or
    // "att_Mo od". Each is refused, and neither copy changes.
    for (auto* column : { "file_name='x' --", "att_Mood=1,file_name", "att_", "att_Mo od" })
    {
        EXPECT_FALSE (processor->setColumnForSelection (column, "x")) << column;
    }

    EXPECT_EQ (fileRows(), before);
    EXPECT_EQ (loadedColumn (1), texts ({ "f1", "f2", "f5", "f7" }));
}

TEST_F (RowEdits, SelectionsLargerThanOneStatementAreStoredWhole)
{
    // More ids than one statement takes; every third file stays out.
    exec ("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 1309) "
          "INSERT INTO mainTable (id,file_name) SELECT i, 'g' || i FROM n");
    load();

    juce::StringArray ids;
    for (int i = 10; i <= 1309; ++i)
        if (i % 3 != 0)
            ids.add (juce::String (i));

    select (ids);
    ASSERT_TRUE (processor->setColumnForSelection ("att_Mood", "Calm"));

    auto calm = query ("SELECT id FROM mainTable WHERE att_Mood='Calm' ORDER BY id");
    ASSERT_EQ ((int) calm.size(), ids.size());

    // Both sides are in ascending id order, so this checks that exactly the selected ids, and no
    // others, got "Calm".
    for (size_t i = 0; i < calm.size(); ++i)
        EXPECT_EQ (calm[i][0], ids[(int) i]);

    int loadedCalm = 0;
    for (auto* row : processor->allRows)
        loadedCalm += (*row)[moodPosition] == "Calm" ? 1 : 0;

    EXPECT_EQ (loadedCalm, ids.size());
}

TEST_F (RowEdits, AReadOnlyCatalogueChangesNothingAndAlertsOnce)
{
    // A read-only file makes both edits fail. Each one leaves both copies alone, adds one "Cannot
    // store changes" alert, and marks the rows for reload.
    makeReadOnly();
    auto before = fileRows();
    auto loaded = loadedRows();
    select ({ "1", "5" });

    EXPECT_FALSE (processor->setColumnForSelection ("att_Mood", "Dark"));
    EXPECT_EQ (fileRows(), before);
    EXPECT_EQ (loadedRows(), loaded);
    EXPECT_EQ (alertTitles(), texts ({ "Cannot store changes" }));
    EXPECT_TRUE (processor->rowsNeedReload);
    EXPECT_TRUE (processor->tableNeedsRefresh);

    EXPECT_FALSE (processor->removeSelectedFiles (2));
    EXPECT_EQ (fileRows(), before);
    EXPECT_EQ (loadedRows(), loaded);
    EXPECT_EQ (alertTitles().size(), 2);

    // These two leave the wording to their callers.
    EXPECT_FALSE (processor->relinkSelectedFile ("/elsewhere/f1.wav"));
    EXPECT_FALSE (processor->updateFilePath ("/elsewhere/f5.wav", "5"));
    EXPECT_EQ (fileRows(), before);
    EXPECT_EQ (loadedRows(), loaded);
    EXPECT_EQ (alertTitles().size(), 2);
}

TEST_F (RowEdits, AnEditOfRowsAnotherInstanceRemovedFailsAndChangesNothing)
{
    // Another instance removed some of the selected files after this one loaded them.
    struct Case { juce::StringArray selection; bool stored; juce::StringArray inFile; } cases[] = {
        { { "5" },      false, { "", "" } },
        { { "5", "2" }, false, { "", "" } },
        { { "5", "7" }, true,  { "", "Dark" } }, // one row is left to edit
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.selection.joinIntoString (","));
        exec ("DELETE FROM mainTable");

        for (auto* id : { "1", "2", "5", "7" })
            addRow (id, "/samples/f" + juce::String (id) + ".wav");

        load();
        exec ("DELETE FROM mainTable WHERE id IN (2,5)");
        // Both flags are cleared after loading so that the checks see only what the edit sets.
        processor->rowsNeedReload = false;
        processor->tableNeedsRefresh = false;
        auto loaded = loadedRows();
        auto alertsBefore = alertTitles().size();
        select (c.selection);

        EXPECT_EQ (processor->setColumnForSelection ("att_Mood", "Dark"), c.stored);
        EXPECT_EQ (fileColumn ("att_Mood"), c.inFile);

        if (c.stored)
        {
            EXPECT_EQ (alertTitles().size(), alertsBefore);
            continue;
        }

        EXPECT_EQ (loadedRows(), loaded);
        EXPECT_EQ (alertTitles().size(), alertsBefore + 1);
        EXPECT_EQ (alertTitles()[alertsBefore], "Cannot store changes");
        EXPECT_TRUE (processor->rowsNeedReload);
        EXPECT_TRUE (processor->tableNeedsRefresh);
    }
}

TEST_F (RowEdits, RemovalTakesNeverMoreThanIsSelected)
{
    // The count caps how many selected files go. With a count of 1 and the selection 7, 2, 1, it
    // is "7" that is removed, which follows selection order rather than id order. An empty
    // selection or an absent id succeeds and removes nothing.
    struct Case { juce::StringArray selection; int count; juce::StringArray left; } cases[] = {
        { { "5", "1" },      5, { "2", "7" } },      // a count beyond the selection
        { { "7", "2", "1" }, 1, { "1", "2", "5" } }, // only the first selected
        { {},                3, { "1", "2", "5", "7" } },
        { { "9" },           1, { "1", "2", "5", "7" } }, // gone already: nothing to do
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.selection.joinIntoString (",") + " / " + juce::String (c.count));
        exec ("DELETE FROM mainTable");

        for (auto* id : { "1", "2", "5", "7" })
            addRow (id, "/samples/f" + juce::String (id) + ".wav");

        load();
        select (c.selection);

        EXPECT_TRUE (processor->removeSelectedFiles (c.count));

        juce::StringArray inFile;
        for (auto& row : fileRows())
            inFile.add (row[0]);

        EXPECT_EQ (inFile, c.left);
        EXPECT_EQ (loadedColumn (0), c.left);
    }

    EXPECT_TRUE (alertTitles().isEmpty());
}

TEST_F (RowEdits, RelinkAndNewPaths)
{
    select ({ "5", "1" });
    // The first selected id, 5, is the one relinked, which is row index 2. The dot in "new.place"
    // is not taken as an extension, so the whole "Kick Hard" becomes the name.
    ASSERT_TRUE (processor->relinkSelectedFile ("/new.place/Kick Hard"));

    auto row5 = query ("SELECT file_name, full_path FROM mainTable WHERE id=5").front();
    EXPECT_EQ (row5, texts ({ "Kick Hard", "/new.place/Kick Hard" })); // no dot in the name: all of it
    EXPECT_EQ ((*processor->allRows[2])[1], "Kick Hard");
    EXPECT_EQ ((*processor->allRows[2])[2], "/new.place/Kick Hard");

    ASSERT_TRUE (processor->relinkSelectedFile ("/x/snare.take2.wav"));
    // Only the last extension is cut: "snare.take2.wav" gives "snare.take2".
    EXPECT_EQ ((*processor->allRows[2])[1], "snare.take2");

    // The row went away (another instance removed it): nothing is stored, nothing changes.
    exec ("DELETE FROM mainTable WHERE id=5");
    auto loaded = loadedRows();
    EXPECT_FALSE (processor->relinkSelectedFile ("/y/z.wav"));
    EXPECT_EQ (loadedRows(), loaded);

    // A missing row fails, and "1 OR 1=1" is refused rather than matching every row. An apostrophe
    // is stored as typed.
    EXPECT_FALSE (processor->updateFilePath ("/y/z.wav", "5"));
    EXPECT_FALSE (processor->updateFilePath ("/y/z.wav", "1 OR 1=1"));
    EXPECT_TRUE (processor->updateFilePath ("/y/it's.wav", "7"));
    EXPECT_EQ (query ("SELECT full_path FROM mainTable WHERE id=7").front()[0], "/y/it's.wav");
    // Only the file changes; the loaded row keeps its old path.
    EXPECT_EQ ((*processor->allRows[3])[2], "/samples/f7.wav"); // the caller's to update

    select ({});
    EXPECT_FALSE (processor->relinkSelectedFile ("/y/z.wav"));
    // An empty selection makes relinking fail without an alert, and nothing in this test raised
    // one.
    EXPECT_TRUE (alertTitles().isEmpty());
}
