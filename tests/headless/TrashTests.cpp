// Delete to trash in a scratch $XDG_DATA_HOME: the item and its record where a file manager
// looks for them, names that never clash, refusals and failures that leave the item alone.

#include <gtest/gtest.h>
#include "support/ScopedDataHome.h"
#include "platform/FileUri.h"
#include "platform/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

using platform::TrashItems;
using platform::TrashResult;
using namespace testsupport;

namespace
{
    // Creates the parent folder first, so a path into a folder not yet made still works, and
    // returns the file so a call can be nested straight into moveToTrash.
    juce::File write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Uses lstat so a link reports its own mode rather than its target's; the mask keeps the
    // permission, setuid, setgid and sticky bits, and a failed lstat gives -1, which no expected
    // mode matches.
    int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // Lists one level only and does not follow links; the expected names in the clash test
        // show that dot files are included.
        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        // A case-sensitive lexicographic sort: a space (0x20) sorts before a dot (0x2E), so "kick
        // 2.wav" comes before "kick.wav" and ".hidden 2.trashinfo" before ".hidden.trashinfo" in
        // the expected lists.
        names.sort (false);
        return names;
    }

    // "2024-05-01T13:45:07" read as local time.
    juce::Time parseLocal (const juce::String& text)
    {
        std::tm local {};
        // A tm_isdst of -1 lets mktime work out whether summer time applied, so a stamp taken in
        // summer is not an hour off.
        local.tm_isdst = -1;

        // Text that does not fit the format gives a default Time of zero, which then fails the
        // lower-bound check on the deletion date.
        if (::strptime (text.toRawUTF8(), "%Y-%m-%dT%H:%M:%S", &local) == nullptr)
            return {};

        // mktime gives seconds since the epoch, scaled to milliseconds to compare with
        // juce::Time::toMilliseconds.
        return juce::Time ((juce::int64) std::mktime (&local) * 1000);
    }
}

TEST (FileUri, PercentEncodingKeepsSlashesAndUnreservedCharacters)
{
    struct Case { const char* path; const char* encoded; };
    // The cases show that slashes, letters, digits, "-", "_", ".", "~" and parentheses are kept,
    // while space, "#", "%", "$", backquote, double quote and ",;?&=+:" become "%" and two
    // upper-case hex digits, for example "#" to "%23" and "%" to "%25".
    const Case cases[] = {
        { "/home/u/Kick_01-b.~wav", "/home/u/Kick_01-b.~wav" },
        { "/s/My kick #1 (100%).wav", "/s/My%20kick%20%231%20(100%25).wav" },
        { "/s/$(touch x)`id`\".wav", "/s/%24(touch%20x)%60id%60%22.wav" },
        { "/s/a,b;c?d&e=f+g:h", "/s/a%2Cb%3Bc%3Fd%26e%3Df%2Bg%3Ah" },
        { "/s/caf\xc3\xa9.wav", "/s/caf%C3%A9.wav" },   // UTF-8 bytes, upper-case hex
    };

    // The path is built through CharPointer_UTF8 so the two bytes of the last case are read as one
    // UTF-8 character; the raw path is streamed on failure to name the failing case.
    for (auto& c : cases)
        EXPECT_EQ (platform::percentEncodedPath (juce::String (juce::CharPointer_UTF8 (c.path))), c.encoded) << c.path;

    EXPECT_EQ (platform::fileUri (juce::File ("/s/a b.wav")), "file:///s/a%20b.wav");
}

TEST (Trash, FileAndItsRecordGoWhereFileManagersLook)
{
    ScopedDataHome dataHome;
    TempFolder samples;
    // The name holds a space, "#", "%" and a two-byte UTF-8 character, so the Path line has to
    // encode each of them.
    auto file = write (samples.file (juce::CharPointer_UTF8 ("My kick #1 (100%) \xc3\xa9.wav")), "kick");
    // The times taken just before and just after the call bound the deletion date the record may
    // carry.
    auto before = juce::Time::getCurrentTime();

    // ASSERT, because every later check reads what this move produced.
    ASSERT_EQ (platform::moveToTrash (file, TrashItems::filesOnly), TrashResult::ok);
    auto after = juce::Time::getCurrentTime();

    EXPECT_FALSE (file.exists());
    // The trash is empty at this point, so the item keeps its own name there.
    EXPECT_EQ (dataHome.trashFiles().getChildFile (file.getFileName()).loadFileAsString(), "kick");

    // The record is named after the name in the trash plus ".trashinfo".
    auto record = juce::StringArray::fromLines (dataHome.trashInfo().getChildFile (file.getFileName() + ".trashinfo").loadFileAsString());
    ASSERT_EQ (record.size(), 4) << record.joinIntoString ("|");   // three lines and the final line break
    EXPECT_EQ (record[0], "[Trash Info]");
    // The folder part is compared unencoded, which holds as long as the temporary folder's path
    // has nothing to escape; only the name is encoded.
    EXPECT_EQ (record[1], "Path=" + samples.folder.getFullPathName() + "/My%20kick%20%231%20(100%25)%20%C3%A9.wav");
    ASSERT_TRUE (record[2].startsWith ("DeletionDate="));
    // 13 characters of "DeletionDate=" plus 19 of "YYYY-MM-DDThh:mm:ss": no fractions of a second
    // and no time zone.
    EXPECT_EQ (record[2].length(), 13 + 19);

    // The lower bound allows 50 ms of lag and is then cut down to a whole second: before at 10.020
    // s gives (10020 - 50) / 1000 * 1000 = 9000 ms, so a stamp of 9 s passes; the upper bound
    // needs no rounding, because a stamp cut to seconds lies no later than the moment it was
    // taken.
    auto deleted = parseLocal (record[2].fromFirstOccurrenceOf ("=", false, false));
    // Whole seconds, from the system's coarse clock, which may lag the precise one by a tick.
    EXPECT_GE (deleted.toMilliseconds(), (before.toMilliseconds() - 50) / 1000 * 1000);
    EXPECT_LE (deleted.toMilliseconds(), after.toMilliseconds());
    EXPECT_EQ (record[3], "");

    // Made private, parents included.
    for (auto& folder : { dataHome.folder, dataHome.folder.getChildFile ("Trash"), dataHome.trashFiles(), dataHome.trashInfo() })
        EXPECT_EQ (modeOf (folder), 0700) << folder.getFullPathName();
}

TEST (Trash, ClashingNamesGetAnotherName)
{
    ScopedDataHome dataHome;
    TempFolder samples;

    // Each kick.wav comes from its own folder, so the second and third clash with what is already
    // in the trash and get " 2" and " 3" before the extension, in call order; the folder letter is
    // the content, so that order can be checked.
    for (auto* folder : { "a", "b", "c" })
        ASSERT_EQ (platform::moveToTrash (write (samples.file (folder).getChildFile ("kick.wav"), folder), TrashItems::filesOnly),
                   TrashResult::ok) << folder;

    // A leftover without its record is not replaced either.
    write (dataHome.trashFiles().getChildFile ("snare.wav"), "old");
    // Because snare.wav already sits in files, the new one becomes "snare 2.wav" even though no
    // record claims the old one.
    ASSERT_EQ (platform::moveToTrash (write (samples.file ("snare.wav"), "new"), TrashItems::filesOnly), TrashResult::ok);
    // A name that starts with a dot is treated as having no extension: the second ".hidden"
    // becomes ".hidden 2", not " 2.hidden".
    ASSERT_EQ (platform::moveToTrash (write (samples.file (".hidden"), "h"), TrashItems::filesOnly), TrashResult::ok);
    ASSERT_EQ (platform::moveToTrash (write (samples.file ("d/.hidden"), "h"), TrashItems::filesOnly), TrashResult::ok);

    EXPECT_EQ (namesIn (dataHome.trashFiles()),
               juce::StringArray ({ ".hidden", ".hidden 2", "kick 2.wav", "kick 3.wav", "kick.wav", "snare 2.wav", "snare.wav" }));
    // The record list has no "snare.wav.trashinfo": the leftover stays without one, and each call
    // writes only the record for the item it moves.
    EXPECT_EQ (namesIn (dataHome.trashInfo()),
               juce::StringArray ({ ".hidden 2.trashinfo", ".hidden.trashinfo", "kick 2.wav.trashinfo", "kick 3.wav.trashinfo",
                                    "kick.wav.trashinfo", "snare 2.wav.trashinfo" }));

    EXPECT_EQ (dataHome.trashFiles().getChildFile ("kick 3.wav").loadFileAsString(), "c");
    // The trailing line break makes the Path match a whole line rather than a prefix of some
    // longer path.
    EXPECT_TRUE (dataHome.trashInfo().getChildFile ("kick 3.wav.trashinfo").loadFileAsString()
                     .contains ("Path=" + samples.file ("c/kick.wav").getFullPathName() + "\n"));
    EXPECT_EQ (dataHome.trashFiles().getChildFile ("snare.wav").loadFileAsString(), "old");
    EXPECT_EQ (dataHome.trashFiles().getChildFile ("snare 2.wav").loadFileAsString(), "new");
}

TEST (Trash, NamesTooLongForTheirRecordAreShortened)
{
    ScopedDataHome dataHome;
    TempFolder samples;

    // Names of 246 to 255 bytes (the longest a file system takes), "é" across the cut.
    struct Case { const char* folder; juce::String name; } cases[] = {
        { "a", juce::String::repeatedString ("k", 201) + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 25) + ".wav" },
        { "b", juce::String::repeatedString ("k", 201) + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 25) + ".wav" },
        { "c", juce::String::repeatedString ("s", 242) + ".wav" },
        { "d", "x." + juce::String::repeatedString ("e", 253) },   // the extension is most of the name
    };

    for (auto& c : cases)
    {
        // Written in place: a temporary name beside it would be longer than the longest.
        auto file = samples.file (c.folder).getChildFile (c.name);
        // Only the parent is made here; the file itself is opened directly under its full name.
        file.getParentDirectory().createDirectory();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << c.folder;
            // The folder letter is written as the content, with no UTF-16 and no byte-order mark,
            // so each trashed file can later be tied to its source.
            out.writeText (c.folder, false, false, nullptr);
        }
        // Confirms the file system kept the name at full length, so the cases really reach their
        // sizes: a and b are 201 + 25 × 2 + 4 = 255 bytes, c is 242 + 4 = 246 and d is 2 + 253 =
        // 255.
        ASSERT_EQ (file.getFileName().getNumBytesAsUTF8(), c.name.getNumBytesAsUTF8());
        ASSERT_TRUE (file.existsAsFile()) << c.folder;
        ASSERT_EQ (platform::moveToTrash (file, TrashItems::filesOnly), TrashResult::ok) << c.folder;
        EXPECT_FALSE (file.exists()) << c.folder;
    }

    // Four entries show that b, whose name equals a's, was stored under a name of its own rather
    // than over a's.
    auto trashed = namesIn (dataHome.trashFiles());
    ASSERT_EQ (trashed.size(), 4);

    for (auto& c : cases)
    {
        const auto original = samples.file (c.folder).getChildFile (c.name).getFullPathName();
        // The expected Path line is built with the same encoder the first test checks, so here
        // only the record's content is under test.
        const auto pathLine = "Path=" + platform::percentEncodedPath (original) + "\n";
        int records = 0;

        for (auto& name : trashed)
        {
            auto info = dataHome.trashInfo().getChildFile (name + ".trashinfo");
            // A record name is the trashed name plus ten bytes of ".trashinfo"; c's 246-byte name
            // would already need 256, so the stored names must come out shorter than the originals
            // for this to hold.
            EXPECT_LE ((int) info.getFileName().getNumBytesAsUTF8(), 255);
            // A cut falling between the two bytes of the two-byte character would leave an invalid
            // sequence; up to 1000 bytes are checked, more than any name here.
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), 1000)) << name;

            // Records are matched to cases by their Path line, because the names in the trash no
            // longer equal the originals.
            if (info.loadFileAsString().contains (pathLine))
            {
                ++records;
                // The content proves that the record and the file beside it came from the same
                // source.
                EXPECT_EQ (dataHome.trashFiles().getChildFile (name).loadFileAsString(), c.folder);

                // For .wav names the cut comes out of the stem and the extension is kept; d, whose
                // extension is most of its name, is not held to this.
                if (c.name.endsWith (".wav"))
                {
                    EXPECT_TRUE (name.endsWith (".wav")) << name;
                }
            }
        }

        // Exactly one record per source: none lost and none shared.
        EXPECT_EQ (records, 1) << c.folder;
    }
}

TEST (Trash, OnlyWhatTheCallerAllows)
{
    ScopedDataHome dataHome;
    TempFolder samples;
    write (samples.file ("Drums/kick.wav"), "kick");
    ::mkfifo (samples.file ("pipe").getFullPathName().toRawUTF8(), 0600);
    ::symlink ("nowhere", samples.file ("dangling.wav").getFullPathName().toRawUTF8());

    // With filesOnly a folder is refused and left whole, its contents included.
    EXPECT_EQ (platform::moveToTrash (samples.file ("Drums"), TrashItems::filesOnly), TrashResult::refused);
    EXPECT_TRUE (samples.file ("Drums/kick.wav").existsAsFile());
    // A pipe is neither a regular file nor a folder, so even filesAndFolders refuses it.
    EXPECT_EQ (platform::moveToTrash (samples.file ("pipe"), TrashItems::filesAndFolders), TrashResult::refused);
    EXPECT_EQ (platform::moveToTrash (samples.file ("missing.wav"), TrashItems::filesOnly), TrashResult::missing);
    // A link whose target does not exist is reported missing rather than trashed as a link.
    EXPECT_EQ (platform::moveToTrash (samples.file ("dangling.wav"), TrashItems::filesOnly), TrashResult::missing);
    // An empty File has no path at all and counts as missing.
    EXPECT_EQ (platform::moveToTrash (juce::File(), TrashItems::filesOnly), TrashResult::missing);
    // None of the refused or missing calls left a record behind.
    EXPECT_TRUE (namesIn (dataHome.trashInfo()).isEmpty());

    EXPECT_EQ (platform::moveToTrash (samples.file ("Drums"), TrashItems::filesAndFolders), TrashResult::ok);
    // The folder moves as one item, its contents under it, with a single record named after the
    // folder.
    EXPECT_EQ (dataHome.trashFiles().getChildFile ("Drums/kick.wav").loadFileAsString(), "kick");
    EXPECT_TRUE (dataHome.trashInfo().getChildFile ("Drums.trashinfo").existsAsFile());
    EXPECT_FALSE (samples.file ("Drums").exists());
}

TEST (Trash, AFailedMoveLeavesTheItemAndNoRecord)
{
    {
        // No trash can be made under a regular file.
        TempFolder samples;
        // The data home is placed beneath a regular file, so no trash folder can be created there.
        auto blocker = write (samples.file ("blocker"), "");
        ScopedDataHome dataHome (blocker.getChildFile ("share"));
        auto file = write (samples.file ("kick.wav"), "kick");

        // The call reports failure and the file stays where it was.
        EXPECT_EQ (platform::moveToTrash (file, TrashItems::filesOnly), TrashResult::failed);
        EXPECT_TRUE (file.existsAsFile());
    }
    {
        // The record is written first; a folder that holds the trash cannot move into it,
        // and its record goes again.
        TempFolder samples;
        // The data home lives inside Library, so the trash ends up a descendant of Library.
        ScopedDataHome dataHome (samples.file ("Library/share"));
        write (samples.file ("Library/kick.wav"), "kick");
        // This first move creates the trash and the one record that has to survive.
        ASSERT_EQ (platform::moveToTrash (samples.file ("Library/kick.wav"), TrashItems::filesOnly), TrashResult::ok);

        // The system refuses to rename a folder into its own descendant, so this move fails after
        // its record was already written.
        EXPECT_EQ (platform::moveToTrash (samples.file ("Library"), TrashItems::filesAndFolders), TrashResult::failed);
        EXPECT_TRUE (samples.file ("Library").isDirectory());
        // Only the record of the earlier move is left; the one written for Library was removed
        // again.
        EXPECT_EQ (namesIn (dataHome.trashInfo()), juce::StringArray ({ "kick.wav.trashinfo" }));
    }
}

TEST (Trash, TopFolderTrashIsASafeFolderOfOurOwn)
{
    // A decimal string, so it can be joined into the expected folder names.
    auto uid = juce::String ((juce::int64) ::getuid());

    {
        TempFolder top;   // nothing yet: ".Trash-<uid>" is made, private
        // The top folder is empty, so there is no shared ".Trash" to consider and the per-user
        // fallback is made.
        auto trash = platform::topdirTrash (top.folder);
        EXPECT_EQ (trash, top.file (".Trash-" + uid));
        EXPECT_EQ (modeOf (trash), 0700);
    }
    {
        TempFolder top;   // a shared sticky ".Trash": our own folder inside it
        top.file (".Trash").createDirectory();
        ::chmod (top.file (".Trash").getFullPathName().toRawUTF8(), 01777);
        // 01777 is the sticky bit plus read, write and search for all, the shape of a shared
        // trash; the per-user folder inside it is used and made 0700.
        EXPECT_EQ (platform::topdirTrash (top.folder), top.file (".Trash/" + uid));
        EXPECT_EQ (modeOf (top.file (".Trash/" + uid)), 0700);
    }
    {
        TempFolder top;   // not sticky: anyone could swap it, so not used
        top.file (".Trash").createDirectory();
        ::chmod (top.file (".Trash").getFullPathName().toRawUTF8(), 0777);
        // Without the sticky bit the fallback ".Trash-<uid>" is returned, and nothing is created
        // inside the shared folder.
        EXPECT_EQ (platform::topdirTrash (top.folder), top.file (".Trash-" + uid));
        EXPECT_FALSE (top.file (".Trash/" + uid).exists());
    }
    {
        TempFolder top;   // a sticky folder behind a link is not used either
        top.file ("elsewhere").createDirectory();
        ::chmod (top.file ("elsewhere").getFullPathName().toRawUTF8(), 01777);
        ::symlink ("elsewhere", top.file (".Trash").getFullPathName().toRawUTF8());
        // The link's target is sticky and writable, yet the link itself is not followed.
        EXPECT_EQ (platform::topdirTrash (top.folder), top.file (".Trash-" + uid));
    }
    {
        TempFolder top;   // our own trash as a link: refused
        top.file ("elsewhere").createDirectory();
        ::symlink ("elsewhere", top.file (".Trash-" + uid).getFullPathName().toRawUTF8());
        // An empty File means no usable trash; nothing is made in place of the link.
        EXPECT_EQ (platform::topdirTrash (top.folder), juce::File());
    }
}

TEST (Trash, AnotherFileSystemUsesItsOwnTrash)
{
    // /dev/shm is a memory file system of its own on most machines.
    juce::File shm ("/dev/shm");
    struct stat shmInfo {}, tmpInfo {};
    TempFolder temp;

    // Skipped when /dev/shm cannot be read, is on the same device as the temporary folder (equal
    // st_dev means one file system, where the home trash serves), or cannot be written.
    if (::stat ("/dev/shm", &shmInfo) != 0 || ::stat (temp.folder.getFullPathName().toRawUTF8(), &tmpInfo) != 0
        || shmInfo.st_dev == tmpInfo.st_dev || ::access ("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";

    // A fresh data home whose folder must stay unmade.
    ScopedDataHome dataHome;
    auto ownTrash = shm.getChildFile (".Trash-" + juce::String ((juce::int64) ::getuid()));
    // Remembered so clean-up removes the per-user trash only when this test created it.
    auto hadTrash = ownTrash.exists();
    // A random hex name keeps runs from clashing in the shared /dev/shm and needs no
    // percent-encoding in the Path line.
    auto name = "lark-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".wav";
    auto file = write (shm.getChildFile (name), "kick");

    EXPECT_EQ (platform::moveToTrash (file, TrashItems::filesOnly), TrashResult::ok);
    EXPECT_FALSE (file.exists());
    // The item lands in "files" and its record in "info" under the per-user trash at the top of
    // that file system.
    EXPECT_EQ (ownTrash.getChildFile ("files").getChildFile (name).loadFileAsString(), "kick");
    EXPECT_TRUE (ownTrash.getChildFile ("info").getChildFile (name + ".trashinfo").loadFileAsString()
                     .contains ("Path=/dev/shm/" + name + "\n"));
    EXPECT_FALSE (dataHome.folder.exists());   // the home trash is not made for it

    // Only this test's item and record are removed, leaving anything else in a trash that was
    // there before.
    ownTrash.getChildFile ("files").getChildFile (name).deleteFile();
    ownTrash.getChildFile ("info").getChildFile (name + ".trashinfo").deleteFile();

    if (! hadTrash)
        ownTrash.deleteRecursively();
}
