// Renames that never replace: a clash refuses and moves nothing, through the system call and
// through the link + unlink fallback alike.

#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "platform/SafeRename.h"

#include <functional>
#include <unistd.h>

using platform::RenameResult;
using namespace testsupport;

namespace
{
    using RenameFunction = std::function<RenameResult (const juce::File&, const juce::File&)>;

    // Pairs each function with its name so that a failure message says which way failed. Both
    // share one signature and result type, so every test runs against each.
    struct Way { const char* name; RenameFunction rename; };

    const Way ways[] = {
        { "renameWithoutOverwrite", platform::renameWithoutOverwrite },
        { "renameByLinking", platform::renameByLinking },
    };

    // Parent folders are made first so that nested paths work. The file is returned so it can
    // serve as a rename source.
    juce::File write (const juce::File& file, const char* text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }
}

TEST (SafeRename, AClashRefusesAndMovesNothing)
{
    for (auto& way : ways)
    {
        TempFolder temp;
        auto source = write (temp.file ("kick.wav"), "source");
        write (temp.file ("taken.wav"), "taken");
        temp.file ("folder").createDirectory();   // an empty folder would be replaced by rename(2)
        ::symlink ("nowhere", temp.file ("dangling.wav").getFullPathName().toRawUTF8());

        // The targets are a file, an empty folder and a link pointing nowhere. A dangling link
        // still counts as taken, so each gives targetExists and the source keeps its text.
        for (auto* target : { "taken.wav", "folder", "dangling.wav" })
        {
            EXPECT_EQ (way.rename (source, temp.file (target)), RenameResult::targetExists) << way.name << " -> " << target;
            EXPECT_EQ (source.loadFileAsString(), "source") << way.name << " -> " << target;
        }

        // After the three refusals, no target is changed and the folder is still empty.
        EXPECT_EQ (temp.file ("taken.wav").loadFileAsString(), "taken") << way.name;
        EXPECT_TRUE (temp.file ("folder").isDirectory()) << way.name;
        EXPECT_EQ (temp.file ("folder").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << way.name;
    }
}

TEST (SafeRename, MovesFilesWithinAndAcrossFolders)
{
    for (auto& way : ways)
    {
        TempFolder temp;
        auto source = write (temp.file ("kick.wav"), "kick");

        // A rename within one folder, to a name with a space: the source is gone and its content
        // is at the new name.
        EXPECT_EQ (way.rename (source, temp.file ("Kick 2.wav")), RenameResult::ok) << way.name;
        EXPECT_FALSE (source.exists()) << way.name;
        EXPECT_EQ (temp.file ("Kick 2.wav").loadFileAsString(), "kick") << way.name;

        temp.file ("other/deeper").createDirectory();
        EXPECT_EQ (way.rename (temp.file ("Kick 2.wav"), temp.file ("other/deeper/kick.wav")), RenameResult::ok) << way.name;
        EXPECT_EQ (temp.file ("other/deeper/kick.wav").loadFileAsString(), "kick") << way.name;
        EXPECT_FALSE (temp.file ("Kick 2.wav").exists()) << way.name;

        // Nothing to move, or nowhere to put it.
        EXPECT_EQ (way.rename (temp.file ("missing.wav"), temp.file ("x.wav")), RenameResult::failed) << way.name;
        // A missing source or a missing target folder gives failed, not targetExists, and the file
        // stays where it was.
        EXPECT_EQ (way.rename (temp.file ("other/deeper/kick.wav"), temp.file ("no/such/folder.wav")), RenameResult::failed) << way.name;
        EXPECT_TRUE (temp.file ("other/deeper/kick.wav").existsAsFile()) << way.name;
    }
}

TEST (SafeRename, FoldersMoveOnlyWhereTheFileSystemRefusesToReplace)
{
    TempFolder temp;
    write (temp.file ("Drums/kick.wav"), "kick");

    // The link fallback cannot move a folder: it says so and leaves it.
    EXPECT_EQ (platform::renameByLinking (temp.file ("Drums"), temp.file ("Beats")), RenameResult::failed);
    EXPECT_TRUE (temp.file ("Drums/kick.wav").existsAsFile());

    // Because the link fallback failed and left Drums in place, the same folder can be moved here.
    EXPECT_EQ (platform::renameWithoutOverwrite (temp.file ("Drums"), temp.file ("Beats")), RenameResult::ok);
    EXPECT_EQ (temp.file ("Beats/kick.wav").loadFileAsString(), "kick");
    EXPECT_FALSE (temp.file ("Drums").exists());
}
