// The one folder walk: extensions ignoring case, link loops that end, trash never entered,
// every file once.

#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "platform/FolderCollector.h"

#include <cstdlib>
#include <unistd.h>

using platform::FolderCollector;
using namespace testsupport;

namespace
{
    const juce::String audioWildcard { "*.mp3;*.wav;*.ogg;*.flac;*.aif" };

    juce::File touch (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    }

    void link (const juce::File& at, const char* target)
    {
        ASSERT_EQ (::symlink (target, at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    }

    // "a, b/c" for readable failures.
    std::string relativeNames (const juce::Array<juce::File>& files, const juce::File& root)
    {
        juce::StringArray names;
        for (auto& f : files)
            names.add (f.getRelativePathFrom (root));
        return names.joinIntoString (", ").toStdString();
    }

    // A sample tree with the traps the walk must handle; the user's trash lives inside it.
    struct SampleTree
    {
        SampleTree()
        {
            previousDataHome = std::getenv ("XDG_DATA_HOME");
            setenv ("XDG_DATA_HOME", root().getChildFile ("share").getFullPathName().toRawUTF8(), 1);

            touch (root().getChildFile ("KICK.WAV"));
            touch (root().getChildFile ("b/c/d/deep.Mp3"));        // depth 3
            touch (root().getChildFile ("b/c/d/notes.txt"));
            touch (root().getChildFile ("b/snare.ogg"));
            touch (root().getChildFile (".Trash/trashed.wav"));
            touch (root().getChildFile (".Trash-1000/trashed.wav"));
            touch (root().getChildFile ("share/Trash/files/trashed.wav"));
            link (root().getChildFile ("loop"), ".");              // a folder link back to itself
            link (root().getChildFile ("b/c/up"), "..");          // and one a level up
            link (root().getChildFile ("alias.wav"), "KICK.WAV");  // a link to a file is a file
            link (root().getChildFile ("gone.wav"), "missing.wav");
        }

        ~SampleTree()
        {
            if (previousDataHome.isNotEmpty())
                setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
            else
                unsetenv ("XDG_DATA_HOME");
        }

        juce::File root() const { return temp.folder; }

        TempFolder temp;
        juce::String previousDataHome;
    };
}

TEST (FolderCollector, AcceptsExtensionsIgnoringCase)
{
    struct Case { const char* wildcard; const char* name; bool kept; };
    const Case cases[] = {
        { "*.mp3;*.wav", "KICK.WAV", true },
        { "*.mp3;*.wav", "kick.Mp3", true },
        { "*.mp3;*.wav", "kick.wav.txt", false },
        { "*.mp3;*.wav", "kick", false },
        { "*.mp3;*.wav", "wav", false },
        { "*.mp3;*.wav", "kick.aiff", false },       // a longer extension is another one
        { "*.aif", "kick.aiff", false },
        { " *.mp3 ; *.wav ", "a.WAV", true },        // spaces around items
        { "", "kick.wav", false },                   // nothing enabled keeps nothing
        { ";", "kick.wav", false },
        { "*", "no extension", true },
        { "*", "KICK.WAV", true },
        { "*.tar.gz", "SET.TAR.GZ", true },          // not a plain extension: a wildcard
        { "*.tar.gz", "set.gz", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (FolderCollector::matchesWildcard (juce::File ("/x").getChildFile (c.name), c.wildcard), c.kept)
            << "'" << c.wildcard << "' / " << c.name;

    auto list = FolderCollector::forExtensions ({ "wav", ".MP3", "*.ogg", "" });
    EXPECT_TRUE (list.acceptsName ("a.mp3"));
    EXPECT_TRUE (list.acceptsName ("a.WAV"));
    EXPECT_TRUE (list.acceptsName ("a.Ogg"));
    EXPECT_FALSE (list.acceptsName ("a.flac"));
    EXPECT_FALSE (list.acceptsName ("wav"));
}

TEST (FolderCollector, TrashFolderNames)
{
    EXPECT_TRUE (FolderCollector::isTrashFolderName (".Trash"));
    EXPECT_TRUE (FolderCollector::isTrashFolderName (".Trash-1000"));
    EXPECT_FALSE (FolderCollector::isTrashFolderName (".Trash-"));
    EXPECT_FALSE (FolderCollector::isTrashFolderName (".Trash-old"));
    EXPECT_FALSE (FolderCollector::isTrashFolderName ("Trash"));
    EXPECT_FALSE (FolderCollector::isTrashFolderName (".trash"));
}

TEST (FolderCollector, WalksTheTreeOnceSkippingTrashAndEndingLoops)
{
    SampleTree tree;
    auto root = tree.root();

    auto audio = FolderCollector::forWildcard (audioWildcard).collect ({ root });
    EXPECT_EQ (relativeNames (audio, root), "alias.wav, b/c/d/deep.Mp3, b/snare.ogg, KICK.WAV");

    auto everything = FolderCollector::forWildcard ("*").collect ({ root });
    EXPECT_EQ (relativeNames (everything, root), "alias.wav, b/c/d/deep.Mp3, b/c/d/notes.txt, b/snare.ogg, KICK.WAV");

    EXPECT_TRUE (FolderCollector::forWildcard ("").collect ({ root }).isEmpty());
}

TEST (FolderCollector, GivenPathsComeOnceAndMissingOnesAreSkipped)
{
    SampleTree tree;
    auto root = tree.root();
    auto collector = FolderCollector::forWildcard (audioWildcard);

    struct Case { juce::StringArray given; std::string expected; };
    const Case cases[] = {
        // a file and the folder holding it, in either order
        { { "KICK.WAV", "" }, "KICK.WAV, alias.wav, b/c/d/deep.Mp3, b/snare.ogg" },
        { { "b", "b/snare.ogg" }, "b/c/d/deep.Mp3, b/snare.ogg" },
        // the same folder twice, and a folder inside one already walked
        { { "b", "b", "b/c" }, "b/c/d/deep.Mp3, b/snare.ogg" },
        { { "missing", "missing.wav", "b/snare.ogg" }, "b/snare.ogg" },
        // a file given alone is still filtered; trash given directly is not entered
        { { "b/c/d/notes.txt" }, "" },
        { { ".Trash", ".Trash-1000", "share/Trash" }, "" },
        { { "gone.wav" }, "" },
    };

    for (auto& c : cases)
    {
        juce::Array<juce::File> given;
        for (auto& name : c.given)
            given.add (name.isEmpty() ? root : root.getChildFile (name));

        EXPECT_EQ (relativeNames (collector.collect (given), root), c.expected) << c.given.joinIntoString (", ");
    }
}

TEST (FolderCollector, StopsWhenAskedAndKeepsWhatItFound)
{
    SampleTree tree;
    juce::Array<juce::File> found;
    int asked = 0;

    auto completed = FolderCollector::forWildcard ("*").forEachFile (
        { tree.root() }, [&] (const juce::File& f) { found.add (f); },
        [&] { return found.size() >= 2 || ++asked > 1000; });

    EXPECT_FALSE (completed);
    EXPECT_EQ (found.size(), 2);

    EXPECT_TRUE (FolderCollector::forWildcard ("*").forEachFile ({ tree.root() }, [] (const juce::File&) {},
                                                               [] { return false; }));
}
