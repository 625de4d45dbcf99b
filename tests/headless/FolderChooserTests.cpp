// The chooser wrapper: a scripted chooser answers in order and is gone with its scope; the
// real one without a display cancels at once, showing nothing.

#include <gtest/gtest.h>
#include "support/ScriptedFolderChooser.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;

TEST (FolderChooser, ScriptedAnswersInOrderThenCancels)
{
    auto* real = &platform::FolderChooser::current();
    TempFolder temp;

    {
        ScriptedFolderChooser chooser;
        // An empty juce::File scripts a cancel, and answers are used in call order.
        chooser.answers = { temp.file ("Library"), juce::File(), temp.file ("catalogue.db") };
        int opened = 0;
        // whileOpen runs once per call, so four calls give opened == 4 even when no answer is
        // left.
        chooser.whileOpen = [&] { ++opened; };

        auto& used = platform::FolderChooser::current();
        EXPECT_EQ (&used, &chooser);

        std::vector<juce::File> got;
        auto keep = [&got] (const juce::File& f) { got.push_back (f); };
        used.chooseFolder (nullptr, "Select Folder", temp.folder, keep);
        used.chooseFolder (nullptr, "Select Folder", temp.folder, keep);                  // cancelled
        used.chooseFileToSave (nullptr, "Create new database...", temp.folder, "*.db", keep);
        // Only three answers exist, so this fourth call gets an empty File, like a cancel.
        used.chooseFileToOpen (nullptr, "Open", temp.folder, "*.db", keep);               // nothing left
        EXPECT_EQ (got, (std::vector<juce::File> { temp.file ("Library"), {}, temp.file ("catalogue.db"), {} }));

        // Every call is recorded, answered or not, and index 2 is the save call.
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
    juce::Component window;
    int answered = 0;
    // A cancel adds 1 and any real file adds 100, so a total of 2 means both calls cancelled.
    auto cancelled = [&answered] (const juce::File& f) { answered += f == juce::File() ? 1 : 100; };
    chooser.chooseFolder (&window, "Select Folder", temp.folder, cancelled);
    chooser.chooseFileToOpen (nullptr, "Open", temp.folder, "*.db", cancelled);
    EXPECT_EQ (answered, 2);
    // No child component means nothing was shown over the window.
    EXPECT_EQ (window.getNumChildComponents(), 0);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), temp.folder);

    EXPECT_EQ (::fchdir (previous), 0);
    ::close (previous);
}
