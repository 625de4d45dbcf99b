// The one folder walk: extensions ignoring case, link loops that end, trash never entered,
// every file once, whatever the links that lead to it; pseudo file systems never entered;
// names that are not UTF-8 and folders that cannot be read noted.

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "support/ScopedDataHome.h"
#include "platform/DriveRoots.h"
#include "platform/FolderCollector.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

    // A file or folder named by bytes that need not be UTF-8.
    std::string makeByBytes (const juce::File& folder, const std::string& name, bool isFolder = false)
    {
        auto path = folder.getFullPathName().toStdString() + "/" + name;

        if (isFolder)
        {
            EXPECT_EQ (::mkdir (path.c_str(), 0755), 0) << path;
        }
        else
        {
            auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            EXPECT_GE (fd, 0) << path;
            ::close (fd);
        }

        return path;
    }

    std::string problemsText (const platform::WalkProblems& problems)
    {
        return (problems.badNames.joinIntoString (" | ") + " / " + juce::String (problems.unreadableFolders)
                + " " + problems.firstUnreadable).toStdString();
    }

    // Runs fn where folders without read rights cannot be read: in a child process as "nobody"
    // when the tests run as root (who reads everything), else here. fn's text comes back.
    std::string asOrdinaryUser (const std::function<std::string()>& fn)
    {
        if (::geteuid() != 0)
            return fn();

        int pipeEnds[2];

        if (::pipe (pipeEnds) != 0)
            return "no pipe";

        auto child = ::fork();

        if (child == 0)
        {
            ::close (pipeEnds[0]);
            std::string text = (::setgid (65534) == 0 && ::setuid (65534) == 0) ? fn() : "no user change";
            auto written = ::write (pipeEnds[1], text.data(), text.size());
            ::_exit (written == (ssize_t) text.size() ? 0 : 1);
        }

        ::close (pipeEnds[1]);
        std::string text;
        char buffer[4096];

        for (ssize_t got; (got = ::read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) got);

        ::close (pipeEnds[0]);
        int status = 0;
        ::waitpid (child, &status, 0);
        return text;
    }

    // A sample tree with the traps the walk must handle; the user's trash lives inside it.
    struct SampleTree
    {
        SampleTree()
        {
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

        juce::File root() const { return temp.folder; }

        TempFolder temp;
        ScopedDataHome dataHome { temp.file ("share") };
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

    // alias.wav is KICK.WAV once more: given once, under its real path.
    auto audio = FolderCollector::forWildcard (audioWildcard).collect ({ root });
    EXPECT_EQ (relativeNames (audio, root), "b/c/d/deep.Mp3, b/snare.ogg, KICK.WAV");

    auto everything = FolderCollector::forWildcard ("*").collect ({ root });
    EXPECT_EQ (relativeNames (everything, root), "b/c/d/deep.Mp3, b/c/d/notes.txt, b/snare.ogg, KICK.WAV");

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
        { { "KICK.WAV", "" }, "KICK.WAV, b/c/d/deep.Mp3, b/snare.ogg" },
        // a link given beside what it leads to, in either order: the real path
        { { "alias.wav", "KICK.WAV" }, "KICK.WAV" },
        { { "KICK.WAV", "alias.wav" }, "KICK.WAV" },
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

TEST (FolderCollector, LinksGiveOnlyWhatTheRealTreeDoesNotHold)
{
    TempFolder temp, elsewhere;
    auto root = temp.folder;
    touch (root.getChildFile ("Drums/kick.wav"));
    touch (root.getChildFile ("Drums/snare.wav"));
    touch (elsewhere.file ("ext/hat.wav"));
    link (root.getChildFile ("A link to Drums"), "Drums");      // sorts before the real folder
    link (root.getChildFile ("Drums/kick again.wav"), "kick.wav");
    link (root.getChildFile ("outside"), elsewhere.file ("ext").getFullPathName().toRawUTF8());

    const auto collector = FolderCollector::forWildcard (audioWildcard);
    EXPECT_EQ (relativeNames (collector.collect ({ root }), root), "Drums/kick.wav, Drums/snare.wav, outside/hat.wav");

    // The link given first, or alone.
    EXPECT_EQ (relativeNames (collector.collect ({ root.getChildFile ("A link to Drums"), root.getChildFile ("Drums") }), root),
               "Drums/kick.wav, Drums/snare.wav");
    EXPECT_EQ (relativeNames (collector.collect ({ root.getChildFile ("A link to Drums") }), root),
               "A link to Drums/kick.wav, A link to Drums/snare.wav");
}

TEST (FolderCollector, NeverEntersPseudoFileSystems)
{
    TempFolder temp;
    auto root = temp.folder;
    touch (root.getChildFile ("real/y.wav"));
    touch (root.getChildFile ("sys like/x.wav"));
    touch (root.getChildFile ("sys like/deeper/z.wav"));

    // Found by their place in a mount table (the device here is made up, and mountinfo writes a
    // blank as \040); kept as any folder when the table holds no such mount.
    const auto place = root.getChildFile ("sys like").getFullPathName().replace (" ", "\\040");
    const juce::String mountInfo = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                   "99 28 0:999 / " + place + " rw,relatime - sysfs sysfs rw\n";
    const auto everyFile = FolderCollector::forWildcard ("*");

    EXPECT_EQ (relativeNames (everyFile.withMountInfo (mountInfo).collect ({ root }), root), "real/y.wav");
    EXPECT_EQ (relativeNames (everyFile.withMountInfo (mountInfo).collect ({ root.getChildFile ("sys like") }), root), "");
    EXPECT_EQ (relativeNames (everyFile.withMountInfo ("28 1 254:0 / / rw - ext4 /dev/vda rw").collect ({ root }), root),
               "real/y.wav, sys like/deeper/z.wav, sys like/x.wav");

    // The system's own: a link to /proc (or a bind of it) is never walked, by its device.
    link (root.getChildFile ("proc"), "/proc");
    EXPECT_EQ (relativeNames (FolderCollector::forWildcard ("*").withMountInfo (platform::readMountInfo())
                                  .collect ({ root.getChildFile ("real"), root.getChildFile ("proc") }), root),
               "real/y.wav");
}

TEST (FolderCollector, NotesNamesThatAreNotUtf8AndFoldersThatCannotBeRead)
{
    TempFolder temp;
    auto root = temp.folder;
    touch (root.getChildFile ("ok.wav"));
    touch (root.getChildFile (juce::CharPointer_UTF8 ("caf\xc3\xa9 ok.wav")));
    std::vector<std::string> made {
        makeByBytes (root, "bad\xff" "byte.wav"),
        makeByBytes (root, "caf\xe9.wav"),                 // Latin-1
        makeByBytes (root, "over\xc0\xaflong.wav"),        // an overlong "/"
        makeByBytes (root, "notes\xff.txt"),               // not audio: nothing to tell
        makeByBytes (root, "dir\xfe", true),
    };
    touch (root.getChildFile ("locked/hidden.wav"));
    touch (root.getChildFile ("locked2/hidden.wav"));
    ::chmod (root.getChildFile ("locked").getFullPathName().toRawUTF8(), 0);
    ::chmod (root.getChildFile ("locked2").getFullPathName().toRawUTF8(), 0);

    const auto base = root.getFullPathName();
    const auto expected = std::string ("caf\xc3\xa9 ok.wav, ok.wav # ")
                          + (base + "/bad\\xFFbyte.wav | " + base + "/caf\\xE9.wav | " + base + "/dir\\xFE | "
                             + base + "/over\\xC0\\xAFlong.wav / 2 " + base + "/locked").toStdString();

    auto walked = asOrdinaryUser ([&]
    {
        platform::WalkProblems problems;
        auto found = FolderCollector::forWildcard (audioWildcard).collect ({ root }, {}, &problems);
        return relativeNames (found, root) + " # " + problemsText (problems);
    });

    EXPECT_EQ (walked, expected);

    // A given path that is not UTF-8 is noted the same way; a missing one is not.
    platform::WalkProblems problems;
    auto given = juce::File (juce::String::fromUTF8 (made[1].data(), (int) made[1].size()));
    EXPECT_TRUE (FolderCollector::forWildcard (audioWildcard).collect ({ given, root.getChildFile ("missing.wav") }, {}, &problems).isEmpty());
    EXPECT_EQ (problemsText (problems), (base + "/caf\\xE9.wav / 0 ").toStdString());

    ::chmod (root.getChildFile ("locked").getFullPathName().toRawUTF8(), 0755);
    ::chmod (root.getChildFile ("locked2").getFullPathName().toRawUTF8(), 0755);

    for (auto& path : made)
        ::remove (path.c_str());
}
