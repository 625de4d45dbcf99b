/*
 * Tests the main panel that the editor builds around the sample catalogue. The fixture first
 * writes five rows over real files into the catalogue database, then makes a processor and loads
 * its views. Its open method puts the editor on the desktop so components receive real mouse hits.
 * Helpers read the processor's shownRows, whose column 0 holds the row id, and its shared state
 * under stateLock. Other helpers drive the panel's timer, keys and header clicks directly. Because
 * the editor can be closed and reopened, and a processor can be rebuilt from its state chunk,
 * several tests check what survives between windows and host reloads.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PluginProcessor.h"
#include "core/ThreadWithProgressBar.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/PluginEditor.h"
#include "mainwindow/PreviewPlayer.h"
#include "support/JobRunner.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace
{
    // A missing primary display means no window can be shown, and SetUp uses this to skip the
    // tests.
    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // Builds a press-style event at position on target, with target as both event and originating
    // component; the press position matches the current one and the event is never marked as
    // dragged.
    juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &target, &target, now, position, now, 1, false };
    }

    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    // A click on a header column as the mouse makes it: enter, press, release.
    void clickHeaderColumn (juce::TableHeaderComponent& header, int columnId)
    {
        // Passing true counts only visible columns, which matches the visible index
        // getColumnPosition takes.
        const auto area = header.getColumnPosition (header.getIndexOfColumnId (columnId, true));
        const auto centre = area.getCentre().toFloat();

        // The enter comes before the press and release so the header sees the click the way the
        // mouse would produce it.
        header.mouseEnter (mouseEvent (header, centre, {}));
        header.mouseDown (mouseEvent (header, centre, leftButton));
        header.mouseUp (mouseEvent (header, centre, leftButton));
        pumpMessages (30); // the header tells its listeners asynchronously
    }

    // Five catalogue rows over real files. Ids follow the insertion order, 1 to 5.
    struct MainPanelTest : ::testing::Test
    {
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "needs a display";

            // Every row gets the same addition time, so that column never decides an order.
            const juce::String time ("2024-05-01 10:00:00");
            // File sizes 100, 9, 10, 2 and 1000 make a sort by text differ from a sort by number.
            // The names include "Kick 10" and "kick 9" to test case and number handling.
            addRow ({ "Kick 10", writeSineWav (folder.file ("kick10.wav"), 0.3).getFullPathName(), "100", "Audio WAV file", time, "00:00.300" });
            addRow ({ "kick 9", writeSineWav (folder.file ("kick9.wav"), 0.3).getFullPathName(), "9", "Audio WAV file", time, "00:00.300" });
            addRow ({ "Snare", writeSineWav (folder.file ("snare.wav"), 0.3).getFullPathName(), "10", "Audio WAV file", time, "00:00.300" });
            folder.file ("readme.txt").replaceWithText ("not audio");
            // Its type starts with a lowercase "audio" and it has no duration. The preview tests
            // use it as a row that is not played.
            addRow ({ "Readme", folder.file ("readme.txt").getFullPathName(), "2", "audio Unknown Format", time, "" });
            addRow ({ "Ambience", writeSineWav (folder.file ("ambience.wav"), 0.3).getFullPathName(), "1000", "Audio WAV file", time, "00:00.300" });

            // ASSERT_TRUE here ends SetUp when the database is not ready, so no test body then
            // runs on it.
            processor = catalogue.makeProcessor();
            ASSERT_TRUE (processor->databaseReady);
            loadCatalogueViews (*processor);
        }

        // The editor is reset before the processor that created it, so it is never left pointing
        // at a destroyed processor.
        void TearDown() override
        {
            editor.reset();
            processor.reset();
        }

        void addRow (const juce::StringArray& texts)
        {
            ASSERT_TRUE (insertCatalogueRow (catalogue.databaseFile(), texts));
        }

        // Creates a new editor each time, replacing any open one, and returns its main panel.
        // Alerts are dismissed after showing so none blocks the test.
        TableDemoComponent& open()
        {
            // On screen like a host's window (mouse events need a window to hit).
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditor()));
            editor->setTopLeftPosition (20, 20);
            editor->addToDesktop (0);
            editor->setVisible (true);
            dismissAlerts();
            return *editor->mainPanel;
        }

        void close() { editor.reset(); }

        TableDemoComponent& panel() { return *editor->mainPanel; }

        // Ids in display order, which reflects the current sort and search.
        juce::StringArray shownIds() const
        {
            juce::StringArray ids;

            for (auto* row : processor->shownRows)
                ids.add ((*row)[0]);

            return ids;
        }

        // Ids of the selected rows in table order, found by mapping each selected row index
        // through shownRows.
        juce::StringArray selectedIds()
        {
            juce::StringArray ids;
            auto& table = panel().table;

            for (int i = 0; i < table.getNumSelectedRows(); ++i)
                ids.add ((*processor->shownRows[table.getSelectedRow (i)])[0]);

            return ids;
        }

        // Returns -1 when the id is not shown, for example after a search filters it out.
        int rowOfId (const juce::String& id) const
        {
            for (int i = 0; i < processor->shownRows.size(); ++i)
                if ((*processor->shownRows[i])[0] == id)
                    return i;

            return -1;
        }

        // The preview file name is shared state, so it is read under stateLock.
        juce::String currentFile() const
        {
            const juce::ScopedLock sl (processor->stateLock);
            return processor->currentFileInThumb;
        }

        // Sends the key straight to the panel as if it came from the table, and expects the panel
        // to consume it.
        void press (int keyCode, juce::ModifierKeys mods = {})
        {
            EXPECT_TRUE (panel().keyPressed (juce::KeyPress (keyCode, mods, 0), &panel().table));
        }

        // Sets the refresh flag and runs one timer tick synchronously. The assertion proves that
        // the tick refreshed the table.
        void refreshNow()
        {
            processor->tableNeedsRefresh = true;
            panel().timerCallback();
            ASSERT_FALSE (processor->tableNeedsRefresh);
        }

        TempFolder folder;
        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
        std::unique_ptr<SablecordProcessorEditor> editor;
    };

    // Lets expected id lists be written inline for comparison with the helpers above.
    juce::StringArray ids (std::initializer_list<juce::String> items) { return texts (items); }
}

//==============================================================================
TEST_F (MainPanelTest, LaysItsPartsOutAtTheDefaultEditorSize)
{
    auto& p = open();
    // Main column: search bar 27 + table 484 + resizer 5 + player 101 + keyboard 50 = 667, the
    // panel's height. The right column is 673 high, the panel's 667 plus the 6 it starts above.
    ASSERT_EQ (p.getBounds(), juce::Rectangle<int> (236, 5, 859, 667));

    // Right column 224 wide (preferences 590 + 5 + 210 share the 859 pixels), from 6 above the panel.
    EXPECT_EQ (p.rightPanel.getBounds(), juce::Rectangle<int> (635, -6, 224, 673));
    EXPECT_EQ (p.panelResizer.getBounds(), juce::Rectangle<int> (630, -6, 5, 673));

    // Main column 630 wide: search bar, table, bar, player and keyboard stacked over 667.
    EXPECT_EQ (p.searchBar.getBounds(), juce::Rectangle<int> (0, 0, 630, 27));
    EXPECT_EQ (p.table.getBounds(), juce::Rectangle<int> (0, 27, 630, 484));
    EXPECT_EQ (p.columnResizer.getBounds(), juce::Rectangle<int> (0, 511, 630, 5));
    EXPECT_EQ (processor->thumbnailComp->getParentComponent(), &p);
    EXPECT_EQ (processor->thumbnailComp->getBounds(), juce::Rectangle<int> (0, 516, 630, 101));
    EXPECT_EQ (processor->keyboardComponent->getParentComponent(), &p);
    EXPECT_EQ (processor->keyboardComponent->getBounds(), juce::Rectangle<int> (0, 617, 630, 50));

    // In the right panel: the settings button's place and the attribute panel below it.
    EXPECT_EQ (p.settingsButton.getParentComponent(), &p.rightPanel);
    EXPECT_EQ (p.settingsButton.getBounds(), juce::Rectangle<int> (0, 8, 200, 22));
    ASSERT_NE (p.attributePanel, nullptr);
    EXPECT_EQ (p.attributePanel->getParentComponent(), &p.rightPanel);
    EXPECT_EQ (p.attributePanel->getBounds(), juce::Rectangle<int> (0, 33, 224, 640));

    // Logo and version in the top right corner.
    EXPECT_EQ (p.logoImage.getBoundsInParent(), juce::Rectangle<int> (724, 0, 119, 24));
    EXPECT_EQ (p.versionLabel.getBounds(), juce::Rectangle<int> (832, 8, 27, 15));
    EXPECT_EQ (p.versionLabel.getName(), "ver");
    EXPECT_EQ (p.versionLabel.getText(), "1.1.6");

    // The search bar's own layout at width 630.
    auto& bar = p.searchBar;
    // The search editor ends at 635, past the 630-wide bar.
    EXPECT_EQ (bar.searchIcon->getBounds(), juce::Rectangle<int> (2, 3, 41, 20));
    EXPECT_EQ (bar.attributeCombo->getBounds(), juce::Rectangle<int> (45, 0, 189, 23));
    EXPECT_EQ (bar.searchEditor.getBounds(), juce::Rectangle<int> (239, 0, 396, 23));

    // The keyboard plays the range 24 to 127.
    EXPECT_EQ (processor->keyboardComponent->getRangeStart(), 24);
    EXPECT_EQ (processor->keyboardComponent->getRangeEnd(), 127);
}

TEST_F (MainPanelTest, TableShowsTheColumnsMarkedForTheTable)
{
    auto& p = open();
    auto& header = p.table.getHeader();

    // Six visible columns with ids 2 to 7, in this order, each 100 wide.
    ASSERT_EQ (header.getNumColumns (true), 6);
    const char* titles[] = { "File Name", "Fullpath", "File Size", "Type", "Addition Time", "Duration" };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (header.getColumnIdOfIndex (i, true), i + 2);
        EXPECT_EQ (header.getColumnName (i + 2), titles[i]);
        EXPECT_EQ (header.getColumnWidth (i + 2), 100);
    }

    EXPECT_EQ (p.getNumRows(), 5);
    EXPECT_EQ (p.table.getRowHeight(), 18);
    EXPECT_EQ (p.table.getHeaderHeight(), 18);

    // A cell's tooltip names its column; an empty cell has none.
    EXPECT_EQ (p.getCellTooltip (rowOfId ("3"), 4), "File Size: 10");
    EXPECT_EQ (p.getCellTooltip (rowOfId ("4"), 7), "");
    EXPECT_EQ (p.getCellTooltip (99, 2), "");

    // A right click on the header offers no menu.
    juce::PopupMenu menu;
    header.addMenuItems (menu, 2);
    EXPECT_EQ (menu.getNumItems(), 0);
}

TEST_F (MainPanelTest, AnEmptyTableSaysWhyItIsEmpty)
{
    {
        auto& p = open();
        // With rows shown there is nothing to explain.
        EXPECT_EQ (p.emptyTableText(), "");
    }

    // A search that matches nothing: the catalogue holds rows.
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->searchString = "no such sample";
    }
    // fromSearch makes the refresh apply the search, so the empty table is blamed on the filters
    // and not on the catalogue.
    processor->fromSearch = true;
    processor->searchAllAttributes = true;
    refreshNow();
    EXPECT_EQ (panel().getNumRows(), 0);
    EXPECT_EQ (panel().emptyTableText(), "No files match with selected filters");

    // The words are drawn in dim lightgrey over the table's middle.
    const auto shot = panel().createComponentSnapshot (panel().table.getBounds());
    int dimPixels = 0;

    // Scans a 20-pixel band around the table's vertical middle for pixels whose red channel
    // exceeds 0x60; more than 20 of them show that the text was drawn.
    for (int y = shot.getHeight() / 2 - 10; y < shot.getHeight() / 2 + 10; ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            if (shot.getPixelAt (x, y).getRed() > 0x60)
                ++dimPixels;

    EXPECT_GT (dimPixels, 20);

    // An empty catalogue (a new window loads what the file holds).
    close();
    // Cleared so the new window explains emptiness by the catalogue and not by a search.
    processor->fromSearch = false;
    // The rows are deleted from the database file while no window is open, so the next open loads
    // an empty catalogue.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "DELETE FROM mainTable"));
    EXPECT_EQ (open().emptyTableText(), "Drop files here");
}

TEST_F (MainPanelTest, AHeaderClickSortsNaturallyAndASecondClickReverses)
{
    auto& p = open();
    auto& header = p.table.getHeader();
    EXPECT_EQ (p.sortColumnId, 0);
    EXPECT_TRUE (p.sortForwards);
    EXPECT_EQ (shownIds(), ids ({ "1", "2", "3", "4", "5" }));   // catalogue order before any sort

    // File Size: 2, 9, 10, 100, 1000 by value, not by characters.
    clickHeaderColumn (header, 4);
    // Ascending size: id 4 (2), 2 (9), 3 (10), 1 (100), 5 (1000).
    EXPECT_EQ (shownIds(), ids ({ "4", "2", "3", "1", "5" }));
    EXPECT_EQ (p.sortColumnId, 4);
    EXPECT_TRUE (p.sortForwards);

    clickHeaderColumn (header, 4);
    EXPECT_EQ (shownIds(), ids ({ "5", "1", "3", "2", "4" }));
    EXPECT_FALSE (p.sortForwards);

    // File Name ignores case and compares numbers by value: "kick 9" before "Kick 10".
    clickHeaderColumn (header, 2);
    // The second sort stays descending: Snare, Readme, Kick 10, kick 9, Ambience gives 3, 4, 1, 2,
    // 5, and reversed that is 5, 2, 1, 4, 3.
    EXPECT_EQ (shownIds(), ids ({ "5", "2", "1", "4", "3" }));

    // The header's state, sort included, is stored as it changes.
    const juce::ScopedLock sl (processor->stateLock);
    // The header state is saved as each change happens, and the sort column is part of it.
    EXPECT_EQ (processor->tableHeaderState, header.toString());
    EXPECT_TRUE (processor->tableHeaderState.contains ("sortedCol=\"2\""));
}

TEST_F (MainPanelTest, TheSelectionSurvivesASortAndARefresh)
{
    auto& p = open();
    p.table.selectRow (rowOfId ("2"));
    p.table.selectRow (rowOfId ("5"), false, false);
    EXPECT_EQ (selectedIds(), ids ({ "2", "5" }));
    // The processor keeps the selected ids both as a list and as comma-terminated text.
    EXPECT_EQ (*processor->selectedIds, ids ({ "2", "5" }));
    {
        const juce::ScopedLock sl (processor->stateLock);
        EXPECT_EQ (processor->selectedRowIds, "2,5,");
    }

    clickHeaderColumn (p.table.getHeader(), 4);
    EXPECT_EQ (selectedIds(), ids ({ "2", "5" }));
    // The table's anchor row follows id 5 to its new row after the sort, so arrow keys continue
    // from there.
    EXPECT_EQ (p.table.getLastRowSelected(), rowOfId ("5"));   // the keys go on from the last one

    // Scattered rows come back as they were, reversed order or not.
    p.table.selectRow (rowOfId ("4"));
    p.table.selectRow (rowOfId ("3"), false, false);
    p.table.selectRow (rowOfId ("5"), false, false);
    // Descending size puts 4 and 3 after 5, so the selection reads 5, 3, 4 in table order.
    clickHeaderColumn (p.table.getHeader(), 4);
    EXPECT_EQ (shownIds(), ids ({ "5", "1", "3", "2", "4" }));
    EXPECT_EQ (selectedIds(), ids ({ "5", "3", "4" }));
    // This click returns to ascending order before the refresh below.
    clickHeaderColumn (p.table.getHeader(), 4);
    p.table.selectRow (rowOfId ("2"));
    p.table.selectRow (rowOfId ("5"), false, false);

    // A plain refresh keeps rows, order and selection.
    refreshNow();
    EXPECT_EQ (shownIds(), ids ({ "4", "2", "3", "1", "5" }));
    EXPECT_EQ (selectedIds(), ids ({ "2", "5" }));

    // A search keeping only the kicks: the selected row that stays visible stays selected, sorted.
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->searchString = "kick";
    }
    processor->fromSearch = true;
    processor->searchAllAttributes = true;
    // Only the two kick rows match. In ascending size, kick 9 (9) comes before Kick 10 (100). Id 5
    // is filtered out, so only id 2 stays selected.
    refreshNow();
    EXPECT_EQ (shownIds(), ids ({ "2", "1" }));
    EXPECT_EQ (selectedIds(), ids ({ "2" }));
    EXPECT_EQ (*processor->selectedIds, ids ({ "2" }));   // the last kept id is gone: no stale ids
}

TEST_F (MainPanelTest, ARefreshLeavingNothingSelectedClearsThePreviewUnlessLockedOrFromTheBrowser)
{
    auto& p = open();
    const juce::MouseEvent click = mouseEvent (p.table, {}, leftButton);

    struct Case { bool locked, fromBrowser, cleared; };
    // Only the unlocked case with no browser selection is expected to clear the preview.
    const Case cases[] = { { false, false, true }, { true, false, false }, { false, true, false } };

    for (auto& c : cases)
    {
        processor->lockCurrentFile = false;
        p.table.selectRow (rowOfId ("1"));
        // A click on row id 1 loads kick10.wav, so each case starts with a file in the player.
        p.cellClicked (rowOfId ("1"), 2, click);
        ASSERT_EQ (currentFile(), folder.file ("kick10.wav").getFullPathName());

        processor->lockCurrentFile = c.locked;
        processor->selectFromBrowser = c.fromBrowser;
        // Deselecting all rows before the refresh leaves nothing selected afterwards.
        p.table.deselectAllRows();
        refreshNow();
        EXPECT_EQ (currentFile().isEmpty(), c.cleared) << c.locked << c.fromBrowser;
    }

    // Both flags are reset so later code sees the defaults.
    processor->lockCurrentFile = false;
    processor->selectFromBrowser = false;
}

TEST_F (MainPanelTest, UpDownAndShiftMoveTheSelectionOverFiveRows)
{
    auto& p = open();
    auto selectedRows = [&p]
    {
        juce::Array<int> rows;

        for (int i = 0; i < p.table.getNumSelectedRows(); ++i)
            rows.add (p.table.getSelectedRow (i));

        return rows;
    };

    // Nothing selected: Down selects the second row and previews it.
    press (juce::KeyPress::downKey);
    EXPECT_EQ (selectedRows(), juce::Array<int> ({ 1 }));
    EXPECT_EQ (currentFile(), folder.file ("kick9.wav").getFullPathName());

    press (juce::KeyPress::upKey);
    EXPECT_EQ (selectedRows(), juce::Array<int> ({ 0 }));
    EXPECT_EQ (currentFile(), folder.file ("kick10.wav").getFullPathName());

    press (juce::KeyPress::upKey);                           // stays on the first row
    EXPECT_EQ (selectedRows(), juce::Array<int> ({ 0 }));

    // Shift extends without previewing.
    press (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
    press (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selectedRows(), juce::Array<int> ({ 0, 1, 2 }));
    EXPECT_EQ (currentFile(), folder.file ("kick10.wav").getFullPathName());

    // Row 3 is the readme row, whose lowercase "audio" type means it is not previewed.
    press (juce::KeyPress::downKey);                         // from the last selected row, alone
    EXPECT_EQ (selectedRows(), juce::Array<int> ({ 3 }));
    EXPECT_EQ (currentFile(), "");                           // "audio Unknown Format" clears the player

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);                         // stays on the last row
    EXPECT_EQ (selectedRows(), juce::Array<int> ({ 4 }));
    EXPECT_EQ (currentFile(), folder.file ("ambience.wav").getFullPathName());

    // Keys other than the arrows are left to other handlers.
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('a'), &p.table));

    // An empty table selects and previews nothing.
    processor->shownRows.clear();
    p.shownRowCount = 0;
    p.table.updateContent();
    p.table.deselectAllRows();
    press (juce::KeyPress::downKey);
    EXPECT_EQ (p.table.getNumSelectedRows(), 0);
}

TEST_F (MainPanelTest, ARowClickPreviewsAnAudioRowAndClearsThePlayerForOthers)
{
    auto& p = open();
    auto& player = *processor->thumbnailComp;
    const auto click = mouseEvent (p.table, {}, leftButton);
    const auto kick = folder.file ("kick10.wav").getFullPathName();

    p.cellClicked (rowOfId ("1"), 3, click);
    EXPECT_EQ (currentFile(), kick);
    // The per-instance registry of open preview files is updated along with the processor.
    EXPECT_EQ (openPreviewFilesByInstance()[processor->instanceId], kick);
    EXPECT_EQ (player.fileNameLabel.getText(), "kick10.wav");
    EXPECT_EQ (player.durationLabel.getText(), "00:00.300");
    EXPECT_TRUE (processor->transportSource.hasSource());
    EXPECT_EQ (processor->previewFileSampleRate.load(), 44100.0);

    // The file already in the player is not loaded again: its position stays.
    processor->transportSource.setPosition (0.2);
    p.cellClicked (rowOfId ("1"), 2, click);
    EXPECT_NEAR (processor->transportSource.getCurrentPosition(), 0.2, 0.01);

    // A right click does not preview (its menu is dismissed).
    // (A menu over a window without the X focus may also close itself first: the dismissal is
    // waited for either way, so no timer outlives the test.)
    auto dismissed = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (100, [dismissed] { juce::PopupMenu::dismissAllActiveMenus(); *dismissed = true; });
    p.cellClicked (rowOfId ("2"), 2, mouseEvent (p.table, {}, juce::ModifierKeys::rightButtonModifier));

    // Waits up to 500 × 10 ms = 5 s for the timer to run, so it never fires after the test.
    for (int i = 0; i < 500 && ! *dismissed; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (currentFile(), kick);

    // "audio Unknown Format" is not "Audio...": the player empties and the read-ahead stops.
    p.cellClicked (rowOfId ("4"), 2, click);
    EXPECT_EQ (currentFile(), "");
    EXPECT_EQ (openPreviewFilesByInstance()[processor->instanceId], "");
    EXPECT_EQ (player.fileNameLabel.getText(), "");
    EXPECT_FALSE (processor->transportSource.hasSource());
    // Clearing the player also stops the preview thread and zeroes the sample rate.
    EXPECT_FALSE (processor->previewThread.isThreadRunning());
    EXPECT_EQ (processor->previewFileSampleRate.load(), 0.0);

    // With the lock on a click changes nothing.
    processor->lockCurrentFile = true;
    p.cellClicked (rowOfId ("1"), 2, click);
    EXPECT_EQ (currentFile(), "");
    processor->lockCurrentFile = false;

    // An audio row whose file is gone empties the player.
    p.cellClicked (rowOfId ("1"), 2, click);
    ASSERT_EQ (currentFile(), kick);
    // Deleting the file leaves its catalogue row in place, so row id 3 still looks like an audio
    // row.
    folder.file ("snare.wav").deleteFile();
    p.cellClicked (rowOfId ("3"), 2, click);
    EXPECT_FALSE (processor->transportSource.hasSource());
    EXPECT_EQ (player.fileNameLabel.getText(), "");
}

TEST_F (MainPanelTest, OnlyRegularFilesArePreviewed)
{
    EXPECT_TRUE (TableDemoComponent::isPreviewableFile (folder.file ("kick10.wav")));
    // Folders, missing files and device files such as /dev/null are all rejected.
    EXPECT_FALSE (TableDemoComponent::isPreviewableFile (folder.folder));
    EXPECT_FALSE (TableDemoComponent::isPreviewableFile (folder.file ("missing.wav")));
    EXPECT_FALSE (TableDemoComponent::isPreviewableFile (juce::File ("/dev/null")));
}

TEST_F (MainPanelTest, TheKeyboardToggleHidesTheKeyboardAndStoresTheChoice)
{
    auto& p = open();
    auto* toggle = processor->keyboardToggleButton.get();
    auto& keyboard = *processor->keyboardComponent;
    ASSERT_TRUE (toggle->getToggleState());

    // sendNotificationSync runs the button's listener before the next line, so the checks see its
    // effect at once.
    toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (processor->showKeys);
    EXPECT_FALSE (keyboard.isVisible());
    // The player now reaches 5 pixels below the panel.
    EXPECT_EQ (processor->thumbnailComp->getBottom(), p.getHeight() + 5);

    toggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor->showKeys);
    EXPECT_TRUE (keyboard.isVisible());
    // Showing the keyboard again puts it back at y 617, where the player ends.
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (0, 617, 630, 50));
    EXPECT_EQ (processor->thumbnailComp->getBottom(), 617);

    // A later window opens with the keyboard as it was left.
    toggle->setToggleState (false, juce::sendNotificationSync);
    close();
    open();
    EXPECT_FALSE (processor->keyboardComponent->isVisible());
    EXPECT_EQ (processor->thumbnailComp->getBottom(), panel().getHeight() + 5);
}

TEST_F (MainPanelTest, ClosingAndReopeningRestoresSizesHeaderSelectionAndScroll)
{
    // Sixty more rows, ids 6 to 65, give the table enough height to scroll. Their files are never
    // written, and their time and duration are empty.
    for (int i = 0; i < 60; ++i)
        addRow ({ "Loop " + juce::String (i), folder.file ("loop" + juce::String (i) + ".wav").getFullPathName(),
                  juce::String (i), "Audio WAV file", "", "" });

    // Reloaded so the processor shows the rows that were just added.
    loadCatalogueViews (*processor);

    juce::Rectangle<int> tableBounds, playerBounds, rightBounds;
    juce::String headerState;
    double scroll = 0;
    {
        auto& p = open();
        // Moves the table/player resizer and the column/right panel resizer. resized then applies
        // both positions.
        p.columnLayout.setItemPosition (2, 300);
        p.panelLayout.setItemPosition (1, 560);
        p.resized();

        // What the layout leaves over goes to the player; the keyboard stays 50 high.
        EXPECT_EQ (processor->keyboardComponent->getHeight(), 50);
        EXPECT_EQ (processor->keyboardComponent->getBottom(), p.getHeight());
        EXPECT_EQ (processor->thumbnailComp->getBottom(), processor->keyboardComponent->getY());

        auto& header = p.table.getHeader();
        header.setColumnWidth (2, 180);
        // Moves column id 5 to the first visible place, so the header state records a reordered
        // layout.
        header.moveColumn (5, 0);
        clickHeaderColumn (header, 4);
        clickHeaderColumn (header, 4);                    // File Size, backwards

        p.table.selectRow (rowOfId ("3"));
        p.table.selectRow (rowOfId ("40"), false, false);
        p.table.setVerticalPosition (0.5);

        tableBounds = p.table.getBounds();
        playerBounds = processor->thumbnailComp->getBounds();
        rightBounds = p.rightPanel.getBounds();
        headerState = header.toString();
        scroll = p.table.getVerticalPosition();
        // Checks that the scroll actually moved, so the restore below is a real test.
        ASSERT_GT (scroll, 0.3);
        close();
    }

    // On close the processor keeps the table height, player height and right panel width, which
    // the next window reads back.
    EXPECT_EQ (processor->midSizeBar2.load(), tableBounds.getHeight());
    EXPECT_EQ (processor->midSizeBar.load(), playerBounds.getHeight());
    EXPECT_EQ (processor->rightSizeBar.load(), rightBounds.getWidth());
    EXPECT_DOUBLE_EQ (processor->verticalScroll.load(), scroll);
    {
        const juce::ScopedLock sl (processor->stateLock);
        EXPECT_EQ (processor->tableHeaderState, headerState);
        // Descending size puts id 40 (size 40) before id 3 (size 10).
        EXPECT_EQ (processor->selectedRowIds, "40,3,");   // in the sorted table's order
    }

    auto& p = open();
    pumpMessages (400);   // the restored sort arrives asynchronously, the scroll at the first tick

    EXPECT_EQ (p.table.getBounds(), tableBounds);
    EXPECT_EQ (processor->thumbnailComp->getBounds(), playerBounds);
    EXPECT_EQ (p.rightPanel.getBounds(), rightBounds);
    EXPECT_EQ (p.table.getHeader().toString(), headerState);
    EXPECT_EQ (p.table.getHeader().getColumnWidth (2), 180);
    EXPECT_EQ (p.sortColumnId, 4);
    EXPECT_FALSE (p.sortForwards);
    EXPECT_EQ ((*processor->shownRows[0])[0], "5");     // size 1000 first
    EXPECT_EQ (selectedIds(), ids ({ "40", "3" }));      // in the sorted table's order
    EXPECT_NEAR (p.table.getVerticalPosition(), scroll, 0.01);
}

// The test proves that the state chunk alone carries the layout, header, sort and selection into a
// fresh processor.
TEST_F (MainPanelTest, AHostRestoreThenOpeningShowsTheChunksSelectionSortAndLayout)
{
    juce::MemoryBlock chunk;
    int tableHeight = 0;
    juce::String headerState;
    {
        auto& p = open();
        p.columnLayout.setItemPosition (2, 260);
        p.resized();
        tableHeight = p.table.getHeight();

        auto& header = p.table.getHeader();
        // Moves Fullpath (id 3) to the first visible column.
        header.moveColumn (3, 0);
        clickHeaderColumn (header, 2);                     // File Name, forwards
        p.table.selectRow (rowOfId ("1"));
        p.table.selectRow (rowOfId ("5"), false, false);
        headerState = header.toString();
        close();
    }

    // Taken after the window has closed, so the chunk holds what the close saved.
    processor->getStateInformation (chunk);

    // Another instance (the host reloading its project) restores the chunk, then opens.
    editor.reset();
    processor = catalogue.makeProcessor();
    // The state is restored before the views load and before the editor opens, as a host reloading
    // a project would do.
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    loadCatalogueViews (*processor);

    auto& p = open();
    pumpMessages (100);

    EXPECT_EQ (p.table.getHeight(), tableHeight);
    EXPECT_EQ (p.table.getHeader().toString(), headerState);
    EXPECT_EQ (p.table.getHeader().getColumnIdOfIndex (0, true), 3);
    EXPECT_EQ (p.sortColumnId, 2);
    // Ascending by name: Ambience, kick 9, Kick 10, Readme, Snare.
    EXPECT_EQ (shownIds(), ids ({ "5", "2", "1", "4", "3" }));
    // Ids 1 and 5 come back selected, listed in the new table order as 5, 1.
    EXPECT_EQ (selectedIds(), ids ({ "5", "1" }));
}

TEST_F (MainPanelTest, RefreshesWaitWhileAJobPumpsTheMessageLoop)
{
    auto& p = open();

    // A job that only blocks until notified. Its destructor notifies and waits, so leaving the
    // test never leaves the thread blocked.
    struct Job : myThreadWithProgressBar
    {
        using myThreadWithProgressBar::myThreadWithProgressBar;
        ~Job() override { notify(); stopAndWait(); }
        void run() override { wait (60000); } // until the check below has run
    };

    processor->tableNeedsRefresh = true;
    processor->searchNeedsRefresh = true;
    int countDuringJob = -1;
    bool refreshedDuringJob = true, searchResetDuringJob = true;

    Job job ("Waiting", processor.get());

    // Runs after 330 ms, while the job is running. It records the running-job count and runs both
    // timer callbacks, then notes whether either flag was cleared. Last, it notifies the job so
    // runToEnd can finish.
    juce::Timer::callAfterDelay (330, [&]
    {
        countDuringJob = processor->modalJobsRunning.load();
        p.searchBar.timerCallback();
        p.timerCallback();
        refreshedDuringJob = ! processor->tableNeedsRefresh;
        searchResetDuringJob = ! processor->searchNeedsRefresh;
        job.notify();
    });

    EXPECT_TRUE (runToEnd (job));

    // During the job exactly one modal job was counted, and neither tick cleared its flag.
    EXPECT_EQ (countDuringJob, 1);
    EXPECT_FALSE (refreshedDuringJob);
    EXPECT_FALSE (searchResetDuringJob);
    EXPECT_EQ (processor->modalJobsRunning.load(), 0);

    // After the job ends, the same tick performs the deferred refresh.
    p.timerCallback();
    EXPECT_FALSE (processor->tableNeedsRefresh);
}
