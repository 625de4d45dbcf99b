/*
 * Tests the FILTERS tab of the plugin editor against a small catalogue built fresh for each test.
 * SetUp adds three text attributes, marks file_size for the filters, writes six short WAV files
 * with set Genre and Mood values, and then creates the processor; `open()` builds an editor, shows
 * it and switches to tab 1. The helpers find value rows by walking the component tree and click
 * them as a user would. After each click they wait until the rebuild has destroyed the clicked row
 * and cleared `filtersNeedRefresh`, then call the main panel's timer directly so `shownRows` is
 * recomputed. Row counts are checked against SQL `COUNT` queries on the same database, and later
 * tests cover header clicks, stored section openness and row layout at several window sizes.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/ChangingAttsThread.h"
#include "core/PluginProcessor.h"
#include "mainwindow/FilterPanel.h"
#include "mainwindow/FilterValueRow.h"
#include "mainwindow/PluginEditor.h"
#include "support/EditorOnScreen.h"
#include "support/JobRunner.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace
{
    // The tests need a real desktop, so SetUp skips instead of failing when no primary display
    // exists.
    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // Depth-first recursion adds every descendant that casts to Type, in child order rather than
    // screen order. The parent itself is never added, and `found` is appended to without being
    // cleared.
    template <typename Type>
    void findAll (juce::Component& parent, juce::Array<Type*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<Type*> (child))
                found.add (c);

            findAll (*child, found);
        }
    }

    // Genre: Rock x2, Jazz x1, Snare (live) x1. Mood: a x3, a b x1, kick_01 x1. Empty: nothing.
    // File Size is marked for the filters but never gets a section.
    struct FilterPanelTest : ::testing::Test
    {
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "needs a display";

            const auto db = catalogue.databaseFile();
            addAttribute ("att_Genre", "Genre");
            addAttribute ("att_Mood", "Mood");
            addAttribute ("att_Empty", "Empty");
            ASSERT_TRUE (runSql (db, "UPDATE attTable SET in_filter='1' WHERE att_id='file_size'"));

            // Rows 5 and 6 have a blank Genre and row 6 a blank Mood; the expected rows count only
            // non-blank values, so Genre shows 4 files and Mood 5.
            const char* genres[] = { "Rock", "Rock", "Jazz", "Snare (live)", "", "" };
            const char* moods[]  = { "a", "a", "a", "a b", "kick_01", "" };

            // The UPDATE matches `id=i+1`, so it relies on the six inserts getting ids 1 to 6 in
            // order on a table that starts empty.
            for (int i = 0; i < 6; ++i)
            {
                auto file = writeSineWav (folder.file ("f" + juce::String (i) + ".wav"), 0.05);
                // Every row has the same type text, which becomes the Type section's single value
                // with a count of 6.
                ASSERT_TRUE (insertCatalogueRow (db, texts ({ "f" + juce::String (i), file.getFullPathName(), "10",
                                                               "Audio WAV file", "2024-05-01 10:00:00", "00:00.050" })));
                ASSERT_TRUE (runSql (db, "UPDATE mainTable SET att_Genre='" + juce::String (genres[i]) + "', att_Mood='"
                                             + juce::String (moods[i]) + "' WHERE id=" + juce::String (i + 1)));
            }

            // The processor is made only after the schema and rows are complete, so its first load
            // sees all three attribute columns.
            processor = catalogue.makeProcessor();
            ASSERT_TRUE (processor->databaseReady);
        }

        void TearDown() override
        {
            // The editor goes before the processor it was created from.
            editor.reset();
            processor.reset();
            // The table sets this for the whole process; later tests expect the default.
            juce::Font::setDefaultMinimumHorizontalScaleFactor (defaultMinimumScale);
        }

        // This is captured when the fixture is constructed, before any editor exists, so TearDown
        // puts back the value from before the test.
        const float defaultMinimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();

        // The column name in `mainTable` and the `att_id` in `attTable` are the same string, with
        // all four flags set to '1'. An ASSERT failure here returns only from this helper, not
        // from SetUp.
        void addAttribute (const juce::String& attId, const juce::String& name)
        {
            const auto db = catalogue.databaseFile();
            ASSERT_TRUE (runSql (db, "ALTER TABLE mainTable ADD " + attId + " TEXT"));
            ASSERT_TRUE (runSql (db, "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('"
                                         + attId + "','" + name + "','text','1','1','1','1')"));
        }

        // `createEditor` returns the base editor type, hence the downcast. Pumping after the tab
        // switch lets layout and any pending rebuild run before the panel is used.
        myFilterAttributesClass& open()
        {
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditor()));
            showOnDesktop (*editor);
            editor->leftPanel->setCurrentTabIndex (1);
            pump (20);
            return filters();
        }

        // The content of tab 1 is read again on each call rather than kept.
        myFilterAttributesClass& filters()
        {
            return *dynamic_cast<myFilterAttributesClass*> (editor->leftPanel->getTabContentComponent (1));
        }

        // name -> caption of every value row of the sections panel, in panel order.
        juce::StringArray rowsOf (juce::PropertyPanel& panel)
        {
            juce::Array<myBooleanPropertyComponent*> rows;
            findAll (panel, rows);
            // `findAll` gives tree order, so rows are sorted by their top edge in panel
            // coordinates. `stable_sort` keeps tree order for equal tops. Each entry reads like
            // "att_Mood_1=a b (1)", where the part before '=' is the button's name and the rest is
            // its caption.
            std::stable_sort (rows.begin(), rows.end(), [&] (auto* a, auto* b)
            {
                return panel.getLocalArea (a, a->getLocalBounds()).getY() < panel.getLocalArea (b, b->getLocalBounds()).getY();
            });
            juce::StringArray result;

            for (auto* row : rows)
                result.add (row->button.getName() + "=" + row->button.getButtonText());

            return result;
        }

        // The caption includes the count, so a lookup needs "Rock (2)", not "Rock". The first
        // exact match is returned, or nullptr when none is found.
        myBooleanPropertyComponent* row (const juce::String& caption, bool inSelected = false)
        {
            juce::Array<myBooleanPropertyComponent*> rows;
            findAll (inSelected ? *filters().selectedPanel : *filters().sectionsPanel, rows);

            for (auto* r : rows)
                if (r->button.getButtonText() == caption)
                    return r;

            return nullptr;
        }

        // Clicks a value row as the user does; the rebuild runs after the click, then the table's refresh.
        void click (const juce::String& caption, bool inSelected = false)
        {
            auto* r = row (caption, inSelected);
            ASSERT_NE (r, nullptr) << caption;
            // The SafePointer turns null once the clicked row is deleted, which is how the wait
            // below sees the rebuild.
            juce::Component::SafePointer<juce::Component> clicked (r);
            // `triggerClick` goes through the button's normal click handling, the same path as a
            // mouse click.
            r->button.triggerClick();
            // The row goes with the rebuild that follows its click.
            pumpUntil ([&] { return clicked == nullptr && ! processor->filtersNeedRefresh; });
            ASSERT_EQ (clicked, nullptr) << caption;
            // The table is only brought up to date by the main panel's timer, so it is run here
            // instead of waiting for it.
            refreshTable();
        }

        void refreshTable()
        {
            // Calling the timer callback directly makes the table update happen at a known point
            // in the test.
            editor->mainPanel->timerCallback();
        }

        // Genre is gone from the file with Mood's "a" ticked; the views reload the rows. Every
        // later column keeps its name, the tick stays and the table shows Mood's values under Mood.
        void reloadAndExpectMoodKeptWithoutGenre (bool columnsFlagged)
        {
            // `columnsFlagged` separates a deletion this processor made itself (true) from one it
            // did not hear about (false). The other three flags are set as a row reload would set
            // them.
            processor->columnsChanged = columnsFlagged;
            processor->filtersNeedRefresh = true;
            processor->tableNeedsRefresh = true;
            processor->rowsNeedReload = true;
            // The filter panel rebuilds before the table refresh, in the order the tests use
            // elsewhere.
            filters().timerCallback();
            refreshTable();

            auto& panel = filters();
            EXPECT_EQ (panel.sectionsPanel->getSectionNames(), texts ({ "Type", "Mood", "Empty" }));
            EXPECT_EQ (rowsOf (*panel.sectionsPanel),
                       texts ({ "type_1=Audio WAV file (6)",
                                "att_Mood_1=a b (1)", "att_Mood_2=a (3)", "att_Mood_3=kick_01 (1)",
                                "att_Empty_1=no attributes" }));

            // Each selected entry holds the attribute id, the value and then "value_count", as in
            // "a_3".
            ASSERT_EQ (processor->selectedFilterEntries.size(), 1);
            EXPECT_EQ (*processor->selectedFilterEntries[0], texts ({ "att_Mood", "a", "a_3" }));
            EXPECT_EQ (rowsOf (*panel.selectedPanel), texts ({ "att_Mood_1=a (3)" }));

            // The tick saved with the host's project stays too.
            {
                // `toggleButtonsState` is read under `stateLock`. The Mood child holding exactly
                // one attribute means exactly one saved tick.
                const juce::ScopedLock sl (processor->stateLock);
                auto* mood = processor->toggleButtonsState->getChildByName ("att_Mood");
                ASSERT_NE (mood, nullptr);
                EXPECT_EQ (mood->getNumAttributes(), 1);
            }

            EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Mood='a'"));

            auto& header = editor->mainPanel->table.getHeader();
            juce::StringArray headerNames;

            // Passing false counts hidden columns too, so Genre must be absent from every column,
            // not just the visible ones.
            for (int i = 0; i < header.getNumColumns (false); ++i)
                headerNames.add (header.getColumnName (header.getColumnIdOfIndex (i, false)));

            EXPECT_FALSE (headerNames.contains ("Genre"));
            ASSERT_TRUE (headerNames.contains ("Mood"));

            // Column ids are 1-based while each shown row is indexed from 0, so a Mood column with
            // id 5 reads element 4.
            const int moodColumn = header.getColumnIdOfIndex (headerNames.indexOf ("Mood"), false);

            for (int r = 0; r < processor->shownRows.size(); ++r)
                EXPECT_EQ ((*processor->shownRows[r])[moodColumn - 1], "a") << r;
        }

        // Returns the first cell of `SELECT COUNT(*)` with the given WHERE clause.
        int sqlCount (const juce::String& condition)
        {
            return querySingleColumn (catalogue.databaseFile(), "SELECT COUNT(*) FROM mainTable WHERE " + condition)[0].getIntValue();
        }

        // Members are destroyed in reverse order, so the editor and processor go before the
        // catalogue and its folder.
        TempFolder folder;
        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
        std::unique_ptr<SablecordProcessorEditor> editor;
    };
}

//==============================================================================
TEST_F (FilterPanelTest, SectionsListEachFilterableAttributesValuesWithCountsInNaturalOrder)
{
    auto& panel = open();

    // Type is the only seed attribute marked for filters; File Size is marked but never a section.
    EXPECT_EQ (panel.sectionsPanel->getSectionNames(), texts ({ "Type", "Genre", "Mood", "Empty" }));
    // Each name's suffix is the row's 1-based position within its section. Empty, having no
    // values, gets one placeholder row.
    EXPECT_EQ (rowsOf (*panel.sectionsPanel),
               texts ({ "type_1=Audio WAV file (6)",
                        "att_Genre_1=Jazz (1)", "att_Genre_2=Rock (2)", "att_Genre_3=Snare (live) (1)",
                        // the sort runs over "a_3" and "a b_1": the blank comes first
                        "att_Mood_1=a b (1)", "att_Mood_2=a (3)", "att_Mood_3=kick_01 (1)",
                        "att_Empty_1=no attributes" }));
    // The placeholder is disabled, so it cannot be ticked.
    EXPECT_FALSE (row ("no attributes")->button.isEnabled());

    // Nothing ticked: no buttons, no "Selected" section.
    EXPECT_FALSE (panel.resetButton.isVisible());
    EXPECT_FALSE (panel.selectedPanel->isVisible());
    // With the Selected section hidden, the sections panel starts at the top of the tab.
    EXPECT_EQ (panel.sectionsPanel->getY(), 0);

    // Index 1 is Genre because Type comes first. The counts list starts with "00" and the values
    // list with the attribute id, and then both follow the same value order.
    ASSERT_EQ (processor->filterSectionCounts.size(), 4);
    EXPECT_EQ (*processor->filterSectionCounts[1], texts ({ "00", "Jazz_1", "Rock_2", "Snare (live)_1" }));
    EXPECT_EQ (*processor->filterSectionValues[1], texts ({ "att_Genre", "Jazz", "Rock", "Snare (live)" }));
}

// Letters of every script are letters, whatever the process locale: after digits and among A-Z
// by code point, not before them as punctuation.
TEST_F (FilterPanelTest, ValuesOfEveryScriptSortAsLetters)
{
    const char* genres[] = { "zebra", "\xc3\x89mile", "apple", "50%", "\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd",
                             "\xc3\x84rger" };

    // All six rows are overwritten, including the two blank ones, so Genre ends up with six
    // distinct values, each counted once.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE (runSql (catalogue.databaseFile(), "UPDATE mainTable SET att_Genre='" + juce::String (juce::CharPointer_UTF8 (genres[i]))
                                                           + "' WHERE id=" + juce::String (i + 1)));

    open();
    // After the attribute id, the six values must appear in this order.
    EXPECT_EQ (*processor->filterSectionValues[1],
               texts ({ "att_Genre", "50%", "apple", "zebra", juce::CharPointer_UTF8 ("\xc3\x84rger"), juce::CharPointer_UTF8 ("\xc3\x89mile"),
                        juce::CharPointer_UTF8 ("\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd") }));
}

TEST_F (FilterPanelTest, TickingNarrowsTheTableToTheSqlCountAndTheSwitchChoosesAllOrOne)
{
    auto& panel = open();
    // Without this refresh, `shownRows` would not yet reflect the table before any tick.
    refreshTable();
    EXPECT_EQ (processor->shownRows.size(), 6);

    click ("Rock (2)");
    EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Genre='Rock'"));
    EXPECT_TRUE (row ("Rock (2)")->button.getToggleState());
    EXPECT_TRUE (panel.resetButton.isVisible());
    EXPECT_TRUE (panel.selectedPanel->isVisible());
    EXPECT_EQ (rowsOf (*panel.selectedPanel), texts ({ "att_Genre_1=Rock (2)" }));
    // Once something is ticked, the Selected section sits above the sections.
    EXPECT_GT (panel.sectionsPanel->getY(), panel.selectedPanel->getBottom());

    // Values holding " (" and "_" tick by their own text.
    click ("kick_01 (1)");
    // In the Selected section the suffix follows the row's position there, so kick_01 is
    // `att_Mood_2` there but `att_Mood_3` among the sections.
    EXPECT_EQ (rowsOf (*panel.selectedPanel), texts ({ "att_Genre_1=Rock (2)", "att_Mood_2=kick_01 (1)" }));

    // Caption "AND" (stored "OR"): every ticked value required.
    EXPECT_EQ (panel.logicalSwitch.getButtonText(), "AND");
    EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Genre='Rock' AND att_Mood='kick_01'"));

    // Clicking swaps the caption to "OR" and the stored value to "AND". The caption and the stored
    // value always name opposite words.
    panel.logicalSwitch.triggerClick();
    pumpUntil ([&] { return panel.logicalSwitch.getButtonText() == "OR"; });
    refreshTable();
    {
        const juce::ScopedLock sl (processor->stateLock);
        EXPECT_EQ (processor->logicalOrAnd, "AND");
    }
    EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Genre='Rock' OR att_Mood='kick_01'"));

    // Unticking in the "Selected" section removes that selection.
    click ("Rock (2)", true);
    // With only kick_01 left ticked, the switch no longer changes the count.
    EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Mood='kick_01'"));
    EXPECT_FALSE (row ("Rock (2)")->button.getToggleState());

    // Ticking a value and unticking it again, under OR, brings the count back to the kick_01 rows
    // alone.
    click ("Snare (live) (1)");
    EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Genre='Snare (live)' OR att_Mood='kick_01'"));
    click ("Snare (live) (1)");
    EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Mood='kick_01'"));
}

TEST_F (FilterPanelTest, ResetClearsEveryTickAndEndsTheTextSearch)
{
    auto& panel = open();
    click ("Rock (2)");
    click ("a (3)");
    // Setting `fromSearch` directly stands for a text search that is still active when Reset is
    // pressed.
    processor->fromSearch = true;

    panel.resetButton.triggerClick();
    // The Reset button hides when its rebuild has finished, so that is what the test waits for.
    pumpUntil ([&] { return ! panel.resetButton.isVisible(); });
    refreshTable();

    EXPECT_TRUE (processor->selectedFilterEntries.isEmpty());
    EXPECT_FALSE (processor->fromSearch);
    EXPECT_EQ (processor->shownRows.size(), 6);
    EXPECT_FALSE (panel.selectedPanel->isVisible());

    // A cleared group keeps only its first element, the attribute id, as test 309 relies on.
    for (auto* group : processor->filterSelections)
        EXPECT_EQ (group->size(), 1) << (*group)[0];
}

TEST_F (FilterPanelTest, UntickingAValueSpelledLikeItsAttributeKeepsTheGroup)
{
    // Row 5 had a blank Genre; now its value is the same text as the group's leading attribute id.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "UPDATE mainTable SET att_Genre='att_Genre' WHERE id=5"));
    open();

    click ("att_Genre (1)");
    EXPECT_EQ (processor->shownRows.size(), 1);
    // Unticking must remove the value only, not the group's first element, which has the same
    // text.
    click ("att_Genre (1)");

    bool groupKept = false;

    for (auto* group : processor->filterSelections)
        groupKept = groupKept || (*group)[0] == "att_Genre";

    EXPECT_TRUE (groupKept);
    // A later tick in the same attribute still filters, which shows the group survived.
    click ("Jazz (1)");
    EXPECT_EQ (processor->shownRows.size(), sqlCount ("att_Genre='Jazz'"));
}

TEST_F (FilterPanelTest, TicksOfValuesNoLongerCataloguedAreDropped)
{
    open();
    click ("Jazz (1)");
    ASSERT_EQ (processor->selectedFilterEntries.size(), 1);

    // The only Jazz file is removed behind the panel's back, so the flags and timer below stand
    // for the next reload.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "DELETE FROM mainTable WHERE att_Genre='Jazz'"));
    processor->rowsNeedReload = true;
    processor->filtersNeedRefresh = true;
    filters().timerCallback();

    EXPECT_TRUE (processor->selectedFilterEntries.isEmpty());
    // The row is rebuilt without Jazz, and its saved tick is dropped with it.
    EXPECT_EQ (row ("Jazz (1)"), nullptr);

    for (auto* group : processor->filterSelections)
        EXPECT_EQ (group->size(), 1) << (*group)[0];
}

TEST_F (FilterPanelTest, DeletingAnAttributeKeepsTheLaterSectionsAndTheirTicks)
{
    open();
    click ("a (3)");
    ASSERT_EQ (processor->shownRows.size(), 3);

    // What the Attributes Manager does after its question.
    {
        // The job runs to completion inside this scope, before the views reload.
        ChangingAttsThread job ("Deleting attribute", processor.get(), "att_Genre", {}, "delAtt");
        ASSERT_TRUE (runToEnd (job));
    }

    // True here because this processor made the deletion itself and knows the columns changed.
    reloadAndExpectMoodKeptWithoutGenre (true);
    writeScreenshot (*editor, "filters-after-attribute-delete.png");
}

TEST_F (FilterPanelTest, AnotherInstanceDeletingAColumnKeepsTheLaterSectionsAndTheirTicks)
{
    open();
    click ("a (3)");

    // Another instance on the same catalogue deletes Genre; this one then reloads its rows
    // (after an add of its own, say), without knowing of the deletion.
    ASSERT_TRUE (SablecordAudioProcessor::dropAttribute (catalogue.databaseFile().getFullPathName(), "att_Genre"));
    reloadAndExpectMoodKeptWithoutGenre (false);
}

TEST_F (FilterPanelTest, WithNoFilterableAttributeStaleSelectedEntriesAreCleared)
{
    auto& panel = open();
    click ("Rock (2)");
    ASSERT_FALSE (processor->selectedFilterEntries.isEmpty());

    // With no attribute marked for the filters, not even Type gets a section.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "UPDATE attTable SET in_filter='0'"));
    processor->filtersNeedRefresh = true;
    panel.timerCallback();

    // The old tick would otherwise refer to a section that no longer exists.
    EXPECT_TRUE (processor->selectedFilterEntries.isEmpty());
    EXPECT_FALSE (panel.sectionsPanel->isVisible());
    EXPECT_FALSE (panel.selectedPanel->isVisible());
    EXPECT_FALSE (panel.resetButton.isVisible());
}

//==============================================================================
namespace
{
    // Section headers carry the section title as their component name; the first descendant with a
    // matching name is returned, or nullptr.
    juce::Component* header (juce::PropertyPanel& panel, const juce::String& name)
    {
        juce::Array<juce::Component*> all;
        findAll (panel, all);

        for (auto* c : all)
            if (c->getName() == name)
                return c;

        return nullptr;
    }
}

TEST_F (FilterPanelTest, ASingleClickOnAHeaderTogglesItOnceWhereverItLands)
{
    auto& panel = open();
    // Sections start open, so each click below is checked against the state just before it.
    const int genre = panel.sectionsPanel->getSectionNames().indexOf ("Genre");
    ASSERT_TRUE (panel.sectionsPanel->isSectionOpen (genre));

    // On the open/close box (the framework's own section toggles on release there) and on the title.
    for (int x : { 8, 60 })
    {
        auto* h = header (*panel.sectionsPanel, "Genre");
        ASSERT_NE (h, nullptr);
        const bool before = panel.sectionsPanel->isSectionOpen (genre);
        // Both clicks use y 8, inside the header, at x 8 and at x 60.
        clickAt (*h, { x, 8 });
        EXPECT_NE (panel.sectionsPanel->isSectionOpen (genre), before) << "x " << x;
        pump (600); // past the double-click time
    }

    // A click on a value row is no header press.
    auto* jazz = row ("Jazz (1)");
    ASSERT_NE (jazz, nullptr);
    // The stored openness string is shared with the processor, so it is read under `stateLock`.
    const auto stored = [this] { const juce::ScopedLock sl (processor->stateLock); return processor->propertyPanelOpenness; };
    const auto before = stored();
    // A value-row click starts a rebuild, which the test waits out before comparing the stored
    // openness.
    clickAt (*jazz, { 60, 9 });
    pumpUntil ([this] { return ! processor->filtersNeedRefresh; });
    EXPECT_EQ (stored(), before);
}

TEST_F (FilterPanelTest, SectionOpennessIsStoredAndComesBackInTheNextWindow)
{
    auto& panel = open();
    auto* h = header (*panel.sectionsPanel, "Mood");
    ASSERT_NE (h, nullptr);
    // One click on the Mood title closes Mood and writes the openness string.
    clickAt (*h, { 60, 8 });

    juce::String stored;
    {
        const juce::ScopedLock sl (processor->stateLock);
        stored = processor->propertyPanelOpenness;
    }
    // It is stored as one line of XML with its declaration and a PROPERTYPANELSTATE element.
    EXPECT_TRUE (stored.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (stored.contains ("PROPERTYPANELSTATE"));
    EXPECT_FALSE (stored.containsChar ('\n'));

    // Only the editor is destroyed; the processor keeps the string, and the new editor reads it
    // when it opens.
    editor.reset();
    auto& again = open();
    const auto names = again.sectionsPanel->getSectionNames();
    EXPECT_FALSE (again.sectionsPanel->isSectionOpen (names.indexOf ("Mood")));
    EXPECT_TRUE (again.sectionsPanel->isSectionOpen (names.indexOf ("Genre")));

    // A rebuild keeps it too; a text that is no XML opens everything.
    processor->filtersNeedRefresh = true;
    again.timerCallback();
    EXPECT_FALSE (again.sectionsPanel->isSectionOpen (names.indexOf ("Mood")));

    {
        const juce::ScopedLock sl (processor->stateLock);
        // Text that does not parse as XML leaves every section open after the next rebuild.
        processor->propertyPanelOpenness = "<not xml";
    }
    processor->filtersNeedRefresh = true;
    again.timerCallback();
    EXPECT_TRUE (again.sectionsPanel->isSectionOpen (names.indexOf ("Mood")));
}

TEST_F (FilterPanelTest, ValueRowsSpanThePanelFromTheFirstShowingAtAnySize)
{
    // The tab shown at the start, the window's size, and whether the rows were rebuilt while
    // the FILTERS tab was hidden.
    struct Case { int storedTab; const char* size; bool rebuiltWhileHidden; } cases[] = {
        { 0, "1100, 700", false },
        { 0, "905, 600", false },
        { 0, "1500, 950", false },
        { 1, "1100, 700", false },
        { 0, "1100, 700", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedTab) + " " + c.size + (c.rebuiltWhileHidden ? " rebuilt" : ""));
        // Both values are set before `createEditor`, so the new window starts on that tab and at
        // that size, given as "width, height".
        processor->selectedTab = c.storedTab;
        {
            const juce::ScopedLock sl (processor->stateLock);
            processor->editorSize = c.size;
        }

        editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditor()));
        showOnDesktop (*editor);

        // This rebuild runs while tab 0 is showing, so the FILTERS tab is still hidden.
        if (c.rebuiltWhileHidden)
        {
            processor->filtersNeedRefresh = true;
            filters().timerCallback();
        }

        editor->leftPanel->setCurrentTabIndex (1);
        pump (20);

        juce::Array<myBooleanPropertyComponent*> rows;
        findAll (*filters().sectionsPanel, rows);
        ASSERT_FALSE (rows.isEmpty());

        for (auto* r : rows)
        {
            // The caption takes the whole row, so "Snare (live) (1)" shows whole.
            EXPECT_GT (r->getWidth(), 150) << r->button.getButtonText();
            // The button fills the row except for its last pixel column.
            EXPECT_EQ (r->button.getBounds(), juce::Rectangle<int> (0, 0, r->getWidth() - 1, r->getHeight()))
                << r->button.getButtonText();
        }

        // Screenshots are taken for the first three cases only, with names such as "1100x700".
        if (c.storedTab == 0 && ! c.rebuiltWhileHidden)
            writeScreenshot (*editor, "filters-first-showing-" + juce::String (c.size).removeCharacters (" ").replace (",", "x") + ".png");
    }
}

TEST_F (FilterPanelTest, Screenshot)
{
    open();
    click ("Rock (2)");
    click ("a (3)");
    // The extra pumping lets the last rebuild and repaint settle before the capture.
    pump (100);

    EXPECT_TRUE (writeScreenshot (*editor, "filters-tab.png").isValid());
}
