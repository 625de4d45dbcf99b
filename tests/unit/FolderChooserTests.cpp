// The real chooser on a display: it opens inside the window it is asked in (so it cannot fall
// behind the host's window), the call returns at once (no modal loop inside a host's call), the
// answer comes through the callback, and closing the window cancels it, leaving nothing behind.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "support/EditorOnScreen.h"
#include "support/TestSupport.h"
#include "platform/FolderChooser.h"

#include <optional>

using namespace testsupport;

namespace
{
    juce::FileChooserDialogBox* chooserIn (juce::Component& window)
    {
        for (auto* child : window.getChildren())
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (child))
                return box;

        return nullptr;
    }

    juce::FileBrowserComponent* browserIn (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                return browser;

            if (auto* found = browserIn (*child))
                return found;
        }

        return nullptr;
    }

    struct Answers
    {
        int count = 0;
        juce::File last;

        platform::FolderChooser::Answer take()
        {
            return [this] (const juce::File& f) { ++count; last = f; };
        }
    };
}

TEST (FolderChooserOnScreen, OpensInsideTheWindowItIsAskedInAndAnswersThroughTheCallback)
{
    TempFolder temp;
    temp.file ("Library").createDirectory();

    auto window = std::make_unique<juce::Component>();
    window->setOpaque (true);
    window->setSize (905, 600);
    window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window->setVisible (true);
    pump (200);

    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    auto& chooser = platform::FolderChooser::current();
    Answers answers;

    chooser.chooseFolder (window.get(), "Select Folder", temp.folder, answers.take());
    EXPECT_EQ (answers.count, 0) << "answered before anyone could pick";

    juce::Component::SafePointer<juce::FileChooserDialogBox> box (chooserIn (*window));
    ASSERT_NE (box, nullptr) << "the chooser is not inside the window";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows) << "the chooser has a window of its own";
    EXPECT_FALSE (box->isOnDesktop());
    EXPECT_TRUE (window->getLocalBounds().contains (box->getBounds()));
    pump (300);
    writeScreenshot (*window, "folder-chooser-in-window.png");

    // A smaller window keeps it inside.
    window->setSize (600, 420);
    EXPECT_TRUE (window->getLocalBounds().contains (box->getBounds()));
    pump (200);
    writeScreenshot (*window, "folder-chooser-in-small-window.png");

    if (auto* browser = browserIn (*box))
        browser->setRoot (temp.file ("Library"));

    box->exitModalState (1);
    pumpUntil ([&] { return answers.count > 0; });
    EXPECT_EQ (answers.count, 1);
    EXPECT_EQ (answers.last, temp.file ("Library"));
    EXPECT_EQ (box, nullptr) << "the chooser stayed after it was answered";
    EXPECT_EQ (window->getNumChildComponents(), 0);

    // Cancelled: an empty answer, once.
    chooser.chooseFileToSave (window.get(), "Create new database...", temp.folder, "*.db", answers.take());
    box = chooserIn (*window);
    ASSERT_NE (box, nullptr);
    box->exitModalState (0);
    pumpUntil ([&] { return answers.count > 1; });
    pump (100);
    EXPECT_EQ (answers.count, 2);
    EXPECT_EQ (answers.last, juce::File());
}

TEST (FolderChooserOnScreen, ClosingTheWindowItIsInCancelsItAndLeavesNothing)
{
    TempFolder temp;
    auto window = std::make_unique<juce::Component>();
    window->setSize (905, 600);
    window->addToDesktop (0);
    window->setVisible (true);

    Answers answers;
    platform::FolderChooser::current().chooseFileToOpen (window.get(), "Choose a database file to open...",
                                                         temp.folder, "*.db", answers.take());
    juce::Component::SafePointer<juce::FileChooserDialogBox> box (chooserIn (*window));
    ASSERT_NE (box, nullptr);
    pump (100);

    window.reset();
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (answers.count, 0) << "answered while its window was being deleted";

    pumpUntil ([&] { return answers.count > 0; });
    pump (100);
    EXPECT_EQ (answers.count, 1);
    EXPECT_EQ (answers.last, juce::File());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
