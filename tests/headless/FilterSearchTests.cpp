/*
 * Holds the catalogue's filtering, searching, value indexes and combo lists to hand-written
 * expectations and to the reference rules in literal, and checks the text helpers they use. The
 * CatalogueRules fixture writes rows, columns, attribute rows and a query straight into a
 * processor. It then calls the build steps directly: value indexes, combo lists, then
 * rebuildVisibleRows. A seeded generator then compares the processor with literal on random
 * catalogues. IgnoreCaseFinder, NaturalOrder and TableRowSorter are compared with the framework's
 * own comparisons, several of them under more than one process locale.
 */
#include <gtest/gtest.h>
#include <clocale>
#include <string>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/IgnoreCaseFinder.h"
#include "catalogue/NaturalOrder.h"
#include "catalogue/TableRowSorter.h"
#include "LiteralCatalogueRules.h"

using namespace testsupport;

namespace
{
    // Fixed columns in position order, with the id at position 0 and comments at 10. User columns
    // are appended after them, so the first user column sits at position 11.
    const juce::StringArray fixedColumns { "id", "file_name", "full_path", "file_size", "type", "addition_time",
                                           "duration", "channels_count", "bit_depth", "sample_rate", "comments" };

    // The seed attributes, as a new catalogue holds them.
    literal::Rows seedAttributes()
    {
        // Each row is id, display name, kind, an empty field, then four flags. Index 4 puts the
        // attribute in the filters, 5 in the table, 6 in the panel, and 7 makes it searchable.
        // Among the seed rows only type is a filter, and only file_name, channels_count and
        // comments are searchable.
        return {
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
    }

    // Joins each row's cells with a bar and the rows with newlines, so two row lists compare as
    // one string and a failing check prints both in full.
    juce::String rowsText (const TextRows& rows)
    {
        juce::StringArray lines;

        for (auto* row : rows)
            lines.add (row->joinIntoString ("|"));

        return lines.joinIntoString ("\n");
    }

    // The same text form for literal rows, so processor output and reference output render alike.
    juce::String rowsText (const literal::Rows& rows)
    {
        juce::StringArray lines;

        for (auto& row : rows)
            lines.add (row.joinIntoString ("|"));

        return lines.joinIntoString ("\n");
    }

    // Renders an index through toRows, the form in which the literal index is also produced.
    juce::String indexText (const ValueIndex& index)
    {
        return rowsText (index.toRows());
    }

    // Clears the target first, so a second call replaces rather than appends; each row is added as
    // a new heap copy.
    void fill (TextRows& target, const literal::Rows& rows)
    {
        target.clear();

        for (auto& row : rows)
            target.add (new juce::StringArray (row));
    }
}

//==============================================================================
// A processor whose in-memory catalogue the test writes directly.
class CatalogueRules : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so every test starts with a fresh processor from
    // the prepared catalogue.
    void SetUp() override { processor = catalogue.makeProcessor(); }

    // Copies a catalogue and a query into the processor's fields but builds nothing; callers run
    // the index and rebuild steps themselves. The search string, chosen attribute and rule word
    // are written while holding stateLock, the rest directly.
    void install (const literal::Catalogue& c, const literal::Query& q = {})
    {
        fill (processor->allRows, c.rows);
        *processor->mainTableColumns = c.columns;
        fill (processor->attributeRows, c.attributes);
        fill (processor->filterSelections, q.filterSelections);
        processor->fromSearch = q.fromSearch;
        processor->searchAllAttributes = q.searchAllAttributes;

        const juce::ScopedLock sl (processor->stateLock);
        processor->logicalOrAnd = q.logicalOrAnd;
        processor->selectedSearch = q.selectedSearch;
        processor->searchString = q.searchString;
    }

    // Installs, rebuilds and renders the shown rows in one call, for tests that only need the
    // final rows.
    juce::String shownAfter (const literal::Catalogue& c, const literal::Query& q)
    {
        install (c, q);
        processor->rebuildVisibleRows();
        return rowsText (processor->shownRows);
    }

    // A catalogue of files with the user attributes Loop, Tonal, Mood and Color.
    static literal::Catalogue library()
    {
        // The four user columns land at positions 11 to 14.
        literal::Catalogue c;
        c.columns = fixedColumns;
        c.columns.addArray ({ "att_Loop", "att_Tonal", "att_Mood", "att_Color" });
        c.attributes = seedAttributes();

        // Each user attribute is a combo whose name is its id without the att_ prefix, with all
        // four flags on.
        for (auto* id : { "att_Loop", "att_Tonal", "att_Mood", "att_Color" })
            c.attributes.push_back ({ id, juce::String (id).substring (4), "combo", "", "1", "1", "1", "1" });

        // Builds a full row in column order. The path is /lib/ plus the name, and the fixed audio
        // fields are the same for every file.
        auto file = [] (const char* id, const char* name, const char* type, const char* comment,
                        const char* loop, const char* tonal, const char* mood, const char* color)
        {
            return juce::StringArray (id, name, juce::String ("/lib/") + name, "10", type, "t", "00:01.000",
                                      "2(stereo)", "16 bits", "44100 Hz", comment, loop, tonal, mood, color);
        };

        // Id 12 after 4 keeps ids from matching row positions. File 4 leaves every user cell
        // empty, and file 2 holds Dark under Color and a comment with kick.
        c.rows = {
            file ("1", "Kick_01.wav", "Audio WAV file", "", "No", "Yes", "Dark", "Red"),
            file ("2", "Pad.aif", "Audio AIFF file", "Kick drum layer", "Yes", "No", "Bright", "Dark"),
            file ("3", "Loop.wav", "Audio WAV file", "", "Yes", "Yes", "Dark", ""),
            file ("4", "Notes.txt", "audio Unknown Format", "", "", "", "", ""),
            file ("12", "Snare.ogg", "Audio OGG file", "", "Yes", "No", "", "Blue"),
        };
        return c;
    }

    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
};

TEST_F (CatalogueRules, FiltersSelectTheRowsOfEachRule)
{
    // In each group the first cell is the column id and the rest are selected values; a group with
    // no values selects nothing. The expected ids are in catalogue order.
    struct Case
    {
        const char* what;
        juce::String logicalOrAnd;
        literal::Rows selections;
        juce::StringArray ids;
    } cases[] = {
        { "no selection shows every row in catalogue order", "OR",
          { { "type" }, { "att_Loop" } }, { "1", "2", "3", "4", "12" } },
        // The stored "OR" requires every value, each in its own attribute's column: the file
        // with Loop=No and Tonal=Yes does not pass Loop=Yes AND Tonal=No.
        { "every value, across two columns", "OR",
          { { "att_Loop", "Yes" }, { "att_Tonal", "No" } }, { "2", "12" } },
        { "every value, two of one attribute", "OR",
          { { "att_Mood", "Dark", "Bright" } }, {} },
        { "every value, one value", "OR",
          { { "att_Mood", "Dark" }, { "type" } }, { "1", "3" } },
        { "any value of the type", "AND",
          { { "type", "Audio WAV file", "Audio AIFF file" } }, { "1", "2", "3" } },
        // In the any-value rule the selected values form one pool: Dark selected for Mood
        // also keeps the file whose Color is Dark, since Color is filtered too.
        { "any value, pool shared by the filtered columns", "AND",
          { { "att_Mood", "Dark" }, { "att_Color", "Blue" } }, { "1", "2", "3", "12" } },
        { "any value, an unfiltered column is not looked at", "AND",
          { { "att_Mood", "Red" } }, {} },
        { "any other stored word means any value", "xyz",
          { { "att_Loop", "No" }, { "att_Tonal", "No" } }, { "1", "2", "12" } },
        { "exact comparison", "AND",
          { { "att_Loop", "yes" } }, {} },
        { "a selected empty value hits empty cells", "AND",
          { { "att_Color", "" } }, { "3", "4" } },
    };

    // Each case is checked twice: its ids against the hand-written list, and its full rows against
    // literal::visibleRows. Both the stated rule and the reference must agree with the processor.
    for (auto& c : cases)
    {
        literal::Query q;
        q.logicalOrAnd = c.logicalOrAnd;
        q.filterSelections = c.selections;

        // library() is rebuilt and install replaces all rows and selections, so no case sees
        // another's state.
        install (library(), q);
        processor->rebuildVisibleRows();

        juce::StringArray shownIds;

        for (auto* row : processor->shownRows)
            shownIds.add ((*row)[0]);

        EXPECT_EQ (shownIds.joinIntoString (","), c.ids.joinIntoString (",")) << c.what;
        EXPECT_EQ (rowsText (processor->shownRows), rowsText (literal::visibleRows (library(), q))) << c.what;
    }
}

TEST_F (CatalogueRules, SearchFindsTextIgnoringCase)
{
    // all picks all-attributes search, attribute is a display name for a restricted search, and
    // the ids are expected in catalogue order.
    struct Case
    {
        const char* what;
        bool all;
        juce::String attribute, text;
        juce::StringArray ids;
    } cases[] = {
        // file_name and comments are searchable among the seed attributes
        { "all attributes: a name and a comment", true, "All attributes", "kick", { "1", "2" } },
        { "all attributes: a user attribute", true, "All attributes", "BRIGHT", { "2" } },
        { "all attributes: type is not searchable", true, "All attributes", "ogg file", {} },
        // A restricted search does not look at in_search.
        { "restricted to Type", false, "Type", "wav", { "1", "3" } },
        { "restricted to Mood", false, "Mood", "dark", { "1", "3" } },
        { "an unknown attribute searches the ids", false, "Nothing", "2", { "2", "12" } },
        { "no attribute chosen searches the ids", false, "", "kick", {} },
        { "an empty text matches every row", false, "Type", "", { "1", "2", "3", "4", "12" } },
        { "an empty text in all attributes", true, "All attributes", "", { "1", "2", "3", "4", "12" } },
        { "the text is not trimmed here", true, "All attributes", "kick ", { "2" } },
    };

    // For example, with the unknown attribute Nothing the text is looked for in the id column,
    // where 2 is found in ids 2 and 12.
    for (auto& c : cases)
    {
        literal::Query q;
        q.fromSearch = true;
        q.searchAllAttributes = c.all;
        q.selectedSearch = c.attribute;
        q.searchString = c.text;
        q.filterSelections = { { "att_Loop", "No" } }; // search mode ignores the filters

        install (library(), q);
        processor->rebuildVisibleRows();

        juce::StringArray shownIds;

        for (auto* row : processor->shownRows)
            shownIds.add ((*row)[0]);

        EXPECT_EQ (shownIds.joinIntoString (","), c.ids.joinIntoString (",")) << c.what;
        EXPECT_EQ (rowsText (processor->shownRows), rowsText (literal::visibleRows (library(), q))) << c.what;
    }
}

// Names copied from macOS hold "é" as "e" and a combining accent; typed text holds it as one
// character. Either way of writing is found by either way of typing, case ignored as before.
TEST_F (CatalogueRules, SearchFindsAccentsWrittenAsOneCharacterOrTwo)
{
    // Reads the bytes as UTF-8, which the plain char constructor would not.
    auto utf8 = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };
    auto c = library();
    const auto composed = utf8 ("Caf\xc3\xa9 Kick.wav"), decomposed = utf8 ("Cafe\xcc\x81 Kick.wav");
    const auto yogaComposed = utf8 ("\xd0\x99\xd0\xbe\xd0\xb3\xd0\xb0.wav");          // Йога
    const auto yogaDecomposed = utf8 ("\xd0\x98\xcc\x86\xd0\xbe\xd0\xb3\xd0\xb0.wav");  // И + breve
    // Files 1 to 4 each get one name in composed or decomposed form, so each typed text must find
    // both forms of its word.
    c.rows[0].set (1, composed);
    c.rows[1].set (1, decomposed);
    c.rows[2].set (1, yogaComposed);
    c.rows[3].set (1, yogaDecomposed);

    struct Case { juce::String text; juce::StringArray ids; } cases[] = {
        { utf8 ("caf\xc3\xa9"), { "1", "2" } },                   // composed
        { utf8 ("cafe\xcc\x81"), { "1", "2" } },                  // decomposed
        { utf8 ("CAF\xc3\x89 kick"), { "1", "2" } },              // upper case, composed
        { utf8 ("CAFE\xcc\x81"), { "1", "2" } },                  // upper case, decomposed
        { "cafe", {} },                                          // the accent is part of its letter
        { utf8 ("\xd0\xb9\xd0\xbe\xd0\xb3"), { "3", "4" } },     // йог
        { utf8 ("\xd0\x98\xcc\x86\xd0\x9e"), { "3", "4" } },     // ЙО, decomposed
    };

    // Only File Name is searched, so no other column can produce a hit.
    for (auto& cs : cases)
    {
        literal::Query q;
        q.fromSearch = true;
        q.searchAllAttributes = false;
        q.selectedSearch = "File Name";
        q.searchString = cs.text;
        install (c, q);
        processor->rebuildVisibleRows();

        juce::StringArray shownIds;

        for (auto* row : processor->shownRows)
            shownIds.add ((*row)[0]);

        EXPECT_EQ (shownIds.joinIntoString (","), cs.ids.joinIntoString (",")) << cs.text;
    }

    // The shown rows keep the stored bytes.
    ASSERT_EQ (processor->shownRows.size(), 2);
    // After the last case the hits are files 3 and 4. The second shown row must hold exactly the
    // installed decomposed bytes, not a normalised copy.
    EXPECT_EQ ((*processor->shownRows[1])[1].toStdString(), yogaDecomposed.toStdString());
}

TEST_F (CatalogueRules, SearchInAllAttributesWithNothingSearchableShowsNothing)
{
    auto c = library();

    // Clearing flag 7 on every attribute row leaves all-attributes search no column to look in, so
    // no row is shown.
    for (auto& a : c.attributes)
        a.set (7, "0");

    literal::Query q;
    q.fromSearch = true;
    q.searchAllAttributes = true;

    EXPECT_EQ (shownAfter (c, q), "");
}

TEST_F (CatalogueRules, ValueIndexesHoldEachFilledCellOfTheirColumns)
{
    auto c = library();
    // Attribute rows 12 and 13 follow the ten seed rows and the Loop and Tonal rows.
    c.attributes[12].set (4, "0");                                         // Mood: not in the filters
    c.attributes[13].set (7, "0");                                         // Color: not searchable
    c.attributes.push_back ({ "att_Tonal", "Shadow", "text", "", "1", "0", "1", "1" }); // never used: first wins
    // No query is passed, so only the indexes matter here.
    install (c);

    processor->buildFilterValueIndex();
    processor->buildSearchValueIndex();

    auto filterIndex = indexText (processor->filterValueIndex);
    auto searchIndex = indexText (processor->searchValueIndex);
    EXPECT_EQ (filterIndex, rowsText (literal::filterValueIndex (c)));
    EXPECT_EQ (searchIndex, rowsText (literal::searchValueIndex (c)));

    // Type is a built-in filter; the empty cells of file 4 have no entries.
    EXPECT_TRUE (filterIndex.startsWith ("Type|Audio WAV file|static|type|1|1\nLoop|No|combo|att_Loop|1|1\n"));
    EXPECT_FALSE (filterIndex.contains ("Mood|"));
    EXPECT_FALSE (filterIndex.contains ("Shadow"));
    // Only user attributes enter the search index, though file_name is searchable.
    EXPECT_TRUE (searchIndex.startsWith ("Loop|No|combo|att_Loop|1|1\nTonal|Yes|"));
    EXPECT_FALSE (searchIndex.contains ("Kick_01"));
    EXPECT_FALSE (searchIndex.contains ("Color|"));
    // One entry per filled cell. Loop and Tonal are filled in files 1, 2, 3 and 12, Mood only in
    // 1, 2 and 3, and Color is left out, giving 4 + 4 + 3.
    EXPECT_EQ (processor->searchValueIndex.size(), 4 + 4 + 3);

    // Entries are read in place: where each one is, and its text as the row holds it now.
    juce::StringArray visited;
    // The callback gets a slot in columns(), the value and a row index. position maps the slot to
    // the catalogue column. The expected text shows entries come row by row, columns in order
    // within a row.
    processor->searchValueIndex.forEachEntry ([&] (int column, const juce::String& value, int row)
    {
        visited.add (juce::String (row) + ":" + juce::String (processor->searchValueIndex.columns()[(size_t) column].position)
                     + "=" + value);
    });
    // Only the first 40 characters are compared: row 0's three entries and the start of row 1.
    EXPECT_EQ (visited.joinIntoString (" ").substring (0, 40), "0:11=No 0:12=Yes 0:13=Dark 1:11=Yes 1:12");

    // The rows are changed after the index was built and it is not rebuilt. The expected text
    // shows the index reads cells in place: row 0's Loop now reads Maybe, and file 3's entries
    // move up when file 2 is removed.
    processor->allRows[0]->set (11, "Maybe");
    processor->allRows.remove (1);
    EXPECT_TRUE (indexText (processor->searchValueIndex).startsWith ("Loop|Maybe|combo|att_Loop|1|1\nTonal|Yes|combo|att_Tonal|1|1\n"
                                                                     "Mood|Dark|combo|att_Mood|0|1\nLoop|Yes|"));
    // File 2 held one Loop, one Tonal and one Mood value, so the count falls from 11 to 8.
    EXPECT_EQ (processor->searchValueIndex.size(), 3 + 3 + 2);
}

TEST_F (CatalogueRules, ComboListsHoldDistinctValuesSortedIgnoringCase)
{
    literal::Catalogue c;
    c.columns = fixedColumns;
    c.columns.addArray ({ "att_Kit", "att_Key", "att_Hidden", "att_Off" });
    c.attributes = seedAttributes();
    c.attributes.push_back ({ "att_Kit", "Kit", "combo", "", "0", "1", "1", "1" });
    c.attributes.push_back ({ "att_Key", "Key", "combo", "", "1", "1", "1", "0" });    // not searchable
    c.attributes.push_back ({ "att_Hidden", "Hidden", "combo", "", "1", "1", "0", "1" }); // not in the panel
    c.attributes.push_back ({ "att_Off", "Off", "text", "", "1", "1", "1", "1" });     // not a combo
    c.attributes.push_back ({ "att_Kit", "Kit again", "combo", "", "0", "1", "1", "1" }); // a second list, same values

    // Nine rows whose Kit cell takes these values in turn, with Key, Hidden and Off fixed at C, x
    // and y. The values hold duplicates, case variants, a trailing blank, the column's own id and
    // an empty cell.
    for (auto* v : { "b", "A", "a", "b", "att_Kit", "", "B ", "10", "9" })
    {
        juce::StringArray row (fixedColumns);
        // Ids run from 1 to 9 in insertion order.
        row.set (0, juce::String ((int) c.rows.size() + 1));
        // The fixed cells hold the column names themselves; only the four user cells matter here.
        row.addArray ({ v, "C", "x", "y" });
        c.rows.push_back (row);
    }

    install (c);
    // The reference derives the lists from the search index, so the processor's search index is
    // built first.
    processor->buildSearchValueIndex();
    processor->collectComboValues();

    literal::Rows lists;

    for (auto* list : processor->comboValueLists)
        lists.push_back (*list);

    EXPECT_EQ (rowsText (lists), rowsText (literal::comboValueLists (c.attributes, literal::searchValueIndex (c))));
    // Three lists: Kit, Key and the repeated Kit row. Hidden and Off get none.
    ASSERT_EQ (lists.size(), 3u);

    // Exact dedupe: "A" and "a" both stay, "b" once, the att_id itself is never a value.
    auto kit = lists[0];
    EXPECT_EQ (kit[0], "att_Kit");
    // The id plus six distinct values: 10, 9, A, a, b, and B with its blank. The empty cell, the
    // second b and the att_Kit cell add nothing.
    EXPECT_EQ (kit.size(), 7);
    // Digits come before letters; "A" and "a" are equal ignoring case, so either may come first.
    EXPECT_EQ (kit[1], "10");
    // 10 before 9 shows these lists are not ordered by numeric value.
    EXPECT_EQ (kit[2], "9");
    EXPECT_TRUE (kit[3].equalsIgnoreCase ("a") && kit[4].equalsIgnoreCase ("a") && kit[3] != kit[4]);
    EXPECT_EQ (kit[5], "b");
    // The trailing blank keeps B distinct from b, and it sorts after b.
    EXPECT_EQ (kit[6], "B ");
    // Key is not searchable, so it has no entries in the search index and its list carries only
    // the id.
    EXPECT_EQ (lists[1].joinIntoString ("|"), "att_Key");
    // The repeated att_Kit row gets its own list with the same values.
    EXPECT_EQ (lists[2], kit);
}

TEST_F (CatalogueRules, EditedValuesFlagTheViewsThatShowTheAttribute)
{
    auto c = library();
    c.attributes.push_back ({ "att_Both", "Both", "combo", "", "1", "1", "1", "1" });
    c.attributes.push_back ({ "att_FilterOnly", "F", "combo", "", "1", "0", "1", "1" });
    c.attributes.push_back ({ "att_TableOnly", "T", "combo", "", "0", "1", "1", "1" });
    c.attributes.push_back ({ "att_Neither", "N", "combo", "", "0", "0", "1", "1" });
    install (c);

    // Here the filters flag follows flag 4 and the table flag follows flag 5. In every case the
    // return value is the opposite of the table flag. An unknown id, or a seed attribute with both
    // flags off, sets neither.
    struct Case { juce::String attId; bool result, filters, table; } cases[] = {
        { "att_Both", false, true, true },
        { "att_FilterOnly", true, true, false },
        { "att_TableOnly", false, false, true },
        { "att_Neither", true, false, false },
        { "att_Unknown", true, false, false },
        { "comments", true, false, false },
    };

    for (auto& k : cases)
    {
        // Both flags are cleared before each call, so each case sees only what that call set.
        processor->filtersNeedRefresh = false;
        processor->tableNeedsRefresh = false;
        EXPECT_EQ (processor->flagViewsAffectedByAttribute (k.attId), k.result) << k.attId;
        EXPECT_EQ (processor->filtersNeedRefresh.load(), k.filters) << k.attId;
        EXPECT_EQ (processor->tableNeedsRefresh.load(), k.table) << k.attId;
    }
}

TEST_F (CatalogueRules, SelectionsFollowAnEditedValue)
{
    struct Case
    {
        const char* what;
        int selectedFiles;
        juce::String moodCounts, colorCounts;
        juce::String group;       // the Mood group after the edit
        bool selectionKept;       // the state element still holds the old value's key
        bool table;
    } cases[] = {
        { "the only holder: the selection follows", 1, "Dark_1", "Dark_5", "att_Mood|Light", true, true },
        { "every holder edited: all selections go", 3, "Dark_3", "Dark_1", "att_Mood", false, true },
        { "some holders: only a refresh", 1, "Dark_4", "Dark_1", "att_Mood|Dark", true, true },
        { "no count for the value: nothing", 1, "Bright_1", "Dark_1", "att_Mood|Dark", true, false },
    };

    for (auto& k : cases)
    {
        // Each case starts from a fresh catalogue and a new toggle state, with Dark selected under
        // Mood and Red under Color. The unchanged cases show filterSelections then starts as
        // att_Mood with Dark.
        install (library());
        processor->toggleButtonsState = std::make_unique<juce::XmlElement> ("TOGGLEBTNSSTATE");
        processor->addFilterSelectionGroup ("att_Mood");
        processor->addFilterSelectionGroup ("att_Color");
        processor->updateFilterSelection ("newatt", "Dark", "att_Mood");
        processor->updateFilterSelection ("newatt", "Red", "att_Color");
        processor->mirrorFilterSelections();

        fill (processor->filterSectionValues, { { "att_Mood", "Dark" }, { "att_Color", "Dark" } });
        // Count cells are written as a value, an underscore and a number. The cases vary that
        // number for Dark in each section, together with the number of selected files.
        fill (processor->filterSectionCounts, { { "00", k.moodCounts }, { "00", k.colorCounts } });
        fill (processor->selectionPropertyRows, { { "Filename", "x", "text", "file_name" },
                                                  { "Mood", "Dark", "combo", "att_Mood" } });
        // Ids 1 up to selectedFiles are selected, so files from the start of the catalogue are the
        // ones edited.
        processor->selectedIds->clear();

        for (int i = 0; i < k.selectedFiles; ++i)
            processor->selectedIds->add (juce::String (i + 1));

        processor->tableNeedsRefresh = false;
        // Light is the new value; 1 is the index of the Mood row in selectionPropertyRows.
        processor->syncFilterSelectionWithEditedValue ("Light", 1);

        EXPECT_EQ (processor->filterSelections[0]->joinIntoString ("|"), k.group) << k.what;
        // The key is looked up on the first child of the toggle state.
        EXPECT_EQ (processor->toggleButtonsState->getChildElement (0)->hasAttribute (SablecordAudioProcessor::filterSelectionKey ("Dark")),
                   k.selectionKept) << k.what;
        EXPECT_EQ (processor->tableNeedsRefresh.load(), k.table) << k.what;
        // The property row itself is changed by the caller.
        EXPECT_EQ ((*processor->selectionPropertyRows[1])[1], "Dark") << k.what;
    }
}

//==============================================================================
// The fast code against the literal rules on generated catalogues.
namespace
{
    // Draws catalogues and queries from a seeded juce::Random, so each seed yields the same
    // sequence and a failure can be replayed from its seed and round.
    struct Generator
    {
        explicit Generator (juce::int64 seed) : random (seed) {}

        juce::String pick (const juce::StringArray& from) { return from[random.nextInt (from.size())]; }
        // True for percent of the 100 values nextInt(100) can return.
        bool chance (int percent) { return random.nextInt (100) < percent; }

        literal::Catalogue catalogue()
        {
            static const juce::StringArray userIds { "att_A", "att_AB", "att_Mood", "att_Kit", "att_Key", "att_Note" };
            static const juce::StringArray types { "combo", "text", "multitext", "static", "" };
            // Flags mix 1 and 0 with an empty text and yes, so the rules meet flag text other than
            // 0 and 1. 1 is listed twice to make it the likeliest.
            static const juce::StringArray flags { "1", "1", "0", "", "yes" };

            literal::Catalogue c;
            c.columns = fixedColumns;

            // Each user column appears with a 70 percent chance, so attribute rows often name
            // columns the catalogue lacks.
            for (auto& id : userIds)
                if (chance (70))
                    c.columns.add (id);

            if (chance (10))
                c.columns.add ("att_A"); // a repeated name: only the first position is searched alone

            c.attributes = seedAttributes();

            // Each seed flag changes one time in five, which can make built-in columns filterable
            // or searchable.
            for (auto& a : c.attributes)
                for (int f = 4; f < 8; ++f)
                    if (chance (20))
                        a.set (f, pick (flags));

            // Zero to two attribute rows per user id, sometimes with a lower-case id. Their
            // display names collide with each other or with Type.
            for (auto& id : userIds)
                for (int copies = random.nextInt (3); --copies >= 0;)
                    c.attributes.push_back ({ chance (5) ? id.toLowerCase() : id, pick ({ "Mood", "Kit", "A", "", "Type" }),
                                              pick (types), "", pick (flags), pick (flags), pick (flags), pick (flags) });

            // Swaps two random attribute rows, possibly the same one, so a repeated id's first row
            // is not always the one created first.
            std::swap (c.attributes[(size_t) random.nextInt ((int) c.attributes.size())],
                       c.attributes[(size_t) random.nextInt ((int) c.attributes.size())]);

            // Up to 39 rows; a catalogue with none is possible.
            const auto rows = random.nextInt (40);

            for (int r = 0; r < rows; ++r)
            {
                juce::StringArray row;
                // One row in ten gets a length from zero cells up to two past the column count, so
                // short and over-long rows reach the rules.
                auto length = chance (10) ? random.nextInt (c.columns.size() + 3) : c.columns.size();

                for (int p = 0; p < length; ++p)
                    row.add (p == 0 ? juce::String (r * 3 + random.nextInt (3)) : cellText());

                c.rows.push_back (row);
            }

            return c;
        }

        juce::String cellText()
        {
            // Texts chosen to collide: case variants, digits for natural order, a column id and an
            // attribute name as values, blanks at either end, and letters outside ASCII. The empty
            // text is listed twice so empty cells are common.
            static const juce::StringArray texts {
                "", "", "a", "A", "b", "B", "ab", "Ab", "Kick", "kick 10", "Kick 9", "Audio WAV file", "Dark",
                "dark", "att_Mood", "Mood", "9", "10", " x", "x ",
                juce::CharPointer_UTF8 ("\xd0\x96\xd0\xb0\xd1\x80"),     // Cyrillic, upper and lower case
                juce::CharPointer_UTF8 ("\xd0\xb6\xd0\xb0\xd1\x80"),
                juce::CharPointer_UTF8 ("caf\xc3\xa9 Kick"),
            };
            return pick (texts);
        }

        literal::Query query (const literal::Catalogue& c)
        {
            literal::Query q;
            // Rule words include both in upper case, one in lower case, and an empty text.
            q.logicalOrAnd = pick ({ "OR", "AND", "or", "" });
            q.fromSearch = chance (40);
            q.searchAllAttributes = chance (50);

            // Search targets include all attributes, no name, a name matching nothing, and every
            // attribute's display name, duplicates included.
            juce::StringArray names { "All attributes", "", "Nothing" };

            for (auto& a : c.attributes)
                names.add (a[1]);

            q.selectedSearch = pick (names);
            // One search in five uses an empty text; the rest use the first one to four characters
            // of a cell text.
            q.searchString = chance (20) ? juce::String() : cellText().substring (0, 1 + random.nextInt (4));

            if (chance (20))
                q.searchString = q.searchString.toUpperCase();

            // Zero to three groups on random columns with zero to two values each, so groups
            // without values are common.
            for (int g = random.nextInt (4); --g >= 0;)
            {
                juce::StringArray group (pick (c.columns));

                for (int v = random.nextInt (3); --v >= 0;)
                    group.add (cellText());

                q.filterSelections.push_back (group);
            }

            return q;
        }

        juce::Random random;
    };
}

TEST_F (CatalogueRules, FastRulesGiveTheLiteralResultsOnGeneratedCatalogues)
{
    // Five seeds of 150 rounds each give 750 generated catalogues.
    for (juce::int64 seed : { 1, 2, 3, 17, 2024 })
    {
        Generator generate (seed);

        for (int round = 0; round < 150; ++round)
        {
            auto c = generate.catalogue();
            auto q = generate.query (c);
            const auto where = "seed " + juce::String (seed) + " round " + juce::String (round);

            // Both indexes, then the combo lists, then the shown rows, in the same order as the
            // single tests.
            install (c, q);
            processor->buildFilterValueIndex();
            processor->buildSearchValueIndex();
            processor->collectComboValues();
            processor->rebuildVisibleRows();

            ASSERT_EQ (indexText (processor->filterValueIndex), rowsText (literal::filterValueIndex (c))) << where;
            ASSERT_EQ (indexText (processor->searchValueIndex), rowsText (literal::searchValueIndex (c))) << where;

            literal::Rows lists;

            for (auto* list : processor->comboValueLists)
                lists.push_back (*list);

            ASSERT_EQ (rowsText (lists), rowsText (literal::comboValueLists (c.attributes, literal::searchValueIndex (c))))
                << where;
            // ASSERT stops at the first mismatch, and the printed seed and round locate it.
            ASSERT_EQ (rowsText (processor->shownRows), rowsText (literal::visibleRows (c, q))) << where;

            // applySearch then runs with the query's attribute and text, and its rows are compared
            // with literal::search under the query's all-attributes setting.
            processor->applySearch (q.selectedSearch, q.searchString);
            ASSERT_EQ (rowsText (processor->shownRows),
                       rowsText (literal::search (c, q.selectedSearch, q.searchString, q.searchAllAttributes))) << where;
        }
    }
}

// The answers must not depend on the process locale (the Standalone runs in "C", a host sets
// its own): each check runs under "C" and under a UTF-8 locale of the test process.
template <typename Check>
static void underEachProcessLocale (Check check)
{
    // setlocale with nullptr only reads the current setting. It is copied into a std::string
    // because the next setlocale call may overwrite the returned text.
    const std::string previous = std::setlocale (LC_CTYPE, nullptr);

    for (auto* name : { "C", "C.UTF-8" })
    {
        // A locale the system does not provide is skipped, so the check then runs under C only.
        if (std::setlocale (LC_CTYPE, name) == nullptr)
            continue;

        SCOPED_TRACE (name);
        check();
    }

    // Restores the setting read before the loop, so later tests run under the locale they started
    // with.
    std::setlocale (LC_CTYPE, previous.c_str());
}

// The same UTF-8 helper as the accent test's lambda, for tests outside the fixture.
static juce::String utf8 (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); }

TEST (IgnoreCaseFinder, AnswersAsTheFrameworksSearch)
{
    // Haystacks cover the empty text, partial and overlapping matches such as aab in aaab, texts
    // shorter than a needle, and letters outside ASCII.
    const juce::String haystacks[] = {
        "", "a", "Kick_01.wav", "KICK", "kIcK drum", "snare", "kic", "xkickx", "aaab",
        juce::CharPointer_UTF8 ("caf\xc3\xa9 Kick"), juce::CharPointer_UTF8 ("\xd0\x96\xd0\xb0\xd1\x80 kick"),
        juce::CharPointer_UTF8 ("\xc4\xb1nput"), // dotless i
    };
    const juce::String needles[] = {
        "", "k", "kick", "KICK", "aab", "ab", "kick drum", "wav", "x", "kickx", "nput", "input",
        juce::CharPointer_UTF8 ("\xd0\xb6\xd0\xb0\xd1\x80"), juce::CharPointer_UTF8 ("\xc3\x89"),
    };

    for (auto& needle : needles)
    {
        IgnoreCaseFinder finder (needle);

        // Every needle meets every haystack, and the framework's indexOfIgnoreCase gives the
        // expected answer.
        for (auto& haystack : haystacks)
            EXPECT_EQ (finder.isFoundIn (haystack), haystack.indexOfIgnoreCase (needle) >= 0)
                << "\"" << needle << "\" in \"" << haystack << "\"";
    }
}

TEST (IgnoreCaseFinder, IgnoresCaseForTheLettersOfEveryScript)
{
    // Unlike the test above, each answer is stated per case rather than taken from the framework.
    struct Case { juce::String needle, haystack; bool found; } cases[] = {
        { utf8 ("\xd0\xb1\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd"),                       // барабан
          utf8 ("\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd 01.wav"), true },         // Барабан 01.wav
        { utf8 ("\xd0\x91\xd0\x90\xd0\xa0"), utf8 ("\xd0\xb1\xd0\xb0\xd1\x80"), true },                  // БАР / бар
        { utf8 ("\xc3\xa9mile"), utf8 ("\xc3\x89MILE kick"), true },                                         // émile / ÉMILE
        { utf8 ("\xc3\xbc"), utf8 ("Gr\xc3\x9c\xc3\x9f" "e"), true },                                           // ü / GrÜße
        { utf8 ("\xc3\xbc"), "Grusse", false },
        { utf8 ("\xcf\x83"), utf8 ("\xce\xa3\xce\x91"), true },                                              // σ / ΣΑ
        { utf8 ("\xce\xa3"), utf8 ("\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82"), true },                 // Σ / λόγος (final sigma)
        { "k", utf8 ("\xe2\x84\xaa"), true },                                                                // the Kelvin sign
        { utf8 ("\xe4\xb8\xad"), utf8 ("\xe4\xb8\xad\xe6\x96\x87"), true },                               // 中 / 中文
        { "kick", utf8 ("\xc3\x9c" "ber KICK"), true },                                                          // ASCII needle after a non-ASCII letter
        { "ber", utf8 ("\xc3\x9c" "ber"), true },
        { "x", utf8 ("\xc3\xbc"), false },
        { utf8 ("\xc3\xa9"), "e", false },
        { "ab", juce::String::fromUTF8 ("xA\xff", 3), false },                                                  // bytes that are not UTF-8 end the text safely
        { "a", juce::String::fromUTF8 ("\xff" "A", 2), true },
    };

    // Every case runs once per available locale, so the same answer is required under C and under
    // UTF-8.
    underEachProcessLocale ([&]
    {
        for (auto& c : cases)
            EXPECT_EQ (IgnoreCaseFinder (c.needle).isFoundIn (c.haystack), c.found)
                << "\"" << c.needle << "\" in \"" << c.haystack << "\"";
    });
}

// Canonically equivalent texts are alike on both sides of the search, whatever the order of
// their marks; letters that are only case variants still fold as they did.
TEST (IgnoreCaseFinder, TextsWrittenInEitherFormAreAlike)
{
    struct Case { juce::String needle, haystack; bool found; } cases[] = {
        { utf8 ("\xc3\xa9t\xc3\xa9"), utf8 ("E\xcc\x81TE\xcc\x81 pad"), true },                  // été / ÉTÉ decomposed
        { utf8 ("e\xcc\x81t\xc3\xa9"), utf8 ("\xc3\x89t\xc3\xa9 pad"), true },                    // mixed forms
        { utf8 ("\xe1\xbb\x87"), utf8 ("Vie\xcc\xa3\xcc\x82t"), true },                          // ệ / e, dot below, circumflex
        { utf8 ("\xe1\xbb\x87"), utf8 ("Vie\xcc\x82\xcc\xa3t"), true },                          // the marks in the other order
        { utf8 ("e\xcc\x82\xcc\xa3"), utf8 ("Vi\xe1\xbb\x87t"), true },
        { utf8 ("\xed\x95\x9c"), utf8 ("\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab\xea\xb5\xad"), true }, // 한 / its jamo
        { utf8 ("\xce\xac"), utf8 ("\xe1\xbd\xb1\xce\xbd\xce\xb5\xce\xbc\xce\xbf\xcf\x82"), true }, // ά / ά (oxia)
        { utf8 ("\xce\x86"), utf8 ("\xce\xb1\xcc\x81"), true },                                    // Ά / α + acute
        { utf8 ("\xc3\xa5"), utf8 ("\xe2\x84\xab"), true },                                        // å / the angstrom sign
        { "k", utf8 ("\xe2\x84\xaa"), true },                                                      // the Kelvin sign
        { "e", utf8 ("e\xcc\x81"), false },                                                        // é holds no plain e
        { utf8 ("\xcc\x81"), utf8 ("e\xcc\x81"), false },                                          // nor a lone accent
        { utf8 ("\xc3\xa9"), utf8 ("e\xcc\x80"), false },                                          // é is not è
        { utf8 ("\xc3\xbc"), utf8 ("U\xcc\x88" "ber"), true },                                        // ü / Ü decomposed
        { "ab", juce::String::fromUTF8 ("xA\xcc\xff", 4), false },                                  // bytes that are not UTF-8
        { "a", juce::String::fromUTF8 ("\xcc\xff" "A", 3), true },
    };

    underEachProcessLocale ([&]
    {
        for (auto& c : cases)
            EXPECT_EQ (IgnoreCaseFinder (c.needle).isFoundIn (c.haystack), c.found)
                << "\"" << c.needle << "\" in \"" << c.haystack << "\"";
    });
}

//==============================================================================
TEST (TableRowSorter, NaturalOrderIgnoringCase)
{
    // columnId counts from 1 and reads cell columnId - 1. sign is the expected sign of the forward
    // comparison.
    struct Case { juce::StringArray a, b; int columnId; int sign; } cases[] = {
        { { "9" }, { "10" }, 1, -1 },
        { { "x", "Item 2" }, { "x", "Item 10" }, 2, -1 },
        { { "a" }, { "A" }, 1, 0 },
        { { "abc" }, { "ABD" }, 1, -1 },
        { { "9 bytes" }, { "10 bytes" }, 1, -1 },
        { { "x" }, { "x", "" }, 2, 0 },        // past the end compares as an empty text
        { { "x" }, { "x", "a" }, 2, -1 },
        { { "b" }, { "a" }, 0, 0 },            // column 0: no sort, every row equal
    };

    for (auto& c : cases)
    {
        // Reduces any result to -1, 0 or 1, so only the order is compared.
        auto sign = [] (int v) { return (v > 0) - (v < 0); };
        TableRowSorter forwards (c.columnId, true), backwards (c.columnId, false);

        EXPECT_EQ (sign (forwards.compareElements (c.a, c.b)), c.sign) << c.a.joinIntoString (",") << " / " << c.b.joinIntoString (",");
        // The backward sorter must give the opposite sign; an equal pair stays 0.
        EXPECT_EQ (sign (backwards.compareElements (c.a, c.b)), -c.sign) << c.a.joinIntoString (",");
        EXPECT_EQ (forwards.direction, 1);
        EXPECT_EQ (backwards.direction, -1);
    }
}

TEST (TableRowSorter, SortsRowsInPlaceAndKeepsEqualRowsInOrder)
{
    TextRows rows;

    // The last row has no second cell, which compares as empty text, so it sorts first going
    // forward.
    for (auto* size : { "10", "9", "item", "1", "Item", "100", "ITEM" })
        rows.add (new juce::StringArray ("id", size));

    rows.add (new juce::StringArray ("short"));

    sortRowsByColumn (rows, TableRowSorter (2, true));
    // item, Item and ITEM are equal and keep their insertion order both forward and backward, so
    // the backward result is not the forward list reversed.
    EXPECT_EQ (rowsText (rows), "short\nid|1\nid|9\nid|10\nid|100\nid|item\nid|Item\nid|ITEM");

    sortRowsByColumn (rows, TableRowSorter (2, false));
    EXPECT_EQ (rowsText (rows), "id|item\nid|Item\nid|ITEM\nid|100\nid|10\nid|9\nid|1\nshort");

    // A part of the rows only.
    sortRowsByColumn (rows.begin(), rows.begin() + 3, TableRowSorter (1, true));
    // The first three rows all hold id in column 1, so sorting them by it leaves their order
    // unchanged.
    EXPECT_EQ (rowsText (rows).substring (0, 24), "id|item\nid|Item\nid|ITEM\n");
}

TEST (NaturalOrder, AnswersAsTheFrameworksNaturalComparison)
{
    // Pieces that exercise every step: digit runs with and without leading zeros, runs of
    // blanks, letter case, punctuation, the end of a text, characters outside ASCII.
    const juce::StringArray pieces { "a", "A", "b", "Z", "_", ".", "-", " ", "  ", "\t", "0", "00", "007", "1", "9", "10",
                                     "099", "123", "x1", "Item", "item ", juce::CharPointer_UTF8 ("\xc3\xa9"),
                                     juce::CharPointer_UTF8 ("\xc3\x89"), juce::CharPointer_UTF8 ("\xd0\x96") };
    // The fixed seed makes the 400 random texts the same on every run.
    juce::Random random (7);
    juce::StringArray texts { "", " ", "9", "10", "Item 2", "Item 10", "a", "A" };

    for (int i = 0; i < 400; ++i)
    {
        juce::String text;

        for (int n = random.nextInt (6); --n >= 0;)
            text << pieces[random.nextInt (pieces.size())];

        texts.add (text);
    }

    NaturalOrder order;
    auto sign = [] (int v) { return (v > 0) - (v < 0); };
    int mismatches = 0;

    // Every ordered pair is compared, each text with itself included. Only the first nine
    // mismatches are reported, and the total is checked afterwards.
    for (auto& a : texts)
        for (auto& b : texts)
            if (sign (order.compare (a, b)) != sign (a.compareNatural (b, false)) && ++mismatches < 10)
                ADD_FAILURE() << "\"" << a << "\" vs \"" << b << "\"";

    EXPECT_EQ (mismatches, 0);
}

TEST (NaturalOrder, LettersOfEveryScriptAreLetters)
{
    // Symbols (emoji among them) before digits, digits before letters, letters of every script
    // ignoring case, by code point; digit runs by value after any letter.
    const juce::StringArray sorted {
        "_x",
        utf8 ("\xf0\x9f\x98\x80 smile"),                        // 😀 smile
        "50%",
        "apple",
        "Zebra",
        utf8 ("\xc3\x84rger"),                                   // Ärger
        utf8 ("\xc3\x89mile"),                                   // Émile
        utf8 ("\xc3\xa9mile 2"),                                 // émile 2
        utf8 ("\xc3\xa9mile 10"),
        utf8 ("\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd"),   // Барабан
        utf8 ("\xd0\xb6\xd0\xb0\xd1\x80"),                     // жар
        utf8 ("\xe4\xb8\xad\xe6\x96\x87"),                     // 中文
    };

    underEachProcessLocale ([&]
    {
        NaturalOrder order;
        auto sign = [] (int v) { return (v > 0) - (v < 0); };

        // Each pair is checked in both orders, so the expected sign is that of i - j.
        for (int i = 0; i < sorted.size(); ++i)
            for (int j = 0; j < sorted.size(); ++j)
                EXPECT_EQ (sign (order.compare (sorted[i], sorted[j])), sign (i - j)) << sorted[i] << " / " << sorted[j];

        EXPECT_EQ (order.compare (utf8 ("\xc3\x9c"), utf8 ("\xc3\xbc")), 0);     // Ü and ü
        EXPECT_EQ (order.compare (utf8 ("a\xe3\x80\x80\xe3\x80\x80" "b"), "a b"), 0); // ideographic blanks are blanks

        // Bytes that are not UTF-8 compare without reading past their text.
        auto broken = juce::String::fromUTF8 ("a\xf0", 2);
        // A text cut after a lead byte still equals a copy of itself and sorts before b.
        EXPECT_EQ (order.compare (broken, juce::String::fromUTF8 ("a\xf0", 2)), 0);
        EXPECT_LT (order.compare (broken, "b"), 0);
    });
}

TEST (TableRowSorter, SortsAsAStableSortWithTheFrameworksComparison)
{
    juce::Random random (11);
    const juce::StringArray pieces { "a", "B", "kick ", "Kick", " 9", "10", "010", "_", "x", juce::CharPointer_UTF8 ("\xc3\xa9") };

    for (int round = 0; round < 20; ++round)
    {
        TextRows rows;
        std::vector<juce::StringArray*> expected;

        for (int r = 0; r < 300; ++r)
        {
            juce::StringArray row { juce::String (r) };

            for (int n = random.nextInt (4); --n >= 0;)
                row.add (pieces[random.nextInt (pieces.size())] + pieces[random.nextInt (pieces.size())]);

            // expected holds the same row pointers in insertion order until the reference sort
            // reorders it.
            expected.push_back (rows.add (new juce::StringArray (row)));
        }

        // Rows have one to four cells, so higher column ids often read past a row's end, where the
        // cell is empty.
        const int columnId = 1 + random.nextInt (4);
        const bool forwards = random.nextBool();

        // The reference is std::stable_sort with the framework's natural comparison, its sign
        // flipped for a backward sort; equal rows keep insertion order.
        std::stable_sort (expected.begin(), expected.end(), [&] (const juce::StringArray* a, const juce::StringArray* b)
        {
            return (forwards ? 1 : -1) * (*a)[columnId - 1].compareNatural ((*b)[columnId - 1], false) < 0;
        });

        sortRowsByColumn (rows, TableRowSorter (columnId, forwards));

        for (int r = 0; r < rows.size(); ++r)
            ASSERT_EQ (rows[r], expected[(size_t) r]) << "round " << round << " row " << r;
    }
}
