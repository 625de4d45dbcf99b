#include "platform/CreationTime.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform
{
    namespace
    {
        juce::int64 millis (juce::int64 seconds, juce::int64 nanoseconds)
        {
            return seconds * 1000 + nanoseconds / 1000000;
        }
    }

    juce::int64 creationTimeMs (const juce::File& file)
    {
        auto path = file.getFullPathName();

        if (path.isEmpty())
            return 0;

        struct statx info {};

        if (::statx (AT_FDCWD, path.toRawUTF8(), AT_STATX_SYNC_AS_STAT,
                     STATX_BTIME | STATX_CTIME | STATX_MTIME, &info) == 0)
        {
            if ((info.stx_mask & STATX_BTIME) != 0)
                return millis (info.stx_btime.tv_sec, info.stx_btime.tv_nsec);

            return std::min (millis (info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec),
                             millis (info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec));
        }

        // An old kernel, or a sandbox that refuses the call: the plain times.
        if (errno != ENOSYS && errno != EPERM)
            return 0;

        struct stat plain {};

        if (::stat (path.toRawUTF8(), &plain) != 0)
            return 0;

        return std::min (millis (plain.st_ctim.tv_sec, plain.st_ctim.tv_nsec),
                         millis (plain.st_mtim.tv_sec, plain.st_mtim.tv_nsec));
    }
}
