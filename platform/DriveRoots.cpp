/*
 * Finds the file browser's root folders on Linux from the kernel's mount table. readMountInfo
 * reads the raw text, mountsFrom splits each line into mount point, file system type and device
 * numbers, and driveRootsFrom builds an ordered candidate list of "/", the home folder and the
 * mounts under the per-user media folders and /mnt, giving each candidate an index even when it is
 * dropped. driveRoots feeds it the live table, the user name and the home folder. driveLabel
 * shortens a root's caption to fit a button, and isPseudoFileSystemType is also used by the folder
 * walk.
 */
#include "platform/DriveRoots.h"

#include <algorithm>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform
{
    namespace
    {
        // Local file systems on block devices: what a "local hard disk" is here.
        bool isLocalDiskType (const juce::String& type)
        {
            // Types are compared exactly, case included. A mount of any other type still takes a
            // candidate index but is not kept as a root.
            static const juce::StringArray kept { "ext2", "ext3", "ext4", "xfs", "btrfs", "vfat",
                                                  "exfat", "ntfs", "ntfs3", "fuseblk" };
            return kept.contains (type);
        }

        // mountinfo writes space, tab, newline and backslash as \ooo.
        juce::String unescape (const juce::String& field)
        {
            // Works on the UTF-8 bytes, so escaped bytes of a multi-byte character are put back
            // one by one before the whole is decoded.
            auto in = field.toStdString();
            std::string out;

            for (size_t i = 0; i < in.size(); ++i)
            {
                auto isOctal = [&in] (size_t at) { return at < in.size() && in[at] >= '0' && in[at] <= '7'; };

                // A backslash not followed by three octal digits is copied as it stands.
                if (in[i] == '\\' && isOctal (i + 1) && isOctal (i + 2) && isOctal (i + 3))
                {
                    // Each digit gives three bits: "\040" is 0*64 + 4*8 + 0 = 32, a space, so
                    // "My\040Disk" becomes "My Disk".
                    out += (char) (((in[i + 1] - '0') << 6) | ((in[i + 2] - '0') << 3) | (in[i + 3] - '0'));
                    i += 3;
                }
                else
                {
                    out += in[i];
                }
            }

            return juce::String::fromUTF8 (out.data(), (int) out.size());
        }

        // "/mnt//" and "/mnt" both become "/mnt/", and an empty path becomes "/", so trailing
        // slashes never tell two captions apart.
        juce::String withOneTrailingSlash (juce::String path)
        {
            while (path.endsWith ("/"))
                path = path.dropLastCharacters (1);

            return path + "/";
        }

        juce::String userName()
        {
            // Takes the password database entry of the real user ID; the framework's logon name is
            // used only when there is no entry.
            if (auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_name != nullptr)
                return juce::String (juce::CharPointer_UTF8 (entry->pw_name));

            return juce::SystemStats::getLogonName();
        }
    }

    std::vector<Mount> mountsFrom (const juce::String& mountInfo)
    {
        std::vector<Mount> mounts;

        for (auto& line : juce::StringArray::fromLines (mountInfo))
        {
            auto fields = juce::StringArray::fromTokens (line, " ", {});
            // Empty tokens are dropped so that repeated spaces do not shift the columns.
            fields.removeEmptyStrings();

            // id parent major:minor root mount-point options [optional...] - type source super-options
            auto separator = fields.indexOf ("-", false, 6);

            // A line needs its six fixed fields and a type after the "-". Blank or cut lines are
            // skipped.
            if (fields.size() < 6 || separator < 0 || separator + 1 >= fields.size())
                continue;

            Mount mount { unescape (fields[4]), fields[separator + 1] };
            auto device = fields[2];

            // "8:1" gives major 8 and minor 1. A field without digits on both sides of the colon
            // leaves both at 0.
            if (device.containsOnly ("0123456789:") && device.indexOfChar (':') > 0)
            {
                mount.major = (unsigned int) device.upToFirstOccurrenceOf (":", false, false).getLargeIntValue();
                mount.minor = (unsigned int) device.fromFirstOccurrenceOf (":", false, false).getLargeIntValue();
            }

            mounts.push_back (mount);
        }

        return mounts;
    }

    juce::String readMountInfo()
    {
        // /proc files report no size: read until the end.
        auto fd = ::open ("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);

        // A failed open gives an empty text, which mountsFrom reads as no mounts.
        if (fd < 0)
            return {};

        std::string text;
        char buffer[8192];

        for (;;)
        {
            auto got = ::read (fd, buffer, sizeof (buffer));

            // Both end of file (0) and an error (negative) end the loop, keeping what was read so
            // far.
            if (got <= 0)
                break;

            text.append (buffer, (size_t) got);
        }

        ::close (fd);
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    bool isPseudoFileSystemType (const juce::String& type)
    {
        static const juce::StringArray pseudo { "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                                                "debugfs", "tracefs", "configfs", "fusectl", "pstore", "bpf", "binfmt_misc",
                                                "mqueue", "hugetlbfs", "efivarfs", "autofs", "rpc_pipefs", "nsfs", "selinuxfs" };
        return pseudo.contains (type);
    }

    juce::File DriveRoot::folder() const
    {
        // The caption minus its slash: "/mnt/usb/" gives "/mnt/usb". "/" is kept whole, since
        // dropping its slash would leave nothing.
        return caption == "/" ? juce::File ("/") : juce::File (caption.dropLastCharacters (1));
    }

    juce::Array<DriveRoot> driveRootsFrom (const juce::String& mountInfo, const juce::String& user,
                                           const juce::String& home)
    {
        struct Candidate { juce::String caption; bool kept; };
        std::vector<Candidate> candidates;

        candidates.push_back ({ "/", true });

        // Slot 1 is always filled, with an empty caption and not kept when there is no usable
        // home, so the indices of the disks after it never move. "/home/ann" gives "/home/ann/"; a
        // relative home or "/" itself gives none.
        auto homeCaption = withOneTrailingSlash (home);
        auto hasHome = home.startsWith ("/") && homeCaption != "/";
        candidates.push_back ({ hasHome ? homeCaption : juce::String(), hasHome });

        juce::StringArray parents;

        // An empty name, or one with a "/", adds no per-user folders. /mnt is searched in every
        // case.
        if (user.isNotEmpty() && ! user.containsChar ('/'))
            parents.addArray ({ "/media/" + user + "/", "/run/media/" + user + "/" });

        parents.add ("/mnt/");

        for (auto& mount : mountsFrom (mountInfo))
        {
            auto caption = withOneTrailingSlash (mount.mountPoint);
            // Must be strictly below a parent: "/mnt/" itself is no root, while "/mnt/usb/" and
            // "/mnt/a/b/" are.
            auto isUnder = [&caption] (const juce::String& parent)
                           { return caption.startsWith (parent) && caption.length() > parent.length(); };

            if (std::none_of (parents.begin(), parents.end(), isUnder))
                continue;

            auto kept = isLocalDiskType (mount.type);
            auto same = std::find_if (candidates.begin(), candidates.end(),
                                      [&caption] (const Candidate& c) { return c.caption == caption; });

            // A mount at the home folder never changes slot 1. An empty home caption matches
            // nothing, since every mount caption ends in "/".
            if (same == candidates.begin() + 1)
                continue;   // the home folder, already there
            // A mount point listed again keeps its first index but takes the kept state of its
            // newest line.
            if (same != candidates.end())
                same->kept = kept;
            else
                candidates.push_back ({ caption, kept });
        }

        juce::Array<DriveRoot> roots;

        // Dropped candidates leave gaps. With "/", home, "/mnt/nfs/" (nfs, dropped) and
        // "/mnt/usb/" (ext4), the roots get indices 0, 1 and 3.
        for (int i = 0; i < (int) candidates.size(); ++i)
            if (candidates[(size_t) i].kept)
                roots.add ({ i, candidates[(size_t) i].caption });

        return roots;
    }

    juce::Array<DriveRoot> driveRoots()
    {
        auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // A home that is not an existing folder is passed as empty, so slot 1 stays unkept.
        return driveRootsFrom (readMountInfo(), userName(), home.isDirectory() ? home.getFullPathName() : juce::String());
    }

    juce::String driveLabel (const DriveRoot& root, const std::function<bool (const juce::String&)>& fits)
    {
        if (root.caption == "/")
            return "/";

        if (root.index == 1)
            return "~";

        // "/media/ann/My Disk/" gives "My Disk".
        auto name = root.caption.dropLastCharacters (1).fromLastOccurrenceOf ("/", false, false);

        if (name.isEmpty() || fits (name))
            return name;

        // Tries ever shorter starts, trailing spaces trimmed. With maxCharacters 4, "My Disk"
        // tries "My Dis", then "My Di", then "My D", which fits. The result keeps at least one
        // character even if nothing fits.
        auto length = name.length() - 1;

        while (length > 1 && ! fits (name.substring (0, length).trimEnd()))
            --length;

        return name.substring (0, juce::jmax (1, length)).trimEnd();
    }

    juce::String driveLabel (const DriveRoot& root, int maxCharacters)
    {
        return driveLabel (root, [maxCharacters] (const juce::String& text) { return text.length() <= maxCharacters; });
    }
}
