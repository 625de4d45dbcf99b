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
    void answerSoon (const juce::File& folder, bool choose)
    {
        juce::Timer::callAfterDelay (300, [folder, choose]
        {
            [[maybe_unused]] auto moved = ::chdir ("/");
            auto* box = juce::Component::getCurrentlyModalComponent();
            ASSERT_NE (box, nullptr);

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
