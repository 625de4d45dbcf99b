// The end of a walk for new files: the notice of what it could not take, and files the
// catalogue holds under another path left out.

#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/WalkResults.h"

#include <unistd.h>

using namespace testsupport;

TEST (WalkResults, NoticeNamesWhatTheWalkCouldNotTake)
{
    // Builds the walk's problems from its bad names and its count of unreadable folders; a first
    // unreadable folder is named only when that count is above zero, so the cases with one and
    // with three folders both name /lib/locked.
    auto problems = [] (juce::StringArray bad, int unreadable)
    {
        platform::WalkProblems p;
        p.badNames = bad;
        p.unreadableFolders = unreadable;
        p.firstUnreadable = unreadable > 0 ? "/lib/locked" : "";
        return p;
    };

    // Seven bad names: the notice counts them in its title and names only the first, a1\xFF.wav,
    // where the cases with one or two names list each name in full.
    juce::StringArray seven;
    for (int i = 1; i <= 7; ++i)
        seven.add ("/lib/a" + juce::String (i) + "\\xFF.wav");

    // A name is shown without its folder, while an unreadable folder keeps its full path; with
    // both kinds of problem, the names come first and the folders follow after a blank line.
    struct Case { platform::WalkProblems problems; juce::String title, message; } cases[] = {
        { problems ({}, 0), "", "" },
        { problems ({ "/lib/bad\\xFFbyte.wav" }, 0), "This name is not valid UTF-8 and cannot be added:", "bad\\xFFbyte.wav" },
        { problems ({ "/lib/x\\xFF.wav", "/lib/d\\xFE" }, 0), "These names are not valid UTF-8 and cannot be added:", "x\\xFF.wav\nd\\xFE" },
        { problems (seven, 0), "7 names are not valid UTF-8 and cannot be added", "The first: a1\\xFF.wav" },
        { problems ({}, 1), "This folder could not be read:", "/lib/locked" },
        { problems ({}, 3), "3 folders could not be read, the first:", "/lib/locked" },
        { problems ({ "/lib/x\\xFF.wav" }, 2), "This name is not valid UTF-8 and cannot be added:",
          "x\\xFF.wav\n\n2 folders could not be read, the first:\n/lib/locked" },
    };

    for (auto& c : cases)
    {
        auto notice = WalkResults::noticeFor (c.problems);
        EXPECT_EQ (notice.title, c.title);
        // The title is streamed with a failure, so a failing message says which case it came from.
        EXPECT_EQ (notice.message, c.message) << c.title;
        // A notice is empty exactly when the problems are, as the first case shows with an empty
        // title and message.
        EXPECT_EQ (notice.isEmpty(), c.problems.isEmpty());
    }
}

TEST (WalkResults, FilesTheCatalogueHoldsUnderAnotherPathAreNotOfferedAgain)
{
    TempFolder temp;
    const auto lib = temp.file ("lib");
    for (auto* name : { "Drums/kick.wav", "Drums/snare.wav", "Drums/hat.wav" })
    {
        ASSERT_TRUE (lib.getChildFile (name).getParentDirectory().createDirectory());
        ASSERT_TRUE (lib.getChildFile (name).replaceWithText ("x"));
    }
    // Both links are relative and resolve inside lib: one to the Drums folder, one to the kick
    // file.
    ASSERT_EQ (::symlink ("Drums", lib.getChildFile ("A link to Drums").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("Drums/kick.wav", lib.getChildFile ("kick link.wav").getFullPathName().toRawUTF8()), 0);

    auto path = [&] (const char* relative) { return lib.getChildFile (relative).getFullPathName(); };

    // One file catalogued by its real path, one by a path through the link.
    TextRows rows;
    rows.add (new juce::StringArray (juce::String ("1"), "kick.wav", path ("Drums/kick.wav")));
    rows.add (new juce::StringArray (juce::String ("2"), "snare.wav", path ("A link to Drums/snare.wav")));
    // A row with only two fields has no path, and it is passed over without matching anything.
    rows.add (new juce::StringArray (juce::String ("3"), "short row"));

    // The walk's results reach the same kick by three paths and the same snare by two; hat is not
    // catalogued and missing does not exist.
    const juce::StringArray found { path ("A link to Drums/kick.wav"), path ("kick link.wav"), path ("Drums/kick.wav"),
                                    path ("Drums/snare.wav"), path ("A link to Drums/hat.wav"), path ("Drums/missing.wav") };

    // Catalogued as they are, they stay for the add job to report; new files stay.
    EXPECT_EQ (WalkResults::withoutCatalogued (found, rows),
               juce::StringArray (path ("Drums/kick.wav"), path ("A link to Drums/hat.wav"), path ("Drums/missing.wav")));
    // With no rows, every found path is kept, in its own order.
    EXPECT_EQ (WalkResults::withoutCatalogued (found, TextRows()), found);
}
