/*
 * Exercises the catalogue's background jobs against a real database built by the fixture: bulk
 * attribute and comment edits, attribute deletion, renaming and deleting extension sets, the
 * deleting pause's progress, and notices. A test either launches the thread, waits for it, and
 * calls timerCallback by hand, which separates the database write from the completion, or runs the
 * job through runToEnd. It then checks the file's rows, the processor's loaded and shown rows, the
 * job's outcome and the alerts raised.
 */
#include "headless/CatalogueFixture.h"
#include "core/ChangingAttsThread.h"
#include "core/DeletingDelayThread.h"
#include "core/InfoThread.h"
#include "support/JobRunner.h"

using namespace testsupport;

// Four files, a user attribute, a second extension set and a filter selection on its type.
class CatalogueJobs : public CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Flagged as in the filter so it can take the selection group added below.
        addUserAttribute ("att_Mood", true);

        for (auto* id : { "1", "2", "3", "4" })
            addRow (id, "/s/f" + juce::String (id) + ".wav");

        exec ("INSERT INTO exteTable (name,ext_array,type,enabled) VALUES ('Drums','rx2','user','1')");
        // Rows 3 and 4 take the user set's type, so renaming or deleting that set has files to
        // carry with it.
        exec ("UPDATE mainTable SET type='Drums' WHERE id IN (3,4)");
        load();

        // A fresh toggle state, so the tests can inspect filter groups as its XML children and
        // attributes.
        processor->toggleButtonsState = std::make_unique<juce::XmlElement> ("toggles");
        processor->addFilterSelectionGroup ("type");
        processor->addFilterSelectionGroup ("att_Mood");
        // Selects Drums in the type group, which is filterSelections[0] because it was added
        // first.
        processor->updateFilterSelection ("newatt", "Drums", "type");
        processor->mirrorFilterSelections();

        // Shown rows are copies, not shared pointers, so a test can tell which list a job updated.
        for (auto* row : processor->allRows)
            processor->shownRows.add (new juce::StringArray (*row));
    }

    juce::StringArray loadedColumn (TextRows& rows, int position)
    {
        juce::StringArray values;

        for (auto* row : rows)
            values.add ((*row)[position]);

        return values;
    }

    juce::StringArray fileColumn (const juce::String& column)
    {
        juce::StringArray values;

        // Ordered by id so each value lines up with ids 1, 2, 3, 4 in turn.
        for (auto& row : query ("SELECT " + column + " FROM mainTable ORDER BY id"))
            values.add (row[0]);

        return values;
    }

    using Outcome = ChangingAttsThread::Outcome;
};

TEST_F (CatalogueJobs, BulkValuesAreWrittenOnTheJobThreadAndShownAfterIt)
{
    select ({ "2", "3" });
    ChangingAttsThread job ("Applying changes. Please, wait...", processor.get(), "att_Mood", "Warm", "chngAtt");
    // Changing the selection after construction must not matter: rows 2 and 3 are written, not row
    // 1.
    select ({ "1" }); // the job keeps the selection it was made with

    job.launchThread();
    waitForThreadEnd (job);

    EXPECT_EQ (fileColumn ("att_Mood"), texts ({ "", "Warm", "Warm", "" }));
    // The thread has written the file, but the loaded rows stay empty until the completion runs;
    // position 11 is where att_Mood lands.
    EXPECT_EQ (loadedColumn (processor->allRows, 11), texts ({ "", "", "", "" }));

    // Runs the completion on this thread, as the message thread would.
    job.timerCallback(); // the completion, on the message thread
    EXPECT_EQ (job.outcome(), Outcome::stored);
    EXPECT_EQ (loadedColumn (processor->allRows, 11), texts ({ "", "Warm", "Warm", "" }));
    // Attribute edits leave the shown rows alone, unlike comments in the next test.
    EXPECT_EQ (loadedColumn (processor->shownRows, 11), texts ({ "", "", "", "" }));
    EXPECT_TRUE (alertTitles().isEmpty());
}

TEST_F (CatalogueJobs, CommentsGoToTheShownRowsAndTheSelection)
{
    select ({ "4", "1" });
    // A newline, a comma and single quotes check that the value is stored unchanged.
    const juce::String comment ("two\nlines, one 'quoted'");

    {
        ChangingAttsThread job ("Applying changes. Please, wait...", processor.get(), "comments", comment, "chngComm");
        EXPECT_TRUE (testsupport::runToEnd (job));
        EXPECT_EQ (job.outcome(), Outcome::stored);
    }

    // Selected rows 4 and 1 come out in id order as the first and last values; position 10 holds
    // comments.
    auto expected = texts ({ comment, "", "", comment });
    EXPECT_EQ (fileColumn ("comments"), expected);
    EXPECT_EQ (loadedColumn (processor->allRows, 10), expected);
    EXPECT_EQ (loadedColumn (processor->shownRows, 10), expected);
}

TEST_F (CatalogueJobs, AFailedBulkWriteChangesNoRowAndAlertsOnce)
{
    makeReadOnly();
    select ({ "1", "2", "3" });
    // Cleared so the test can see that the failure sets it again.
    processor->rowsNeedReload = false;

    {
        ChangingAttsThread job ("Applying changes. Please, wait...", processor.get(), "comments", "x", "chngComm");
        testsupport::runToEnd (job);
        EXPECT_EQ (job.outcome(), Outcome::failed);
    }

    // A failed write leaves every row unchanged in the file and in both lists, and raises exactly
    // one alert.
    EXPECT_EQ (fileColumn ("comments"), texts ({ "", "", "", "" }));
    EXPECT_EQ (loadedColumn (processor->allRows, 10), texts ({ "", "", "", "" }));
    EXPECT_EQ (loadedColumn (processor->shownRows, 10), texts ({ "", "", "", "" }));
    EXPECT_EQ (alertTitles(), texts ({ "Cannot store changes" }));
    EXPECT_TRUE (processor->rowsNeedReload);
}

TEST_F (CatalogueJobs, ABulkEditOfRowsAnotherInstanceRemovedFails)
{
    select ({ "2", "3" });
    // Removes the rows behind the processor's back, as another instance would, while they stay
    // selected.
    exec ("DELETE FROM mainTable WHERE id IN (2,3)");
    processor->rowsNeedReload = false;
    auto loaded = loadedColumn (processor->allRows, 11);

    {
        ChangingAttsThread job ("Applying changes. Please, wait...", processor.get(), "att_Mood", "Warm", "chngAtt");
        testsupport::runToEnd (job);
        EXPECT_EQ (job.outcome(), Outcome::failed);
    }

    EXPECT_EQ (loadedColumn (processor->allRows, 11), loaded);
    EXPECT_EQ (alertTitles(), texts ({ "Cannot store changes" }));
    EXPECT_TRUE (processor->rowsNeedReload);
}

TEST_F (CatalogueJobs, DeletingAnAttribute)
{
    {
        ChangingAttsThread job ("Deleting attribute", processor.get(), "att_Mood", {}, "delAtt");
        job.launchThread();
        waitForThreadEnd (job);
        // The column is gone once the thread ends, but the toggle state keeps its att_Mood group
        // until the completion runs.
        EXPECT_FALSE (columnNames().contains ("att_Mood"));
        EXPECT_NE (processor->toggleButtonsState->getChildByName ("att_Mood"), nullptr);
        job.timerCallback();
    }

    EXPECT_EQ (processor->toggleButtonsState->getChildByName ("att_Mood"), nullptr);
    EXPECT_TRUE (alertTitles().isEmpty());

    // A built-in column cannot be deleted: the outcome is failed, the column stays and an alert is
    // raised.
    ChangingAttsThread builtIn ("Deleting attribute", processor.get(), "comments", {}, "delAtt");
    testsupport::runToEnd (builtIn);
    EXPECT_EQ (builtIn.outcome(), Outcome::failed);
    EXPECT_TRUE (columnNames().contains ("comments"));
    EXPECT_EQ (alertTitles(), texts ({ "Error deleting attribute" }));
}

TEST (ChangingAttsThreadArguments, RenameArgumentIsSplitAtTheFirstMarker)
{
    struct Case { const char* first; const char* id; const char* name; } cases[] = {
        { "5rrrDrums", "5", "Drums" },
        { "5", "5", "" },
        { "12rrrBig rrr Kit", "12", "Big rrr Kit" },
        { "5RRRDrums", "5RRRDrums", "" }, // the marker is case-sensitive
        { "rrrX", "", "X" },
    };

    for (auto& c : cases)
    {
        // Splits at the first "rrr" only: text before it is the id and text after it is the name,
        // including any later "rrr".
        auto [id, name] = ChangingAttsThread::splitRenameArgument (c.first);
        EXPECT_EQ (id, c.id) << c.first;
        EXPECT_EQ (name, c.name) << c.first;
    }
}

TEST_F (CatalogueJobs, ExtensionSetsAreRenamedAndDeletedWithTheirFiles)
{
    {
        // The first argument is set id 2 with its new name Beats; rows of the old type, the filter
        // selection and the toggle key all follow the new name.
        ChangingAttsThread job ("Applying changes. Please, wait...", processor.get(), "2rrrBeats", "Drums", "rnmExt");
        testsupport::runToEnd (job);
        EXPECT_EQ (job.outcome(), Outcome::stored);
    }

    EXPECT_EQ (query ("SELECT name FROM exteTable WHERE id=2").front()[0], "Beats");
    EXPECT_EQ (fileColumn ("type"), texts ({ "Audio WAV file", "Audio WAV file", "Beats", "Beats" }));
    EXPECT_TRUE (processor->filterSelections[0]->contains ("Beats"));
    EXPECT_TRUE (processor->toggleButtonsState->getChildByName ("type")->hasAttribute (
        SablecordAudioProcessor::filterSelectionKey ("Beats")));

    // The seed set keeps its name and stays: refused without a word.
    for (juce::String code : { "rnmExt", "delExt" })
    {
        // Set 1 is the seed set; both renaming and deleting it end as refused, with no alert
        // raised.
        ChangingAttsThread job ("Applying changes. Please, wait...", processor.get(), code == "rnmExt" ? "1rrrX" : "1",
                                "Audio", code);
        testsupport::runToEnd (job);
        EXPECT_EQ (job.outcome(), Outcome::refused) << code;
    }

    EXPECT_EQ (query ("SELECT name FROM exteTable WHERE id=1").front()[0], "Audio");

    {
        // Deleting set 2 also removes its files, rows 3 and 4, leaving ids 1 and 2.
        ChangingAttsThread job ("Applying changes. Please, wait...", processor.get(), "2", "Beats", "delExt");
        testsupport::runToEnd (job);
        EXPECT_EQ (job.outcome(), Outcome::stored);
    }

    EXPECT_TRUE (query ("SELECT * FROM exteTable WHERE id=2").empty());
    EXPECT_EQ (fileColumn ("id"), texts ({ "1", "2" }));

    // The code is matched case-sensitively, so "chngatt" does nothing and writes nothing.
    ChangingAttsThread unknown ("Applying changes. Please, wait...", processor.get(), "att_Mood", "x", "chngatt");
    testsupport::runToEnd (unknown);
    EXPECT_EQ (unknown.outcome(), Outcome::nothing);
    EXPECT_EQ (fileColumn ("att_Mood"), texts ({ "", "" }));
    EXPECT_TRUE (alertTitles().isEmpty());
}

//==============================================================================
TEST_F (CatalogueJobs, TheDeletingPauseShowsABarOnlyForSeveralFiles)
{
    // No files gives -1 with no bar, one file gives 0, and four files give 0.75.
    struct Case { int files; double progress; } cases[] = { { 0, -1.0 }, { 1, 0.0 }, { 4, 0.75 } };

    for (auto& c : cases)
    {
        DeletingDelayThread job (c.files, processor.get());
        EXPECT_TRUE (testsupport::runToEnd (job));
        EXPECT_DOUBLE_EQ (job.progress.load(), c.progress) << c.files;
    }
}

TEST_F (CatalogueJobs, ANoticeIsHeldByTheProcessorUntilItEnds)
{
    InfoThread::launch ("No new files", processor.get());
    // launch stores the running notice in the processor's infoJob.
    ASSERT_NE (processor->infoJob, nullptr);

    // A second notice replaces the first at once.
    auto started = juce::Time::getMillisecondCounter();
    InfoThread::launch ("Added to favorites", processor.get());
    // Finishing well under 500 ms shows that the first notice is not waited out.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 500u);

    // Dispatches messages for up to about two seconds so the notice can end and clear infoJob and
    // the overlay.
    for (int i = 0; i < 100 && processor->infoJob != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (processor->infoJob, nullptr);
    EXPECT_EQ (processor->progressOverlay, nullptr);

    // A processor that goes while its notice shows takes the notice with it.
    InfoThread::launch ("No new files", processor.get());
    processor.reset();
    // Lets any pending callbacks run after the processor is gone; the test passes if none of them
    // touch it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}
