// The first start without a catalogue: the plug-in asks for one inside its window when the window
// is first on screen, never while it is constructed, and builds the rest of the window in place
// once a catalogue is chosen. A choice that took nothing leaves the question in the window.

#include <gtest/gtest.h>

#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"
#include "core/StateChunk.h"
#include "mainwindow/PluginEditor.h"
#include "support/ChooserOnScreen.h"
#include "support/EditorOnScreen.h"
#include "support/ScriptedFolderChooser.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <functional>

using namespace testsupport;

namespace
{
    const juce::String questionTitle = "Before using Larkspindleton create new or load existing database";

    std::unique_ptr<SablecordAudioProcessor> makeProcessor()
    {
        auto processor = std::make_unique<SablecordAudioProcessor>();
        processor->fontAlertPending = false; // the font notice would come before the question
        return processor;
    }

    std::unique_ptr<SablecordProcessorEditor> makeEditor (SablecordAudioProcessor& processor, bool onScreen,
                                                          int left = 20)
    {
        std::unique_ptr<SablecordProcessorEditor> editor (
            dynamic_cast<SablecordProcessorEditor*> (processor.createEditorIfNeeded()));

        if (editor != nullptr && onScreen)
        {
            showOnDesktop (*editor);
            editor->setTopLeftPosition (left, 20);
        }

        return editor;
    }

    // The message box the editor shows, or nullptr.
    MessageClass* shownBox (SablecordAudioProcessor& processor, juce::Component* editor)
    {
        auto* box = processor.messageBox.get();
        return box != nullptr && editor != nullptr && box->getParentComponent() == editor && box->isShowing()
                   ? box : nullptr;
    }

    MessageClass* shownQuestion (SablecordAudioProcessor& processor, juce::Component* editor)
    {
        auto* box = shownBox (processor, editor);
        return box != nullptr && box->titleText == questionTitle ? box : nullptr;
    }

    // Windows of ours on the desktop besides the editors.
    int otherDesktopWindows (std::initializer_list<const juce::Component*> editors)
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isVisible() && std::find (editors.begin(), editors.end(), c) == editors.end())
                ++n;

        return n;
    }

    juce::MemoryBlock chunkOf (const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        return element != nullptr ? StateChunk::wrap (*element) : juce::MemoryBlock();
    }

    const juce::String chosenSelection = "&lt;TOGGLEBTNSSTATE&gt;&lt;type A_900150983cd2=&quot;abc&quot;/&gt;&lt;/TOGGLEBTNSSTATE&gt;";

    int selectedValues (const SablecordAudioProcessor& processor)
    {
        int n = 0;

        for (auto* group : processor.toggleButtonsState->getChildIterator())
            n += group->getNumAttributes();

        return n;
    }
}

class StartupQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";

        processor = makeProcessor();
        ASSERT_FALSE (processor->databaseReady);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        pump (20);
    }

    void openEditor (bool onScreen = true)
    {
        editor = makeEditor (*processor, onScreen);
        ASSERT_NE (editor, nullptr);
    }

    MessageClass* question() const { return shownQuestion (*processor, editor.get()); }

    void waitForQuestion()
    {
        pumpUntil ([this] { return question() != nullptr; }, 5000);
        ASSERT_NE (question(), nullptr) << "no start-up question in the window";
    }

    // Clicks a button of the question, as the user does.
    void answer (int button)
    {
        auto* box = question();
        ASSERT_NE (box, nullptr);
        (button == 1 ? box->firstButton : box->secondButton).triggerClick();
    }

    ScopedSettingsHome settings;
    ScriptedFolderChooser chooser;
    std::unique_ptr<SablecordAudioProcessor> processor;
    std::unique_ptr<SablecordProcessorEditor> editor;
};

TEST_F (StartupQuestion, TheEditorOpensWithTheQuestionOnceItIsOnScreen)
{
    EXPECT_TRUE (processor->hasEditor());

    // A host that builds the editor only to learn its size (a scanner) is asked nothing.
    openEditor (false);
    pump (200);
    EXPECT_EQ (processor->messageBox, nullptr);
    EXPECT_EQ (editor->mainPanel, nullptr);
    EXPECT_EQ (editor->leftPanel, nullptr);
    EXPECT_EQ (editor->getWidth(), SablecordProcessorEditor::defaultWidth);
    EXPECT_EQ (editor->getHeight(), SablecordProcessorEditor::defaultHeight);

    // The question is the first thing a new user sees, before the notice about fonts.
    processor->fontAlertPending = true;
    showOnDesktop (*editor);
    waitForQuestion();
    auto* box = question();

    // This user may write the settings: no hint about permissions.
    EXPECT_EQ (box->messageText, "");
    EXPECT_EQ (box->buttonCount, 2);
    EXPECT_EQ (box->firstButton.getButtonText(), "Create New Database");
    EXPECT_EQ (box->secondButton.getButtonText(), "Load Existing Database");
    EXPECT_EQ (box->getBounds(), editor->getLocalBounds());

    EXPECT_TRUE (chooser.asked.empty());
    EXPECT_FALSE (processor->databaseReady);
    EXPECT_EQ (editor->mainPanel, nullptr);
    EXPECT_EQ (otherDesktopWindows ({ editor.get() }), 0);

    EXPECT_TRUE (writeScreenshot (*editor, "startup-question.png").isValid());
}

TEST_F (StartupQuestion, CreateNewDatabaseMakesTheCatalogueAndBuildsTheMainWindowInPlace)
{
    openEditor();
    waitForQuestion();
    const auto bounds = editor->getBounds();

    chooser.answers.push_back (settings.home.file ("Sounds.DB"));
    answer (1);
    pumpUntil ([this] { return editor->mainPanel != nullptr; });

    ASSERT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (chooser.asked[0].kind, "save");
    EXPECT_EQ (chooser.asked[0].title, "Create new database...");
    EXPECT_EQ (chooser.asked[0].patterns, "*.db");

    const auto created = settings.home.file ("Sounds.db");
    EXPECT_TRUE (processor->databaseReady);
    EXPECT_EQ (processor->currentDatabasePath(), created.getFullPathName());
    EXPECT_EQ (settings.value ("databasepath"), created.getFullPathName());
    EXPECT_EQ (processor->checkDatabase(), 1);

    // The whole window, in the same place and size, laid out and shown.
    ASSERT_NE (editor->mainPanel, nullptr);
    ASSERT_NE (editor->leftPanel, nullptr);
    EXPECT_EQ (editor->getBounds(), bounds);
    EXPECT_TRUE (editor->mainPanel->isShowing());
    EXPECT_TRUE (editor->leftPanel->isShowing());
    EXPECT_GE (editor->leftPanel->getWidth(), 190);
    EXPECT_GE (editor->mainPanel->getWidth(), 700);
    EXPECT_EQ (editor->mainPanel->getBottom(), editor->getHeight() - 28);

    // Asked once only.
    pump (300);
    EXPECT_EQ (shownBox (*processor, editor.get()), nullptr);
    EXPECT_EQ (chooser.asked.size(), 1u);

    EXPECT_TRUE (writeScreenshot (*editor, "startup-question-answered.png").isValid());
}

// The real chooser, as the user meets it: inside the editor (never a window of its own that
// could fall behind the host's), opened without a modal loop (a host that drives the editor's
// events from its own calls keeps working), cancelled when the host closes the editor.
TEST_F (StartupQuestion, TheRealChooserOpensInsideTheEditorAndAnswersLater)
{
    platform::FolderChooser::installForTests (nullptr);

    // A chooser in a modal loop would hold the test inside the click: a timer ends it, so the
    // test fails instead of waiting for ever.
    struct Watchdog : juce::Timer
    {
        Watchdog() { startTimer (10000); }
        ~Watchdog() override { stopTimer(); }

        void timerCallback() override
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);
        }
    } watchdog;

    auto openChooser = [&]
    {
        waitForQuestion();
        answer (1);
        pumpUntil ([&] { return ChooserOnScreen (*editor).shown(); }, 8000);
        return ChooserOnScreen (*editor);
    };

    // Closed by the host while the chooser is open: nothing is left, and the question comes back.
    openEditor();
    auto shown = openChooser();
    ASSERT_TRUE (shown.shown()) << "no chooser inside the editor";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    editor.reset();
    EXPECT_EQ (shown.panel, nullptr);
    pump (200);
    EXPECT_EQ (otherDesktopWindows ({}), 0);
    EXPECT_FALSE (processor->databaseReady);

    openEditor();
    shown = openChooser();
    ASSERT_TRUE (shown.shown());
    EXPECT_EQ (otherDesktopWindows ({ editor.get() }), 0) << "the chooser has a window of its own";
    EXPECT_EQ (shown.panel->getBounds(), editor->getLocalBounds());
    pump (300);
    EXPECT_TRUE (writeScreenshot (*editor, "startup-chooser.png").isValid());

    shown.browser->setRoot (settings.home.folder);

    // The new catalogue's name is typed at once: its field has the keys.
    auto* typing = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (typing, nullptr) << "the name field does not take the keys";
    EXPECT_TRUE (shown.browser->isParentOf (typing));
    typing->insertTextAtCaret ("Sounds");
    ASSERT_NE (shown.button ("Save"), nullptr);
    shown.button ("Save")->triggerClick();
    pumpUntil ([this] { return editor->mainPanel != nullptr; });

    const auto created = settings.home.file ("Sounds.db");
    EXPECT_TRUE (processor->databaseReady);
    EXPECT_EQ (settings.value ("databasepath"), created.getFullPathName());
    pump (100);
    EXPECT_EQ (shown.panel, nullptr);
}

// Escape with the caret in the real chooser's name field cancels it, as Cancel does: the question
// comes back and nothing is taken (the Standalone program shows this same editor).
TEST_F (StartupQuestion, EscapeInTheChoosersNameFieldCancelsItAndTheQuestionComesBack)
{
    platform::FolderChooser::installForTests (nullptr);
    openEditor();
    waitForQuestion();
    answer (1);
    pumpUntil ([&] { return ChooserOnScreen (*editor).shown(); }, 8000);
    ChooserOnScreen shown (*editor);
    ASSERT_TRUE (shown.shown()) << "no chooser inside the editor";

    auto* name = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (name, nullptr) << "the name field does not have the caret";
    ASSERT_TRUE (shown.browser->isParentOf (name));
    name->insertTextAtCaret ("Sounds");

    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpUntil ([&] { return question() != nullptr; }, 5000);

    EXPECT_NE (question(), nullptr) << "the question did not come back";
    EXPECT_EQ (shown.panel, nullptr) << "the chooser stayed";
    EXPECT_FALSE (processor->databaseReady);
    EXPECT_FALSE (settings.home.file ("Sounds.db").exists());
}

TEST_F (StartupQuestion, TheFontNoticeWaitsForTheWholeWindow)
{
    processor->fontAlertPending = true;
    openEditor();
    waitForQuestion();
    pump (200);
    EXPECT_NE (question(), nullptr);

    chooser.answers.push_back (settings.home.file ("Sounds.db"));
    answer (1);
    pumpUntil ([this] { auto* box = shownBox (*processor, editor.get()); return box != nullptr && box != question(); });

    ASSERT_NE (editor->mainPanel, nullptr);
    auto* notice = shownBox (*processor, editor.get());
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (notice->titleText.startsWith ("Larkspindleton uses \"Arial Unicode MS\" font")) << notice->titleText;
}

TEST_F (StartupQuestion, AChoiceThatTakesNothingLeavesTheQuestionForNowAndTheNextOpening)
{
    auto text = settings.home.file ("notes.db");
    text.replaceWithText ("plain words, not a database, long enough to be no SQLite header\n");

    struct Case
    {
        const char* name;
        int button;
        juce::File chosen;
        const char* kind;
        const char* title;
        juce::String notice; // shown before the question comes back
    };

    const Case cases[] = {
        { "create, chooser cancelled", 1, {}, "save", "Create new database...", {} },
        { "load, chooser cancelled", 2, {}, "open", "Choose a database file to open...", {} },
        { "load, a file that is no catalogue", 2, text, "open", "Choose a database file to open...",
          "Database, you trying to choose, is invalid!" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor = makeProcessor();
        openEditor();
        waitForQuestion();

        chooser.asked.clear();
        chooser.answers = { c.chosen };
        answer (c.button);
        pumpUntil ([&] { return ! chooser.asked.empty() && shownBox (*processor, editor.get()) != nullptr; });

        ASSERT_EQ (chooser.asked.size(), 1u);
        EXPECT_EQ (chooser.asked[0].kind, c.kind);
        EXPECT_EQ (chooser.asked[0].title, c.title);
        EXPECT_EQ (chooser.asked[0].patterns, "*.db");

        if (c.notice.isNotEmpty())
        {
            auto* notice = shownBox (*processor, editor.get());
            ASSERT_NE (notice, nullptr);
            EXPECT_EQ (notice->titleText, c.notice);
            notice->firstButton.triggerClick();
        }

        // Asked again at once, in the same window.
        waitForQuestion();
        EXPECT_FALSE (processor->databaseReady);
        EXPECT_EQ (editor->mainPanel, nullptr);
        EXPECT_EQ (settings.value ("databasepath"), "");
        EXPECT_EQ (processor->currentDatabasePath(), "");

        // And at the next opening.
        editor.reset();
        pump (50);
        openEditor();
        waitForQuestion();
        EXPECT_EQ (editor->mainPanel, nullptr);
        EXPECT_EQ (chooser.asked.size(), 1u);
        editor.reset();
    }
}

TEST_F (StartupQuestion, AStateRestoredWithoutACatalogueIsCheckedOnceOneIsLoaded)
{
    auto library = settings.home.file ("Library.db");
    ASSERT_TRUE (createCatalogue (library));
    // The value the restored selection names, so the filter panel keeps it.
    ASSERT_TRUE (insertCatalogueRow (library, { "kick", "/nowhere/kick.wav", "26504", "abc", "2024-05-01 10:00:00",
                                                "00:00.300", "1", "16", "44100", "" }));

    struct Case
    {
        const char* name;
        juce::String savedWith;
        bool changed; // the notice comes and the selections of the other catalogue go
    };

    const Case cases[] = {
        { "saved with another catalogue", "/elsewhere/old.db", true },
        { "saved with the one loaded", library.getFullPathName(), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor = makeProcessor();

        // The host restores its project before anyone opens the window.
        const auto chunk = chunkOf ("<ALLSTATES statedatabasepath=\"" + c.savedWith + "\" togglebtns=\"" + chosenSelection + "\"/>");
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (selectedValues (*processor), 1);

        openEditor();
        waitForQuestion();
        chooser.asked.clear();
        chooser.answers = { library };
        answer (2);
        pumpUntil ([this] { return editor->mainPanel != nullptr; });

        ASSERT_EQ (chooser.asked.size(), 1u);
        EXPECT_EQ (chooser.asked[0].kind, "open");
        EXPECT_TRUE (processor->databaseReady);
        EXPECT_EQ (processor->currentDatabasePath(), library.getFullPathName());
        EXPECT_EQ (settings.value ("databasepath"), library.getFullPathName());
        ASSERT_NE (editor->mainPanel, nullptr);

        pumpUntil ([this] { return shownBox (*processor, editor.get()) != nullptr; }, c.changed ? 3000 : 300);
        auto* notice = shownBox (*processor, editor.get());

        if (c.changed)
        {
            ASSERT_NE (notice, nullptr);
            EXPECT_TRUE (notice->titleText.startsWith ("Larkspindleton Database file was changed")) << notice->titleText;
            EXPECT_TRUE (notice->messageText.contains ("/elsewhere/old.db")) << notice->messageText;
            EXPECT_EQ (selectedValues (*processor), 0);
            // In front of the panels built after it.
            EXPECT_GT (editor->getIndexOfChildComponent (notice), editor->getIndexOfChildComponent (editor->mainPanel.get()));
        }
        else
        {
            EXPECT_EQ (notice, nullptr);
            EXPECT_EQ (selectedValues (*processor), 1);
        }

        editor.reset();
        settings.setValue ("databasepath", "");
    }
}

TEST_F (StartupQuestion, TheHostClosingTheWindowOrTheInstanceWhileAChooserIsOpen)
{
    struct Case
    {
        const char* name;
        bool deleteInstance;
        bool chooseAFile;
    };

    const Case cases[] = {
        { "window closed, a file chosen", false, true },
        { "window closed, chooser cancelled", false, false },
        { "instance deleted, a file chosen", true, true },
    };

    int n = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor = makeProcessor();
        openEditor();
        waitForQuestion();

        const auto file = settings.home.file ("closed" + juce::String (n++) + ".db");
        chooser.asked.clear();
        chooser.answers = { c.chooseAFile ? file : juce::File() };
        chooser.whileOpen = [&]
        {
            editor.reset();

            if (c.deleteInstance)
                processor.reset();

            pump (50);
        };

        answer (1);
        pumpUntil ([&] { return ! chooser.asked.empty(); });
        pump (200);
        chooser.whileOpen = nullptr;
        ASSERT_EQ (chooser.asked.size(), 1u);

        if (c.deleteInstance)
        {
            // Nothing was created for an instance that is gone.
            EXPECT_EQ (processor, nullptr);
            EXPECT_FALSE (file.existsAsFile());
            continue;
        }

        // The choice counts: the next opening shows the whole window at once, or the question.
        EXPECT_EQ (processor->databaseReady, c.chooseAFile);
        openEditor();

        if (c.chooseAFile)
        {
            EXPECT_NE (editor->mainPanel, nullptr);
            pump (300);
            EXPECT_EQ (question(), nullptr);
        }
        else
        {
            EXPECT_EQ (editor->mainPanel, nullptr);
            waitForQuestion();
        }

        editor.reset();
        settings.setValue ("databasepath", "");
    }
}

TEST_F (StartupQuestion, TwoInstancesEachAskForThemselves)
{
    openEditor();
    waitForQuestion();

    auto second = makeProcessor();
    auto secondEditor = makeEditor (*second, true, 600);
    ASSERT_NE (secondEditor, nullptr);
    pumpUntil ([&] { return shownQuestion (*second, secondEditor.get()) != nullptr; });
    ASSERT_NE (shownQuestion (*second, secondEditor.get()), nullptr);
    EXPECT_NE (question(), nullptr);
    EXPECT_EQ (otherDesktopWindows ({ editor.get(), secondEditor.get() }), 0);

    // The first one's answer builds its own window only.
    const auto created = settings.home.file ("Shared.db");
    chooser.answers = { created };
    answer (1);
    pumpUntil ([this] { return editor->mainPanel != nullptr; });
    ASSERT_NE (editor->mainPanel, nullptr);
    pump (100);
    EXPECT_FALSE (second->databaseReady);
    EXPECT_EQ (secondEditor->mainPanel, nullptr);
    ASSERT_NE (shownQuestion (*second, secondEditor.get()), nullptr);

    // The second one loads the catalogue the first one made.
    chooser.answers = { created };
    shownQuestion (*second, secondEditor.get())->secondButton.triggerClick();
    pumpUntil ([&] { return secondEditor->mainPanel != nullptr; });
    EXPECT_TRUE (second->databaseReady);
    EXPECT_EQ (second->currentDatabasePath(), created.getFullPathName());
    EXPECT_NE (secondEditor->mainPanel, nullptr);

    secondEditor.reset();
    second.reset();
}
