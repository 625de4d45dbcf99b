// The real chooser on a display: it opens inside the window it is asked in (so it cannot fall
// behind the host's window), the call returns at once and nothing is modal (no loop inside a
// host's call, and the host may close the editor at once), the answer comes through the
// callback, and closing the window cancels it, leaving nothing behind.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "support/ChooserOnScreen.h"
#include "support/EditorOnScreen.h"
#include "support/TestSupport.h"
#include "platform/FolderChooser.h"

#include <functional>

using namespace testsupport;

namespace
{
    struct Answers
    {
        int count = 0;
        juce::File last;

        platform::FolderChooser::Answer take()
        {
            return [this] (const juce::File& f) { ++count; last = f; };
        }
    };

    // A window that counts the keys that reach it.
    struct Window : juce::Component
    {
        Window (int width, int height)
        {
            setOpaque (true);
            setSize (width, height);
            addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
        bool keyPressed (const juce::KeyPress&) override { ++keys; return true; }

        void press (const juce::KeyPress& key) { getPeer()->handleKeyPress (key); }

        int keys = 0;
    };
}

TEST (FolderChooserOnScreen, OpensInsideTheWindowItIsAskedInAndAnswersThroughTheCallback)
{
    TempFolder temp;
    temp.file ("Library").createDirectory();

    auto window = std::make_unique<Window> (905, 600);
    pump (200);

    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    auto& chooser = platform::FolderChooser::current();
    Answers answers;

    chooser.chooseFolder (window.get(), "Select Folder", temp.folder, answers.take());
    EXPECT_EQ (answers.count, 0) << "answered before anyone could pick";

    ChooserOnScreen shown (*window);
    ASSERT_TRUE (shown.shown()) << "the chooser is not inside the window";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows) << "the chooser has a window of its own";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (shown.panel->getBounds(), window->getLocalBounds()) << "the window behind is not covered";
    EXPECT_TRUE (window->getLocalBounds().contains (shown.browser->getBoundsInParent()));
    pump (300);
    writeScreenshot (*window, "folder-chooser-in-window.png");

    // A smaller window keeps it inside.
    window->setSize (600, 420);
    EXPECT_EQ (shown.panel->getBounds(), window->getLocalBounds());
    EXPECT_TRUE (window->getLocalBounds().reduced (10).contains (shown.browser->getBoundsInParent()));
    pump (200);
    writeScreenshot (*window, "folder-chooser-in-small-window.png");

    // Keys go to the chooser, never to the window behind it.
    window->press (juce::KeyPress ('x'));
    window->press (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (window->keys, 0);

    shown.browser->setRoot (temp.file ("Library"));
    ASSERT_NE (shown.button ("Choose"), nullptr);
    shown.button ("Choose")->triggerClick();
    pumpUntil ([&] { return answers.count > 0; });
    pump (50);
    EXPECT_EQ (answers.count, 1);
    EXPECT_EQ (answers.last, temp.file ("Library"));
    EXPECT_EQ (shown.panel, nullptr) << "the chooser stayed after it was answered";
    EXPECT_EQ (window->getNumChildComponents(), 0);

    // Escape cancels: an empty answer, once.
    chooser.chooseFileToOpen (window.get(), "Choose a database file to open...", temp.folder, "*.db", answers.take());
    ASSERT_TRUE (ChooserOnScreen (*window).shown());
    window->press (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpUntil ([&] { return answers.count > 1; });
    pump (50);
    EXPECT_EQ (answers.count, 2);
    EXPECT_EQ (answers.last, juce::File());
    EXPECT_EQ (window->getNumChildComponents(), 0);
}

// Saving: the name is typed at once, and an existing file is replaced only when the user says so.
TEST (FolderChooserOnScreen, SavingOverAnExistingFileAsksFirst)
{
    TempFolder temp;
    const auto existing = temp.file ("Sounds.db");
    existing.replaceWithText ("x");
    auto window = std::make_unique<Window> (905, 600);
    Answers answers;

    platform::FolderChooser::current().chooseFileToSave (window.get(), "Create new database...", temp.folder, "*.db",
                                                        answers.take());
    ChooserOnScreen shown (*window);
    ASSERT_TRUE (shown.shown());

    auto* name = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (name, nullptr) << "the name field does not take the keys";
    EXPECT_TRUE (shown.browser->isParentOf (name));
    name->insertTextAtCaret ("Sounds.db");

    ASSERT_NE (shown.button ("Save"), nullptr);
    shown.button ("Save")->triggerClick();
    pump (200);
    EXPECT_EQ (answers.count, 0) << "an existing file was taken without asking";
    writeScreenshot (*window, "folder-chooser-replace.png");

    ASSERT_NE (shown.button ("Replace"), nullptr);
    shown.button ("Replace")->triggerClick();
    pumpUntil ([&] { return answers.count > 0; });
    EXPECT_EQ (answers.last, existing);
}

TEST (FolderChooserOnScreen, ClosingTheWindowItIsInCancelsItAndLeavesNothing)
{
    TempFolder temp;
    auto window = std::make_unique<Window> (905, 600);
    Answers answers;

    platform::FolderChooser::current().chooseFileToOpen (window.get(), "Choose a database file to open...",
                                                         temp.folder, "*.db", answers.take());
    ChooserOnScreen shown (*window);
    ASSERT_TRUE (shown.shown());
    pump (100);

    window.reset();
    EXPECT_EQ (shown.panel, nullptr);
    EXPECT_EQ (answers.count, 0) << "answered while its window was being deleted";

    pumpUntil ([&] { return answers.count > 0; });
    pump (100);
    EXPECT_EQ (answers.count, 1);
    EXPECT_EQ (answers.last, juce::File());
}

// Escape cancels the chooser as Cancel does, wherever the caret is: in the name field a new file
// is named in from the start, in an existing file's name field once it is clicked, and in the
// folder path's field.
TEST (FolderChooserOnScreen, EscapeCancelsItWhereverTheCaretIs)
{
    TempFolder temp;
    Answers answers;

    struct Case { const char* what; bool saving; std::function<void (juce::FileBrowserComponent&)> putTheCaret; };

    auto nameField = [] (juce::FileBrowserComponent& browser) -> juce::TextEditor*
    {
        for (auto* child : browser.getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                return field;

        return nullptr;
    };

    const std::vector<Case> cases {
        { "saving: the name field has the caret from the start", true, [] (auto&) {} },
        { "opening: the name field clicked", false, [&] (auto& browser)
          {
              auto* field = nameField (browser);
              ASSERT_NE (field, nullptr);
              clickAt (*field, field->getLocalBounds().getCentre());
          } },
        { "the folder path's field", true, [] (auto& browser)
          {
              for (auto* child : browser.getChildren())
                  if (auto* path = dynamic_cast<juce::ComboBox*> (child))
                      path->showEditor();
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto window = std::make_unique<Window> (905, 600);
        const int before = answers.count;
        auto& chooser = platform::FolderChooser::current();

        if (c.saving)
            chooser.chooseFileToSave (window.get(), "Create new database...", temp.folder, "*.db", answers.take());
        else
            chooser.chooseFileToOpen (window.get(), "Choose a database file to open...", temp.folder, "*.db", answers.take());

        ChooserOnScreen shown (*window);
        ASSERT_TRUE (shown.shown());
        pump (100);
        c.putTheCaret (*shown.browser);
        pump (100);

        auto* caret = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE (caret, nullptr) << "no field has the caret";
        ASSERT_TRUE (shown.browser->isParentOf (caret));

        window->press (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpUntil ([&] { return answers.count > before; });
        pump (50);
        EXPECT_EQ (answers.count, before + 1);
        EXPECT_EQ (answers.last, juce::File());
        EXPECT_EQ (shown.panel, nullptr) << "the chooser stayed";
        EXPECT_EQ (window->keys, 0) << "Escape reached the window behind";

        // A chooser left open is cancelled with its window, while its answer can still be taken.
        window.reset();
        pump (50);
    }
}
