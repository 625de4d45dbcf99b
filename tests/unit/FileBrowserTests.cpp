// The BROWSER tab on screen: roots, the tree of a scratch folder, openness per root,
// previews, the context menu, favourites, delete to trash and drags onto the main table.

#include <gtest/gtest.h>

#include "core/MessageOverlay.h"
#include "core/ProgressOverlay.h"
#include "core/PluginProcessor.h"
#include "dialogs/FavoritesList.h"
#include "dialogs/FileBrowser.h"
#include "dialogs/FileBrowserRules.h"
#include "dialogs/NewFilesDialog.h"
#include "mainwindow/PluginEditor.h"
#include "mainwindow/PreviewPlayer.h"
#include "platform/DriveRoots.h"
#include "platform/FileUri.h"
#include "support/EditorOnScreen.h"
#include "support/RecordingSpawner.h"
#include "support/ScopedDataHome.h"
#include "support/ScriptedAnswers.h"
#include "support/ScriptedFolderChooser.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace
{
    std::vector<int> itemIds (const juce::PopupMenu& menu)
    {
        std::vector<int> ids;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                ids.push_back (it.getItem().itemID);

        return ids;
    }

    juce::TreeViewItem* findItem (juce::TreeViewItem* parent, const juce::File& file)
    {
        if (parent == nullptr)
            return nullptr;

        for (int i = 0; i < parent->getNumSubItems(); ++i)
        {
            auto* item = parent->getSubItem (i);

            if (item->getUniqueName() == file.getFullPathName())
                return item;

            if (auto* found = findItem (item, file))
                return found;
        }

        return nullptr;
    }

    juce::StringArray childNames (juce::TreeViewItem* parent)
    {
        juce::StringArray names;

        for (int i = 0; parent != nullptr && i < parent->getNumSubItems(); ++i)
            names.add (juce::File (parent->getSubItem (i)->getUniqueName()).getFileName());

        return names;
    }

    // The window's mouse, as the system delivers it to the framework: presses, drags and
    // releases go through the same path as real ones (hit tests, the tree's drag start, the
    // drag container), without the shared X pointer that other window tests move too.
    struct WindowMouse
    {
        explicit WindowMouse (juce::Component& target) : window (target) {}

        void moveTo (juce::Point<int> screen) { send (screen, buttonDown ? juce::ModifierKeys::leftButtonModifier : 0); }
        void press (juce::Point<int> screen) { buttonDown = true; send (screen, juce::ModifierKeys::leftButtonModifier); }
        void release (juce::Point<int> screen) { buttonDown = false; send (screen, 0); }

        void send (juce::Point<int> screen, int buttons)
        {
            auto* peer = window.getPeer();
            ASSERT_NE (peer, nullptr);
            const auto mods = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons);
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (nullptr, screen).toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        }

        juce::Component& window;
        bool buttonDown = false;
    };
}

class FileBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sample folder: audio at two depths, an upper-case extension, other files.
        for (auto* folder : { "Kicks/deep", "Snares" })
            samples.file (folder).createDirectory();

        writeSineWav (samples.file ("Kicks/kick.wav"), 0.2);
        writeSineWav (samples.file ("Kicks/KICK2.WAV"), 0.2);
        writeSineWav (samples.file ("Kicks/deep/sub.wav"), 0.2);
        samples.file ("Kicks/notes.txt").replaceWithText ("not audio");
        writeSineWav (samples.file ("Snares/snare.wav"), 0.2);
        writeSineWav (samples.file ("loop.wav"), 0.2);
        samples.file ("readme.md").replaceWithText ("not audio");

        processor = catalogue.makeProcessor();
        ASSERT_TRUE (processor->databaseReady);
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        pumpUntil ([this] { return editor->getPeer() != nullptr && editor->isShowing(); });
        pump (100);
        editor->leftPanel->setCurrentTabIndex (0);
        browser = dynamic_cast<myFileTreeClass*> (editor->leftPanel->getTabContentComponent (0));
        ASSERT_NE (browser, nullptr);
        answers = std::make_unique<ScriptedAnswers> (*processor);
    }

    void closeEditor()
    {
        answers.reset();
        browser = nullptr;
        editor.reset();
    }

    juce::String state (juce::String SablecordAudioProcessor::* member)
    {
        const juce::ScopedLock sl (processor->stateLock);
        return (*processor).*member;
    }

    void setState (juce::String SablecordAudioProcessor::* member, const juce::String& value)
    {
        const juce::ScopedLock sl (processor->stateLock);
        (*processor).*member = value;
    }

    // The browser shows the sample folder through a remembered favourite.
    void showSamplesAsFavorite()
    {
        ASSERT_TRUE (processor->addFavorite (samples.folder.getFullPathName()));
        setState (&SablecordAudioProcessor::selectedDisk, "Favorites");
        setState (&SablecordAudioProcessor::selectedFavFolder, samples.folder.getFullPathName());
        openEditor();
        waitForEntries();
    }

    juce::TreeViewItem* root() { return browser->fileTree.getRootItem(); }

    void waitForEntries()
    {
        pumpUntil ([this] { return ! browser->directoryList.isStillLoading() && root() != nullptr && root()->getNumSubItems() > 0; });
    }

    juce::TreeViewItem* item (const juce::String& relativePath)
    {
        juce::TreeViewItem* found = nullptr;
        pumpUntil ([&] { return (found = findItem (root(), samples.file (relativePath))) != nullptr; });
        return found;
    }

    // Opens a folder and waits for all its entries: the tree rebuilds a folder's items (and
    // forgets their selection) each time more of its entries arrive.
    juce::TreeViewItem* openFolder (const juce::String& relativePath)
    {
        auto* folder = item (relativePath);

        if (folder != nullptr)
        {
            const int expected = juce::File (samples.file (relativePath))
                                     .findChildFiles (juce::File::findFilesAndDirectories, false, "*.wav;*")
                                     .size() - countNonAudio (relativePath);
            folder->setOpen (true);
            pumpUntil ([&] { auto* f = findItem (root(), samples.file (relativePath)); return f != nullptr && f->getNumSubItems() >= expected; });
            folder = findItem (root(), samples.file (relativePath));
        }

        return folder;
    }

    int countNonAudio (const juce::String& relativePath)
    {
        int count = 0;

        for (auto& f : samples.file (relativePath).findChildFiles (juce::File::findFiles, false))
            count += f.hasFileExtension ("wav") ? 0 : 1;

        return count;
    }

    void select (std::initializer_list<const char*> relativePaths)
    {
        bool first = true;

        for (auto* path : relativePaths)
        {
            if (auto* entry = item (path))
                entry->setSelected (true, first);

            first = false;
        }
    }

    // The user's answer (a button number) to the next question; the questions after it get
    // their last button.
    void answerNext (int button) { answers->answers.push_back (button); }

    juce::String lastQuestion() const
    {
        auto* question = answers->last();
        return question != nullptr ? question->title : juce::String();
    }

    // The question on screen that waits for its answer, if any.
    MessageClass* waitingQuestion() const
    {
        auto* box = processor->messageBox.get();
        return box != nullptr && box->awaitsAnswer() ? box : nullptr;
    }

    // The pop-up menu on screen, if any: the only modal window of ours alone on the desktop.
    static juce::Component* openMenu()
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return modal != nullptr && modal->getParentComponent() == nullptr && modal->isOnDesktop()
                   && dynamic_cast<juce::AudioProcessorEditor*> (modal) == nullptr ? modal : nullptr;
    }

    juce::MouseEvent rightClickOn (juce::Component& target)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, {}, now, 1, false };
    }

    // A user who looks away, and after a while cancels what waits for them: without it, an
    // action that still waited inside its call would never return to the test.
    struct LateUser : juce::Timer
    {
        explicit LateUser (SablecordAudioProcessor& p) : processor (p) { startTimer (1500); }

        void timerCallback() override
        {
            juce::PopupMenu::dismissAllActiveMenus();

            if (auto* box = processor.messageBox.get(); box != nullptr && box->awaitsAnswer())
                box->secondButton.triggerClick();
        }

        SablecordAudioProcessor& processor;
    };

    // A left click where a user would click.
    void clickOn (juce::Point<int> screen)
    {
        WindowMouse mouse (*editor);
        mouse.moveTo (screen);
        pump (30);
        mouse.press (screen);
        pump (30);
        mouse.release (screen);
        pump (100);
    }

    // A saved openness is applied on ten ticks once the folder is read; it brings its
    // selection back each time.
    void waitForRestore()
    {
        pumpUntil ([this] { return ! browser->isTimerRunning(); }, 4000);
    }

    juce::StringArray cataloguedPaths()
    {
        auto paths = querySingleColumn (catalogue.databaseFile(), "SELECT full_path FROM mainTable");
        paths.sort (false);
        return paths;
    }

    ReadyCatalogue catalogue;
    TempFolder samples;
    RecordingSpawner spawner;
    std::unique_ptr<SablecordAudioProcessor> processor;
    std::unique_ptr<SablecordProcessorEditor> editor;
    myFileTreeClass* browser = nullptr;
    std::unique_ptr<ScriptedAnswers> answers;
};

//==============================================================================
TEST_F (FileBrowserTest, RootButtonsAndFavoritesSitInRowsAboveTheTree)
{
    openEditor();

    const auto roots = platform::driveRoots();
    ASSERT_EQ (browser->rootButtons.size(), roots.size() + 1);

    for (int k = 0; k < roots.size(); ++k)
    {
        auto* button = browser->rootButtons[k];
        EXPECT_EQ (button->getName(), "Disc_" + juce::String (roots[k].index));
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (30 * (k % 5), 18 * (k / 5), 30, 18));
        EXPECT_EQ (button->getTooltip(), roots[k].caption);
        EXPECT_EQ (browser->captionOf (button), roots[k].caption);
        EXPECT_TRUE (button->getButtonText().isNotEmpty());
    }

    auto* favorites = browser->favoritesButton();
    const int rows = FileBrowserRules::buttonRows (roots.size());
    EXPECT_EQ (favorites->getName(), "Favorites");
    EXPECT_EQ (favorites->getButtonText(), "Favorites");
    EXPECT_EQ (favorites->getBounds(), juce::Rectangle<int> (0, 18 * (rows - 1), 90, 18));

    // A first browser shows the first root: "/".
    EXPECT_EQ (roots[0].caption, "/");
    EXPECT_TRUE (browser->rootButtons[0]->getToggleState());
    EXPECT_EQ (state (&SablecordAudioProcessor::selectedDisk), "/");
    EXPECT_EQ (processor->selectedDiskButton, "Disc_0");
    EXPECT_EQ (browser->directoryList.getDirectory(), juce::File ("/"));

    // Without the favourites the tree starts below the "Favorites" row.
    EXPECT_FALSE (browser->favoritesPanel->isVisible());
    EXPECT_EQ (browser->fileTree.getBounds(),
               juce::Rectangle<int> (0, 18 * rows, browser->getWidth(), browser->getHeight() - 18 * rows));

    // "Favorites" shows the list from the row of its button, the bar and then the tree.
    favorites->triggerClick();
    pumpUntil ([&] { return browser->favoritesPanel->isVisible(); });
    EXPECT_EQ (state (&SablecordAudioProcessor::selectedDisk), "Favorites");
    EXPECT_EQ (browser->favoritesPanel->getY(), 18 * (rows - 1));
    EXPECT_TRUE (browser->resizerBar.isVisible());
    EXPECT_EQ (browser->resizerBar.getY(), browser->favoritesPanel->getBottom());
    EXPECT_EQ (browser->resizerBar.getHeight(), 5);
    EXPECT_EQ (browser->fileTree.getY(), browser->resizerBar.getBottom());
    EXPECT_EQ (browser->fileTree.getBottom(), browser->getHeight());
    EXPECT_EQ (browser->directoryList.getNumFiles(), 0) << "no favourite chosen: an empty tree";

    // A click on the root already shown does nothing.
    const auto discStatesBefore = processor->discStates.size();
    favorites->triggerClick();
    pump (50);
    EXPECT_EQ (processor->discStates.size(), discStatesBefore);
}

TEST_F (FileBrowserTest, TreeListsFoldersAndTheEnabledAudioFilesInAnyCase)
{
    showSamplesAsFavorite();

    EXPECT_EQ (childNames (root()), juce::StringArray ({ "Kicks", "loop.wav", "Snares" }));
    openFolder ("Kicks");
    EXPECT_EQ (childNames (item ("Kicks")), juce::StringArray ({ "deep", "kick.wav", "KICK2.WAV" }));

    // Extension sets changed elsewhere: the next tick takes the new filter and reads the open
    // folders again with it.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "UPDATE exteTable SET ext_array='wav,txt' WHERE id=1"));
    processor->wildcardChanged = true;
    pumpUntil ([&] { auto* kicks = findItem (root(), samples.file ("Kicks")); return kicks != nullptr && kicks->getNumSubItems() == 4; }, 3000);
    EXPECT_EQ (childNames (item ("Kicks")), juce::StringArray ({ "deep", "kick.wav", "KICK2.WAV", "notes.txt" }));
    EXPECT_EQ (browser->fileFilters.size(), 2) << "the old filter stays for lists made with it";
}

TEST_F (FileBrowserTest, AfterItsRestoreTheTreeStillFollowsNewExtensionsAndThePluginsRenames)
{
    showSamplesAsFavorite();
    openFolder ("Kicks");
    browser->saveOpennessState();
    waitForRestore();
    ASSERT_FALSE (browser->isTimerRunning());

    auto kicksShow = [this] (const juce::StringArray& names)
    {
        pumpUntil ([&] { auto* kicks = findItem (root(), samples.file ("Kicks")); return kicks != nullptr && kicks->isOpen() && childNames (kicks) == names; }, 3000);
        auto* kicks = findItem (root(), samples.file ("Kicks"));
        return kicks != nullptr && kicks->isOpen() ? childNames (kicks) : juce::StringArray ({ "(closed)" });
    };

    // The Extensions Manager changed the sets: the open folder is read again with them.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "UPDATE exteTable SET ext_array='wav,txt' WHERE id=1"));
    processor->wildcardChanged = true;
    EXPECT_EQ (kicksShow ({ "deep", "kick.wav", "KICK2.WAV", "notes.txt" }), juce::StringArray ({ "deep", "kick.wav", "KICK2.WAV", "notes.txt" }));
    EXPECT_FALSE (processor->wildcardChanged);

    // The plug-in renamed a file and moved one to the trash elsewhere: the tree shows the disk.
    waitForRestore();
    ASSERT_TRUE (samples.file ("Kicks/kick.wav").moveFileTo (samples.file ("Kicks/kick hard.wav")));
    ASSERT_TRUE (samples.file ("Kicks/notes.txt").deleteFile());
    processor->browserNeedsRescan = true;
    EXPECT_EQ (kicksShow ({ "deep", "kick hard.wav", "KICK2.WAV" }), juce::StringArray ({ "deep", "kick hard.wav", "KICK2.WAV" }));
    EXPECT_FALSE (processor->browserNeedsRescan);
}

// The tree's natural order takes letters of every script for letters, whatever the process
// locale: an accented name after "apple", not before "50%".
TEST_F (FileBrowserTest, TreeSortsNamesOfEveryScriptAsLetters)
{
    for (auto* name : { "Kicks/\xc3\x89mile.wav", "Kicks/apple.wav", "Kicks/50%.wav" })
        ASSERT_TRUE (samples.file (juce::CharPointer_UTF8 (name)).replaceWithText ("x"));

    showSamplesAsFavorite();
    openFolder ("Kicks");
    juce::StringArray expected { "50%.wav", "apple.wav", "deep", "kick.wav", "KICK2.WAV" };
    expected.add (juce::CharPointer_UTF8 ("\xc3\x89mile.wav"));
    EXPECT_EQ (childNames (item ("Kicks")), expected);
}

TEST_F (FileBrowserTest, OpennessIsKeptPerRootThroughCloseReopenAndTheHostState)
{
    showSamplesAsFavorite();
    openFolder ("Kicks");
    select ({ "Kicks/kick.wav" });
    browser->saveOpennessState();

    // Another root stores the favourites' openness under "Favorites"; coming back restores it.
    browser->rootButtons[0]->triggerClick();
    pumpUntil ([&] { return browser->rootButtons[0]->getToggleState(); });
    EXPECT_EQ (state (&SablecordAudioProcessor::selectedDisk), "/");
    pump (200);
    browser->favoritesButton()->triggerClick();
    pumpUntil ([&] { auto* kicks = findItem (root(), samples.file ("Kicks")); return kicks != nullptr && kicks->isOpen(); });
    ASSERT_NE (findItem (root(), samples.file ("Kicks")), nullptr);
    EXPECT_TRUE (findItem (root(), samples.file ("Kicks"))->isOpen());

    // Ten restores once the folder is read, then the timer stops.
    pumpUntil ([&] { return ! browser->isTimerRunning(); }, 4000);
    EXPECT_FALSE (browser->isTimerRunning());
    EXPECT_EQ (browser->restoreTries, myFileTreeClass::restoreTicks);
    EXPECT_FALSE (browser->restorePending);

    // Close and reopen: the favourites again, "Kicks" open, its file selected.
    closeEditor();
    openEditor();
    pumpUntil ([&] { auto* kick = findItem (root(), samples.file ("Kicks/kick.wav")); return kick != nullptr && kick->isSelected(); });
    ASSERT_NE (findItem (root(), samples.file ("Kicks/kick.wav")), nullptr);
    EXPECT_TRUE (findItem (root(), samples.file ("Kicks"))->isOpen());
    EXPECT_TRUE (findItem (root(), samples.file ("Kicks/kick.wav"))->isSelected());

    // Through the host's project: the state is saved, everything is forgotten, then restored.
    closeEditor();
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->discStates.clear();
        processor->fileBrowserOpenness = {};
        processor->selectedDisk = "/";
    }
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    {
        const juce::ScopedLock sl (processor->stateLock);
        ASSERT_EQ (processor->selectedDisk, "Favorites");
        ASSERT_FALSE (processor->discStates.isEmpty());
    }

    openEditor();
    pumpUntil ([&] { auto* kicks = findItem (root(), samples.file ("Kicks")); return kicks != nullptr && kicks->isOpen(); });
    ASSERT_NE (findItem (root(), samples.file ("Kicks")), nullptr);
    EXPECT_TRUE (findItem (root(), samples.file ("Kicks"))->isOpen());
}

TEST_F (FileBrowserTest, AnOpennessThatDoesNotParseIsSkippedAndTheTimerStops)
{
    setState (&SablecordAudioProcessor::fileBrowserOpenness, "<OPEN id=\"/\"><OPEN id=");
    showSamplesAsFavorite();

    pumpUntil ([&] { return ! browser->isTimerRunning(); }, 2000);
    EXPECT_FALSE (browser->isTimerRunning());
    EXPECT_FALSE (browser->restorePending);
    EXPECT_EQ (browser->restoreTries, 0);
    EXPECT_EQ (childNames (root()), juce::StringArray ({ "Kicks", "loop.wav", "Snares" }));
}

TEST_F (FileBrowserTest, ClicksAndUpDownPreviewFilesUnlessLocked)
{
    showSamplesAsFavorite();
    openFolder ("Kicks");
    select ({ "Kicks" });

    auto current = [this] { return state (&SablecordAudioProcessor::currentFileInThumb); };

    // Down from the folder onto "deep" (a folder: nothing), then onto kick.wav.
    auto& tree = browser->fileTree;
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (tree.getSelectedFile (0), samples.file ("Kicks/deep"));
    EXPECT_EQ (current(), "");

    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (current(), samples.file ("Kicks/kick.wav").getFullPathName());
    EXPECT_TRUE (processor->selectFromBrowser);
    EXPECT_EQ (processor->thumbnailComp->fileNameLabel.getText(), "kick.wav");

    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (current(), samples.file ("Kicks/KICK2.WAV").getFullPathName());

    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (current(), samples.file ("Kicks/kick.wav").getFullPathName());

    // Other keys and Up/Down with a modifier are left alone.
    EXPECT_FALSE (tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (tree.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FALSE (tree.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (tree.getSelectedFile (0), samples.file ("Kicks/kick.wav"));

    // A left click on a file previews it; with the lock on nothing changes.
    const auto click = [&] (const char* path)
    {
        auto* entry = item (path);
        ASSERT_NE (entry, nullptr);
        pump (100); // the tree places its rows asynchronously after folders open
        clickOn (tree.localPointToGlobal (entry->getItemPosition (true).getCentre()));
    };

    click ("loop.wav");
    EXPECT_EQ (current(), samples.file ("loop.wav").getFullPathName());

    processor->lockCurrentFile = true;
    click ("Kicks/KICK2.WAV");
    EXPECT_EQ (current(), samples.file ("loop.wav").getFullPathName());
    EXPECT_FALSE (tree.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (current(), samples.file ("loop.wav").getFullPathName());
}

TEST_F (FileBrowserTest, MenuItemsForAFileAndForAFolder)
{
    showSamplesAsFavorite();

    select ({ "loop.wav" });
    EXPECT_EQ (itemIds (browser->contextMenu()), (std::vector<int> { 3, 5, 2, 4 }));

    select ({ "Kicks" });
    EXPECT_EQ (itemIds (browser->contextMenu()), (std::vector<int> { 3, 1, 5, 2, 4 }));

    // The first selected entry in the tree's order decides.
    select ({ "Snares", "loop.wav" });
    EXPECT_EQ (itemIds (browser->contextMenu()), (std::vector<int> { 3, 5, 2, 4 }));

    // Show in Explorer: the first entry, by argument vector.
    select ({ "Kicks" });
    browser->runMenuCommand (myFileTreeClass::showInFileManagerItem);
    ASSERT_FALSE (spawner.calls.empty());
    EXPECT_TRUE (spawner.calls.back().argv.joinIntoString (" ").contains (platform::percentEncodedPath (samples.file ("Kicks").getFullPathName()))
                 || spawner.calls.back().argv.contains (samples.file ("Kicks").getFullPathName()));
    EXPECT_EQ (processor->messageBox, nullptr);

    // Nothing to show it with: said, with the folder.
    spawner.missingPrograms = { "dbus-send", "xdg-open" };
    browser->runMenuCommand (myFileTreeClass::showInFileManagerItem);
    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "The folder could not be shown");
    EXPECT_EQ (processor->messageBox->messageText, samples.file ("Kicks").getFullPathName());
}

TEST_F (FileBrowserTest, RescanRebuildsTheTreeOnlyAfterTheClickHandler)
{
    showSamplesAsFavorite();
    openFolder ("Kicks");
    browser->stopTimer();
    browser->restorePending = false;
    const int entries = browser->directoryList.getNumFiles();

    // The menu runs inside the tree's click handler: nothing of the tree may go yet.
    browser->runMenuCommand (myFileTreeClass::rescanItem);
    EXPECT_EQ (browser->directoryList.getNumFiles(), entries);
    EXPECT_FALSE (browser->restorePending);
    EXPECT_NE (findItem (root(), samples.file ("Kicks/kick.wav")), nullptr);

    // Once it has returned: read again from scratch, and the openness saved before comes back.
    pumpUntil ([&] { return browser->restorePending; });
    EXPECT_TRUE (browser->restorePending);
    EXPECT_TRUE (browser->isTimerRunning());
    pumpUntil ([&] { auto* kicks = findItem (root(), samples.file ("Kicks")); return kicks != nullptr && kicks->isOpen() && kicks->getNumSubItems() == 3; });
    EXPECT_EQ (childNames (root()), juce::StringArray ({ "Kicks", "loop.wav", "Snares" }));
    EXPECT_EQ (childNames (item ("Kicks")), juce::StringArray ({ "deep", "kick.wav", "KICK2.WAV" }));
}

TEST_F (FileBrowserTest, AddToDatabaseInsertsExactlyTheAudioFilesOnce)
{
    processor->newFilesDialog = "0";
    showSamplesAsFavorite();

    // A folder, a file inside it, a file elsewhere and one that is no audio.
    openFolder ("Kicks");
    select ({ "Kicks", "Kicks/kick.wav", "loop.wav", "readme.md" });
    browser->runMenuCommand (myFileTreeClass::addToDatabaseItem);
    answers->settle();

    juce::StringArray expected { samples.file ("Kicks/deep/sub.wav").getFullPathName(),
                                 samples.file ("Kicks/kick.wav").getFullPathName(),
                                 samples.file ("Kicks/KICK2.WAV").getFullPathName(),
                                 samples.file ("loop.wav").getFullPathName() };
    expected.sort (false);
    EXPECT_EQ (cataloguedPaths(), expected);
    EXPECT_TRUE (processor->newFiles.isEmpty());
    EXPECT_EQ (processor->messageBox, nullptr) << "nothing skipped, nothing to report";

    // With the dialog on, the files wait in the "Adding new files" dialog.
    processor->newFilesDialog = "1";
    select ({ "Snares" });
    browser->runMenuCommand (myFileTreeClass::addToDatabaseItem);
    answers->settle();
    ASSERT_NE (processor->newFilesWindow, nullptr);
    EXPECT_TRUE (processor->newFilesWindow->isVisible());
    ASSERT_EQ (processor->newFiles.size(), 1);
    EXPECT_EQ ((*processor->newFiles[0])[0], samples.file ("Snares/snare.wav").getFullPathName());
    EXPECT_EQ (cataloguedPaths().size(), 4);
}

TEST_F (FileBrowserTest, FavoritesAreAddedChosenReplacedAndRemoved)
{
    showSamplesAsFavorite();
    auto& panel = *browser->favoritesPanel;
    ASSERT_EQ (panel.getNumRows(), 1);
    EXPECT_EQ (panel.table.getSelectedRow(), 0) << "the remembered favourite is chosen";
    EXPECT_EQ (panel.getCellTooltip (0, 1), "Favorites: " + samples.folder.getFullPathName());
    EXPECT_EQ (myFileTreeClass::FavoritesTableClass::folderName (samples.folder.getFullPathName()),
               samples.folder.getFileName());
    EXPECT_EQ (myFileTreeClass::FavoritesTableClass::folderName ("/"), "/");

    // "Add to Favorites" on a folder: stored, listed at the end, the chosen row kept.
    select ({ "Kicks" });
    browser->runMenuCommand (myFileTreeClass::addToFavoritesItem);
    const auto kicks = samples.file ("Kicks").getFullPathName();
    EXPECT_TRUE (processor->isFavorite (kicks));
    ASSERT_EQ (panel.getNumRows(), 2);
    EXPECT_EQ ((*processor->favorites)[1], kicks);
    EXPECT_EQ (panel.table.getSelectedRow(), 0);
    ASSERT_NE (processor->progressOverlay, nullptr);
    EXPECT_EQ (processor->progressOverlay->title, "Adding to Favorites \n\n" + kicks);
    pumpUntil ([&] { return processor->progressOverlay == nullptr; }, 3000);

    // Again: "Already in Favorites" (a notice nobody waits for), one row only.
    browser->runMenuCommand (myFileTreeClass::addToFavoritesItem);
    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "Already in Favorites");
    EXPECT_FALSE (processor->messageBox->awaitsAnswer());
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT path FROM favoritesTable WHERE path='" + kicks.replace ("'", "''") + "'").size(), 1);

    // Choosing the second row shows that folder.
    panel.table.selectRow (1);
    pumpUntil ([&] { return browser->directoryList.getDirectory() == samples.file ("Kicks") && ! browser->directoryList.isStillLoading(); });
    EXPECT_EQ (state (&SablecordAudioProcessor::selectedFavFolder), kicks);
    waitForEntries();
    // The tree rebuilds its items a moment after the list has loaded.
    const juce::StringArray kickEntries ({ "deep", "kick.wav", "KICK2.WAV" });
    pumpUntil ([&] { return childNames (root()) == kickEntries; }, 3000);
    EXPECT_EQ (childNames (root()), kickEntries);

    // A vanished favourite: the question, a folder chosen instead, moved to the end, nothing selected.
    const auto vanished = samples.file ("Snares");
    ASSERT_TRUE (processor->addFavorite (vanished.getFullPathName()));
    processor->favorites->add (vanished.getFullPathName());
    panel.refreshRows (true);
    ASSERT_TRUE (vanished.deleteRecursively());

    ScriptedFolderChooser chooser;
    const auto replacement = samples.file ("Fresh");
    replacement.createDirectory();
    chooser.answers.push_back (replacement);

    answerNext (1);
    panel.table.selectRow (2);
    answers->settle();
    EXPECT_EQ (lastQuestion(), "Folder not exists");
    ASSERT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (chooser.asked[0].title, "Select Folder");
    EXPECT_EQ (chooser.asked[0].startFolder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (*processor->favorites, texts ({ samples.folder.getFullPathName(), kicks, replacement.getFullPathName() }));
    EXPECT_FALSE (processor->isFavorite (vanished.getFullPathName()));
    EXPECT_EQ (panel.table.getNumSelectedRows(), 0);
    EXPECT_EQ (browser->directoryList.getNumFiles(), 0) << "the tree is emptied";

    // Remove: asked with the full path, gone from the table and the list; the last one empties
    // the remembered folder.
    answerNext (1);
    panel.runMenuCommand (1, myFileTreeClass::FavoritesTableClass::removeItem);
    answers->settle();
    EXPECT_EQ (lastQuestion(), "Remove \"" + kicks + "\" from Favorites?");
    EXPECT_FALSE (processor->isFavorite (kicks));
    EXPECT_EQ (panel.getNumRows(), 2);
    EXPECT_EQ (state (&SablecordAudioProcessor::selectedFavFolder), kicks) << "others are left: it stays";

    for (auto path : { samples.folder.getFullPathName(), replacement.getFullPathName() })
    {
        answerNext (1);
        panel.runMenuCommand (0, myFileTreeClass::FavoritesTableClass::removeItem);
        answers->settle();
        EXPECT_FALSE (processor->isFavorite (path));
    }

    EXPECT_EQ (panel.getNumRows(), 0);
    EXPECT_EQ (state (&SablecordAudioProcessor::selectedFavFolder), "");

    // Cancel leaves a favourite where it is.
    ASSERT_TRUE (processor->addFavorite (kicks));
    processor->favorites->add (kicks);
    panel.refreshRows (false);
    answerNext (2);
    panel.runMenuCommand (0, myFileTreeClass::FavoritesTableClass::removeItem);
    answers->settle();
    EXPECT_EQ (lastQuestion(), "Remove \"" + kicks + "\" from Favorites?");
    EXPECT_TRUE (processor->isFavorite (kicks));
}

// Nothing the browser asks waits inside the call that asks: the question is up when the call
// returns, only its first button acts, and a window closed meanwhile counts as Cancel.
TEST_F (FileBrowserTest, QuestionsReturnAtOnceAndOnlyTheirFirstButtonActs)
{
    ScopedDataHome dataHome (samples.file ("data"));
    ScriptedFolderChooser chooser;
    const auto kicks = samples.file ("Kicks").getFullPathName();
    const auto gone = samples.file ("Gone");
    ASSERT_TRUE (gone.createDirectory());

    for (auto& path : { kicks, gone.getFullPathName() })
        ASSERT_TRUE (processor->addFavorite (path));

    showSamplesAsFavorite();
    ASSERT_TRUE (gone.deleteRecursively());

    auto panel = [this] () -> myFileTreeClass::FavoritesTableClass& { return *browser->favoritesPanel; };
    auto rowOf = [this] (const juce::String& path) { return processor->favorites->indexOf (path); };

    struct Case
    {
        const char* name;
        std::function<void()> ask;
        juce::String title;
        std::function<bool()> acted;
    };

    const Case cases[] = {
        { "delete in the tree", [&] { select ({ "loop.wav" }); browser->runMenuCommand (myFileTreeClass::deleteItem); },
          "Move \"loop.wav\" to Recycle Bin?", [&] { return ! samples.file ("loop.wav").exists(); } },
        { "remove a favourite", [&] { panel().runMenuCommand (rowOf (kicks), myFileTreeClass::FavoritesTableClass::removeItem); },
          "Remove \"" + kicks + "\" from Favorites?", [&] { return ! processor->isFavorite (kicks); } },
        { "a vanished favourite chosen", [&] { panel().table.selectRow (rowOf (gone.getFullPathName())); },
          "Folder not exists", [&] { return ! chooser.asked.empty(); } },
    };

    enum class End { cancel, editorClosed, confirm };

    for (auto end : { End::cancel, End::editorClosed, End::confirm })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (end == End::cancel ? ", cancelled" : end == End::confirm ? ", confirmed" : ", window closed"));
            closeEditor();
            openEditor();
            waitForEntries();
            answers->answerQuestions = false;
            LateUser lateUser (*processor);

            c.ask();

            auto* box = waitingQuestion();
            ASSERT_NE (box, nullptr) << "the call returns with its question up";
            lateUser.stopTimer();
            EXPECT_EQ (box->titleText, c.title);
            EXPECT_FALSE (c.acted());

            if (end == End::editorClosed)
            {
                closeEditor();
                pump (200);
            }
            else
            {
                answerNext (end == End::confirm ? 1 : 2);
                answers->answerQuestions = true;
                answers->settle();
            }

            EXPECT_EQ (c.acted(), end == End::confirm);
        }
    }
}

// The tree's and the favourites' menus return at once; a choice acts on what the menu was opened
// on, whatever changed meanwhile, and closing the window closes the menu with nothing chosen.
TEST_F (FileBrowserTest, MenusReturnAtOnceAndActOnWhatTheyWereOpenedOn)
{
    ScopedDataHome dataHome (samples.file ("data"));
    const auto kicks = samples.file ("Kicks").getFullPathName();
    ASSERT_TRUE (processor->addFavorite (kicks));
    showSamplesAsFavorite();

    struct Case
    {
        const char* name;
        std::function<void()> open;
        int position; // of the item chosen: Delete, Remove from Favorites
        juce::String title;
    };

    const Case cases[] = {
        { "tree",
          [&]
          {
              select ({ "loop.wav" });
              browser->fileClicked (samples.file ("loop.wav"), rightClickOn (browser->fileTree));
          },
          4, "Move \"loop.wav\" to Recycle Bin?" },
        { "favourites",
          [&]
          {
              auto& panel = *browser->favoritesPanel;
              panel.cellClicked (processor->favorites->indexOf (kicks), 1, rightClickOn (panel.table));
          },
          1, "Remove \"" + kicks + "\" from Favorites?" },
    };

    // What changes while the menu is open: another entry selected, another favourite first.
    auto changeMeanwhile = [&]
    {
        select ({ "Snares" });
        processor->favorites->insert (0, samples.file ("Snares").getFullPathName());
        browser->favoritesPanel->refreshRows (false);
    };

    for (bool closeWindow : { false, true })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (closeWindow ? ", window closed" : ", chosen"));
            closeEditor();
            openEditor();
            waitForEntries();
            answers.reset(); // it would dismiss the menu
            LateUser lateUser (*processor);

            c.open();

            ASSERT_NE (openMenu(), nullptr) << "the call returns with its menu open";
            lateUser.stopTimer();
            changeMeanwhile();

            if (closeWindow)
            {
                closeEditor();
                pumpUntil ([] { return openMenu() == nullptr; }, 2000);
                EXPECT_EQ (openMenu(), nullptr);
                pump (100);
                EXPECT_EQ (processor->messageBox, nullptr) << "nothing chosen, nothing asked";
            }
            else
            {
                answers = std::make_unique<ScriptedAnswers> (*processor);
                answers->answerQuestions = false;
                answers->menuChoices.push_back (c.position);
                pumpUntil ([&] { return waitingQuestion() != nullptr; }, 3000);
                ASSERT_NE (waitingQuestion(), nullptr);
                EXPECT_EQ (waitingQuestion()->titleText, c.title);
                answers->answerQuestions = true;
                answers->settle();
            }

            EXPECT_TRUE (samples.file ("loop.wav").existsAsFile());
            EXPECT_TRUE (processor->isFavorite (kicks));
        }
    }
}

TEST_F (FileBrowserTest, AVanishedRememberedFavoriteAsksNothingWhenTheBrowserOpens)
{
    const auto gone = samples.file ("Gone");
    gone.createDirectory();
    ASSERT_TRUE (processor->addFavorite (gone.getFullPathName()));
    setState (&SablecordAudioProcessor::selectedDisk, "Favorites");
    setState (&SablecordAudioProcessor::selectedFavFolder, gone.getFullPathName());
    gone.deleteRecursively();

    openEditor();
    pump (200);
    EXPECT_EQ (processor->messageBox, nullptr);
    EXPECT_EQ (browser->directoryList.getNumFiles(), 0);
    EXPECT_TRUE (browser->favoritesPanel->isVisible());
}

TEST_F (FileBrowserTest, StoredTextsThatAreNoAbsolutePathNameNoFolder)
{
    // A remembered favourite that is no path: nothing shown, nothing asked, no folder made
    // relative to the working directory.
    setState (&SablecordAudioProcessor::selectedDisk, "Favorites");
    setState (&SablecordAudioProcessor::selectedFavFolder, "<not selected>");
    openEditor();
    pump (200);
    EXPECT_TRUE (browser->favoritesButton()->getToggleState());
    EXPECT_EQ (browser->directoryList.getDirectory(), juce::File());
    EXPECT_EQ (processor->messageBox, nullptr);
    closeEditor();

    // A root caption no button carries: every button stays off.
    setState (&SablecordAudioProcessor::selectedDisk, "Samples/");
    openEditor();
    pump (100);

    for (auto* button : browser->rootButtons)
        EXPECT_FALSE (button->getToggleState()) << button->getName();

    EXPECT_EQ (browser->directoryList.getDirectory(), juce::File());
}

TEST_F (FileBrowserTest, ARootButtonRestoredOnIsTheOneAClickFindsShown)
{
    const auto roots = platform::driveRoots();

    if (roots.size() < 2)
        GTEST_SKIP() << "needs a second root";

    // The last root chosen in an earlier window was the second one; the host's state then
    // named the first.
    processor->selectedDiskButton = "Disc_" + juce::String (roots[1].index);
    setState (&SablecordAudioProcessor::selectedDisk, roots[0].caption);
    openEditor();
    EXPECT_TRUE (browser->rootButtons[0]->getToggleState());
    EXPECT_EQ (processor->selectedDiskButton, browser->rootButtons[0]->getName());

    // So a click on the second root shows it.
    browser->rootButtons[1]->triggerClick();
    pumpUntil ([&] { return browser->directoryList.getDirectory() == roots[1].folder(); });
    EXPECT_EQ (browser->directoryList.getDirectory(), roots[1].folder());
    EXPECT_EQ (state (&SablecordAudioProcessor::selectedDisk), roots[1].caption);

    // The openness of the root left behind is kept under its caption.
    const juce::ScopedLock sl (processor->stateLock);
    bool kept = false;

    for (auto* entry : processor->discStates)
        kept = kept || (*entry)[0] == roots[0].caption;

    EXPECT_TRUE (kept);
}

TEST_F (FileBrowserTest, DeleteMovesEntriesToTheTrashAndUnloadsThePreviewFirst)
{
    ScopedDataHome dataHome (samples.file ("data"));
    showSamplesAsFavorite();

    openFolder ("Kicks");
    select ({ "Kicks/kick.wav" });
    browser->previewFile (samples.file ("Kicks/kick.wav"));
    processor->lockCurrentFile = true;
    processor->thumbnailComp->lockButton->setToggleState (true, juce::dontSendNotification);
    ASSERT_EQ (state (&SablecordAudioProcessor::currentFileInThumb), samples.file ("Kicks/kick.wav").getFullPathName());

    // Cancel: nothing moves.
    answerNext (2);
    browser->runMenuCommand (myFileTreeClass::deleteItem);
    answers->settle();
    EXPECT_EQ (lastQuestion(), "Move \"kick.wav\" to Recycle Bin?");
    EXPECT_TRUE (samples.file ("Kicks/kick.wav").existsAsFile());
    EXPECT_TRUE (processor->lockCurrentFile);

    answerNext (1);
    browser->runMenuCommand (myFileTreeClass::deleteItem);
    answers->settle();
    EXPECT_FALSE (samples.file ("Kicks/kick.wav").exists());
    EXPECT_TRUE (dataHome.trashFiles().getChildFile ("kick.wav").existsAsFile());
    EXPECT_TRUE (dataHome.trashInfo().getChildFile ("kick.wav.trashinfo").existsAsFile());
    EXPECT_EQ (state (&SablecordAudioProcessor::currentFileInThumb), "");
    EXPECT_FALSE (processor->lockCurrentFile);
    EXPECT_FALSE (processor->thumbnailComp->lockButton->getToggleState());
    EXPECT_EQ (processor->thumbnailComp->fileNameLabel.getText(), "");

    // The tree is read again after the handler.
    pumpUntil ([&] { return findItem (root(), samples.file ("Kicks/kick.wav")) == nullptr && findItem (root(), samples.file ("Kicks/KICK2.WAV")) != nullptr; });
    EXPECT_EQ (findItem (root(), samples.file ("Kicks/kick.wav")), nullptr);

    // The same name again gets another name in the trash; three entries are counted.
    writeSineWav (samples.file ("Snares/kick.wav"), 0.1);
    browser->runMenuCommand (myFileTreeClass::rescanItem);
    pumpUntil ([&] { return findItem (root(), samples.file ("Snares")) != nullptr; });
    waitForRestore();
    openFolder ("Snares");
    select ({ "Snares/kick.wav", "Snares/snare.wav", "loop.wav" });
    answerNext (1);
    browser->runMenuCommand (myFileTreeClass::deleteItem);
    answers->settle();
    EXPECT_EQ (lastQuestion(), "Move 3 files to Recycle Bin?");
    EXPECT_FALSE (samples.file ("Snares/kick.wav").exists());
    EXPECT_EQ (dataHome.trashInfo().findChildFiles (juce::File::findFiles, false, "kick*.trashinfo").size(), 2);
    EXPECT_EQ (dataHome.trashFiles().findChildFiles (juce::File::findFiles, false, "kick*").size(), 2);
}

TEST_F (FileBrowserTest, EntriesDraggedOntoTheTableAreAddedOnceAndLeaveAsFileUris)
{
    processor->newFilesDialog = "0";
    writeSineWav (samples.file ("Odd #1 100%.wav"), 0.1);
    showSamplesAsFavorite();

    select ({ "loop.wav" });
    auto* entry = item ("loop.wav");
    ASSERT_NE (entry, nullptr);
    pump (100); // the tree places its rows asynchronously

    const auto from = browser->fileTree.localPointToGlobal (entry->getItemPosition (true).getCentre());
    const auto to = editor->mainPanel->table.localPointToGlobal (editor->mainPanel->table.getLocalBounds().getCentre());

    WindowMouse mouse (*editor);
    mouse.moveTo (from);
    pump (30);
    mouse.press (from);
    pump (30);

    for (int step = 1; step <= 10; ++step)
    {
        mouse.moveTo (from + (to - from) * step / 10);
        pump (30);
    }

    EXPECT_TRUE (editor->isDragAndDropActive());
    mouse.release (to);

    pumpUntil ([&] { return cataloguedPaths().size() == 1; }, 4000);
    pump (600);
    EXPECT_EQ (cataloguedPaths(), juce::StringArray (samples.file ("loop.wav").getFullPathName()));
    EXPECT_EQ (processor->messageBox, nullptr) << "no second add reporting a duplicate";
    EXPECT_FALSE (processor->browserAddPending);
    EXPECT_FALSE (browser->addPending);

    // Leaving the plug-in's windows: the editor hands the dragged entries over as a copy, as
    // percent-encoded file URIs.
    select ({ "loop.wav", "Odd #1 100%.wav" });
    juce::DragAndDropTarget::SourceDetails details ("aaa", &browser->fileTree, {});
    browser->dragOperationStarted (details);
    juce::StringArray files;
    bool canMove = true;
    EXPECT_TRUE (editor->shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_FALSE (canMove);
    EXPECT_EQ (files, texts ({ platform::fileUri (samples.file ("loop.wav")),
                                platform::fileUri (samples.file ("Odd #1 100%.wav")) }));
    EXPECT_TRUE (files[1].endsWith ("/Odd%20%231%20100%25.wav"));

    // A drag that ends anywhere but on the table adds nothing.
    browser->dragOperationEnded (details);
    EXPECT_FALSE (browser->addPending);
}

TEST_F (FileBrowserTest, ClosingWhileTheScanRunsIsSafe)
{
    // "/" with its first level being read, then closed at once, several times.
    for (int i = 0; i < 5; ++i)
    {
        openEditor();
        browser->applyAudioFilter();
        processor->wildcardChanged = true;
        browser->applyAudioFilter();
        closeEditor();
    }

    openEditor();
    EXPECT_EQ (processor->favSizeBar.load(), 300);
    EXPECT_EQ (processor->favSizeBar2.load(), 300);
}

TEST_F (FileBrowserTest, Screenshot)
{
    ASSERT_TRUE (processor->addFavorite (samples.file ("Kicks").getFullPathName()));
    showSamplesAsFavorite();
    openFolder ("Kicks");
    openFolder ("Kicks/deep");
    select ({ "Kicks/kick.wav" });
    browser->previewFile (samples.file ("Kicks/kick.wav"));
    pump (300);

    ASSERT_TRUE (writeScreenshot (*editor, "browser-tab.png").isValid());
}
