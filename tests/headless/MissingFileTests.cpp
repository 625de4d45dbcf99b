/*
 * Tests finding files by name and relinking catalogue rows whose files are gone. NameSearch builds
 * a temporary tree and checks MissingFileSearch directly: names are literal and case-insensitive,
 * an exact-case match is preferred, files already held by the catalogue are passed over, and walks
 * end on link loops. MissingFiles fills a catalogue through CatalogueFixture and loads it, then
 * runs the collecting job. That job must come first so the search jobs have missing rows to work
 * on. Each test checks what a job writes to the database, to the loaded rows and to the missing
 * list, and at what point.
 */
#include "headless/CatalogueFixture.h"
#include "catalogue/MissingFileSearch.h"
#include "core/CollectingMissingFilesThread.h"
#include "core/SearchingFileThread.h"
#include "core/SearchingMissingFilesThread.h"
#include "support/JobRunner.h"

#include <unistd.h>

using namespace testsupport;

namespace
{
    // Creates the parent folders, writes a one-character body and returns the file, so a call can
    // be used inline.
    juce::File touch (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    }
}

//==============================================================================
class NameSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name xkick.wav contains kick.wav, so a match on part of a name would show up in the
        // tests.
        for (auto* name : { "kick.wav", "Loop.wav", "120bpm.wav", "a.wav", "b.wav", "xkick.wav" })
            touch (root.file ("plain").getChildFile (name));
    }

    // Keeps only the file of the match; the exact-name flag is checked in the later tests.
    juce::File find (const juce::String& name) { return MissingFileSearch::findFirst (root.folder, name).file; }

    TempFolder root;
};

TEST_F (NameSearch, NamesAreLiteralAndIgnoreCase)
{
    // Read as patterns these would match files of other names.
    for (auto* name : { "k*.wav", "*.wav", "?ick.wav", "Loop, 120bpm.wav", "a;b.wav", "a.wav;b.wav", "kick.wav,Loop.wav", "" })
        EXPECT_EQ (find (name), juce::File()) << name;

    // With plain/kick.wav gone, the only match is an upper-case name two folders down, so the
    // search must descend and ignore case while still passing over xkick.wav.
    auto deep = touch (root.file ("x").getChildFile ("y").getChildFile ("KICK.WAV"));
    root.file ("plain").getChildFile ("kick.wav").deleteFile();
    EXPECT_EQ (find ("kick.wav"), deep);

    for (auto* name : { "k*.wav", "Loop, 120bpm.wav", "a;b.wav" })
    {
        // Files named with the pattern characters themselves are found by those names, in either
        // case.
        auto literal = touch (root.file ("literal").getChildFile (name));
        EXPECT_EQ (find (name), literal) << name;
        EXPECT_EQ (find (juce::String (name).toUpperCase()), literal) << name;
    }

    // Trash is not searched.
    touch (root.file (".Trash-0").getChildFile ("files").getChildFile ("gone.wav"));
    EXPECT_EQ (find ("gone.wav"), juce::File());
}

TEST_F (NameSearch, ManyNamesAreFoundInOneWalkThatEndsOnLinkLoops)
{
    juce::StringArray names;

    for (int i = 0; i < 40; ++i)
    {
        auto name = "n" + juce::String (i) + ".wav";
        // The names asked for are upper case while the files are lower case, so every hit is a
        // case-only match and exactName stays false.
        names.add (name.toUpperCase());

        // Only even values of i get a file, 20 in all, spread over d0/e to d4/e by i % 5.
        if (i % 2 == 0)
            touch (root.file ("d" + juce::String (i % 5)).getChildFile ("e").getChildFile (name));
    }

    // The link d1/loop points back at the root, so a walk that followed links without a check
    // would not end.
    ASSERT_EQ (symlink (root.folder.getFullPathName().toRawUTF8(), root.file ("d1").getChildFile ("loop").getFullPathName().toRawUTF8()), 0);

    int entriesAsked = 0;
    // The callback is asked whether to stop; returning false lets the walk run through while
    // counting how often it is asked.
    auto index = MissingFileSearch::indexNames (root.folder, names, {}, [&] { ++entriesAsked; return false; });

    EXPECT_EQ (index.size(), 20u);

    for (int i = 0; i < 40; i += 2)
    {
        auto found = index.find ("N" + juce::String (i) + ".WAV");
        ASSERT_NE (found, index.end()) << i;
        EXPECT_EQ (found->second.file.getFileName(), "n" + juce::String (i) + ".wav");
        EXPECT_FALSE (found->second.exactName);
    }

    // No name is there exactly, so the walk goes to its end, but asks once per entry:
    // 6 + 20 files, 11 folders and a link, not 40 times that.
    EXPECT_GT (entriesAsked, 20);
    EXPECT_LT (entriesAsked, 80);
}

TEST_F (NameSearch, AnExactNameWinsAndACaseOnlyMatchNeverTakesACataloguedFile)
{
    // "Loop.wav" lies in "plain"; other cases of its name lie elsewhere, before or after it in the walk.
    auto lower = touch (root.file ("a").getChildFile ("loop.wav"));
    auto upper = touch (root.file ("z").getChildFile ("deep").getChildFile ("LOOP.WAV"));
    auto exact = root.file ("plain").getChildFile ("Loop.wav");
    juce::Array<juce::File> catalogued;
    auto isCatalogued = [&] (const juce::File& file) { return catalogued.contains (file); };

    // Each case lists which of the three files count as catalogued; exactName is true where the
    // file taken has the asked name exactly, and when every match is catalogued nothing is
    // returned.
    struct Case { const char* name; juce::Array<juce::File> catalogued; juce::File expected; bool exactName; } cases[] = {
        { "Loop.wav", {}, exact, true },
        { "loop.wav", { exact, upper }, lower, true },
        { "LOOP.WAV", { exact, lower }, upper, true },
        { "lOOP.wav", { exact, lower }, upper, false },              // the one not catalogued
        { "lOOP.wav", { exact, lower, upper }, juce::File(), false }, // every one catalogued: none
    };

    for (auto& c : cases)
    {
        catalogued = c.catalogued;
        auto match = MissingFileSearch::findFirst (root.folder, c.name, isCatalogued);
        EXPECT_EQ (match.file, c.expected) << c.name << " with " << c.catalogued.size() << " catalogued";
        EXPECT_EQ (match.exactName, c.exactName) << c.name;

        // The same through one walk for many names.
        auto index = MissingFileSearch::indexNames (root.folder, { c.name, "kick.wav" }, isCatalogued);
        auto found = index.find (c.name);
        EXPECT_EQ (found != index.end() ? found->second.file : juce::File(), c.expected) << c.name;
    }

    // Names differing in case are wanted side by side: each gets its own file.
    catalogued.clear();
    // Three names differing only in case each take the file spelled exactly like them.
    auto index = MissingFileSearch::indexNames (root.folder, { "loop.wav", "Loop.wav", "LOOP.WAV" }, isCatalogued);
    ASSERT_EQ (index.size(), 3u);
    EXPECT_EQ (index["loop.wav"].file, lower);
    EXPECT_EQ (index["Loop.wav"].file, exact);
    EXPECT_EQ (index["LOOP.WAV"].file, upper);

    // A walk stopped early keeps no guess: an exact name might have been still to come.
    auto stopped = MissingFileSearch::findFirst (root.folder, "lOOP.wav", {}, [] { return true; });
    EXPECT_EQ (stopped.file, juce::File());
}

//==============================================================================
// Catalogue rows whose files exist, went missing or became folders.
class MissingFiles : public CatalogueFixture
{
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first; then rows are written and load() reads them in.
        CatalogueFixture::SetUp();

        // here.wav exists and folder.wav is a directory, so only row 1 points to a usable file.
        touch (disk.file ("here.wav"));
        disk.file ("folder.wav").createDirectory();

        addRow ("1", disk.file ("here.wav").getFullPathName());
        addRow ("2", disk.file ("kick.wav").getFullPathName());
        addRow ("3", disk.file ("folder.wav").getFullPathName());
        addRow ("4", disk.file ("hat.wav").getFullPathName());
        // Row 6 is inserted by SQL with an empty path, and no row has id 5.
        exec ("INSERT INTO mainTable (id,file_name,full_path) VALUES (6,'none','')");
        addRow ("7", disk.file ("old").getChildFile ("hat.wav").getFullPathName());
        addRow ("8", disk.file ("snare.wav").getFullPathName());
        load();
    }

    juce::String path (const juce::String& name) { return disk.file (name).getFullPathName(); }

    // Joins each missing-list row as path|status|flag|id, the layout the expected strings use.
    juce::StringArray listed()
    {
        juce::StringArray rows;

        for (auto* row : processor->missingFiles)
            rows.add (row->joinIntoString ("|"));

        return rows;
    }

    void collect()
    {
        // Runs the collecting job to its end and expects it to report success.
        CollectingMissingFilesThread job ("Searching, please wait...", processor.get());
        EXPECT_TRUE (testsupport::runToEnd (job));
    }

    TempFolder disk;
};

TEST_F (MissingFiles, CollectingListsEachMissingFileOnce)
{
    auto expected = texts ({ path ("kick.wav") + "|missing|0|2", path ("folder.wav") + "|missing|0|3",
                             path ("hat.wav") + "|missing|0|4", "|missing|0|6",
                             disk.file ("old").getChildFile ("hat.wav").getFullPathName() + "|missing|0|7",
                             path ("snare.wav") + "|missing|0|8" });

    {
        CollectingMissingFilesThread job ("Searching, please wait...", processor.get());
        // launchThread and waitForThreadEnd let the test look at the processor between the job's
        // end and its timerCallback.
        auto started = juce::Time::getMillisecondCounter();
        job.launchThread();
        waitForThreadEnd (job);
        EXPECT_GE (juce::Time::getMillisecondCounter() - started, 900u); // the overlay stays a second
        EXPECT_TRUE (processor->missingFiles.isEmpty());                 // handed over on the message thread
        job.timerCallback();
    }

    // Rows come in id order, here.wav is left out, and a directory at the path counts as missing.
    EXPECT_EQ (listed(), expected);

    // Collecting again gives the same list, not a second copy of each row.
    collect();
    EXPECT_EQ (listed(), expected);

    // With the loaded rows cleared nothing is listed, so the list follows allRows even though the
    // database still holds the rows.
    processor->allRows.clear();
    collect();
    EXPECT_TRUE (listed().isEmpty());
}

TEST_F (MissingFiles, SearchingOneFile)
{
    auto missing = path ("kick.wav");

    // Cases run in order on one folder tree, so files made by earlier arrange steps stay for later
    // cases. The result is "1" when no folder is given, "00" plus the folder path when nothing
    // usable is found, and otherwise the path of the file taken.
    struct Case { std::function<void()> arrange; juce::File answer; juce::String result; } cases[] = {
        { [] {}, juce::File(), "1" },
        { [] {}, disk.file ("backup"), "00" + path ("backup") },
        { [&] { touch (disk.file ("backup").getChildFile ("a").getChildFile ("b").getChildFile ("KICK.WAV")); },
          disk.file ("backup"), disk.file ("backup").getChildFile ("a").getChildFile ("b").getChildFile ("KICK.WAV").getFullPathName() },
        // Exactly the name wins over the other case found before.
        { [&] { touch (disk.file ("backup").getChildFile ("z").getChildFile ("kick.wav")); },
          disk.file ("backup"), disk.file ("backup").getChildFile ("z").getChildFile ("kick.wav").getFullPathName() },
        // Another case of the name that a row holds already is not taken.
        { [&] { addRow ("20", touch (disk.file ("other").getChildFile ("Kick.wav")).getFullPathName()); },
          disk.file ("other"), "00" + path ("other") },
    };

    // The backup folder must exist before the second case, which searches it while it is still
    // empty.
    disk.file ("backup").createDirectory();

    for (auto& c : cases)
    {
        c.arrange();
        // A stale value is set first, so each case shows that the job wrote its own result.
        processor->searchFileResult = "stale";

        SearchingFileThread job ("Searching, please wait...", processor.get(), missing, c.answer);
        EXPECT_EQ (job.folderChosen, c.answer != juce::File());
        testsupport::runToEnd (job);
        EXPECT_EQ (processor->searchFileResult, c.result);
    }
}

TEST_F (MissingFiles, SelectFolderFindsEveryMissingFileInOneWalk)
{
    collect();
    // kick.wav is found only under another case, deep in moved; hat.wav serves rows 4 and 7, which
    // both name hat.wav.
    auto found = touch (disk.file ("moved").getChildFile ("deep").getChildFile ("KICK.wav"));
    auto hat = touch (disk.file ("moved").getChildFile ("hat.wav"));
    // The link moved/deep/again points back to moved, making a loop the walk must leave.
    ASSERT_EQ (symlink (disk.file ("moved").getFullPathName().toRawUTF8(),
                        disk.file ("moved").getChildFile ("deep").getChildFile ("again").getFullPathName().toRawUTF8()), 0);

    {
        // An empty folder stands for a cancelled choice: the job runs to its end without
        // searching.
        SearchingMissingFilesThread cancelled ("Searching, please wait...", processor.get(), juce::File());
        testsupport::runToEnd (cancelled);
        EXPECT_FALSE (cancelled.searched());
    }

    // Cleared so the check below shows that the job set it.
    processor->tableNeedsRefresh = false;

    {
        SearchingMissingFilesThread job ("Searching, please wait...", processor.get(), disk.file ("moved"));
        job.launchThread();
        waitForThreadEnd (job);

        // Stored on the job thread; the rows change when it completes.
        EXPECT_EQ (query ("SELECT full_path FROM mainTable WHERE id=2").front()[0], found.getFullPathName());
        // allRows[1] is row 2 and missingFiles[0] is its missing entry; neither changes before
        // timerCallback.
        EXPECT_EQ ((*processor->allRows[1])[2], path ("kick.wav"));
        EXPECT_EQ ((*processor->missingFiles[0])[1], "missing");

        job.timerCallback();
        EXPECT_TRUE (job.searched());
        // Three rows are found: 2, 4 and 7.
        EXPECT_EQ (job.foundCount(), 3);
    }

    auto expected = texts ({ found.getFullPathName() + "|found|1|2", path ("folder.wav") + "|missing|0|3",
                             hat.getFullPathName() + "|found|1|4", "|missing|0|6",
                             hat.getFullPathName() + "|found|1|7", path ("snare.wav") + "|missing|0|8" });
    EXPECT_EQ (listed(), expected);
    // Only the first row returned, row 4, is compared.
    EXPECT_EQ (query ("SELECT full_path FROM mainTable WHERE id IN (4,7)").front()[0], hat.getFullPathName());
    EXPECT_EQ ((*processor->allRows[1])[2], found.getFullPathName());
    EXPECT_EQ ((*processor->allRows[1])[1], "KICK"); // found under another case: the name follows
    EXPECT_EQ (query ("SELECT file_name FROM mainTable WHERE id=2").front()[0], "KICK");
    EXPECT_EQ ((*processor->allRows[3])[1], "hat");
    EXPECT_EQ ((*processor->allRows[3])[2], hat.getFullPathName());
    EXPECT_EQ ((*processor->allRows[5])[2], hat.getFullPathName());
    EXPECT_TRUE (processor->tableNeedsRefresh);

    // A second search takes only the rows still missing; the found ones keep their file.
    touch (disk.file ("later").getChildFile ("snare.wav"));
    touch (disk.file ("later").getChildFile ("kick.wav"));

    {
        SearchingMissingFilesThread again ("Searching, please wait...", processor.get(), disk.file ("later"));
        testsupport::runToEnd (again);
        EXPECT_EQ (again.foundCount(), 1);
    }

    // missingFiles keeps its six entries in order: index 5 is row 8, now found in later, and index
    // 0 keeps the file found before.
    EXPECT_EQ ((*processor->missingFiles[5])[0], disk.file ("later").getChildFile ("snare.wav").getFullPathName());
    EXPECT_EQ ((*processor->missingFiles[0])[0], found.getFullPathName());
    // No alert is shown for a search that stores its changes.
    EXPECT_TRUE (alertTitles().isEmpty());
}

TEST_F (MissingFiles, SelectFolderNeverRelinksARowToAnotherRowsFile)
{
    // Loop.wav moved away; a different loop.wav, catalogued too, stays in its old folder.
    auto moved = touch (disk.file ("moved").getChildFile ("Loop.wav"));
    auto otherLoop = touch (disk.file ("old").getChildFile ("loop.wav"));
    addRow ("10", disk.file ("old").getChildFile ("Loop.wav").getFullPathName());
    addRow ("11", otherLoop.getFullPathName());
    // Ride.wav is gone; only another row's ride.wav is there.
    addRow ("12", path ("Ride.wav"));
    // Row 13 holds ride.wav, the only file of that name on disk.
    addRow ("13", touch (disk.file ("old").getChildFile ("ride.wav")).getFullPathName());
    // snare.wav (row 8) is there only as SNARE.WAV, which no row holds.
    auto snare = touch (disk.file ("moved").getChildFile ("SNARE.WAV"));
    // Loaded again so the new rows are in allRows, then collected so rows 10 and 12 are in the
    // missing list.
    load();
    collect();

    {
        // The whole disk folder is searched, so old/loop.wav and old/ride.wav are reached too.
        SearchingMissingFilesThread job ("Searching, please wait...", processor.get(), disk.folder);
        testsupport::runToEnd (job);
    }

    auto stored = [this] (const char* id)
    {
        auto rows = query (juce::String ("SELECT file_name, full_path FROM mainTable WHERE id=") + id);
        return rows.front().joinIntoString ("|");
    };

    // Row 10 takes the exact-name file in moved, not row 11's loop.wav; row 12 stays as it was
    // because its only match belongs to row 13; row 8 takes SNARE.WAV, and its name follows.
    EXPECT_EQ (stored ("10"), "Loop|" + moved.getFullPathName());
    EXPECT_EQ (stored ("11"), "loop|" + otherLoop.getFullPathName());
    EXPECT_EQ (stored ("12"), "Ride|" + path ("Ride.wav"));
    EXPECT_EQ (stored ("8"), "SNARE|" + snare.getFullPathName());

    // The loaded rows follow the file.
    juce::StringPairArray loaded, status;

    // Keyed by id, so the checks need not know each row's position.
    for (auto* row : processor->allRows)
        loaded.set ((*row)[0], (*row)[1] + "|" + (*row)[2]);

    for (auto* row : processor->missingFiles)
        status.set ((*row)[3], (*row)[1]);

    EXPECT_EQ (loaded["8"], "SNARE|" + snare.getFullPathName());
    EXPECT_EQ (loaded["10"], "Loop|" + moved.getFullPathName());
    EXPECT_EQ (loaded["12"], "Ride|" + path ("Ride.wav"));
    EXPECT_EQ (status["10"], "found");
    EXPECT_EQ (status["12"], "missing");
}

TEST_F (MissingFiles, AFoundFileTheCatalogueCannotTakeStaysMissing)
{
    collect();
    touch (disk.file ("moved").getChildFile ("kick.wav"));
    // makeReadOnly, from the fixture, leaves the catalogue unable to store, so the relink for row
    // 2 fails.
    makeReadOnly();

    {
        SearchingMissingFilesThread job ("Searching, please wait...", processor.get(), disk.file ("moved"));
        testsupport::runToEnd (job);
        // Nothing counts as found when the store fails.
        EXPECT_EQ (job.foundCount(), 0);
    }

    EXPECT_EQ ((*processor->missingFiles[0])[1], "missing");
    EXPECT_EQ ((*processor->allRows[1])[2], path ("kick.wav"));
    // The failure is reported once, by an alert with this title.
    EXPECT_EQ (alertTitles(), texts ({ "Cannot store changes" }));
}
