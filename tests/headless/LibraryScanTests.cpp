// The library scan's rules without a window: which folder it walks, the stored time it reads,
// and which files it offers; the documents folder the library chooser starts in.

#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/LibraryScan.h"
#include "platform/CreationTime.h"
#include "platform/XdgFolders.h"

#include <unistd.h>

using namespace testsupport;

TEST (LibraryScan, StoredTimeIsItsLeadingNumber)
{
    struct Case { const char* stored; juce::int64 time; };
    const Case cases[] = {
        { "", 0 },                                   // never scanned
        { "0", 0 },                                  // a folder was just chosen
        { "1714557600123", 1714557600123 },
        { "1714557600123xyz", 1714557600123 },       // leading digits only
        { "-25", -25 },
        { "never", 0 },                              // no digits
        { " 12", 0 },                                // digits must lead
        { "99999999999999999999999", std::numeric_limits<juce::int64>::max() }, // no overflow
    };

    for (auto& c : cases)
        EXPECT_EQ (LibraryScan::lastScanTime (c.stored), c.time) << '"' << c.stored << '"';
}

TEST (LibraryScan, UsableFolderAndPattern)
{
    TempFolder temp;
    auto file = temp.file ("loose.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (LibraryScan::isUsableFolder (temp.folder.getFullPathName()));
    EXPECT_TRUE (LibraryScan::isUsableFolder (file.getFullPathName()));   // something is there
    EXPECT_FALSE (LibraryScan::isUsableFolder (""));
    EXPECT_FALSE (LibraryScan::isUsableFolder ("<not selected>"));
    EXPECT_FALSE (LibraryScan::isUsableFolder (temp.file ("gone").getFullPathName()));

    EXPECT_EQ (LibraryScan::patternFor (""), "*");
    EXPECT_EQ (LibraryScan::patternFor ("*.wav;*.mp3"), "*.wav;*.mp3");

    // A file where the folder should be holds nothing.
    EXPECT_TRUE (LibraryScan::filesCreatedAfter (file, "*", 0).isEmpty());
}

// Files made after the stored time are offered, matched ignoring case; older ones, other
// extensions and what link loops would repeat are not.
TEST (LibraryScan, OffersOnlyMatchingFilesNewerThanTheStoredTime)
{
    TempFolder library;
    auto old = library.file ("old/Kick.wav");
    ASSERT_TRUE (old.getParentDirectory().createDirectory());
    ASSERT_TRUE (old.replaceWithText ("x"));
    ASSERT_GT (platform::creationTimeMs (old), 0);

    // The last scan began in the second after the old file came; the others come after it.
    const auto last = (platform::creationTimeMs (old) / 1000 + 1) * 1000;

    while (juce::Time::currentTimeMillis() < last + 10)
        juce::Thread::sleep (20);

    const juce::File newer[] = { library.file ("Snare.wav"), library.file ("deep/er/HAT.WAV"), library.file ("deep/Loop.Mp3") };

    for (auto& file : newer)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    ASSERT_TRUE (library.file ("deep/notes.txt").replaceWithText ("x"));
    // A link back to the library's top: the walk still ends, each file comes once.
    ASSERT_EQ (::symlink (library.folder.getFullPathName().toRawUTF8(),
                          library.file ("deep/er/again").getFullPathName().toRawUTF8()), 0);

    auto found = LibraryScan::filesCreatedAfter (library.folder, "*.wav;*.mp3", last);
    found.sort (false);
    juce::StringArray expected;

    for (auto& file : newer)
        expected.add (file.getFullPathName());

    expected.sort (false);
    EXPECT_EQ (found, expected);

    // From the beginning (a folder was just chosen): the old file too; every file for "*".
    EXPECT_EQ (LibraryScan::filesCreatedAfter (library.folder, "*.wav;*.mp3", 0).size(), 4);
    EXPECT_EQ (LibraryScan::filesCreatedAfter (library.folder, "*", 0).size(), 5);

    // A later stored time hides them all; a stop asked for ends the walk.
    EXPECT_TRUE (LibraryScan::filesCreatedAfter (library.folder, "*", juce::Time::currentTimeMillis() + 60000).isEmpty());
    EXPECT_TRUE (LibraryScan::filesCreatedAfter (library.folder, "*", 0, [] { return true; }).isEmpty());
}

// Where the file system keeps no birth time (NFS, ext4 with small inodes), or reports it as 0 (files
// written from an image), a file counts from when it arrived at its path: sample packs unpacked
// from an archive or copied keeping their times (tar, unzip, cp -p, rsync -a) are offered after
// the scan that came before them, whatever their modification time.
TEST (LibraryScan, FilesThatArrivedAfterTheLastScanAreOfferedWithoutABirthTime)
{
    TempFolder library;
    const auto fresh = library.file ("Kick.wav"), unpacked = library.file ("pack/Snare.wav"),
               earlier = library.file ("pack/Hat.wav");

    for (auto& file : { fresh, unpacked, earlier, library.file ("pack/notes.txt") })
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    // Unpacked now with the time it was made long ago.
    const juce::Time old (2001, 0, 1, 12, 0);
    ASSERT_TRUE (unpacked.setLastModificationTime (old));
    const auto lastScan = juce::Time (2010, 0, 1, 0, 0).toMilliseconds();

    struct Reader { const char* what; bool hasBirthTime; };

    for (auto reader : { Reader { "no birth time", false }, Reader { "birth time 0", true } })
    {
        auto timesOf = [&] (const juce::File& file)
        {
            auto times = platform::fileTimes (file);
            times.hasBirthTime = reader.hasBirthTime;
            times.birth = 0;

            // A file that was already there at the last scan.
            if (file == earlier)
                times.change = times.modification = old.toMilliseconds();

            return times;
        };

        auto scan = [&] (juce::int64 since)
        {
            auto found = LibraryScan::filesCreatedAfter (library.folder, "*.wav", since, {}, nullptr, timesOf);
            found.sort (false);
            return found.joinIntoString ("\n");
        };

        const auto arrived = fresh.getFullPathName() + "\n" + unpacked.getFullPathName();

        EXPECT_EQ (scan (lastScan), arrived) << reader.what;
        // Right after the library folder was chosen: all of them.
        EXPECT_EQ (scan (0), fresh.getFullPathName() + "\n" + earlier.getFullPathName() + "\n"
                             + unpacked.getFullPathName()) << reader.what;
        EXPECT_EQ (scan (juce::Time::currentTimeMillis() + 60000), "") << reader.what;
    }

    // A file that cannot be looked at still counts as created at 0.
    EXPECT_TRUE (LibraryScan::filesCreatedAfter (library.folder, "*.wav", 0, {}, nullptr,
                                                 [] (const juce::File&) { return platform::FileTimes(); }).isEmpty());
}

// Change times often have whole seconds (ext4 with small inodes, file systems without birth
// times): files unpacked a moment after a scan began carry that second, which sorts before the
// scan's own milliseconds. Every file of the scan's second or later is new.
TEST (LibraryScan, FilesFromTheSecondTheLastScanBeganInAreOffered)
{
    const juce::int64 scanStart = 1714557252378;

    const auto changed = [] (juce::int64 change) { platform::FileTimes t; t.readable = true; t.change = t.modification = change; return t; };
    const auto born = [] (juce::int64 birth) { platform::FileTimes t; t.readable = true; t.hasBirthTime = true; t.birth = birth; t.change = 1; return t; };

    struct Case { const char* what; platform::FileTimes times; juce::int64 lastScan; bool isNew; };
    const Case cases[] = {
        { "arrived 0.35 s after, whole-second time", changed (1714557252000), scanStart, true },
        { "end of the scan's second",                changed (1714557252999), scanStart, true },
        { "the next second",                         changed (1714557253000), scanStart, true },
        { "the second before",                       changed (1714557251999), scanStart, false },
        { "long before",                             changed (1000000000000), scanStart, false },
        { "born after the scan began",               born (1714557252500),    scanStart, true },
        { "born the second before",                  born (1714557251500),    scanStart, false },
        { "folder just chosen",                      changed (1000),          0,         true },
        { "cannot be looked at",                     platform::FileTimes(),   0,         false },
        { "a stored time before 1970",               changed (-1000),         -25,       true },
        { "and the second before it",                changed (-1001),         -25,       false },
    };

    for (auto& c : cases)
        EXPECT_EQ (LibraryScan::isNewSince (c.times, c.lastScan), c.isNew) << c.what;

    // Through the walk: a pack unpacked into the library just after that scan began.
    TempFolder library;
    const auto kick = library.file ("pack/Kick.wav"), hat = library.file ("Hat.wav");

    for (auto& file : { kick, hat })
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    const auto found = LibraryScan::filesCreatedAfter (library.folder, "*.wav", scanStart, {}, nullptr, [&] (const juce::File& file)
    {
        return changed (file == kick ? 1714557252000 : 1714557251000);
    });

    EXPECT_EQ (found, juce::StringArray (kick.getFullPathName()));
}

TEST (XdgFolders, DocumentsFolderFollowsTheUserDirsFile)
{
    ScopedSettingsHome config;   // $XDG_CONFIG_HOME
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto dirs = config.home.file ("user-dirs.dirs");

    EXPECT_EQ (platform::documentsFolder(), home.getChildFile ("Documents"));   // no file

    struct Case { const char* line; juce::File folder; };
    const Case cases[] = {
        { "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"", home.getChildFile ("Papiers") },
        { "  XDG_DOCUMENTS_DIR=\"/srv/docs\"", juce::File ("/srv/docs") },
        { "XDG_DOCUMENTS_DIR=\"$HOME\"", home },                       // switched off: the home folder
        { "XDG_DOCUMENTS_DIR=\"relative/docs\"", home.getChildFile ("Documents") },
        { "# XDG_DOCUMENTS_DIR=\"/srv/docs\"", home.getChildFile ("Documents") },
    };

    for (auto& c : cases)
    {
        ASSERT_TRUE (dirs.replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Music\"\n" + juce::String (c.line) + "\n"));
        EXPECT_EQ (platform::documentsFolder(), c.folder) << c.line;
    }
}
