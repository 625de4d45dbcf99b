#include "platform/SafeRename.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
 #define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform
{
    namespace
    {
        // Through the system call, so it also works where the C library has no wrapper.
        int renameNoReplace (const char* from, const char* to)
        {
           #ifdef SYS_renameat2
            return (int) ::syscall (SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
           #else
            errno = ENOSYS;
            return -1;
           #endif
        }
    }

    RenameResult renameByLinking (const juce::File& from, const juce::File& to)
    {
        auto source = from.getFullPathName();
        auto target = to.getFullPathName();
        struct stat info {};

        if (::lstat (source.toRawUTF8(), &info) != 0)
            return RenameResult::failed;

        if (S_ISDIR (info.st_mode))
        {
            errno = EISDIR;
            return RenameResult::failed;
        }

        // link() never replaces: it fails with EEXIST, atomically.
        if (::link (source.toRawUTF8(), target.toRawUTF8()) != 0)
            return errno == EEXIST ? RenameResult::targetExists : RenameResult::failed;

        if (::unlink (source.toRawUTF8()) != 0)
        {
            // Leave things as they were rather than the file under two names.
            auto error = errno;
            ::unlink (target.toRawUTF8());
            errno = error;
            return RenameResult::failed;
        }

        return RenameResult::ok;
    }

    RenameResult renameWithoutOverwrite (const juce::File& from, const juce::File& to)
    {
        auto source = from.getFullPathName();
        auto target = to.getFullPathName();

        if (source.isEmpty() || target.isEmpty())
        {
            errno = ENOENT;
            return RenameResult::failed;
        }

        if (renameNoReplace (source.toRawUTF8(), target.toRawUTF8()) == 0)
            return RenameResult::ok;

        switch (errno)
        {
            case EEXIST:
                return RenameResult::targetExists;

            case EINVAL:    // the file system cannot honour the flag (some network and FUSE ones)
            case ENOSYS:    // an old kernel, or a sandbox that refuses the call
            {
                auto error = errno;
                struct stat info {};

                if (::lstat (source.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
                {
                    errno = error;
                    return RenameResult::failed;
                }

                return renameByLinking (from, to);
            }

            default:
                return RenameResult::failed;
        }
    }
}
