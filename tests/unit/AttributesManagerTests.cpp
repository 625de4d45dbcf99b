#include "dialogs/AttributesManager.h"
#include "dialogs/VeiledDialogContainer.h"
#include "mainwindow/FilterPanel.h"
#include "mainwindow/LeftTabs.h"
#include "catalogue/SqlDatabase.h"
#include "support/CatalogueWindow.h"
#include "support/ReturnsAtOnce.h"

#include <thread>

using namespace testsupport;

namespace
{
    using Toggle = attributesWindowClass::ToggleButtonCustomComponent;
    using NameCell = attributesWindowClass::EditableTextCustomComponent;

    // Two files and the user attributes Alpha, Mood and Zed (shown everywhere), Mood with values.
    struct AttributesManager : CatalogueWindow
    {
        void SetUp() override
        {
            CatalogueWindow::SetUp();

            if (IsSkipped())
                return;

            addFile ("Kick");
            addFile ("Snare");

            for (auto* name : { "Alpha", "Mood", "Zed" })
                addAttribute ("att_" + juce::String (name), name);

            ASSERT_TRUE (runSql (catalogue.databaseFile(), "UPDATE mainTable SET att_Mood='Dark', att_Zed='z' WHERE id=1"));
            open();
        }

        void TearDown() override
        {
            CatalogueWindow::TearDown();
            // The manager's table sets this for the whole process; later tests expect the default.
            juce::Font::setDefaultMinimumHorizontalScaleFactor (defaultMinimumScale);
        }

        attributesWindowClass& openManager()
        {
            openVeiledDialog (*processor, processor->attributesManagerWindow, "Attributes Manager");
            pump (50);
            return manager();
        }

        attributesWindowClass& manager() { return processor->attributesManagerWindow->attributesWindow; }

        myFilterAttributesClass& filters()
        {
            return *dynamic_cast<myFilterAttributesClass*> (editor->leftPanel->getTabContentComponent (1));
        }

        int rowOf (const juce::String& attId) const
        {
            for (int i = 0; i < processor->attributeRows.size(); ++i)
                if ((*processor->attributeRows[i])[0] == attId)
                    return i;

            return -1;
        }

        Toggle* toggleCell (const juce::String& attId, int columnId)
        {
            return dynamic_cast<Toggle*> (manager().table.getCellComponent (columnId, rowOf (attId)));
        }

        NameCell* nameCell (const juce::String& attId)
        {
            return dynamic_cast<NameCell*> (manager().table.getCellComponent (2, rowOf (attId)));
        }

        // The attTable row as the file holds it: att_name, in_filter, in_table, in_att, in_search.
        juce::StringArray definition (const juce::String& attId)
        {
            juce::StringArray row;

            for (auto* column : { "att_name", "in_filter", "in_table", "in_att", "in_search" })
            {
                auto values = querySingleColumn (catalogue.databaseFile(),
                                                 "SELECT " + juce::String (column) + " FROM attTable WHERE att_id='" + attId + "'");
                row.add (values.isEmpty() ? "<none>" : values[0]);
            }

            return row;
        }

        juce::StringArray columnNames()
        {
            return querySingleColumn (catalogue.databaseFile(), "SELECT name FROM pragma_table_info('mainTable')");
        }

        // The filter panel's reload, then the other views' timers, as the running editor does.
        void settleViews()
        {
            filters().timerCallback();
            pumpUntil ([this] { return ! processor->tableNeedsRefresh && ! processor->searchNeedsRefresh; }, 3000);
            pump (100);
        }

        // The attributes the search bar offers, as its list shows them now.
        juce::StringArray searchListNames()
        {
            juce::StringArray names;
            auto& combo = *panel().searchBar.attributeCombo;

            for (int i = 0; i < combo.getNumItems(); ++i)
                names.add (combo.getItemText (i));

            return names;
        }

        // Picks an entry of the search list as a click does.
        void chooseInSearchList (const juce::String& attribute)
        {
            auto& combo = *panel().searchBar.attributeCombo;

            for (int i = 0; i < combo.getNumItems(); ++i)
                if (combo.getItemText (i) == attribute)
                    combo.setSelectedItemIndex (i, juce::sendNotificationSync);
        }

        // Chooses the attribute, types the text and presses Return.
        void searchIn (const juce::String& attribute, const juce::String& text)
        {
            auto& bar = panel().searchBar;
            chooseInSearchList (attribute);
            bar.searchEditor.setText (text, false);
            bar.textEditorReturnKeyPressed (bar.searchEditor);
        }

        // The filter panel first, then the search bar, as their timers do.
        void settleSearch()
        {
            filters().timerCallback();
            panel().searchBar.timerCallback();
            settleViews();
        }

        juce::String selectedSearch()
        {
            const juce::ScopedLock sl (processor->stateLock);
            return processor->selectedSearch;
        }

        // The search as the host state chunk holds it now: selectedsearch, searchstring,
        // fromsearch, searchcategory.
        juce::StringArray searchInChunk()
        {
            juce::MemoryBlock chunk;
            processor->getStateInformation (chunk);
            auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8,
                                                               (int) chunk.getSize() - 9));
            juce::StringArray values;

            for (auto* name : { "selectedsearch", "searchstring", "fromsearch", "searchcategory" })
                values.add (xml != nullptr ? xml->getStringAttribute (name, "<none>") : "<no chunk>");

            return values;
        }

        juce::StringArray mainTableColumnNames()
        {
            juce::StringArray names;
            auto& header = panel().table.getHeader();

            for (int i = 0; i < header.getNumColumns (true); ++i)
                names.add (header.getColumnName (header.getColumnIdOfIndex (i, true)));

            return names;
        }

        bool hasFilterGroup (const juce::String& attId)
        {
            const juce::ScopedLock sl (processor->stateLock);
            return processor->toggleButtonsState != nullptr && processor->toggleButtonsState->getChildByName (attId) != nullptr;
        }

        // Types into a name cell and commits it as Return does.
        void rename (const juce::String& attId, const juce::String& typed)
        {
            auto* cell = nameCell (attId);
            ASSERT_NE (cell, nullptr) << attId;
            cell->showEditor();
            ASSERT_NE (cell->getCurrentTextEditor(), nullptr);
            cell->getCurrentTextEditor()->setText (typed, false);
            cell->hideEditor (false);
        }

        //==============================================================================
        // The add dialog's controls while it shows.
        template <class Type>
        juce::Array<Type*> dialogControls()
        {
            juce::Array<Type*> found;

            if (auto* panel = manager().dialogPanel.get())
                for (auto* child : panel->getChildren())
                    if (auto* control = dynamic_cast<Type*> (child))
                        found.add (control);

            return found;
        }

        // Presses "Add New Attribute" as a click does: gives whether the dialog is up, with the
        // name field taking the keys, once the click has returned.
        bool clickAddNew()
        {
            return returnsWithItUp ([this] { manager().buttonClicked (&manager().addNewButton); },
                                    [this] { return addDialogIsUp(); },
                                    [this] { manager().buttonClicked (manager().dialogCancelButton.get()); });
        }

        bool addDialogIsUp()
        {
            auto* window = processor->attributesManagerWindow.get();
            auto fields = window != nullptr ? dialogControls<juce::TextEditor>() : juce::Array<juce::TextEditor*>();
            return window != nullptr && window->attributesWindow.isAddDialogOpen() && fields.size() == 1
                   && fields[0]->hasKeyboardFocus (false);
        }

        // Opens the add dialog; while it shows, whileOpen looks at it, then the name and the four
        // choices are entered and "Add" (or "Cancel") pressed. What "Add" asks is left for the
        // test to settle.
        void runAddDialog (const juce::String& name, std::vector<bool> shown, bool add = true,
                           std::function<void()> whileOpen = {})
        {
            ASSERT_TRUE (clickAddNew());

            if (whileOpen)
                whileOpen();

            auto& window = manager();

            if (auto fields = dialogControls<juce::TextEditor>(); fields.size() == 1)
                fields[0]->setText (name, false);

            auto boxes = dialogControls<juce::ComboBox>();

            for (size_t i = 0; i < shown.size() && (int) i < boxes.size(); ++i)
                boxes[(int) i]->setSelectedId (shown[i] ? 2 : 1, juce::dontSendNotification);

            window.buttonClicked ((add ? window.dialogAddButton : window.dialogCancelButton).get());
        }

        // The delete question of an attribute, up once the click on its button has returned.
        bool clickDelete (const juce::String& attId)
        {
            auto* cell = toggleCell (attId, 9);

            if (cell == nullptr)
                return false;

            answers->answerQuestions = false;
            return returnsWithItUp ([cell] { cell->buttonClicked (&cell->deleteButton); },
                                    [this] { return answers->questionUp(); },
                                    [this] { processor->messageBox->buttonClicked (&processor->messageBox->secondButton); });
        }

        const float defaultMinimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    };
}

//==============================================================================
TEST_F (AttributesManager, OpensOverTheVeilWithEveryAttributeInItsCells)
{
    auto& window = openManager();
    auto* container = processor->attributesManagerWindow.get();

    EXPECT_EQ (container->getParentComponent(), editor.get());
    EXPECT_EQ (container->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (window.getBounds(), editor->getLocalBounds().withSizeKeepingCentre (360, 470));
    EXPECT_EQ (window.table.getBounds(), juce::Rectangle<int> (5, 5, 350, 405));
    EXPECT_EQ (window.addNewButton.getBounds(), juce::Rectangle<int> (17, 425, 150, 30));
    EXPECT_EQ (window.closeButton.getBounds(), juce::Rectangle<int> (192, 425, 150, 30));
    EXPECT_EQ (window.addNewButton.getButtonText(), "Add New Attribute");
    EXPECT_EQ (window.closeButton.getButtonText(), "Close");

    // Fixed columns; the name gives way so that Delete fits beside the others.
    auto& header = window.table.getHeader();
    const std::pair<int, const char*> columns[] = { { 2, "Name" }, { 5, "In Filters" }, { 6, "In Table" },
                                                    { 7, "In Editor" }, { 8, "In Search" }, { 9, "Delete" } };
    ASSERT_EQ (header.getNumColumns (true), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (header.getColumnIdOfIndex (i, true), columns[i].first);
        EXPECT_EQ (header.getColumnName (columns[i].first), columns[i].second);
    }

    EXPECT_EQ (header.getColumnWidth (5) + header.getColumnWidth (6) + header.getColumnWidth (7)
                   + header.getColumnWidth (8) + header.getColumnWidth (9), 240);
    EXPECT_LE (header.getTotalWidth(), window.table.getVisibleContentWidth());
    EXPECT_GE (header.getColumnWidth (2), 50);

    EXPECT_EQ (window.getNumRows(), 13);

    // Built-ins: names painted, no editor, no delete button; the six fixed exclusions "N/A".
    const juce::StringArray excluded { "file_name", "full_path", "file_size", "duration", "comments", "addition_time" };

    for (auto* attribute : processor->attributeRows)
    {
        const auto attId = (*attribute)[0];
        SCOPED_TRACE (attId);
        const bool user = attId.startsWith ("att_");

        EXPECT_EQ (nameCell (attId) != nullptr, user);

        auto* filterCell = toggleCell (attId, 5);
        ASSERT_NE (filterCell, nullptr);

        if (excluded.contains (attId))
        {
            EXPECT_FALSE (filterCell->toggle.isEnabled());
            EXPECT_EQ (filterCell->toggle.getButtonText(), "N/A");
        }
        else
        {
            EXPECT_TRUE (filterCell->toggle.isEnabled());
            EXPECT_EQ (filterCell->toggle.getToggleState(), (*attribute)[4] == "1");
            EXPECT_EQ (filterCell->toggle.getTooltip(), "show / hide  \"" + (*attribute)[1] + "\" in Filters");
        }

        for (int column = 6; column <= 8; ++column)
        {
            auto* cell = toggleCell (attId, column);
            ASSERT_NE (cell, nullptr);
            EXPECT_TRUE (cell->toggle.isEnabled());
            EXPECT_EQ (cell->toggle.getToggleState(), (*attribute)[column - 1] == "1");
        }

        auto* deleteCell = toggleCell (attId, 9);
        ASSERT_NE (deleteCell, nullptr);
        EXPECT_EQ (deleteCell->deleteButton.isVisible(), user);
        EXPECT_EQ (deleteCell->deleteButton.getParentComponent() != nullptr, user);

        if (user)
        {
            EXPECT_EQ (deleteCell->deleteButton.getButtonText(), "delete");
            EXPECT_EQ (deleteCell->deleteButton.getTooltip(),
                       "Deleting \"" + (*attribute)[1] + "\". All values in this attribute will be deleted!");
            EXPECT_EQ (nameCell (attId)->getText(), (*attribute)[1]);
        }
    }

    EXPECT_EQ (toggleCell ("att_Mood", 8)->toggle.getTooltip(), "show / hide  \"Mood\" in Search");

    // "Close" hides the dialog.
    window.closeButton.triggerClick();
    pumpUntil ([container] { return ! container->isVisible(); });
    EXPECT_FALSE (container->isVisible());
    EXPECT_FALSE (container->isEnabled());
}

TEST_F (AttributesManager, EachSwitchWritesItsColumnAndFlagsTheViews)
{
    auto& window = openManager();

    struct Case
    {
        int column;
        int definitionEntry;
        bool filters, table, search, columns;
    } cases[] = {
        { 5, 1, true, false, false, false },   // in_filter
        { 6, 2, true, true, false, true },     // in_table
        { 7, 3, true, true, false, false },    // in_att
        { 8, 4, true, false, true, false },    // in_search
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.column);

        for (auto* expected : { "0", "1" })
        {
            processor->filtersNeedRefresh = false;
            processor->tableNeedsRefresh = false;
            processor->searchNeedsRefresh = false;
            processor->columnsChanged = false;

            auto* cell = toggleCell ("att_Mood", c.column);
            ASSERT_NE (cell, nullptr);
            // A click's handler, run at once so no timer clears the flags first.
            cell->toggle.setToggleState (! cell->toggle.getToggleState(), juce::sendNotificationSync);

            EXPECT_EQ (definition ("att_Mood")[c.definitionEntry], expected);
            EXPECT_EQ (processor->filtersNeedRefresh.load(), c.filters);
            // A filter section switched off takes its ticked values from the shown rows.
            const bool sectionGoes = c.column == 5 && juce::String (expected) == "0";
            EXPECT_EQ (processor->tableNeedsRefresh.load(), c.table || sectionGoes);
            EXPECT_EQ (processor->searchNeedsRefresh.load(), c.search);
            EXPECT_EQ (processor->columnsChanged.load(), c.columns);

            if (c.column == 5)
            {
                EXPECT_EQ (hasFilterGroup ("att_Mood"), juce::String (expected) == "1");
            }
        }
    }

    // Only Mood's row changed.
    EXPECT_EQ (definition ("att_Alpha"), texts ({ "Alpha", "1", "1", "1", "1" }));
    EXPECT_EQ (definition ("att_Mood"), texts ({ "Mood", "1", "1", "1", "1" }));
    EXPECT_EQ (window.getNumRows(), 13);
}

TEST_F (AttributesManager, ASwitchReachesTheMainTableAndTheFilterPanel)
{
    openManager();
    settleViews();
    ASSERT_FALSE (mainTableColumnNames().contains ("Channels"));
    ASSERT_FALSE (filters().sectionsPanel->getSectionNames().contains ("Channels"));
    ASSERT_TRUE (filters().sectionsPanel->getSectionNames().contains ("Mood"));

    toggleCell ("channels_count", 6)->toggle.triggerClick();
    toggleCell ("channels_count", 5)->toggle.triggerClick();
    toggleCell ("att_Mood", 5)->toggle.triggerClick();
    pump (50);
    settleViews();

    EXPECT_TRUE (mainTableColumnNames().contains ("Channels"));
    EXPECT_TRUE (filters().sectionsPanel->getSectionNames().contains ("Channels"));
    EXPECT_FALSE (filters().sectionsPanel->getSectionNames().contains ("Mood"));

    // The reloaded attributes show in the manager's cells when they are next made.
    manager().table.updateContent();
    EXPECT_TRUE (toggleCell ("channels_count", 6)->toggle.getToggleState());
    EXPECT_FALSE (toggleCell ("att_Mood", 5)->toggle.getToggleState());
}

TEST_F (AttributesManager, HidingAFilterSectionDropsItsTickedValuesFromTheShownRows)
{
    openManager();
    settleViews();

    // "Dark" ticked in Mood's section: only Kick shows.
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->updateFilterSelection ("newatt", "Dark", "att_Mood");
        processor->mirrorFilterSelections();
    }
    processor->filtersNeedRefresh = true;
    processor->tableNeedsRefresh = true;
    settleViews();
    ASSERT_EQ (shownIds(), texts ({ "1" }));

    // The section goes, and with it the only way to untick "Dark": the table shows every row.
    toggleCell ("att_Mood", 5)->toggle.triggerClick();
    pump (50);
    settleViews();

    EXPECT_FALSE (hasFilterGroup ("att_Mood"));
    EXPECT_FALSE (filters().sectionsPanel->getSectionNames().contains ("Mood"));
    EXPECT_EQ (shownIds(), texts ({ "1", "2" }));
}

TEST_F (AttributesManager, RenamingStoresACleanNewNameAndRefusesTakenOnes)
{
    auto& window = openManager();
    const auto long70 = juce::String::repeatedString ("n", 70);

    struct Case
    {
        juce::String typed, stored;
    } cases[] = {
        { "  Mood  ", "Mood" },      // its own name with blanks: unchanged
        { "   ", "Mood" },
        { "MOOD", "Mood" },          // its own name in other letter case: refused
        { "zed", "Mood" },           // another attribute's name in any letter case
        { "file name", "Mood" },     // a built-in name
        { " Energy ", "Energy" },
        { long70, long70.substring (0, 64) },
    };

    juce::String current = "Mood";

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        processor->filtersNeedRefresh = false;
        processor->columnsChanged = false;
        processor->tableNeedsRefresh = false;
        processor->searchNeedsRefresh = false;

        rename ("att_Mood", c.typed);

        EXPECT_EQ (definition ("att_Mood")[0], c.stored);
        EXPECT_EQ ((*processor->attributeRows[rowOf ("att_Mood")])[1], c.stored);

        // A stored name stays as typed in the label until the cell is made again; a refused
        // one gives way to the stored name. The tooltip always tells what is stored.
        const bool changed = c.stored != current;
        EXPECT_EQ (nameCell ("att_Mood")->getText(), changed ? c.typed : c.stored);
        EXPECT_EQ (nameCell ("att_Mood")->getTooltip(), c.stored);
        EXPECT_EQ (processor->filtersNeedRefresh.load(), changed);
        EXPECT_EQ (processor->columnsChanged.load(), changed);
        EXPECT_EQ (processor->tableNeedsRefresh.load(), changed);
        // The search list is renamed in place, without the search bar's reset.
        EXPECT_FALSE (processor->searchNeedsRefresh.load());
        current = c.stored;
    }

    EXPECT_EQ (definition ("att_Zed")[0], "Zed");
    EXPECT_FALSE (window.isTimerRunning());
}

TEST_F (AttributesManager, ARenameReachesTheSearchListAndTheSearchInForce)
{
    auto& bar = panel().searchBar;

    openManager();
    settleSearch();
    ASSERT_TRUE (searchListNames().contains ("Mood"));

    // A search in Mood is in force when Mood becomes Tone: it goes on finding Kick, and is kept
    // under the new name.
    searchIn ("Mood", "dark");
    settleSearch();
    ASSERT_EQ (shownIds(), texts ({ "1" }));

    rename ("att_Mood", "Tone");
    settleSearch();

    EXPECT_TRUE (searchListNames().contains ("Tone"));
    EXPECT_FALSE (searchListNames().contains ("Mood"));
    EXPECT_EQ (bar.attributeCombo->getText(), "Tone");
    EXPECT_EQ (shownIds(), texts ({ "1" }));

    // A new search in the renamed attribute finds its rows.
    searchIn ("Tone", "z");
    settleSearch();
    EXPECT_TRUE (shownIds().isEmpty());
    searchIn ("Tone", "dark");
    settleSearch();
    EXPECT_EQ (shownIds(), texts ({ "1" }));
    EXPECT_EQ (selectedSearch(), "Tone");
}

// Whether the entry chosen in the search list was searched or not, a rename shows in the list as
// soon as it is stored, and the entry stays chosen under its new name.
TEST_F (AttributesManager, ARenameShowsInTheSearchListAtOnceKeepingWhatIsChosen)
{
    struct Case
    {
        const char* attId;
        const char* name;
        const char* newName;
        bool searched;
    } cases[] = {
        { "att_Zed", "Zed", "Hue", false },
        { "att_Alpha", "Alpha", "Tint", true },
    };

    auto& bar = panel().searchBar;
    openManager();
    settleSearch();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.newName);
        searchIn ("File Name", "kick");
        settleSearch();
        ASSERT_EQ (shownIds(), texts ({ "1" }));

        chooseInSearchList (c.name);

        if (c.searched)
            bar.textEditorReturnKeyPressed (bar.searchEditor);

        ASSERT_EQ (bar.attributeCombo->getText(), juce::String (c.name));
        rename (c.attId, c.newName);

        // Before any view has refreshed.
        EXPECT_EQ (bar.attributeCombo->getText(), juce::String (c.newName));
        EXPECT_TRUE (searchListNames().contains (c.newName));
        EXPECT_FALSE (searchListNames().contains (c.name));

        settleSearch();
        EXPECT_EQ (bar.attributeCombo->getText(), juce::String (c.newName));
        EXPECT_EQ (selectedSearch(), juce::String (c.searched ? c.newName : "File Name"));
        EXPECT_EQ (bar.searchEditor.getText(), "kick");

        // Return searches the chosen entry.
        bar.textEditorReturnKeyPressed (bar.searchEditor);
        EXPECT_EQ (selectedSearch(), juce::String (c.newName));
    }
}

TEST_F (AttributesManager, RenamingAfterTheAttributesWereReloadedFindsTheRowById)
{
    openManager();
    juce::Component::SafePointer<NameCell> moodCell (nameCell ("att_Mood"));
    ASSERT_NE (moodCell, nullptr);
    const int builtRow = moodCell->row;

    // Alpha goes (another window, a job): the reload moves Mood and Zed up one row while the
    // cell still holds the row it was made for, which is now Zed's.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "DELETE FROM attTable WHERE att_id='att_Alpha'"));
    processor->loadAttributes();
    ASSERT_EQ (rowOf ("att_Zed"), builtRow);

    moodCell->showEditor();
    moodCell->getCurrentTextEditor()->setText ("Energy", false);
    moodCell->hideEditor (false);

    EXPECT_EQ (definition ("att_Mood")[0], "Energy");
    EXPECT_EQ (definition ("att_Zed")[0], "Zed");
    EXPECT_EQ ((*processor->attributeRows[rowOf ("att_Mood")])[1], "Energy");
    EXPECT_EQ ((*processor->attributeRows[rowOf ("att_Zed")])[1], "Zed");

    // Renamed to its own name in other letter case: the stored name again.
    moodCell->showEditor();
    moodCell->getCurrentTextEditor()->setText ("energy", false);
    moodCell->hideEditor (false);
    EXPECT_EQ (moodCell->getText(), "Energy");
    EXPECT_EQ (definition ("att_Mood")[0], "Energy");
}

TEST_F (AttributesManager, DeletingAsksFirstAndThenDropsTheColumnKeepingEveryRow)
{
    auto& window = openManager();
    settleViews();
    ASSERT_TRUE (mainTableColumnNames().contains ("Mood"));
    const auto rowsBefore = querySingleColumn (catalogue.databaseFile(), "SELECT id || '|' || file_name || '|' || att_Zed FROM mainTable ORDER BY id");

    // Cancelled: nothing changes.
    answers->answers = { 2 };
    toggleCell ("att_Mood", 9)->deleteButton.triggerClick();
    pumpUntil ([this] { return ! answers->asked.empty(); });
    pump (100);

    ASSERT_EQ (answers->asked.size(), 1u);
    EXPECT_EQ (answers->asked[0].title, "Deleting attribute \"Mood\"");
    EXPECT_EQ (answers->asked[0].message, "All values in this attribute will be deleted!");
    EXPECT_EQ (answers->asked[0].buttons, texts ({ "Confirm", "Cancel" }));
    EXPECT_TRUE (columnNames().contains ("att_Mood"));
    EXPECT_EQ (definition ("att_Mood")[0], "Mood");
    EXPECT_FALSE (window.isTimerRunning());

    // Confirmed: the job drops the column; ids and other values stay.
    answers->answers = { 1 };
    toggleCell ("att_Mood", 9)->deleteButton.triggerClick();
    answers->settle();
    pumpUntil ([this] { return ! columnNames().contains ("att_Mood"); });

    EXPECT_FALSE (columnNames().contains ("att_Mood"));
    EXPECT_EQ (definition ("att_Mood")[0], "<none>");
    EXPECT_EQ (storedIds(), texts ({ "1", "2" }));
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT id || '|' || file_name || '|' || att_Zed FROM mainTable ORDER BY id"),
               rowsBefore);
    EXPECT_TRUE (querySingleColumn (catalogue.databaseFile(),
                                    "SELECT name FROM sqlite_schema WHERE name LIKE 'temp%'").isEmpty());
    EXPECT_TRUE (answers->overlayTitles.contains ("Deleting attribute"));

    // The views reload; the manager shows one row fewer once the filter panel has reloaded
    // the attributes (how soon depends on the machine, so only the outcome is checked).
    settleViews();
    pumpUntil ([&] { return ! window.isTimerRunning(); });
    EXPECT_EQ (window.getNumRows(), 12);
    EXPECT_EQ (rowOf ("att_Mood"), -1);
    EXPECT_FALSE (mainTableColumnNames().contains ("Mood"));
    EXPECT_TRUE (mainTableColumnNames().contains ("Zed"));
    EXPECT_FALSE (hasFilterGroup ("att_Mood"));
    EXPECT_EQ (toggleCell ("att_Zed", 9)->attId, "att_Zed");

    panel().searchBar.timerCallback();
    EXPECT_FALSE (searchListNames().contains ("Mood"));
    EXPECT_TRUE (searchListNames().contains ("Zed"));
}

// Mood is deleted with a search run before: one in Mood ends as the bar's reset would end it,
// with the list back at "All attributes"; another stays in force.
struct SearchWhenDeleted
{
    const char* name;
    const char* attribute;
    const char* text;
    bool endedByFilterPanel;
    std::vector<const char*> chunkAfter;   // selectedsearch, searchstring, fromsearch, searchcategory
    const char* fieldAfter;
    std::vector<juce::String> shownAfter;

    friend void PrintTo (const SearchWhenDeleted& c, std::ostream* os) { *os << c.name; }
};

class AttributesManagerSearch : public AttributesManager,
                                public ::testing::WithParamInterface<SearchWhenDeleted>
{
};

TEST_P (AttributesManagerSearch, DeletingTheSearchedAttributeEndsItsSearchAndOnlyIt)
{
    const auto& c = GetParam();
    auto& bar = panel().searchBar;
    openManager();
    settleSearch();

    searchIn (c.attribute, c.text);
    settleSearch();

    if (c.endedByFilterPanel)
    {
        filters().buttonClicked (&filters().resetButton);
        settleSearch();
    }

    answers->answers = { 1 };
    toggleCell ("att_Mood", 9)->deleteButton.triggerClick();
    answers->settle();
    pumpUntil ([this] { return ! columnNames().contains ("att_Mood") && processor->modalJobsRunning.load() == 0; }, 10000);
    ASSERT_FALSE (columnNames().contains ("att_Mood"));

    // A host asking now gets the search as it is after the deletion.
    EXPECT_EQ (searchInChunk(), juce::StringArray (c.chunkAfter.data(), (int) c.chunkAfter.size()));

    settleSearch();
    EXPECT_EQ (shownIds(), juce::StringArray (c.shownAfter.data(), (int) c.shownAfter.size()));
    EXPECT_EQ (bar.searchEditor.getText(), juce::String (c.fieldAfter));
    EXPECT_EQ (bar.resetButton.isVisible(), juce::String (c.fieldAfter).isNotEmpty());
    EXPECT_FALSE (searchListNames().contains ("Mood"));
    EXPECT_NE (bar.attributeCombo->getSelectedId(), 0);
    EXPECT_EQ (bar.attributeCombo->getText(), juce::String (c.chunkAfter[0]));

    auto* window = processor->attributesManagerWindow.get();
    window->buttonClicked (&window->closeButton);
    pump (100);
    EXPECT_TRUE (writeScreenshot (*editor, "search-after-deleting-mood-" + juce::String (c.name) + ".png").isValid());
}

INSTANTIATE_TEST_SUITE_P (
    AttributesManager, AttributesManagerSearch,
    ::testing::Values (
        SearchWhenDeleted { "InMood", "Mood", "dark", false, { "All attributes", "", "1", "1" }, "", { "1", "2" } },
        SearchWhenDeleted { "InMoodEndedByTheFilterPanel", "Mood", "dark", true, { "All attributes", "", "0", "1" }, "", { "1", "2" } },
        SearchWhenDeleted { "InZed", "Zed", "z", false, { "Zed", "z", "1", "0" }, "z", { "1" } },
        SearchWhenDeleted { "InAllAttributes", "All attributes", "kick", false, { "All attributes", "kick", "1", "1" }, "kick", { "1" } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (AttributesManager, CellsRebuiltDuringTheQuestionStillDeleteTheAttributeAsked)
{
    auto& window = openManager();
    juce::Component::SafePointer<Toggle> cell (toggleCell ("att_Mood", 9));
    ASSERT_NE (cell, nullptr);

    // The manager's table is refreshed while the question waits, deleting the asking cell.
    answers->answerQuestions = false;
    juce::Timer::callAfterDelay (100, [this, &window]
    {
        window.table.updateContent();
        answers->answers = { 1 };
        answers->answerQuestions = true;
    });
    cell->buttonClicked (&cell->deleteButton);
    pumpUntil ([this] { return ! columnNames().contains ("att_Mood") && processor->modalJobsRunning.load() == 0; }, 10000);

    EXPECT_EQ (cell, nullptr);
    EXPECT_FALSE (columnNames().contains ("att_Mood"));
    EXPECT_TRUE (columnNames().contains ("att_Alpha"));

    // The manager reloads itself after the job: the row is gone (how soon depends on the
    // machine, so only the outcome is checked).
    settleViews();
    pumpUntil ([&] { return ! window.isTimerRunning(); });
    EXPECT_EQ (rowOf ("att_Mood"), -1);
}

TEST_F (AttributesManager, TheAddDialogAsksForANameAndFourChoices)
{
    auto& window = openManager();
    const auto columnsBefore = columnNames();

    auto lookAtTheForm = [&]
    {
        // Table and window buttons hidden, the panel placed, every choice on "yes".
        EXPECT_FALSE (window.table.isVisible());
        EXPECT_FALSE (window.addNewButton.isVisible());
        EXPECT_FALSE (window.closeButton.isVisible());
        EXPECT_EQ (window.dialogPanel->getBounds(), juce::Rectangle<int> (50, 0, 260, 400));

        auto labels = dialogControls<juce::Label>();
        ASSERT_EQ (labels.size(), 6);
        EXPECT_EQ (labels[0]->getName(), "att_header");
        EXPECT_EQ (labels[0]->getText(), " Adding New Attribute");
        EXPECT_EQ (labels[0]->getBounds(), juce::Rectangle<int> (60, 30, 200, 20));
        EXPECT_TRUE (labels[0]->getFont().isBold());

        const char* captions[] = { "Attribute name", "Show in Filters", "Show in Table", "Show in Editor", "Show in Search" };

        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (labels[i + 1]->getText(), captions[i]);
            EXPECT_EQ (labels[i + 1]->getBounds(), juce::Rectangle<int> (30, 60 + 50 * i, 200, 20));
        }

        auto fields = dialogControls<juce::TextEditor>();
        ASSERT_EQ (fields.size(), 1);
        EXPECT_EQ (fields[0]->getBounds(), juce::Rectangle<int> (30, 80, 200, 20));
        EXPECT_TRUE (fields[0]->isEmpty());

        auto boxes = dialogControls<juce::ComboBox>();
        ASSERT_EQ (boxes.size(), 4);

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (boxes[i]->getBounds(), juce::Rectangle<int> (30, 130 + 50 * i, 200, 20));
            EXPECT_EQ (boxes[i]->getText(), "yes");
            EXPECT_EQ (boxes[i]->getItemText (0), "no");
        }

        EXPECT_EQ (window.dialogAddButton->getButtonText(), "Add");
        EXPECT_EQ (window.dialogAddButton->getBounds(), juce::Rectangle<int> (20, 355, 100, 30));
        EXPECT_EQ (window.dialogCancelButton->getButtonText(), "Cancel");
        EXPECT_EQ (window.dialogCancelButton->getBounds(), juce::Rectangle<int> (140, 355, 100, 30));
    };

    // Cancel: nothing is created and the table is back.
    runAddDialog ("Tempo", { false, false, false, false }, false, lookAtTheForm);
    EXPECT_TRUE (window.table.isVisible());
    EXPECT_TRUE (window.addNewButton.isVisible());
    EXPECT_TRUE (window.closeButton.isVisible());
    EXPECT_FALSE (window.dialogPanel->isVisible());
    EXPECT_EQ (columnNames(), columnsBefore);
    EXPECT_TRUE (answers->asked.empty());
    EXPECT_FALSE (window.isTimerRunning());

    // A new opening starts afresh.
    runAddDialog ({}, {}, false, lookAtTheForm);
}

TEST_F (AttributesManager, AddingRefusesEmptyAndTakenNames)
{
    openManager();
    const auto columnsBefore = columnNames();

    struct Case
    {
        juce::String typed, title;
    } cases[] = {
        { "", "Incorrect name" },
        { "    ", "Incorrect name" },
        { "file name", "Name \"file name\" already exists" },
        { "  MOOD ", "Name \"MOOD\" already exists" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        answers->asked.clear();
        runAddDialog (c.typed, { true, true, true, true });
        answers->settle();

        ASSERT_EQ (answers->asked.size(), 1u);
        EXPECT_EQ (answers->asked[0].title, c.title);
        EXPECT_EQ (answers->asked[0].message, "");
        EXPECT_EQ (answers->asked[0].buttons, texts ({ "Ok" }));
        EXPECT_EQ (columnNames(), columnsBefore);
    }
}

TEST_F (AttributesManager, AnAddedAttributeGetsItsRowItsColumnAndItsFourFlags)
{
    auto& window = openManager();

    struct Case
    {
        juce::String typed, attId, name;
        std::vector<bool> shown;
        const char* flags[4];
        bool search, columns;
    } cases[] = {
        { "  Energy 2 ", "att_Energy", "Energy 2", { false, true, false, true }, { "0", "1", "0", "1" }, true, true },
        { "Key", "att_Key", "Key", { true, false, true, false }, { "1", "0", "1", "0" }, false, true },
        { "Tempo", "att_Tempo", "Tempo", { false, false, false, false }, { "0", "0", "0", "0" }, false, false },
    };

    int rows = window.getNumRows();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        processor->searchNeedsRefresh = false;
        processor->columnsChanged = false;
        processor->tableNeedsRefresh = false;

        // The handler returns right after setting the flags: no view's timer has run yet.
        runAddDialog (c.typed, c.shown);

        EXPECT_TRUE (answers->asked.empty());
        EXPECT_EQ (definition (c.attId), texts ({ c.name, c.flags[0], c.flags[1], c.flags[2], c.flags[3] }));
        EXPECT_TRUE (columnNames().contains (c.attId));
        EXPECT_TRUE (processor->rowsNeedReload.load());
        EXPECT_TRUE (processor->filtersNeedRefresh.load());
        EXPECT_EQ (processor->searchNeedsRefresh.load(), c.search);
        EXPECT_EQ (processor->columnsChanged.load(), c.columns);
        EXPECT_EQ (processor->tableNeedsRefresh.load(), c.columns);
        EXPECT_EQ (hasFilterGroup (c.attId), juce::String (c.flags[0]) == "1");

        // The manager waits for the filter panel's reload, then shows the new row.
        EXPECT_TRUE (window.isTimerRunning());
        EXPECT_EQ (window.getNumRows(), rows);
        settleViews();
        pumpUntil ([&] { return ! window.isTimerRunning(); });
        EXPECT_EQ (window.getNumRows(), ++rows);
        ASSERT_NE (nameCell (c.attId), nullptr);
        EXPECT_EQ (nameCell (c.attId)->getText(), c.name);
    }

    // Rows keep their ids; the new columns are empty.
    EXPECT_EQ (storedIds(), texts ({ "1", "2" }));
    EXPECT_EQ (stored ("att_Energy", "1"), "");
}

TEST_F (AttributesManager, TheAddDialogIsUpWhenItsButtonReturnsAndEachWayOutEndsIt)
{
    enum class Way { add, cancel, closeEditor };

    struct Case
    {
        const char* name;
        Way way;
        bool added;
    } cases[] = {
        { "Tempo", Way::add, true },
        { "Key", Way::cancel, false },
        { "Energy", Way::closeEditor, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& window = openManager();

        // The click returns with the form up, its name field taking the keys, and nothing asked.
        ASSERT_TRUE (clickAddNew());
        EXPECT_FALSE (window.table.isVisible());
        EXPECT_TRUE (answers->quiet());
        dialogControls<juce::TextEditor>()[0]->setText (c.name, false);

        if (c.way == Way::closeEditor)
        {
            juce::Component::SafePointer<juce::Component> form (window.dialogPanel.get());
            answers.reset();
            editor.reset();
            EXPECT_EQ (form, nullptr);
            EXPECT_EQ (processor->attributesManagerWindow, nullptr);
        }
        else
        {
            window.buttonClicked ((c.way == Way::add ? window.dialogAddButton : window.dialogCancelButton).get());
            EXPECT_FALSE (window.isAddDialogOpen());
            EXPECT_TRUE (window.table.isVisible());
        }

        pump (100);
        EXPECT_EQ (columnNames().contains ("att_" + juce::String (c.name)), c.added);
        EXPECT_EQ (definition ("att_" + juce::String (c.name))[0], c.added ? juce::String (c.name) : juce::String ("<none>"));
    }
}

TEST_F (AttributesManager, TheDeleteQuestionIsUpWhenItsClickReturnsAndOnlyConfirmDeletes)
{
    enum class Way { confirm, cancel, closeEditor };

    struct Case
    {
        const char* attId;
        Way way;
        bool deleted;
    } cases[] = {
        { "att_Alpha", Way::cancel, false },
        { "att_Alpha", Way::confirm, true },
        { "att_Zed", Way::closeEditor, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attId);
        openManager();
        ASSERT_TRUE (clickDelete (c.attId));
        EXPECT_EQ (processor->messageBox->titleText, "Deleting attribute \"" + juce::String (c.attId).fromFirstOccurrenceOf ("_", false, false) + "\"");
        EXPECT_TRUE (columnNames().contains (c.attId));

        answerOrCloseEditor (c.way == Way::confirm ? 1 : c.way == Way::cancel ? 2 : 0);

        EXPECT_EQ (columnNames().contains (c.attId), ! c.deleted);
        EXPECT_EQ (definition (c.attId)[0] == "<none>", c.deleted);
        EXPECT_EQ (columnNames().contains ("att_Mood"), true);
    }
}

// The host closes the editor, or destroys the instance, while the delete job waits for another
// writer: the column and its definition go together all the same, and nothing of the gone
// window is touched.
class AttributesManagerJob : public AttributesManager,
                             public ::testing::WithParamInterface<bool>
{
};

TEST_P (AttributesManagerJob, ClosingDuringTheDeleteJobLetsItsWriteEndWhole)
{
    const bool destroyInstance = GetParam();
    openManager();

    auto writer = std::make_shared<SqlConnection> (catalogue.databaseFile().getFullPathName());
    ASSERT_TRUE (writer->execute ("BEGIN IMMEDIATE"));

    ASSERT_TRUE (clickDelete ("att_Mood"));
    auto* box = processor->messageBox.get();
    box->buttonClicked (&box->firstButton);
    pumpUntil ([this] { return processor->modalJobsRunning.load() > 0; }, 2000);
    ASSERT_GT (processor->modalJobsRunning.load(), 0);

    processor->rowsNeedReload = false;
    answers.reset();
    editor.reset();

    // The other writer lets go while the instance (if it goes) waits for the job.
    std::thread release ([writer] { juce::Thread::sleep (300); writer->execute ("COMMIT"); });

    if (destroyInstance)
        processor.reset();
    else
        pumpUntil ([this] { return processor->modalJobsRunning.load() == 0; }, 10000);

    release.join();

    EXPECT_FALSE (columnNames().contains ("att_Mood"));
    EXPECT_EQ (definition ("att_Mood")[0], "<none>");
    EXPECT_TRUE (columnNames().contains ("att_Zed"));

    if (! destroyInstance)
    {
        // The views reload what the file holds once an editor shows them again.
        EXPECT_EQ (processor->modalJobsRunning.load(), 0);
        EXPECT_TRUE (processor->rowsNeedReload.load());
        EXPECT_TRUE (processor->runningJobs.empty());
    }
}

INSTANTIATE_TEST_SUITE_P (EditorOrInstance, AttributesManagerJob, ::testing::Values (false, true),
                          [] (const auto& testCase) { return testCase.param ? "InstanceDestroyed" : "EditorClosed"; });

TEST_F (AttributesManager, Screenshots)
{
    auto& window = openManager();
    pump (100);

    auto shot = writeScreenshot (*editor, "attributes-manager.png");
    const auto bounds = window.getBoundsInParent();
    ASSERT_TRUE (shot.isValid());
    // The black ground inside the frame.
    EXPECT_EQ (shot.getPixelAt (bounds.getX() + 1, bounds.getBottom() - 60).getARGB(), 0xff000000u);

    runAddDialog ("Energy", { true, false, true, true }, false, [&]
    {
        // The typed name and a choice show in the picture.
        dialogControls<juce::TextEditor>()[0]->setText ("Energy", false);
        dialogControls<juce::ComboBox>()[1]->setSelectedId (1, juce::dontSendNotification);
        pump (100);
        EXPECT_TRUE (writeScreenshot (*editor, "attributes-manager-add.png").isValid());
    });
}
