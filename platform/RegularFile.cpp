/*
 * Reports whether a path names an existing regular file. It uses stat, so links are followed.
 */
#include "platform/RegularFile.h"

#include <sys/stat.h>

namespace platform
{
    bool isRegularFile (const juce::File& file)
    {
        const auto path = file.getFullPathName();

        if (path.isEmpty())
            return false;

        struct stat info;
        return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
}
