#include "core/Alerts.h"
#include "core/ProgressOverlay.h"
#include "dialogs/AttributesManager.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/NewFilesDialog.h"
#include "dialogs/Preferences.h"
#include "mainwindow/SettingsPopUp.h"
#include "support/CatalogueWindow.h"

#include <fcntl.h>
#include <unistd.h>

using namespace testsupport;

namespace
{
    // Scans tell new files by whole seconds (change times often have no more): a file counts as
    // old only from the second after the one it came in.
    void waitForTheNextSecond()
    {
        const auto second = juce::Time::currentTimeMillis() / 1000;

        while (juce::Time::currentTimeMillis() / 1000 == second)
            juce::Thread::sleep (10);
    }

    // Runs an action once, from the message loop, as soon as a pop-up menu is open: what the
    // host may do while the menu's own loop runs.
    struct WhenMenuOpens : juce::Timer
    {
        explicit WhenMenuOpens (std::function<void()> f) : action (std::move (f)) { startTimer (10); }

        void timerCallback() override
        {
            auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);

            if (modal == nullptr || ! modal->isOnDesktop() || dynamic_cast<juce::AlertWindow*> (modal) != nullptr
                || dynamic_cast<juce::AudioProcessorEditor*> (modal) != nullptr)
                return;

            stopTimer();
            action();
            done = true;
        }

        std::function<void()> action;
        bool done = false;
    };

    struct SettingsMenu : CatalogueWindow
    {
        void SetUp() override
        {
            CatalogueWindow::SetUp();

            if (IsSkipped())
                return;

            open();
        }

        void TearDown() override
        {
            Alerts::setWatcher ({});
            dismissAlerts();
            CatalogueWindow::TearDown();
        }

        settingsPopUpClass& settings() { return panel().settingsButton; }

        // What "Scan Library Folder" does; returns once the walk's job and what it started have ended.
        void scan()
        {
            settings().menuItemChosen (settingsPopUpClass::scanLibraryItem);
            answers->settle();
        }

        // The library folder, never scanned before, for files of this pattern.
        void libraryNeverScanned (const juce::String& wildcard)
        {
            processor->libraryFolder = library.folder.getFullPathName();
            processor->libraryLastSearch = "0";
            processor->audioWildcard = wildcard;
            catalogue.settings.setValue ("liblastsearch", "0");
        }

        juce::StringArray offered() const
        {
            juce::StringArray paths;

            for (auto* pending : processor->newFiles)
                paths.add (pending->joinIntoString ("|"));

            paths.sort (false);
            return paths;
        }

        juce::File make (const juce::String& relativePath)
        {
            auto file = library.file (relativePath);
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithText ("x"));
            return file;
        }

        static juce::StringArray pathsOf (std::initializer_list<juce::File> files)
        {
            juce::StringArray paths;

            for (auto& file : files)
                paths.add (file.getFullPathName());

            paths.sort (false);
            return paths;
        }

        juce::String storedLastSearch() const { return catalogue.settings.value ("liblastsearch"); }

        TempFolder library;
    };
}

TEST_F (SettingsMenu, TheButtonAndItsMenu)
{
    auto& s = settings();
    ASSERT_NE (s.settingsButton, nullptr);
    auto& button = *s.settingsButton;
    EXPECT_EQ (button.getName(), "btnSettings");
    EXPECT_EQ (button.getButtonText(), "Settings");
    EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageRaw);
    EXPECT_EQ (button.getParentComponent(), &s);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 70, 22));
    EXPECT_TRUE (button.isConnectedOnLeft() && button.isConnectedOnRight());
    ASSERT_NE (button.getNormalImage(), nullptr);
    ASSERT_NE (button.getOverImage(), nullptr);
    ASSERT_NE (button.getDownImage(), nullptr);
    EXPECT_EQ (button.getNormalImage()->getDrawableBounds(), juce::Rectangle<float> (0, 0, 69, 20));

    juce::StringArray items;
    auto menu = s.buildMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        items.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);
    }

    EXPECT_EQ (items, texts ({ "1 Attributes Manager", "2 Extensions Manager", "-", "11 Scan Library Folder", "-",
                               "4 Preferences" }));
}

// The real menu at the button: dismissed, nothing happens; its fourth item opens the Preferences.
TEST_F (SettingsMenu, ClickingTheButtonRunsTheMenu)
{
    auto& button = *settings().settingsButton;

    answers->menuChoices = { 0 };
    button.triggerClick();
    pumpUntil ([&] { return answers->menusShown == 1; });
    pump (100);
    EXPECT_EQ (processor->preferencesWindow, nullptr);
    EXPECT_EQ (processor->attributesManagerWindow, nullptr);

    answers->menuChoices = { 4 };
    button.triggerClick();
    pumpUntil ([&] { return processor->preferencesWindow != nullptr; });
    EXPECT_EQ (answers->menusShown, 2);
    ASSERT_NE (processor->preferencesWindow, nullptr);
    EXPECT_TRUE (processor->preferencesWindow->isVisible());
}

TEST_F (SettingsMenu, EachWindowOpensOverTheVeilAtItsSize)
{
    struct Case
    {
        int item, width, height;
        std::function<VeiledDialogContainer* ()> window;
    };

    const Case cases[] = {
        { 1, 360, 470, [&] { return processor->attributesManagerWindow.get(); } },
        { 2, 360, 400, [&] { return processor->extensionsManagerWindow.get(); } },
        { 4, 500, 260, [&] { return processor->preferencesWindow.get(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        settings().menuItemChosen (c.item);
        juce::Component::SafePointer<VeiledDialogContainer> first (c.window());
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getParentComponent(), editor.get());
        EXPECT_TRUE (first->isVisible() && first->isEnabled());
        EXPECT_EQ (first->getBounds(), editor->getLocalBounds());
        // On top of the editor's children, below only those kept always on top.
        for (int i = editor->getIndexOfChildComponent (first) + 1; i < editor->getNumChildComponents(); ++i)
            EXPECT_TRUE (editor->getChildComponent (i)->isAlwaysOnTop());

        juce::Component* inner = nullptr;

        for (auto* child : first->getChildren())
            if (child != &first->closeButton)
                inner = child;

        ASSERT_NE (inner, nullptr);
        EXPECT_EQ (inner->getBounds(), editor->getLocalBounds().withSizeKeepingCentre (c.width, c.height));

        // Closed and chosen again: a fresh window replaces it.
        first->buttonClicked (&first->closeButton);
        settings().menuItemChosen (c.item);
        EXPECT_EQ (first, nullptr);
        ASSERT_NE (c.window(), nullptr);
        EXPECT_TRUE (c.window()->isVisible());
    }
}

TEST_F (SettingsMenu, ScanWithoutALibraryFolderAsksForOne)
{
    juce::StringArray alerts;
    Alerts::setWatcher ([&] (auto& title, auto& message) { alerts.add (title + " / " + message); });
    processor->libraryLastSearch = "1234";
    catalogue.settings.setValue ("liblastsearch", "1234");

    for (auto path : { juce::String ("<not selected>"), juce::String(), library.file ("gone").getFullPathName() })
    {
        processor->libraryFolder = path;
        scan();
    }

    EXPECT_EQ (alerts, texts ({ "Please, specify Library Folder / Settings->Preferences->Library folder",
                                "Please, specify Library Folder / Settings->Preferences->Library folder",
                                "Please, specify Library Folder / Settings->Preferences->Library folder" }));
    EXPECT_EQ (processor->libraryLastSearch, "1234");
    EXPECT_EQ (storedLastSearch(), "1234");
    EXPECT_EQ (processor->newFilesWindow, nullptr);
    EXPECT_TRUE (answers->overlayTitles.isEmpty());
}

// Scans in a row: the first after a folder was chosen offers every matching file, each later
// one only what came to be since the second the previous one started in; the dialog shows
// whatever the new-files dialog setting says.
TEST_F (SettingsMenu, ScansOfferFilesCreatedSinceThePreviousScan)
{
    const auto kick = make ("Kick.wav"), hat = make ("drums/HAT.WAV"), loop = make ("drums/loops/Loop.mp3");
    make ("drums/notes.txt");
    ASSERT_EQ (::symlink (library.folder.getFullPathName().toRawUTF8(),
                          library.file ("drums/loops/up").getFullPathName().toRawUTF8()), 0);

    processor->libraryFolder = library.folder.getFullPathName();
    processor->libraryLastSearch = "0";
    processor->audioWildcard = "*.wav;*.mp3";
    processor->newFilesDialog = "0";

    juce::int64 walkStart = 0;
    answers->onOverlay = [&] (const juce::String& title)
    {
        if (title == settingsPopUpClass::scanningTitle && walkStart == 0)
            walkStart = juce::Time::currentTimeMillis();
    };

    waitForTheNextSecond();
    const auto before = juce::Time::currentTimeMillis();
    scan();

    EXPECT_EQ (offered(), pathsOf ({ kick, hat, loop }));
    ASSERT_NE (processor->newFilesWindow, nullptr);
    EXPECT_TRUE (processor->newFilesWindow->isVisible());
    EXPECT_EQ (processor->newFilesWindow->getParentComponent(), editor.get());
    EXPECT_EQ (processor->newFilesWindow->newFilesTable.getNumRows(), 3);
    EXPECT_TRUE (answers->overlayTitles.contains (settingsPopUpClass::scanningTitle));

    // The time stored is the one taken before the walk began.
    ASSERT_GT (walkStart, 0);
    const auto stored = processor->libraryLastSearch.getLargeIntValue();
    EXPECT_GE (stored, before);
    EXPECT_LE (stored, walkStart);
    EXPECT_EQ (storedLastSearch(), processor->libraryLastSearch);

    // Cancelled in the dialog: not offered again. A file made since is.
    processor->newFilesWindow->buttonClicked (&processor->newFilesWindow->closeButton);
    waitForTheNextSecond();
    const auto snare = make ("drums/Snare.wav");
    waitForTheNextSecond();
    scan();
    EXPECT_EQ (offered(), pathsOf ({ snare }));
    EXPECT_TRUE (processor->newFilesWindow->isVisible());

    // Nothing new: the notice, and the time still moves on.
    processor->newFilesWindow->buttonClicked (&processor->newFilesWindow->closeButton);
    const auto previous = processor->libraryLastSearch;
    juce::Thread::sleep (5);
    scan();
    EXPECT_TRUE (processor->newFiles.isEmpty());
    EXPECT_TRUE (answers->overlayTitles.contains ("No new files"));
    EXPECT_FALSE (processor->newFilesWindow->isVisible());
    EXPECT_GT (processor->libraryLastSearch.getLargeIntValue(), previous.getLargeIntValue());
    pumpUntil ([&] { return processor->infoJob == nullptr; }, 3000);
}

// A link to a folder of the library is not a second copy of its files, and a name that is not
// UTF-8 is named in a message over the dialog, the other files offered all the same.
TEST_F (SettingsMenu, ScanOffersEachFileOnceAndNamesWhatItLeftOut)
{
    const auto kick = make ("Drums/kick.wav");
    ASSERT_EQ (::symlink ("Drums", library.file ("A link to Drums").getFullPathName().toRawUTF8()), 0);
    const auto latin1 = library.folder.getFullPathName().toStdString() + "/caf\xe9.wav";
    ASSERT_EQ (::link (kick.getFullPathName().toRawUTF8(), latin1.c_str()), 0);

    processor->libraryFolder = library.folder.getFullPathName();
    processor->libraryLastSearch = "0";
    processor->audioWildcard = "*.wav";
    answers->answerQuestions = false;

    scan();
    EXPECT_EQ (offered(), pathsOf ({ kick }));
    ASSERT_NE (processor->newFilesWindow, nullptr);
    EXPECT_TRUE (processor->newFilesWindow->isVisible());

    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_TRUE (processor->messageBox->isVisible());
    EXPECT_EQ (processor->messageBox->titleText, "This name is not valid UTF-8 and cannot be added:");
    EXPECT_EQ (processor->messageBox->messageText, "caf\\xE9.wav");
    EXPECT_GT (editor->getIndexOfChildComponent (processor->messageBox.get()),
               editor->getIndexOfChildComponent (processor->newFilesWindow.get()));
    writeScreenshot (*editor, "scan-name-not-utf8.png");
    ::unlink (latin1.c_str());
}

TEST_F (SettingsMenu, WithNoExtensionSetEnabledEveryFileCounts)
{
    make ("a.wav");
    make ("readme.txt");
    processor->libraryFolder = library.folder.getFullPathName();
    processor->libraryLastSearch = "";
    processor->audioWildcard = "";

    scan();
    EXPECT_EQ (processor->newFiles.size(), 2);
}

TEST_F (SettingsMenu, EditorClosedDuringTheScanOffersAndStoresNothing)
{
    // A tree large enough that the walk is still running when the host closes the window.
    for (int set = 0; set < 40; ++set)
    {
        auto dir = library.file ("set" + juce::String (set));
        ASSERT_TRUE (dir.createDirectory());

        for (int i = 0; i < 500; ++i)
        {
            auto fd = ::open (dir.getChildFile ("take" + juce::String (i) + ".wav").getFullPathName().toRawUTF8(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE (fd, 0);
            ::close (fd);
        }
    }

    // The window is closed from the job's loop while the walk runs. On a starved machine the
    // walk may end before that loop gets to run: such a run shows nothing, and is made again.
    bool closedDuringTheWalk = false;

    for (int attempt = 0; attempt < 5 && ! closedDuringTheWalk; ++attempt)
    {
        if (attempt > 0)
        {
            answers.reset();
            editor.reset();
            processor.reset();
            open();
        }

        libraryNeverScanned ("*.wav");

        auto* proc = processor.get();
        auto closeRan = std::make_shared<bool> (false);

        answers->onOverlay = [this, proc, closeRan, &closedDuringTheWalk] (const juce::String& title)
        {
            if (title != settingsPopUpClass::scanningTitle)
                return;

            juce::Component::SafePointer<juce::Component> shown (editor.get());

            juce::MessageManager::callAsync ([this, proc, closeRan, shown, &closedDuringTheWalk]
            {
                *closeRan = true;

                if (shown == nullptr || shown != editor.get())
                    return;

                closedDuringTheWalk = proc->progressOverlay != nullptr;
                editor.reset();
            });
        };

        juce::Component::SafePointer<settingsPopUpClass> s (&settings());
        s->menuItemChosen (settingsPopUpClass::scanLibraryItem);
        pumpUntil ([&] { return *closeRan && proc->runningJobs.empty(); }, 30000);

        if (! closedDuringTheWalk)
            continue;

        EXPECT_EQ (editor, nullptr);
        EXPECT_EQ (s, nullptr);
        EXPECT_EQ (proc->newFilesWindow, nullptr);
        EXPECT_TRUE (proc->newFiles.isEmpty());
        EXPECT_EQ (proc->libraryLastSearch, "0");
        EXPECT_EQ (storedLastSearch(), "0");
    }

    EXPECT_TRUE (closedDuringTheWalk) << "the walk always ended before the window could be closed";
}

TEST_F (SettingsMenu, EditorClosedWhileTheMenuIsOpen)
{
    answers.reset();   // nobody answers the menu
    juce::Component::SafePointer<settingsPopUpClass> s (&settings());
    WhenMenuOpens closeEditor ([this] { editor.reset(); });

    // A real menu closes itself when another window on the display takes the focus (tests
    // running beside this one): then the button is clicked again.
    int clicksHandled = 0;

    for (int tries = 0; tries < 20 && ! closeEditor.done; ++tries)
    {
        juce::MessageManager::callAsync ([s, &clicksHandled]
        {
            if (s != nullptr)
                s->buttonClicked (s->settingsButton.get());

            ++clicksHandled;
        });

        pumpUntil ([&] { return clicksHandled > tries; }, 30000);
    }

    auto* modal = juce::ModalComponentManager::getInstance();
    pumpUntil ([&] { return s == nullptr && modal->getNumModalComponents() == 0; });
    pump (100);

    EXPECT_TRUE (closeEditor.done);
    EXPECT_EQ (editor, nullptr);
    EXPECT_EQ (s, nullptr);
    EXPECT_EQ (processor->preferencesWindow, nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// The button's click returns with the menu open under it; the item is acted on once chosen.
// Closed with the editor, the menu chooses nothing.
TEST_F (SettingsMenu, TheMenuIsOpenWhenTheClickReturns)
{
    auto openMenu = []() -> juce::Component*
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return modal != nullptr && modal->isOnDesktop() && modal->getParentComponent() == nullptr
                       && dynamic_cast<juce::AudioProcessorEditor*> (modal) == nullptr
                   ? modal
                   : nullptr;
    };

    for (const bool closeEditor : { true, false })
    {
        SCOPED_TRACE (closeEditor ? "editor closed" : "item chosen");
        juce::Component::SafePointer<settingsPopUpClass> s (&settings());
        answers->menuChoices = { 4 };   // "Preferences", should anybody choose
        s->buttonClicked (s->settingsButton.get());

        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (processor->preferencesWindow, nullptr);
        // Below the button, as the button's menu always was.
        EXPECT_GE (menu->getScreenY(), s->settingsButton->getScreenBounds().getBottom() - 1);

        if (closeEditor)
        {
            editor.reset();
            pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
            pump (100);
            EXPECT_EQ (s, nullptr);
            EXPECT_EQ (processor->preferencesWindow, nullptr);

            // The host opens the window again.
            answers.reset();
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            showOnDesktop (*editor);
            answers = std::make_unique<ScriptedAnswers> (*processor);
            continue;
        }

        answers->settle();
        ASSERT_NE (processor->preferencesWindow, nullptr);
        EXPECT_TRUE (processor->preferencesWindow->isVisible());
    }
}

// "Scan Library Folder" returns while its walk runs as the instance's job. What it found is
// offered when the job ends, with the editor still open; closed meanwhile, nothing is offered
// nor stored; the instance destroyed meanwhile stops the walk cleanly.
TEST_F (SettingsMenu, TheScanRunsAfterItsItemReturnedAndOffersOnlyToAnOpenEditor)
{
    const auto kick = make ("Kick.wav");

    enum class Then { stayOpen, closeEditor, destroyInstance };

    for (const auto then : { Then::closeEditor, Then::stayOpen, Then::destroyInstance })
    {
        SCOPED_TRACE ((int) then);

        if (processor != nullptr)
        {
            answers.reset();
            editor.reset();
            processor.reset();
        }

        open();

        libraryNeverScanned ("*.wav");
        processor->newFilesDialog = "0";

        settings().menuItemChosen (settingsPopUpClass::scanLibraryItem);
        EXPECT_EQ (processor->runningJobs.size(), 1u);
        EXPECT_TRUE (processor->newFiles.isEmpty());
        EXPECT_EQ (processor->newFilesWindow, nullptr);

        auto* proc = processor.get();

        switch (then)
        {
            case Then::stayOpen:
                answers->settle();
                EXPECT_EQ (offered(), pathsOf ({ kick }));
                ASSERT_NE (processor->newFilesWindow, nullptr);
                EXPECT_TRUE (processor->newFilesWindow->isVisible());
                EXPECT_NE (storedLastSearch(), "0");
                break;

            case Then::closeEditor:
                editor.reset();
                answers->settle();
                EXPECT_TRUE (proc->runningJobs.empty());
                EXPECT_TRUE (proc->newFiles.isEmpty());
                EXPECT_EQ (proc->newFilesWindow, nullptr);
                EXPECT_EQ (proc->libraryLastSearch, "0");
                EXPECT_EQ (storedLastSearch(), "0");
                break;

            case Then::destroyInstance:
                answers.reset();
                editor.reset();
                processor.reset();
                EXPECT_EQ (storedLastSearch(), "0");
                break;
        }
    }
}

TEST_F (SettingsMenu, Screenshot)
{
    editor->setSize (1100, 700);
    pump (200);

    auto shot = writeScreenshot (*editor, "settings-button.png");
    ASSERT_TRUE (shot.isValid());

    // The button's grey word is drawn where the panel placed it.
    auto& button = *settings().settingsButton;
    const auto area = editor->getLocalArea (&button, button.getLocalBounds());
    int inked = 0;

    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (shot.getPixelAt (x, y).getBrightness() > 0.3f)
                ++inked;

    EXPECT_GT (inked, 40);
}
