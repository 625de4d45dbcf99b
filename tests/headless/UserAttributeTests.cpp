/*
 * Checks how the processor names, adds, deletes and redefines user attributes in the SQLite
 * catalogue. Ids come from attributeIdFor; adding writes a definition row to attTable together
 * with a mainTable column and may add a filter group to toggleButtonsState, and deleting removes
 * all three. Failures are injected with triggers, a view, a table filled to SQLite's column limit
 * or a read-only file, and the text snapshot from wholeCatalogue taken before each call must equal
 * the one taken after. Alert titles are counted to show which failures are reported to the user.
 */
#include "headless/CatalogueFixture.h"

#include <regex>
#include <sqlite3.h>

using namespace testsupport;
using P = SablecordAudioProcessor;

namespace
{
    bool isRandomId (const juce::String& id)
    {
        // regex_match must cover the whole string: "att_" plus exactly nine ASCII letters, the
        // shape of the random id given when none can be derived from the name.
        return std::regex_match (id.toStdString(), std::regex ("att_[A-Za-z]{9}"));
    }

    const juce::String cyrillic (juce::CharPointer_UTF8 ("\xd0\x9d\xd0\xb0\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xb9"));
}

TEST (AttributeIds, DerivedFromTheNamesLetters)
{
    // The cases trace the rule: letters are kept in order and all else is dropped, so "Mood 2"
    // gives "att_Mood" and "Drum-Kit_01" gives "att_DrumKit"; 70 letters are cut to 64; no
    // letters, or an id equal to a taken one ignoring case, gives a random id; "file_name" does
    // not clash, because the "att_" prefix makes the id differ. A null id marks the long case and
    // an empty one a random id.
    struct Case { juce::String name; juce::StringArray taken; const char* id; } cases[] = {
        { "Mood 2", {}, "att_Mood" },
        { "Drum-Kit_01", { "att_Mood" }, "att_DrumKit" },
        { "File Name", { "file_name" }, "att_FileName" },
        { juce::String::repeatedString ("ab", 35), {}, nullptr },  // 70 letters: the first 64
        // No letters, or the id of a definition or of a column already there ignoring case.
        { cyrillic, {}, "" },
        { "42", {}, "" },
        { "mood", { "att_Mood" }, "" },
        { "Tempo", { "id", "comments", "att_tempo" }, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        // taken lists ids and column names already in use, which the returned id must avoid.
        auto id = P::attributeIdFor (c.name, c.taken);

        if (c.id == nullptr)
            EXPECT_EQ (id, "att_" + juce::String::repeatedString ("ab", 32));
        else if (*c.id != 0)
            EXPECT_EQ (id, c.id);
        else
            EXPECT_TRUE (isRandomId (id)) << id;

        // The true argument ignores case, so "att_mood" would count as taken by "att_Mood"; every
        // id, derived or random, must also pass the schema's user-attribute check.
        EXPECT_FALSE (c.taken.contains (id, true));
        EXPECT_TRUE (CatalogueSchema::isUserAttributeId (id));
    }
}

//==============================================================================
// Files with ids that have gaps and values in two user attributes.
class UserAttributes : public CatalogueFixture
{
protected:
    // Ids 1, 2 and 5 leave gaps, so a rebuild that renumbered rows, or a key that restarted, would
    // show.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        addUserAttribute ("att_Mood", true);
        addUserAttribute ("att_Tempo");

        for (auto* id : { "1", "2", "5" })
            addRow (id, "/s/f" + juce::String (id) + ".wav");

        // Only row 2 gets a mood, and its comment holds an escaped quote, so any copy of the table
        // must carry the quote through; row 5 has a tempo but no mood.
        exec ("UPDATE mainTable SET att_Mood='Dark', att_Tempo='120', comments='it''s' WHERE id=2");
        exec ("UPDATE mainTable SET att_Tempo='90' WHERE id=5");
        // load() follows the direct SQL so the processor sees the rows and columns written outside
        // it.
        load();

        // A fresh toggles element is put in place before the groups are added, so hasFilterGroup
        // sees only these two.
        processor->toggleButtonsState = std::make_unique<juce::XmlElement> ("toggles");
        // "type" is a built-in column's group, kept to show that deleting an attribute removes
        // only that attribute's group.
        processor->addFilterSelectionGroup ("type");
        processor->addFilterSelectionGroup ("att_Mood");
    }

    bool hasFilterGroup (const juce::String& attId) const
    {
        // A child element named after the attribute id is what marks a filter group.
        return processor->toggleButtonsState->getChildByName (attId) != nullptr;
    }

    std::vector<juce::StringArray> definitions() { return query ("SELECT * FROM attTable ORDER BY att_id"); }

    // The whole catalogue as text, to show that a failed operation left it as it was.
    juce::String wholeCatalogue()
    {
        juce::String text;

        for (auto* table : { "mainTable", "attTable", "exteTable", "favoritesTable" })
        {
            juce::StringArray names;
            {
                // The connection is scoped to this block, so it is closed once the names are read
                // and before query opens its own.
                SqlConnection db (databaseFile().getFullPathName());
                // Column names come in table order, so a column added, dropped or moved changes
                // the text even when no row does.
                CatalogueSchema::readColumnNames (db, table, names);
            }
            text << table << ": " << names.joinIntoString (",") << "\n";

            // ORDER BY 1 sorts on the first column, so the text does not depend on the order rows
            // happen to be returned in.
            for (auto& row : query ("SELECT * FROM " + juce::String (table) + " ORDER BY 1"))
                text << row.joinIntoString ("|") << "\n";
        }

        // sqlite_schema holds the SQL of every table, index, view and trigger, so injected
        // triggers and views, and any table left behind, appear in the comparison.
        for (auto& row : query ("SELECT type, name, sql FROM sqlite_schema ORDER BY name"))
            text << row.joinIntoString ("|") << "\n";

        return text;
    }
};

TEST_F (UserAttributes, AddingStoresTheDefinitionAndTheColumnTogether)
{
    // Surrounding spaces are trimmed from the stored name, the digit and spaces are dropped from
    // the id, and the id is returned on success.
    EXPECT_EQ (processor->addAttribute ("  Dark Mood 2 ", 1, 0, 1, 0), "att_DarkMood");

    auto row = query ("SELECT * FROM attTable WHERE att_id='att_DarkMood'");
    ASSERT_EQ (row.size(), 1u);
    // The definition row holds the id, the trimmed name, the type "combo", an empty field and the
    // four flags as given.
    EXPECT_EQ (row[0], texts ({ "att_DarkMood", "Dark Mood 2", "combo", "", "1", "0", "1", "0" }));
    // The new column goes at the end of mainTable.
    EXPECT_EQ (columnNames().strings.getLast(), "att_DarkMood");
    EXPECT_TRUE (hasFilterGroup ("att_DarkMood"));

    // att_mood is att_Mood to the engine; a column without a definition counts as well.
    exec ("ALTER TABLE mainTable ADD att_Loop TEXT");
    // "mood" matches att_Mood ignoring case, and "LOOP" matches the att_Loop column just added
    // without a definition, so both get random ids.
    auto second = processor->addAttribute ("mood", 0, 1, 0, 1);
    auto third = processor->addAttribute ("LOOP", 0, 0, 0, 0);
    EXPECT_TRUE (isRandomId (second)) << second;
    EXPECT_TRUE (isRandomId (third)) << third;
    // With these flags no filter group is made, unlike the first addition.
    EXPECT_FALSE (hasFilterGroup (second));
    EXPECT_EQ (query ("SELECT att_name, in_table, in_search FROM attTable WHERE att_id='" + second + "'").front(),
               texts ({ "mood", "1", "1" }));

    auto longName = juce::String::repeatedString ("Xy", 35);
    auto longId = processor->addAttribute (longName, 0, 0, 0, 0);
    // "att_" plus the first 64 letters gives 4 + 64 = 68; the stored name is cut to the same 64
    // characters.
    EXPECT_EQ (longId.length(), 68);
    EXPECT_EQ (query ("SELECT att_name FROM attTable WHERE att_id='" + longId + "'").front()[0], longName.substring (0, 64));

    EXPECT_TRUE (alertTitles().isEmpty());
}

TEST_F (UserAttributes, AFailedAdditionLeavesTheCatalogueAsItWas)
{
    auto columnLimit = [this]
    {
        SqlConnection db (databaseFile().getFullPathName());
        // sqlite3_limit with a negative new value only reads the current column limit and leaves
        // it unchanged.
        return sqlite3_limit (db.handle(), SQLITE_LIMIT_COLUMN, -1);
    };

    // Each step injects a failure and may undo it; the full-table and read-only steps stay in
    // place, so read-only comes last and the table stays full for it.
    struct Step { const char* what; std::function<void()> inject; std::function<void()> undo; } steps[] = {
        { "the definition is refused",
          [this] { exec ("CREATE TRIGGER refuse BEFORE INSERT ON attTable BEGIN SELECT RAISE(ABORT, 'no'); END"); },
          [this] { exec ("DROP TRIGGER refuse"); } },
        { "the column is refused (table full)",
          [&]
          {
              // A spare table shows the limit is reached: mainTable is rebuilt at the limit.
              juce::String columns;
              // Starting from the current column count, padding brings the rebuilt table to
              // exactly the limit; names stay letters only because digits 0 to 9 become g to p, so
              // index 26, hex "1a", gives "att_Padha".
              for (int i = (int) columnNames().size(); i < columnLimit(); ++i)
                  columns << ",att_Pad" << juce::String::toHexString (i).replaceCharacters ("0123456789", "ghijklmnop") << " TEXT";
              // mainTable is rebuilt rather than altered, its rows copied out to wide and back; id
              // as INTEGER PRIMARY KEY keeps each row's id.
              exec ("CREATE TABLE wide AS SELECT * FROM mainTable");
              exec ("DROP TABLE mainTable");
              exec ("CREATE TABLE mainTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,file_name TEXT,full_path TEXT,"
                    "file_size TEXT,type TEXT,addition_time TEXT,duration TEXT,channels_count TEXT,bit_depth TEXT,"
                    "sample_rate TEXT,comments TEXT,att_Mood TEXT,att_Tempo TEXT" + columns + ")");
              exec ("INSERT INTO mainTable (id,file_name,full_path,type,att_Mood,att_Tempo,comments) "
                    "SELECT id,file_name,full_path,type,att_Mood,att_Tempo,comments FROM wide");
              exec ("DROP TABLE wide");
          },
          {} },
        { "the file is read-only", [this] { makeReadOnly(); }, {} },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Injected before the snapshot, so the trigger or the padding is part of "before".
        step.inject();

        auto before = wholeCatalogue();
        auto alertsBefore = alertTitles().size();

        // An empty id is how a failed addition is returned.
        EXPECT_EQ (processor->addAttribute ("Colour", 1, 1, 1, 1), "");
        EXPECT_EQ (wholeCatalogue(), before);
        // No group appears for att_Colour, the id this name would get.
        EXPECT_FALSE (hasFilterGroup ("att_Colour"));
        // Exactly one alert for each failed addition.
        EXPECT_EQ (alertTitles().size(), alertsBefore + 1);
        EXPECT_EQ (alertTitles().strings.getLast(), "Error adding attribute");

        if (step.undo)
            step.undo();
    }
}

TEST_F (UserAttributes, DeletingKeepsEveryRowItsIdAndItsOtherValues)
{
    // Every column but att_Mood, in table order, so the rows must come back unchanged apart from
    // the dropped value.
    auto expected = query ("SELECT id,file_name,full_path,file_size,type,addition_time,duration,channels_count,"
                           "bit_depth,sample_rate,comments,att_Tempo FROM mainTable ORDER BY id");
    // A table named temp_mainTable already holds a row before the deletion runs.
    exec ("CREATE TABLE temp_mainTable (keep TEXT)");
    exec ("INSERT INTO temp_mainTable VALUES ('mine')");

    ASSERT_TRUE (processor->deleteAttribute ("att_Mood"));

    // The same ids with their gaps and the same values, the quoted comment included.
    EXPECT_EQ (fileRows(), expected);
    EXPECT_FALSE (columnNames().contains ("att_Mood"));
    EXPECT_TRUE (query ("SELECT * FROM attTable WHERE att_id='att_Mood'").empty());
    EXPECT_FALSE (hasFilterGroup ("att_Mood"));
    // The unrelated "type" group stays.
    EXPECT_TRUE (hasFilterGroup ("type"));

    // A table of that name that was there before is none of this operation's business.
    EXPECT_EQ (query ("SELECT keep FROM temp_mainTable").front()[0], "mine");

    // The key is still the engine's: the next file follows the highest id.
    exec ("INSERT INTO mainTable (file_name) VALUES ('next')");
    // SQLite gives an INTEGER PRIMARY KEY the highest id plus one: 5 + 1 = 6.
    EXPECT_EQ (query ("SELECT id FROM mainTable WHERE file_name='next'").front()[0], "6");

    EXPECT_TRUE (alertTitles().isEmpty());
}

TEST_F (UserAttributes, OnlyUserAttributesAreDeleted)
{
    auto before = wholeCatalogue();

    // Built-in columns, a bare prefix with no letters, SQL text posing as an id, and an id with
    // neither definition nor column are each refused.
    for (auto* id : { "comments", "file_name", "type", "id", "att_", "att_Mood TEXT); DROP TABLE attTable; --", "att_Colour" })
        EXPECT_FALSE (processor->deleteAttribute (id)) << id;

    EXPECT_EQ (wholeCatalogue(), before);
    // One alert for each of the seven refusals.
    EXPECT_EQ (alertTitles().size(), 7);
    EXPECT_EQ (alertTitles()[0], "Error deleting attribute");
    EXPECT_TRUE (hasFilterGroup ("att_Mood"));

    // Spelled with other letter case the engine would drop att_Mood itself.
    EXPECT_FALSE (processor->deleteAttribute ("att_mood"));
    EXPECT_EQ (wholeCatalogue(), before);

    // A definition whose column is already gone can still be deleted.
    exec ("INSERT INTO attTable (att_id,att_name,type) VALUES ('att_Orphan','Orphan','combo')");
    EXPECT_TRUE (processor->deleteAttribute ("att_Orphan"));
    // Removing the orphan row brings the catalogue back to the earlier snapshot.
    EXPECT_EQ (wholeCatalogue(), before);
}

TEST_F (UserAttributes, AFailedDeletionLeavesTheCatalogueAsItWas)
{
    // SQLite will not drop a column that a view refers to, and the trigger aborts any delete from
    // attTable; each is undone before the next step.
    struct Step { const char* what; const char* inject; const char* undo; } steps[] = {
        { "the column cannot be dropped (a view uses it)",
          "CREATE VIEW moods AS SELECT att_Mood FROM mainTable", "DROP VIEW moods" },
        { "the definition cannot be deleted",
          "CREATE TRIGGER keep BEFORE DELETE ON attTable BEGIN SELECT RAISE(ABORT, 'no'); END", "DROP TRIGGER keep" },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        exec (step.inject);
        // Taken after the injection, so the view or trigger is part of the snapshot.
        auto before = wholeCatalogue();

        EXPECT_FALSE (processor->deleteAttribute ("att_Mood"));
        EXPECT_EQ (wholeCatalogue(), before);
        // A failed deletion keeps the filter group as well.
        EXPECT_TRUE (hasFilterGroup ("att_Mood"));
        exec (step.undo);
    }

    // Read-only comes last because nothing after it writes.
    makeReadOnly();
    auto before = wholeCatalogue();
    EXPECT_FALSE (processor->deleteAttribute ("att_Mood"));
    EXPECT_EQ (wholeCatalogue(), before);
    // Exactly one alert for each of the three failures.
    EXPECT_EQ (alertTitles(), texts ({ "Error deleting attribute", "Error deleting attribute", "Error deleting attribute" }));
}

TEST_F (UserAttributes, DefinitionsChangeByCode)
{
    // Codes 2, 6 and 8 change att_name, in_table and in_search, as the final checks show; the
    // quote in "Feel's" is stored as it is.
    EXPECT_TRUE (processor->changeAttributeDefinition ("2", "att_Mood", "Feel's"));
    EXPECT_TRUE (processor->changeAttributeDefinition ("6", "att_Mood", "0"));
    EXPECT_TRUE (processor->changeAttributeDefinition ("8", "att_Tempo", "0"));

    auto before = wholeCatalogue();

    // Unknown codes name no column and run nothing; a vanished attribute stores nothing.
    for (auto* code : { "1", "3", "4", "9", "", "att_name" })
        EXPECT_FALSE (processor->changeAttributeDefinition (code, "att_Mood", "x")) << code;

    // Unknown codes fail without raising an alert.
    EXPECT_TRUE (alertTitles().isEmpty());
    // att_Gone has no definition, so the call fails and raises "Cannot store changes".
    EXPECT_FALSE (processor->changeAttributeDefinition ("2", "att_Gone", "x"));
    EXPECT_EQ (wholeCatalogue(), before);
    EXPECT_EQ (alertTitles(), texts ({ "Cannot store changes" }));

    EXPECT_EQ (query ("SELECT att_name, in_table FROM attTable WHERE att_id='att_Mood'").front(), texts ({ "Feel's", "0" }));
    EXPECT_EQ (query ("SELECT in_search FROM attTable WHERE att_id='att_Tempo'").front()[0], "0");
}
