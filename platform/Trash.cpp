#include "platform/Trash.h"
#include "platform/FileUri.h"
#include "platform/SafeRename.h"
#include "platform/XdgFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
    namespace
    {
        std::string bytes (const juce::File& file) { return file.getFullPathName().toStdString(); }

        bool isOwnRealFolder (const std::string& path)
        {
            struct stat info {};
            return ::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
        }

        // A private folder, made when missing; true when it is a folder now.
        bool makePrivateFolder (const std::string& path)
        {
            if (::mkdir (path.c_str(), 0700) == 0)
                return true;

            struct stat info {};
            return errno == EEXIST && ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
        }

        bool makePrivateFolderWithParents (const juce::File& folder)
        {
            if (folder.isDirectory())
                return true;

            if (folder.isRoot() || ! makePrivateFolderWithParents (folder.getParentDirectory()))
                return false;

            return makePrivateFolder (bytes (folder));
        }

        // The device of a folder, or of its nearest existing parent while it is not made yet.
        bool deviceOf (juce::File folder, dev_t& device)
        {
            for (;;)
            {
                struct stat info {};

                if (::stat (bytes (folder).c_str(), &info) == 0)
                {
                    device = info.st_dev;
                    return true;
                }

                if (folder.isRoot())
                    return false;

                folder = folder.getParentDirectory();
            }
        }

        // The top folder of the file system that holds `folder` (its mount point).
        juce::File topFolderOf (const juce::File& folder)
        {
            char resolved[PATH_MAX];

            if (::realpath (bytes (folder).c_str(), resolved) == nullptr)
                return {};

            juce::File top { juce::String (juce::CharPointer_UTF8 (resolved)) };
            struct stat info {};

            if (::stat (resolved, &info) != 0)
                return {};

            while (! top.isRoot())
            {
                struct stat parentInfo {};
                auto parent = top.getParentDirectory();

                if (::stat (bytes (parent).c_str(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev)
                    break;

                top = parent;
            }

            return top;
        }

        juce::String deletionDate()
        {
            auto now = std::time (nullptr);
            std::tm local {};
            char text[32] = {};

            if (::localtime_r (&now, &local) == nullptr || std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local) == 0)
                return {};

            return text;
        }

        // The record's name adds ".trashinfo" to the item's, and neither may pass a file
        // system's 255 bytes.
        constexpr int longestTrashName = 255 - 10;

        // The longest start of text that takes at most maxBytes bytes, whole characters only.
        juce::String cutToBytes (const juce::String& text, int maxBytes)
        {
            auto start = text.getCharPointer(), end = start;

            for (auto next = end; ! next.isEmpty();)
            {
                next.getAndAdvance();

                if ((int) (next.getAddress() - start.getAddress()) > maxBytes)
                    break;

                end = next;
            }

            return juce::String (start, end);
        }

        // "kick.wav", "kick 2.wav", "kick 3.wav" ... (folders and dot files keep their whole name).
        // A name too long for its record is cut before its number and extension: the trash
        // keeps the item's real path in the record, so its own name only has to be unique.
        juce::String candidateName (const juce::String& name, bool isFolder, int number)
        {
            auto dot = isFolder ? -1 : name.lastIndexOfChar ('.');
            auto stem = dot <= 0 ? name : name.substring (0, dot);
            auto tail = (number == 1 ? juce::String() : " " + juce::String (number)) + (dot <= 0 ? juce::String() : name.substring (dot));

            // An extension that is most of the name is cut with it.
            if ((int) tail.getNumBytesAsUTF8() > longestTrashName / 2)
            {
                stem = name;
                tail = number == 1 ? juce::String() : " " + juce::String (number);
            }

            return cutToBytes (stem, longestTrashName - (int) tail.getNumBytesAsUTF8()) + tail;
        }

        bool writeAll (int fd, const juce::String& text)
        {
            auto utf8 = text.toStdString();
            const char* data = utf8.data();
            auto left = utf8.size();

            while (left > 0)
            {
                auto written = ::write (fd, data, left);

                if (written < 0 && errno == EINTR)
                    continue;

                if (written <= 0)
                    return false;

                data += written;
                left -= (size_t) written;
            }

            return true;
        }

        TrashResult moveInto (const juce::File& trash, const juce::File& item, bool isFolder)
        {
            auto files = trash.getChildFile ("files");
            auto info = trash.getChildFile ("info");

            if (! makePrivateFolder (bytes (files)) || ! makePrivateFolder (bytes (info)))
                return TrashResult::failed;

            auto record = "[Trash Info]\nPath=" + percentEncodedPath (item.getFullPathName())
                          + "\nDeletionDate=" + deletionDate() + "\n";

            for (int number = 1; number < 10000; ++number)
            {
                auto name = candidateName (item.getFileName(), isFolder, number);
                auto infoPath = bytes (info.getChildFile (name + ".trashinfo"));
                auto target = files.getChildFile (name);

                // The record, made exclusively, is what reserves the name among programs that
                // follow the same rules; it must exist before the item arrives.
                auto fd = ::open (infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

                if (fd < 0)
                {
                    if (errno == EEXIST)
                        continue;

                    return TrashResult::failed;
                }

                struct stat existing {};

                if (::lstat (bytes (target).c_str(), &existing) == 0)
                {
                    // Left over without its record: not ours to replace.
                    ::close (fd);
                    ::unlink (infoPath.c_str());
                    continue;
                }

                auto written = writeAll (fd, record);

                if (::close (fd) != 0 || ! written)
                {
                    ::unlink (infoPath.c_str());
                    return TrashResult::failed;
                }

                auto moved = renameWithoutOverwrite (item, target);

                // A folder where the file system cannot refuse to replace: the name is reserved
                // by the record and was free a moment ago.
                if (moved == RenameResult::failed && isFolder && (errno == EINVAL || errno == ENOSYS)
                    && ::lstat (bytes (target).c_str(), &existing) != 0
                    && ::rename (bytes (item).c_str(), bytes (target).c_str()) == 0)
                    moved = RenameResult::ok;

                if (moved == RenameResult::ok)
                    return TrashResult::ok;

                ::unlink (infoPath.c_str());

                if (moved == RenameResult::failed)
                    return TrashResult::failed;
            }

            return TrashResult::failed;
        }
    }

    juce::File topdirTrash (const juce::File& topdir)
    {
        auto uid = juce::String ((juce::int64) ::getuid());

        // A shared ".Trash" counts only as a real, sticky folder (otherwise others could swap it).
        auto shared = topdir.getChildFile (".Trash");
        struct stat info {};

        if (::lstat (bytes (shared).c_str(), &info) == 0 && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
        {
            auto own = shared.getChildFile (uid);
            makePrivateFolder (bytes (own));

            if (isOwnRealFolder (bytes (own)))
                return own;
        }

        auto own = topdir.getChildFile (".Trash-" + uid);
        makePrivateFolder (bytes (own));

        return isOwnRealFolder (bytes (own)) ? own : juce::File();
    }

    TrashResult moveToTrash (const juce::File& item, TrashItems allowed)
    {
        auto path = bytes (item);
        struct stat itself {}, target {};

        if (path.empty() || ::lstat (path.c_str(), &itself) != 0 || ::stat (path.c_str(), &target) != 0)
            return TrashResult::missing;

        auto isFolder = S_ISDIR (target.st_mode);

        if (! (S_ISREG (target.st_mode) || (isFolder && allowed == TrashItems::filesAndFolders)))
            return TrashResult::refused;

        // A link is trashed itself, not what it points to.
        isFolder = S_ISDIR (itself.st_mode);

        auto home = homeTrash();
        dev_t homeDevice {};

        if (deviceOf (home, homeDevice) && homeDevice == itself.st_dev)
        {
            if (! makePrivateFolderWithParents (home))
                return TrashResult::failed;

            return moveInto (home, item, isFolder);
        }

        auto top = topFolderOf (item.getParentDirectory());

        if (top == juce::File())
            return TrashResult::failed;

        auto trash = topdirTrash (top);

        if (trash == juce::File())
            return TrashResult::failed;

        return moveInto (trash, item, isFolder);
    }
}
