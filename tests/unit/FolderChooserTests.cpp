// The real chooser on a display: its answer comes back, and the working directory is put back
// even when something changed it while the chooser was open (as zenity and kdialog do).

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "support/TestSupport.h"
#include "platform/FolderChooser.h"

#include <unistd.h>

using namespace testsupport;

namespace
{
    juce::FileBrowserComponent* findBrowser (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                return browser;

            if (auto* found = findBrowser (*child))
                return found;
        }

        return nullptr;
    }

    // While the chooser is open: wander off to "/", then answer it.
    void answerSoon (const juce::File& folder, bool choose, int triesLeft = 500)
    {
        juce::Timer::callAfterDelay (triesLeft == 500 ? 300 : 20, [folder, choose, triesLeft]
        {
            auto* box = juce::Component::getCurrentlyModalComponent();

            // A busy machine may take longer to show it.
            if (box == nullptr && triesLeft > 0)
                return answerSoon (folder, choose, triesLeft - 1);

            ASSERT_NE (box, nullptr);
            [[maybe_unused]] auto moved = ::chdir ("/");

            if (auto* browser = findBrowser (*box))
                browser->setRoot (folder);

            box->exitModalState (choose ? 1 : 0);
        });
    }
}

TEST (FolderChooserOnScreen, AnswersAndPutsTheWorkingDirectoryBack)
{
    if (juce::File ("/usr/bin/zenity").exists() || juce::File ("/usr/bin/kdialog").exists())
        GTEST_SKIP() << "a desktop chooser program would open instead of the framework's own";

    TempFolder temp;
    temp.file ("Library").createDirectory();
    auto before = juce::File::getCurrentWorkingDirectory();
    auto& chooser = platform::FolderChooser::current();

    answerSoon (temp.file ("Library"), true);
    EXPECT_EQ (chooser.chooseFolder ("Select Folder", temp.folder), temp.file ("Library"));
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), before);

    answerSoon (temp.folder, false);
    EXPECT_EQ (chooser.chooseFolder ("Select Folder", temp.folder), juce::File());
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), before);
}
