// Browser roots from fixture mount tables: which mounts become buttons, the indexes that fix
// their names (gaps where a mount is skipped), captions and short labels.

#include <gtest/gtest.h>
#include "platform/DriveRoots.h"

namespace
{
    const char* const fixture =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "40 28 8:17 / /media/alice/USB\\040STICK rw,nosuid,nodev shared:300 master:2 - vfat /dev/sdb1 rw,uid=1000\n"
        "41 28 0:50 / /media/alice/scratch rw - tmpfs tmpfs rw\n"
        "42 28 0:51 / /mnt/nas rw - nfs4 server:/export rw\n"
        "43 28 11:0 / /media/alice/AUDIO_CD ro - iso9660 /dev/sr0 ro\n"
        "44 28 11:1 / /run/media/alice/DVD ro - udf /dev/sr1 ro\n"
        "45 28 8:33 / /run/media/alice/Samples rw - ntfs3 /dev/sdc1 rw\n"
        "46 28 8:49 / /mnt/backup rw - ext4 /dev/sdd1 rw\n"
        "47 28 8:50 / /media/bob/Other rw - ext4 /dev/sde1 rw\n"
        "48 28 8:65 / /mnt/Drum\\040Library\\134Old rw - fuseblk /dev/sdf1 rw\n"
        "49 28 0:60 / /home/alice/.cache/doc rw - fuse.portal portal rw\n"
        "50 28 8:1 / /mnt rw - ext4 /dev/sda1 rw\n"
        "51 40 8:18 / /media/alice/USB\\040STICK rw - cifs //nas/share rw\n"   // mounted over the stick
        "52 28 8:81 / /media/alice/Stick2 rw - exfat /dev/sdg1 rw\n"
        "not a mount line\n";

    std::string describe (const juce::Array<platform::DriveRoot>& roots)
    {
        juce::StringArray items;
        for (auto& root : roots)
            items.add (juce::String (root.index) + " " + root.caption + " [" + platform::driveLabel (root, 4) + "]");
        return items.joinIntoString (" | ").toStdString();
    }
}

TEST (DriveRoots, LocalDisksBecomeRootsAndSkippedOnesKeepTheirIndex)
{
    // 2 USB STICK (now covered by a network share), 3 scratch (tmpfs), 4 nas (NFS), 5 CD,
    // 6 DVD: no buttons. bob's stick, a portal mount and /mnt itself are no candidates.
    EXPECT_EQ (describe (platform::driveRootsFrom (fixture, "alice", "/home/alice")),
               "0 / [/] | 1 /home/alice/ [~] | 7 /run/media/alice/Samples/ [Samp] | 8 /mnt/backup/ [back]"
               " | 9 /mnt/Drum Library\\Old/ [Drum] | 10 /media/alice/Stick2/ [Stic]");
}

TEST (DriveRoots, HomeAndUserEdges)
{
    struct Case { const char* user; const char* home; const char* expected; };
    const Case cases[] = {
        // no home folder: index 1 stays free
        { "alice", "", "0 / [/] | 7 /run/media/alice/Samples/ [Samp] | 8 /mnt/backup/ [back] | 9 /mnt/Drum Library\\Old/ [Drum] | 10 /media/alice/Stick2/ [Stic]" },
        { "alice", "/", "0 / [/] | 7 /run/media/alice/Samples/ [Samp] | 8 /mnt/backup/ [back] | 9 /mnt/Drum Library\\Old/ [Drum] | 10 /media/alice/Stick2/ [Stic]" },
        // a trailing slash is not doubled; a home that is also a mount point counts once
        { "alice", "/mnt/backup/", "0 / [/] | 1 /mnt/backup/ [~] | 7 /run/media/alice/Samples/ [Samp] | 8 /mnt/Drum Library\\Old/ [Drum] | 9 /media/alice/Stick2/ [Stic]" },
        // another user sees only /mnt
        { "bob", "/home/bob", "0 / [/] | 1 /home/bob/ [~] | 3 /mnt/backup/ [back] | 4 /media/bob/Other/ [Othe] | 5 /mnt/Drum Library\\Old/ [Drum]" },
    };

    for (auto& c : cases)
        EXPECT_EQ (describe (platform::driveRootsFrom (fixture, c.user, c.home)), c.expected) << c.user << " " << c.home;
}

TEST (DriveRoots, LabelsCutToFit)
{
    platform::DriveRoot stick { 5, "/media/alice/USB STICK/" };
    EXPECT_EQ (platform::driveLabel (stick, 20), "USB STICK");
    EXPECT_EQ (platform::driveLabel (stick, 4), "USB");   // no trailing space
    EXPECT_EQ (platform::driveLabel (stick, 0), "U");     // never empty
    EXPECT_EQ (platform::driveLabel (stick, [] (const juce::String& s) { return s.length() * 7 <= 30; }), "USB");
    EXPECT_EQ (stick.folder(), juce::File ("/media/alice/USB STICK"));
    EXPECT_EQ ((platform::DriveRoot { 0, "/" }).folder(), juce::File ("/"));
}

TEST (DriveRoots, ThisMachineHasItsRootFirst)
{
    auto roots = platform::driveRoots();
    ASSERT_FALSE (roots.isEmpty());
    EXPECT_EQ (roots[0].index, 0);
    EXPECT_EQ (roots[0].caption, "/");

    for (auto& root : roots)
        EXPECT_TRUE (root.caption.endsWith ("/") && ! root.caption.endsWith ("//")) << root.caption;
}
