#include "platform/CreationTime.h"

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

    FileTimes fileTimes (const juce::File& file)
    {
        FileTimes times;
        auto path = file.getFullPathName();

        if (path.isEmpty())
            return times;

        struct statx info {};

        if (::statx (AT_FDCWD, path.toRawUTF8(), AT_STATX_SYNC_AS_STAT,
                     STATX_BTIME | STATX_CTIME | STATX_MTIME, &info) == 0)
        {
            times.readable = true;
            times.hasBirthTime = (info.stx_mask & STATX_BTIME) != 0;
            times.birth = millis (info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
            times.change = millis (info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec);
            times.modification = millis (info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
            return times;
        }

        // An old kernel, or a sandbox that refuses the call: the plain times.
        if (errno != ENOSYS && errno != EPERM)
            return times;

        struct stat plain {};

        if (::stat (path.toRawUTF8(), &plain) != 0)
            return times;

        times.readable = true;
        times.change = millis (plain.st_ctim.tv_sec, plain.st_ctim.tv_nsec);
        times.modification = millis (plain.st_mtim.tv_sec, plain.st_mtim.tv_nsec);
        return times;
    }

    juce::int64 creationTimeMs (const FileTimes& times)
    {
        if (! times.readable)
            return 0;

        if (times.hasBirthTime && times.birth != 0)
            return times.birth;

        // The change time is when the file arrived at its path (or last changed its metadata):
        // unpacked and copied files keep an old modification time, but never an old change time.
        return times.change;
    }

    juce::int64 creationTimeMs (const juce::File& file)
    {
        return creationTimeMs (fileTimes (file));
    }
}
