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
    const auto last = platform::creationTimeMs (old);
    ASSERT_GT (last, 0);

    // Beyond the clock's step, so every later file is strictly newer.
    juce::Thread::sleep (30);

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

// Files written from an image onto ext4 report a birth time, and it is 0: they are offered by
// their change and modification times, as where no birth time is kept.
TEST (LibraryScan, FilesWhoseBirthTimeReadsZeroAreOfferedByTheirOtherTimes)
{
    TempFolder library;
    const auto fresh = library.file ("Kick.wav"), copied = library.file ("pack/Snare.wav");

    for (auto& file : { fresh, copied, library.file ("pack/notes.txt") })
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    // Modified long ago, as a copy that keeps times would be.
    const juce::Time old (2001, 0, 1, 12, 0);
    ASSERT_TRUE (copied.setLastModificationTime (old));

    auto birthTimeZero = [] (const juce::File& file)
    {
        auto times = platform::fileTimes (file);
        times.hasBirthTime = true;
        times.birth = 0;
        return times;
    };

    auto scan = [&] (juce::int64 lastScan)
    {
        auto found = LibraryScan::filesCreatedAfter (library.folder, "*.wav", lastScan, {}, nullptr, birthTimeZero);
        found.sort (false);
        return found.joinIntoString ("\n");
    };

    const auto both = fresh.getFullPathName() + "\n" + copied.getFullPathName();

    // Right after the library folder was chosen: all of them.
    EXPECT_EQ (scan (0), both);
    EXPECT_EQ (scan (old.toMilliseconds() - 1), both);
    // Since a scan after the old modification: only the file made now.
    EXPECT_EQ (scan (juce::Time (2010, 0, 1, 0, 0).toMilliseconds()), fresh.getFullPathName());
    EXPECT_EQ (scan (juce::Time::currentTimeMillis() + 60000), "");

    // A file that cannot be looked at still counts as created at 0.
    EXPECT_TRUE (LibraryScan::filesCreatedAfter (library.folder, "*.wav", 0, {}, nullptr,
                                                 [] (const juce::File&) { return platform::FileTimes(); }).isEmpty());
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
