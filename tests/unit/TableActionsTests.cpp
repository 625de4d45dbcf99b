#include "core/MessageOverlay.h"
#include "dialogs/FileBrowser.h"
#include "dialogs/MissingFilesWindow.h"
#include "platform/FileUri.h"
#include "support/CatalogueWindow.h"
#include "support/RecordingSpawner.h"
#include "support/ScopedDataHome.h"
#include "support/ScriptedFolderChooser.h"

#include <cstdlib>

using namespace testsupport;

namespace
{
    // Five rows over real files, ids 1 to 5.
    struct TableActions : CatalogueWindow
    {
        void SetUp() override
        {
            CatalogueWindow::SetUp();

            if (IsSkipped())
                return;

            for (auto* name : { "Kick", "Snare", "Hat", "Clap", "Ride" })
                addFile (name);

            open();
        }

        juce::File fileOf (const juce::String& name) { return folder.file (name + ".wav"); }

        // The question that waits for its answer, or null.
        MessageClass* waitingQuestion() const
        {
            auto* box = processor->messageBox.get();
            return box != nullptr && box->awaitsAnswer() ? box : nullptr;
        }

        // The host closed the editor; now it opens a new one on the same instance.
        void reopenEditor()
        {
            answers.reset();
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            showOnDesktop (*editor);
            answers = std::make_unique<ScriptedAnswers> (*processor);
        }

        void pressDelete() { panel().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &panel().table); }

        static juce::Component* openMenu()
        {
            auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            return modal != nullptr && modal->isOnDesktop() && modal->getParentComponent() == nullptr
                           && dynamic_cast<juce::AudioProcessorEditor*> (modal) == nullptr
                       ? modal
                       : nullptr;
        }
    };

    // A session bus address that nobody needs to answer: the spawner only records.
    struct ScopedSessionBus
    {
        ScopedSessionBus()
        {
            if (auto* old = std::getenv ("DBUS_SESSION_BUS_ADDRESS"))
                previous = old, hadPrevious = true;

            setenv ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        }

        ~ScopedSessionBus()
        {
            if (hadPrevious)
                setenv ("DBUS_SESSION_BUS_ADDRESS", previous.toRawUTF8(), 1);
            else
                unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        }

        juce::String previous;
        bool hadPrevious = false;
    };
}

TEST_F (TableActions, TheMenuOffersItsThreeItemsAndDismissingItDoesNothing)
{
    auto menu = panel().buildContextMenu();
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);
    }

    EXPECT_EQ (items, texts ({ "1 Show in Explorer", "-", "2 Remove from Database", "3 Delete" }));

    // A right click shows it at once; dismissed, nothing is asked and nothing changes.
    select ({ "2" });
    rightClickRow ("2");
    answers->settle();
    EXPECT_EQ (answers->menusShown, 1);
    EXPECT_TRUE (answers->asked.empty());
    EXPECT_EQ (storedIds(), texts ({ "1", "2", "3", "4", "5" }));
}

TEST_F (TableActions, ShowInExplorerShowsTheFileOrTheFolderOfAMissingOne)
{
    const ScopedSessionBus bus;
    RecordingSpawner spawner;

    answers->menuChoices = { 1 };
    rightClickRow ("1");
    answers->settle();
    ASSERT_EQ (spawner.calls.size(), 1u);
    EXPECT_TRUE (spawner.calls[0].argv.contains ("org.freedesktop.FileManager1.ShowItems"));
    EXPECT_TRUE (spawner.calls[0].argv.contains ("array:string:" + platform::fileUri (fileOf ("Kick"))));

    // The file is gone: its folder is opened instead.
    fileOf ("Snare").deleteFile();
    answers->menuChoices = { 1 };
    rightClickRow ("2");
    answers->settle();
    ASSERT_EQ (spawner.calls.size(), 2u);
    EXPECT_TRUE (spawner.calls[1].argv.contains ("org.freedesktop.FileManager1.ShowFolders"));
    EXPECT_TRUE (spawner.calls[1].argv.contains ("array:string:" + platform::fileUri (folder.folder)));

    // Whatever the menu showed, the catalogue is untouched.
    EXPECT_EQ (storedIds(), texts ({ "1", "2", "3", "4", "5" }));
}

TEST_F (TableActions, ShowInExplorerSaysWhenTheFolderCannotBeShown)
{
    const ScopedSessionBus bus;
    RecordingSpawner spawner;
    const auto folderPath = folder.folder.getFullPathName();

    auto shownMessage = [this]
    {
        auto* box = processor->messageBox.get();
        return box != nullptr && box->isVisible() ? box->titleText + " | " + box->messageText : juce::String();
    };

    // Nothing can be started.
    spawner.missingPrograms = { "dbus-send", "xdg-open" };
    answers->menuChoices = { 1 };
    rightClickRow ("1");
    answers->settle();
    EXPECT_EQ (shownMessage(), "The folder could not be shown | " + folderPath);

    // No file manager answers and the folder opener fails later: said when it has ended.
    struct Case { int fileManagerStatus; int openerStatus; bool told; } cases[] = {
        { 1, 3, true }, { 1, 0, false }, { 0, -2, false }, { -1, -2, false },
    };

    spawner.missingPrograms.clear();

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileManagerStatus) + " " + juce::String (c.openerStatus));
        processor->messageBox.reset();
        spawner.calls.clear();
        answers->menuChoices = { 1 };
        rightClickRow ("1");
        answers->settle();
        ASSERT_EQ (spawner.calls.size(), 1u);
        EXPECT_EQ (shownMessage(), "");

        spawner.finish (0, c.fileManagerStatus);

        if (c.openerStatus != -2)
        {
            ASSERT_EQ (spawner.calls.size(), 2u);
            spawner.finish (1, c.openerStatus);
        }

        pump (50);
        EXPECT_EQ (shownMessage(), c.told ? "The folder could not be shown | " + folderPath : juce::String());
    }
}

TEST_F (TableActions, TheDeleteKeyAsksThenRemovesTheSelectedRowsFromTheFileAndTheTable)
{
    select ({ "2", "4" });

    // Cancelled: nothing goes.
    answers->answers = { 2 };
    EXPECT_TRUE (panel().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &panel().table));
    answers->settle();
    ASSERT_EQ (answers->asked.size(), 1u);
    EXPECT_EQ (answers->asked[0].title, "Remove 2 files from Database?");
    EXPECT_EQ (answers->asked[0].message, "");
    EXPECT_EQ (answers->asked[0].buttons, texts ({ "Confirm", "Cancel" }));
    EXPECT_EQ (storedIds(), texts ({ "1", "2", "3", "4", "5" }));

    answers->answers = { 1 };
    EXPECT_TRUE (panel().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &panel().table));
    answers->settle();
    EXPECT_EQ (answers->asked.back().title, "Remove 2 files from Database?");
    EXPECT_TRUE (answers->overlayTitles.contains ("Deleting files"));
    EXPECT_EQ (storedIds(), texts ({ "1", "3", "5" }));

    waitForRefresh();
    EXPECT_EQ (shownIds(), texts ({ "1", "3", "5" }));
    EXPECT_EQ (panel().getNumRows(), 3);
    // The files themselves stay on disk.
    EXPECT_TRUE (fileOf ("Snare").existsAsFile());

    // One row: named in quotes. Through the menu's "Remove from Database".
    select ({ "3" });
    answers->menuChoices = { 2 };
    answers->answers = { 1 };
    rightClickRow ("3");
    answers->settle();
    EXPECT_EQ (answers->asked.back().title, "Remove \"Hat\" from Database?");
    EXPECT_EQ (storedIds(), texts ({ "1", "5" }));

    // Nothing selected: the question names 0 files and confirming it removes nothing.
    waitForRefresh();
    panel().table.deselectAllRows();
    answers->answers = { 1 };
    EXPECT_TRUE (panel().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &panel().table));
    answers->settle();
    EXPECT_EQ (answers->asked.back().title, "Remove 0 files from Database?");
    EXPECT_EQ (storedIds(), texts ({ "1", "5" }));
}

TEST_F (TableActions, RemovingThePreviewedFileClearsThePlayer)
{
    leftClickRow ("1");
    answers->settle();
    ASSERT_EQ (currentFile(), fileOf ("Kick").getFullPathName());
    processor->lockCurrentFile = true;
    processor->thumbnailComp->lockButton->setToggleState (true, juce::dontSendNotification);

    select ({ "1" });
    answers->answers = { 1 };
    panel().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &panel().table);
    answers->settle();

    EXPECT_EQ (currentFile(), "");
    EXPECT_FALSE (processor->lockCurrentFile.load());
    EXPECT_FALSE (processor->thumbnailComp->lockButton->getToggleState());
    EXPECT_FALSE (processor->transportSource.hasSource());
    EXPECT_EQ (storedIds(), texts ({ "2", "3", "4", "5" }));
}

TEST_F (TableActions, DeleteMovesExistingFilesToTheTrashAndKeepsRowsWhoseFileStayed)
{
    const ScopedDataHome dataHome;

    // The previewed and locked file is among them.
    leftClickRow ("1");
    answers->settle();
    ASSERT_EQ (currentFile(), fileOf ("Kick").getFullPathName());
    processor->lockCurrentFile = true;
    processor->thumbnailComp->lockButton->setToggleState (true, juce::dontSendNotification);

    // Hat's path is now a folder, which is never trashed; Clap's file is already gone.
    fileOf ("Hat").deleteFile();
    ASSERT_TRUE (fileOf ("Hat").createDirectory());
    fileOf ("Clap").deleteFile();

    select ({ "1", "2", "3", "4" });

    // Cancelled: nothing moves.
    answers->menuChoices = { 3 };
    answers->answers = { 2 };
    rightClickRow ("1");
    answers->settle();
    ASSERT_EQ (answers->asked.size(), 1u);
    EXPECT_EQ (answers->asked[0].title, "Move 4 files to Recycle Bin?");
    EXPECT_EQ (answers->asked[0].buttons, texts ({ "Confirm", "Cancel" }));
    EXPECT_TRUE (fileOf ("Kick").existsAsFile());
    EXPECT_EQ (currentFile(), fileOf ("Kick").getFullPathName());

    // The browser is told to read its folders again; here its timers are held to see that.
    auto* browser = dynamic_cast<myFileTreeClass*> (editor->leftPanel->getTabContentComponent (0));
    ASSERT_NE (browser, nullptr);
    browser->stopTimer();
    browser->changeWatch.stopTimer();
    EXPECT_FALSE (processor->browserNeedsRescan.load());

    answers->menuChoices = { 3 };
    answers->answers = { 1 };
    rightClickRow ("1");
    answers->settle();
    EXPECT_TRUE (processor->browserNeedsRescan.load());

    // The player let go of the file before it moved.
    EXPECT_EQ (currentFile(), "");
    EXPECT_FALSE (processor->lockCurrentFile.load());
    EXPECT_FALSE (processor->thumbnailComp->lockButton->getToggleState());

    // Both files are in the trash with their records; the folder stayed.
    EXPECT_FALSE (fileOf ("Kick").exists());
    EXPECT_FALSE (fileOf ("Snare").exists());
    EXPECT_TRUE (dataHome.trashFiles().getChildFile ("Kick.wav").existsAsFile());
    EXPECT_TRUE (dataHome.trashInfo().getChildFile ("Kick.wav.trashinfo").existsAsFile());
    EXPECT_TRUE (dataHome.trashFiles().getChildFile ("Snare.wav").existsAsFile());
    EXPECT_TRUE (fileOf ("Hat").isDirectory());

    // Its row stays, with the notice; the others leave the catalogue.
    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText,
               "Error while moving '" + fileOf ("Hat").getFullPathName() + "' to Recycle Bin");
    EXPECT_EQ (storedIds(), texts ({ "3", "5" }));

    waitForRefresh();
    EXPECT_EQ (shownIds(), texts ({ "3", "5" }));
}

// A long path in the error's title loses its middle, so the whole sentence fits the title's
// lines: what failed and the name of the file stay readable.
TEST_F (TableActions, AFailedMoveOfALongPathIsToldWhole)
{
    const ScopedDataHome dataHome;
    const auto longPath = folder.file (juce::String::repeatedString ("deep folder ", 15)).getChildFile ("Snare stays.wav");
    ASSERT_TRUE (longPath.createDirectory());   // a folder is never trashed: the move fails

    for (auto* row : processor->shownRows)
        if ((*row)[0] == "2")
            row->set (2, longPath.getFullPathName());

    select ({ "2" });
    answers->menuChoices = { 3 };
    answers->answers = { 1 };
    answers->answerQuestions = true;
    rightClickRow ("2");
    answers->settle();

    ASSERT_NE (processor->messageBox, nullptr);
    const auto title = processor->messageBox->titleText;
    EXPECT_TRUE (title.startsWith ("Error while moving '/")) << title;
    EXPECT_TRUE (title.endsWith ("/Snare stays.wav' to Recycle Bin")) << title;
    EXPECT_LT (title.length(), 5 * 40) << title;
    EXPECT_TRUE (longPath.isDirectory());
    writeScreenshot (*editor, "table-trash-error-long-path.png");
}

TEST_F (TableActions, DeleteWhileARefreshIsPendingMovesNothing)
{
    const ScopedDataHome dataHome;
    select ({ "2" });

    // A refresh that cannot run yet (the filter panel's comes first and is held back).
    answers->menuChoices = { 3 };
    answers->answers = { 1 };
    processor->modalJobsRunning = 1;
    processor->tableNeedsRefresh = true;
    rightClickRow ("2");
    pumpUntil ([this] { return answers->asked.size() == 1 && ! processor->messageBox->awaitsAnswer(); });
    pump (100);
    processor->modalJobsRunning = 0;

    EXPECT_EQ (answers->asked.size(), 1u);
    EXPECT_TRUE (fileOf ("Snare").existsAsFile());
    EXPECT_EQ (storedIds(), texts ({ "1", "2", "3", "4", "5" }));
}

TEST_F (TableActions, AMissingFileIsLookedForAndItsRowRelinked)
{
    ScriptedFolderChooser chooser;
    TempFolder elsewhere;
    const auto empty = elsewhere.file ("empty");
    const auto found = elsewhere.file ("found/Snare.wav");
    ASSERT_TRUE (empty.createDirectory());
    ASSERT_TRUE (found.getParentDirectory().createDirectory());
    ASSERT_TRUE (fileOf ("Snare").moveFileTo (found));

    // "Search file" in a folder without it, then in the right one; then replace.
    chooser.answers = { empty, found.getParentDirectory().getParentDirectory() };
    answers->answers = { 1, 1, 1 };
    select ({ "2" });
    leftClickRow ("2");
    answers->settle();

    ASSERT_EQ (answers->asked.size(), 3u);
    EXPECT_EQ (answers->asked[0].title, "Snare.wav");
    EXPECT_EQ (answers->asked[0].message, "missing at:\n\n" + folder.folder.getFullPathName());
    EXPECT_EQ (answers->asked[0].buttons, texts ({ "Search file", "Search all missing files", "Close" }));
    EXPECT_EQ (answers->asked[1].title, "Snare.wav");
    EXPECT_EQ (answers->asked[1].message, "missing at:\n\n" + empty.getFullPathName());
    EXPECT_EQ (answers->asked[2].title, "\"Snare.wav\" \n\nhas been found at:");
    EXPECT_EQ (answers->asked[2].message, found.getParentDirectory().getFullPathName());
    EXPECT_EQ (answers->asked[2].buttons, texts ({ "Replace in Database?", "Cancel" }));

    ASSERT_EQ (chooser.asked.size(), 2u);
    EXPECT_EQ (chooser.asked[0].startFolder, folder.folder);
    EXPECT_TRUE (answers->overlayTitles.contains ("Searching, please wait..."));

    // The file, the loaded and the shown row point at it; it plays.
    EXPECT_EQ (stored ("full_path", "2"), found.getFullPathName());
    EXPECT_EQ ((*processor->shownRows[rowOfId ("2")])[2], found.getFullPathName());
    EXPECT_EQ (currentFile(), found.getFullPathName());
    waitForRefresh();
    EXPECT_EQ ((*processor->shownRows[rowOfId ("2")])[2], found.getFullPathName());
}

TEST_F (TableActions, AMissingFileQuestionEndsOnCloseOrACancelledChoiceAndIsNotAskedForSeveralRows)
{
    ScriptedFolderChooser chooser;
    fileOf ("Snare").deleteFile();

    // "Close".
    answers->answers = { 3 };
    select ({ "2" });
    leftClickRow ("2");
    answers->settle();
    EXPECT_EQ (answers->asked.size(), 1u);

    // "Search file", then the folder choice cancelled.
    processor->thumbnailComp->clear();
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->currentFileInThumb = {};
    }
    answers->answers = { 1 };
    leftClickRow ("2");
    answers->settle();
    EXPECT_EQ (answers->asked.size(), 2u);
    EXPECT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (stored ("full_path", "2"), fileOf ("Snare").getFullPathName());

    // Several rows selected: the player empties, nothing is asked.
    leftClickRow ("1");
    answers->settle();
    ASSERT_EQ (currentFile(), fileOf ("Kick").getFullPathName());
    select ({ "1", "2" });
    leftClickRow ("2");
    answers->settle();
    EXPECT_EQ (answers->asked.size(), 2u);
    EXPECT_FALSE (processor->transportSource.hasSource());
}

TEST_F (TableActions, SearchAllMissingFilesOpensTheFinderOverTheEditor)
{
    fileOf ("Snare").deleteFile();
    fileOf ("Clap").deleteFile();

    answers->answers = { 2 };
    select ({ "2" });
    leftClickRow ("2");
    answers->settle();

    ASSERT_NE (processor->missingFilesWindow, nullptr);
    auto& window = *processor->missingFilesWindow;
    EXPECT_EQ (window.getParentComponent(), editor.get());
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (window.searchFilesTable.getNumRows(), 2);
    EXPECT_EQ (window.searchFilesTable.countLabel.getText(), "2 missing files");
    EXPECT_TRUE (answers->overlayTitles.contains ("Searching, please wait..."));
}

// The right click returns with the menu open; the item is acted on once it is chosen, for the
// row clicked. Closed with the editor, the menu chooses nothing.
TEST_F (TableActions, TheRowMenuIsOpenWhenTheClickReturns)
{
    for (const bool closeEditor : { true, false })
    {
        SCOPED_TRACE (closeEditor ? "editor closed" : "item chosen");
        waitForRefresh();
        select ({ "2" });
        answers->menuChoices = { 2 };   // "Remove from Database", should anybody choose
        answers->answers = { 1 };
        rightClickRow ("2");

        ASSERT_NE (openMenu(), nullptr);
        EXPECT_TRUE (answers->asked.empty());

        if (closeEditor)
        {
            editor.reset();
            pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
            pump (100);
            EXPECT_EQ (openMenu(), nullptr);
            EXPECT_TRUE (answers->asked.empty());
            EXPECT_EQ (waitingQuestion(), nullptr);
            EXPECT_EQ (storedIds(), texts ({ "1", "2", "3", "4", "5" }));
            reopenEditor();
            continue;
        }

        answers->settle();
        ASSERT_EQ (answers->asked.size(), 1u);
        EXPECT_EQ (answers->asked[0].title, "Remove \"Snare\" from Database?");
        EXPECT_EQ (storedIds(), texts ({ "1", "3", "4", "5" }));
    }
}

// Each question is up when the call that asked it returns. Closing the editor while it is up
// counts as Cancel: nothing is done. Answered later by a click, it does what that answer did.
TEST_F (TableActions, QuestionsAreUpWhenTheirCallReturnsAndActOnTheirAnswer)
{
    const ScopedDataHome dataHome;
    ScriptedFolderChooser chooser;
    TempFolder elsewhere;
    const auto movedSnare = elsewhere.file ("found/Snare.wav");
    ASSERT_TRUE (movedSnare.getParentDirectory().createDirectory());
    ASSERT_TRUE (fileOf ("Snare").moveFileTo (movedSnare));
    fileOf ("Clap").deleteFile();

    struct Case
    {
        const char* what;
        std::function<void()> ask;   // returns with the question up
        juce::String title;
        int button;
        std::function<bool()> done;  // what the answer does
    };

    const Case cases[] = {
        { "the Delete key, two rows", [&] { select ({ "1", "3" }); pressDelete(); },
          "Remove 2 files from Database?", 1,
          [&] { return ! storedIds().contains ("1") && ! storedIds().contains ("3"); } },
        { "the menu's Delete", [&] { select ({ "5" }); panel().contextMenuItemChosen (3, rowOfId ("5")); },
          "Move \"Ride\" to Recycle Bin?", 1,
          [&] { return ! fileOf ("Ride").exists() && ! storedIds().contains ("5"); } },
        { "a missing file", [&] { select ({ "4" }); leftClickRow ("4"); },
          "Clap.wav", 2,
          [&] { return processor->missingFilesWindow != nullptr && processor->missingFilesWindow->isVisible(); } },
        { "a missing file found elsewhere",
          [&]
          {
              // "Search file" is answered, then the chooser; the search's end asks.
              processor->missingFilesWindow.reset();
              answers->answerQuestions = true;
              const auto chooserAsked = chooser.asked.size();
              answers->answers = { 1 };
              chooser.holdAnswers = true;
              chooser.answers = { elsewhere.folder };
              select ({ "2" });
              leftClickRow ("2");
              pumpUntil ([&] { return chooser.asked.size() > chooserAsked; });
              answers->answerQuestions = false;
              chooser.answerHeld();
              pumpUntil ([&] { return waitingQuestion() != nullptr; });
          },
          "\"Snare.wav\" \n\nhas been found at:", 1,
          [&] { return stored ("full_path", "2") == movedSnare.getFullPathName(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (const bool closeEditor : { true, false })
        {
            waitForRefresh();
            c.ask();
            answers->answerQuestions = false;

            auto* box = waitingQuestion();
            ASSERT_NE (box, nullptr) << (closeEditor ? "before closing" : "before the click");
            EXPECT_EQ (box->titleText, c.title);
            EXPECT_FALSE (c.done());

            if (closeEditor)
            {
                editor.reset();
                answers->settle();
                EXPECT_EQ (waitingQuestion(), nullptr);
                EXPECT_FALSE (c.done());
                reopenEditor();
                continue;
            }

            juce::Button* buttons[] = { &box->firstButton, &box->secondButton, &box->thirdButton };
            buttons[c.button - 1]->triggerClick();
            answers->settle();
            EXPECT_TRUE (c.done());
        }
    }
}

// A job starts from an answer and runs once the answer's handler has returned, held by the
// instance. With the editor closed meanwhile, its catalogue writes stand and its end shows
// nothing; with the editor open, its end goes on as it always did.
TEST_F (TableActions, JobsRunAfterTheirStarterReturnedAndEndQuietlyWithoutTheEditor)
{
    ScriptedFolderChooser chooser;
    TempFolder elsewhere;
    const auto movedHat = elsewhere.file ("Hat.wav");
    ASSERT_TRUE (fileOf ("Hat").moveFileTo (movedHat));
    fileOf ("Clap").deleteFile();
    const auto hatPath = fileOf ("Hat").getFullPathName();

    auto missingListed = [this] (const juce::String& id)
    {
        for (auto* row : processor->missingFiles)
            if ((*row)[3] == id)
                return true;

        return false;
    };

    // Each case raises the question whose answer starts the job.
    struct Case
    {
        juce::String overlay;
        std::function<void (bool closing)> ask;
        int answer;
        std::function<void()> endedWithoutEditor, endedWithEditor;
    };

    const Case cases[] = {
        { "Deleting files",
          [&] (bool closing) { select ({ closing ? "1" : "5" }); pressDelete(); },
          1,
          [&]
          {
              EXPECT_FALSE (storedIds().contains ("1"));
              EXPECT_TRUE (processor->messageBox == nullptr || ! processor->messageBox->isVisible());
          },
          [&]
          {
              waitForRefresh();
              EXPECT_FALSE (shownIds().contains ("5"));
              EXPECT_FALSE (storedIds().contains ("5"));
          } },
        { "Searching, please wait...",
          [&] (bool) { select ({ "4" }); leftClickRow ("4"); },
          2,
          [&]
          {
              EXPECT_EQ (processor->missingFilesWindow, nullptr);
              EXPECT_TRUE (missingListed ("4"));
          },
          [&]
          {
              ASSERT_NE (processor->missingFilesWindow, nullptr);
              EXPECT_TRUE (processor->missingFilesWindow->isVisible());
          } },
        { "Searching, please wait...",
          [&] (bool)
          {
              processor->missingFilesWindow.reset();
              chooser.answers = { elsewhere.folder };
              select ({ "3" });
              answers->answers = { 1 };   // "has been found at:", should it come
              leftClickRow ("3");
          },
          1,
          [&]
          {
              EXPECT_EQ (answers->asked.size(), 1u);
              EXPECT_EQ (waitingQuestion(), nullptr);
              EXPECT_EQ (stored ("full_path", "3"), hatPath);
          },
          [&]
          {
              ASSERT_EQ (answers->asked.size(), 2u);
              EXPECT_EQ (answers->asked[1].title, "\"Hat.wav\" \n\nhas been found at:");
              EXPECT_EQ (stored ("full_path", "3"), movedHat.getFullPathName());
          } },
    };

    for (auto& c : cases)
    {
        for (const bool closing : { true, false })
        {
            SCOPED_TRACE (c.overlay + (closing ? ", editor closed" : ", editor open"));
            waitForRefresh();
            answers->asked.clear();
            answers->overlayTitles.clear();
            answers->answerQuestions = false;

            c.ask (closing);
            pumpUntil ([&] { return answers->questionUp(); });
            ASSERT_TRUE (answers->answerNow (c.answer));

            // The answer's job outlives its starter: the instance holds it. Closed now, the
            // editor goes while the job surely runs.
            EXPECT_TRUE (answers->overlayTitles.contains (c.overlay));
            EXPECT_EQ (processor->runningJobs.size(), 1u);
            answers->answerQuestions = true;

            if (closing)
            {
                editor.reset();
                answers->settle();
                c.endedWithoutEditor();
                reopenEditor();
            }
            else
            {
                answers->settle();
                c.endedWithEditor();
            }
        }
    }
}

// The instance goes (the host closes the editor, then the plug-in) while a job it started from
// an answer runs: the job stops, its end never runs, and what it wrote stands.
TEST_F (TableActions, AnInstanceDestroyedDuringAJobLeavesTheCatalogueWhole)
{
    waitForRefresh();
    select ({ "2" });
    answers->answerQuestions = false;
    panel().askToRemoveSelection (rowOfId ("2"));
    pumpUntil ([this] { return answers->questionUp(); });
    ASSERT_TRUE (answers->answerNow (1));
    ASSERT_EQ (processor->runningJobs.size(), 1u);

    answers.reset();
    editor.reset();
    processor.reset();

    EXPECT_EQ (storedIds(), texts ({ "1", "3", "4", "5" }));
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "PRAGMA integrity_check"), texts ({ "ok" }));
}
