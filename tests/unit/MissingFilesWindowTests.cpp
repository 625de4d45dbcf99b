/*
 * Tests for the missing-files finder. The fixture builds a catalogue where one file exists and two
 * are deleted, fills the processor's missing list with three rows (two for the same vanished
 * path), and opens the finder over the editor. The tests check the layout, the count wording, the
 * folder search that relinks every row whose file it finds by name, a search that outlives the
 * editor, closing, and an empty list. Each missing-list row holds path, status, a found flag and
 * the catalogue id, in that order.
 */
#include "dialogs/MissingFilesWindow.h"
#include "dialogs/VeiledDialogContainer.h"
#include "support/CatalogueWindow.h"
#include "support/ScriptedFolderChooser.h"

using namespace testsupport;

namespace
{
    // Catalogue rows 1 to 4: Kick exists; Snare and Hat are gone, and row 4 names Snare's
    // vanished path again.
    struct MissingFilesWindow : CatalogueWindow
    {
        void SetUp() override
        {
            // The base setup builds the catalogue and processor; if it skipped the test, nothing
            // below may run.
            CatalogueWindow::SetUp();

            if (IsSkipped())
                return;

            addFile ("Kick");
            snare = addFile ("Snare");
            hat = addFile ("Hat");
            // Row 4 repeats Snare's path, so one found file has to relink two catalogue rows.
            ASSERT_TRUE (insertCatalogueRow (catalogue.databaseFile(),
                                             { "Snare", snare.getFullPathName(), "1", "Audio WAV file", "", "", "", "", "", "" }));
            // The files are deleted only after their paths went into the catalogue, so those rows
            // now point at nothing.
            snare.deleteFile();
            hat.deleteFile();
            open();
        }

        // What "Search all missing files" does: the list, then the window over the editor.
        SearchFilesTableClass& openFinder()
        {
            // Ids 2, 3 and 4 match the catalogue rows; every entry starts with status "missing"
            // and found flag "0".
            for (const auto& [id, path] : { std::pair<juce::String, juce::File> { "2", snare }, { "3", hat }, { "4", snare } })
                processor->missingFiles.add (new juce::StringArray (texts ({ path.getFullPathName(), "missing", "0", id })));

            openVeiledDialog (*processor, processor->missingFilesWindow, "Search all missing files");
            return processor->missingFilesWindow->searchFilesTable;
        }

        // Collects one field of every missing-list row in list order, so a whole column can be
        // compared at once.
        juce::StringArray column (int index)
        {
            juce::StringArray values;

            for (auto* row : processor->missingFiles)
                values.add ((*row)[index]);

            return values;
        }

        juce::File snare, hat;
    };
}

TEST (MissingFilesCount, TheLabelCountsFilesStillMissing)
{
    // Only a count of exactly 1 takes the singular; 0 is plural.
    EXPECT_EQ (SearchFilesTableClass::countText (0), "0 missing files");
    EXPECT_EQ (SearchFilesTableClass::countText (1), "1 missing file");
    EXPECT_EQ (SearchFilesTableClass::countText (7), "7 missing files");
}

TEST_F (MissingFilesWindow, ListsTheRowsInTheirFixedLayout)
{
    auto& finder = openFinder();

    EXPECT_EQ (finder.getParentComponent(), processor->missingFilesWindow.get());
    // The finder is an 800 by 400 area centred on the editor.
    EXPECT_EQ (finder.getBounds(), editor->getLocalBounds().withSizeKeepingCentre (800, 400));
    EXPECT_EQ (finder.countLabel.getBounds(), juce::Rectangle<int> (360, 5, 100, 20));
    EXPECT_EQ (finder.table.getBounds(), juce::Rectangle<int> (5, 30, 790, 310));
    EXPECT_EQ (finder.selectFolderButton.getBounds(), juce::Rectangle<int> (180, 355, 150, 30));
    EXPECT_EQ (finder.closeButton.getBounds(), juce::Rectangle<int> (470, 355, 150, 30));
    EXPECT_EQ (finder.selectFolderButton.getButtonText(), "Select Folder");
    EXPECT_EQ (finder.closeButton.getButtonText(), "Close");

    auto& header = finder.table.getHeader();
    EXPECT_EQ (header.getColumnName (1), "Fullpath");
    EXPECT_EQ (header.getColumnName (2), "Status");
    EXPECT_EQ (header.getColumnWidth (1), 730);
    EXPECT_EQ (header.getColumnWidth (2), 50);

    EXPECT_EQ (finder.getNumRows(), 3);
    EXPECT_EQ (finder.countLabel.getText(), "3 missing files");
    // Row 1 is Hat, the second entry; column 2 is Status and column 1 is Fullpath.
    EXPECT_EQ (finder.getCellTooltip (1, 2), "Status: missing");
    EXPECT_EQ (finder.getCellTooltip (1, 1), "Fullpath: " + hat.getFullPathName());
}

TEST_F (MissingFilesWindow, SelectFolderFindsEachMissingFileByNameAndRelinksItsRows)
{
    ScriptedFolderChooser chooser;
    TempFolder elsewhere;
    const auto found = elsewhere.file ("deep/down/Snare.wav");
    ASSERT_TRUE (found.getParentDirectory().createDirectory());
    ASSERT_TRUE (found.replaceWithText ("x"));

    auto& finder = openFinder();

    // Cancelled: nothing changes.
    finder.selectFolderButton.triggerClick();
    pumpUntil ([&] { return chooser.asked.size() == 1; });
    // The extra pumping gives a cancelled dialog time to change something, so the check below
    // would see it.
    pump (100);
    EXPECT_EQ (column (1), texts ({ "missing", "missing", "missing" }));
    ASSERT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (chooser.asked[0].title, "Selecting folder...");

    chooser.answers = { elsewhere.folder };
    finder.selectFolderButton.triggerClick();
    // One file is still missing because Hat was never placed in the folder; both Snare rows count
    // as found.
    pumpUntil ([&] { return finder.countLabel.getText() == "1 missing file"; });

    // Both rows of the vanished path, in the list, the file and the loaded rows.
    EXPECT_EQ (column (0), texts ({ found.getFullPathName(), hat.getFullPathName(), found.getFullPathName() }));
    EXPECT_EQ (column (1), texts ({ "found", "missing", "found" }));
    EXPECT_EQ (column (2), texts ({ "1", "0", "1" }));
    // stored reads the catalogue file's column for the given id, so this checks the file and not
    // only the list.
    EXPECT_EQ (stored ("full_path", "2"), found.getFullPathName());
    EXPECT_EQ (stored ("full_path", "4"), found.getFullPathName());
    EXPECT_EQ (stored ("full_path", "3"), hat.getFullPathName());
    EXPECT_TRUE (answers->overlayTitles.contains ("Searching, please wait..."));

    int relinked = 0;

    // Field 2 of a loaded row holds its full path; ids 2 and 4 should both carry the found path.
    for (auto* row : processor->allRows)
        relinked += (*row)[2] == found.getFullPathName() ? 1 : 0;

    EXPECT_EQ (relinked, 2);

    // Found rows green, missing ones red.
    auto background = [&finder] (int row)
    {
        // A transparent 4 by 4 image; pixel (1, 1) then shows only the row background the finder
        // paints.
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        finder.paintRowBackground (g, row, 4, 4, false);
        return image.getPixelAt (1, 1);
    };

    EXPECT_GT (background (0).getGreen(), background (0).getRed());
    EXPECT_GT (background (1).getRed(), background (1).getGreen());

    // The main table follows.
    waitForRefresh();
    // The main table is read only after its refresh, since the relink reaches it later.
    EXPECT_EQ ((*processor->shownRows[rowOfId ("4")])[2], found.getFullPathName());

    // Sorted by status forwards, found rows come first.
    finder.sortOrderChanged (2, true);
    EXPECT_EQ (column (1), texts ({ "found", "found", "missing" }));
    finder.sortOrderChanged (2, false);
    EXPECT_EQ (column (1), texts ({ "missing", "found", "found" }));
}

// Select Folder returns while the search runs. The editor closed meanwhile: the search still
// stores what it found, and nothing of the gone window is touched when it ends.
TEST_F (MissingFilesWindow, TheSearchReturnsAtOnceAndEndsSafelyAfterTheWindowClosed)
{
    ScriptedFolderChooser chooser;
    TempFolder elsewhere;
    const auto found = elsewhere.file ("deep/Snare.wav");
    ASSERT_TRUE (found.getParentDirectory().createDirectory());
    ASSERT_TRUE (found.replaceWithText ("x"));
    chooser.answers = { elsewhere.folder };

    auto& finder = openFinder();
    // Called directly instead of through a click, so the job count can be checked as soon as the
    // call returns.
    finder.buttonClicked (&finder.selectFolderButton);

    ASSERT_EQ (processor->runningJobs.size(), 1u) << "the call returns before the search has ended";
    EXPECT_EQ (finder.countLabel.getText(), "3 missing files");

    answers.reset();
    editor.reset();
    // The search must finish within 20 seconds with neither the editor nor the scripted answers
    // left.
    pumpUntil ([this] { return processor->runningJobs.empty(); }, 20000);
    ASSERT_TRUE (processor->runningJobs.empty());

    EXPECT_EQ (processor->missingFilesWindow, nullptr);
    EXPECT_EQ (stored ("full_path", "2"), found.getFullPathName());
    EXPECT_EQ (stored ("full_path", "4"), found.getFullPathName());
    // The list still gets the results: Snare's two rows found, Hat's missing.
    EXPECT_EQ (column (1), texts ({ "found", "missing", "found" }));
}

TEST_F (MissingFilesWindow, CloseEmptiesTheListAndHidesTheWindow)
{
    auto& finder = openFinder();
    finder.closeButton.triggerClick();
    // A short pump lets the close handling run before the checks.
    pump (50);

    EXPECT_TRUE (processor->missingFiles.isEmpty());
    // Closing keeps the window object but hides and disables it.
    ASSERT_NE (processor->missingFilesWindow, nullptr);
    EXPECT_FALSE (processor->missingFilesWindow->isVisible());
    EXPECT_FALSE (processor->missingFilesWindow->isEnabled());
}

TEST_F (MissingFilesWindow, AnEmptyListShowsNoRows)
{
    // Opened without openFinder, so the missing list stays empty.
    openVeiledDialog (*processor, processor->missingFilesWindow, "Search all missing files");
    auto& finder = processor->missingFilesWindow->searchFilesTable;

    EXPECT_EQ (finder.getNumRows(), 0);
    EXPECT_EQ (finder.countLabel.getText(), "0 missing files");
}

TEST_F (MissingFilesWindow, Screenshot)
{
    ScriptedFolderChooser chooser;
    TempFolder elsewhere;
    // Snare.wav sits directly in the chosen folder, not in a subfolder.
    ASSERT_TRUE (elsewhere.file ("Snare.wav").replaceWithText ("x"));
    chooser.answers = { elsewhere.folder };

    auto& finder = openFinder();
    finder.selectFolderButton.triggerClick();
    pumpUntil ([&] { return finder.countLabel.getText() == "1 missing file"; });
    // Extra pumping lets the window finish repainting before the screenshot is taken.
    pump (200);

    auto shot = writeScreenshot (*editor, "missing-files.png");
    ASSERT_TRUE (shot.isValid());

    // The window's black ground inside its frame.
    const auto window = finder.getBoundsInParent();
    // A point 3 pixels inside the window's left edge and 200 down must be opaque black.
    EXPECT_EQ (shot.getPixelAt (window.getX() + 3, window.getY() + 200).getARGB(), 0xff000000u);
}
