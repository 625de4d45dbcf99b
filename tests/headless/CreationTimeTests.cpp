// Creation times for the library scan: birth time where the file system keeps one and it is not
// 0, else the change time; 0 for what cannot be looked at.

#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "platform/CreationTime.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace testsupport;

TEST (CreationTime, BirthTimeOrTheChangeTime)
{
    TempFolder temp;
    auto before = juce::Time::currentTimeMillis();
    auto file = temp.file ("kick.wav");
    file.replaceWithText ("x");
    auto after = juce::Time::currentTimeMillis();

    // Modified long ago (as a copy that keeps times would be).
    juce::Time old (2001, 0, 1, 12, 0);
    ASSERT_TRUE (file.setLastModificationTime (old));

    struct statx info {};
    ASSERT_EQ (::statx (AT_FDCWD, file.getFullPathName().toRawUTF8(), 0, STATX_BTIME, &info), 0);
    auto created = platform::creationTimeMs (file);

    if ((info.stx_mask & STATX_BTIME) != 0)
    {
        // Birth time: when the file was made here, not the old modification time.
        EXPECT_GE (created, before - 1000);
        EXPECT_LE (created, after + 1000);
    }
    else
    {
        // The change time: when the file was made here, however old its modification time.
        EXPECT_GE (created, before - 1000);
        EXPECT_LE (created, after + 1000);
    }

    EXPECT_EQ (platform::creationTimeMs (temp.file ("missing.wav")), 0);
    EXPECT_EQ (platform::creationTimeMs (juce::File()), 0);

    // A link counts as the file it points to.
    ASSERT_EQ (::symlink ("kick.wav", temp.file ("alias.wav").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (platform::creationTimeMs (temp.file ("alias.wav")), created);
}

TEST (CreationTime, WithoutBirthTimeTheChangeTimeCounts)
{
    // /dev/shm and /tmp may both keep birth times; /proc files never do.
    auto self = platform::creationTimeMs (juce::File ("/proc/self/status"));
    struct stat plain {};
    ASSERT_EQ (::stat ("/proc/self/status", &plain), 0);

    struct statx info {};
    ASSERT_EQ (::statx (AT_FDCWD, "/proc/self/status", 0, STATX_BTIME, &info), 0);

    if ((info.stx_mask & STATX_BTIME) != 0)
        GTEST_SKIP() << "this /proc keeps birth times";

    auto ctime = plain.st_ctim.tv_sec * 1000LL + plain.st_ctim.tv_nsec / 1000000;
    EXPECT_EQ (self, ctime);
    EXPECT_GT (self, 0);
}

TEST (CreationTime, TheRuleOverTheTimesTheFileSystemGives)
{
    using platform::FileTimes;
    const juce::int64 change = 1714557600000, modification = 1714550000000;

    struct Case { const char* what; FileTimes times; juce::int64 created; } cases[] = {
        { "birth time", { true, true, 1600000000000, change, modification }, 1600000000000 },
        { "a birth time later than the others still counts", { true, true, change + 5, change, modification }, change + 5 },
        // Files written from an image on ext4: a birth time that reads 0.
        { "birth time 0", { true, true, 0, change, modification }, change },
        { "no birth time", { true, false, 0, change, modification }, change },
        // Unpacked from an archive or copied keeping times: modified years before it arrived.
        { "no birth time, modified long ago", { true, false, 0, change, 978350400000 }, change },
        // Modified into the future (a clock set wrong): still when the file arrived.
        { "no birth time, modified later", { true, false, 0, modification, change }, modification },
        { "not readable", { false, false, 0, change, modification }, 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (platform::creationTimeMs (c.times), c.created) << c.what;
}
