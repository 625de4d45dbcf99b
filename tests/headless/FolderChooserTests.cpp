// The chooser wrapper: a scripted chooser answers in order and is gone with its scope; the
// real one without a display cancels at once.

#include <gtest/gtest.h>
#include "support/ScriptedFolderChooser.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <unistd.h>

using namespace testsupport;

TEST (FolderChooser, ScriptedAnswersInOrderThenCancels)
{
    auto* real = &platform::FolderChooser::current();
    TempFolder temp;

    {
        ScriptedFolderChooser chooser;
        chooser.answers = { temp.file ("Library"), juce::File(), temp.file ("catalogue.db") };
        int opened = 0;
        chooser.whileOpen = [&] { ++opened; };

        auto& used = platform::FolderChooser::current();
        EXPECT_EQ (&used, &chooser);
        EXPECT_EQ (used.chooseFolder ("Select Folder", temp.folder), temp.file ("Library"));
        EXPECT_EQ (used.chooseFolder ("Select Folder", temp.folder), juce::File());   // cancelled
        EXPECT_EQ (used.chooseFileToSave ("Create new database...", temp.folder, "*.db"), temp.file ("catalogue.db"));
        EXPECT_EQ (used.chooseFileToOpen ("Open", temp.folder, "*.db"), juce::File());  // nothing left

        ASSERT_EQ (chooser.asked.size(), 4u);
        EXPECT_EQ (chooser.asked[2].kind, "save");
        EXPECT_EQ (chooser.asked[2].title, "Create new database...");
        EXPECT_EQ (chooser.asked[2].startFolder, temp.folder);
        EXPECT_EQ (chooser.asked[2].patterns, "*.db");
        EXPECT_EQ (opened, 4);
    }

    EXPECT_EQ (&platform::FolderChooser::current(), real);
}

TEST (FolderChooser, WithoutADisplayTheRealOneCancelsAtOnce)
{
    TempFolder temp;
    auto previous = ::open (".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ (::chdir (temp.folder.getFullPathName().toRawUTF8()), 0);

    auto& chooser = platform::FolderChooser::current();
    EXPECT_EQ (chooser.chooseFolder ("Select Folder", temp.folder), juce::File());
    EXPECT_EQ (chooser.chooseFileToOpen ("Open", temp.folder, "*.db"), juce::File());
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), temp.folder);

    EXPECT_EQ (::fchdir (previous), 0);
    ::close (previous);
}
