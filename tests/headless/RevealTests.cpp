// Showing files in the file manager: argument vectors with no shell in between, the fallback
// to opening the folder, and a real child that gets nothing of ours and is collected.

#include <gtest/gtest.h>
#include "support/RecordingSpawner.h"
#include "support/TestSupport.h"
#include "platform/FileUri.h"
#include "platform/Reveal.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace testsupport;

namespace
{
    struct ScopedEnv
    {
        ScopedEnv (const char* variable, const char* value) : name (variable)
        {
            if (auto* old = std::getenv (name))
                previous = old, hadPrevious = true;

            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }

        ~ScopedEnv()
        {
            if (hadPrevious)
                setenv (name, previous.toRawUTF8(), 1);
            else
                unsetenv (name);
        }

        const char* name;
        juce::String previous;
        bool hadPrevious = false;
    };

    juce::StringArray fileManagerCall (const char* method, const juce::String& uri)
    {
        return { "dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                 "--dest=org.freedesktop.FileManager1", "--type=method_call", "/org/freedesktop/FileManager1",
                 juce::String ("org.freedesktop.FileManager1.") + method, "array:string:" + uri, "string:" };
    }

    // Runs a real program and gives its exit status (-2 when it did not end in time).
    int runReal (const juce::StringArray& argv)
    {
        juce::WaitableEvent ended;
        std::atomic<int> status { -2 };

        if (! platform::Spawner::current().spawn (argv, [&] (int s) { status = s; ended.signal(); }))
            return -3;

        ended.wait (10000);
        return status;
    }
}

TEST (Reveal, ArgumentVectorsCarryHostileNamesAsData)
{
    TempFolder temp;
    auto folder = temp.file ("\"$(touch x)\" `id`");
    auto file = folder.getChildFile ("kick, 120bpm #1.wav");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("x");
    auto encodedFolder = platform::percentEncodedPath (folder.getFullPathName());
    EXPECT_TRUE (encodedFolder.endsWith ("/%22%24(touch%20x)%22%20%60id%60"));

    ScopedEnv bus ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    RecordingSpawner spawner;

    // A file: shown selected; the file manager answered, so nothing else starts.
    ASSERT_TRUE (platform::revealInFileManager (file));
    ASSERT_EQ (spawner.calls.size(), 1u);
    EXPECT_EQ (spawner.calls[0].argv, fileManagerCall ("ShowItems", "file://" + encodedFolder + "/kick%2C%20120bpm%20%231.wav"));
    spawner.finish (0, 0);
    EXPECT_EQ (spawner.calls.size(), 1u);

    // No file manager service: its folder is opened instead, the path as one argument.
    ASSERT_TRUE (platform::revealInFileManager (file));
    spawner.finish (1, 1);
    ASSERT_EQ (spawner.calls.size(), 3u);
    EXPECT_EQ (spawner.calls[2].argv, texts ({ "xdg-open", folder.getFullPathName() }));

    // A folder is opened itself.
    ASSERT_TRUE (platform::revealInFileManager (folder));
    EXPECT_EQ (spawner.calls[3].argv, fileManagerCall ("ShowFolders", "file://" + encodedFolder));
    spawner.finish (3, 1);
    EXPECT_EQ (spawner.calls[4].argv, texts ({ "xdg-open", folder.getFullPathName() }));

    // A killed call is not answered by a second window.
    ASSERT_TRUE (platform::revealInFileManager (file));
    spawner.finish (5, -1);
    EXPECT_EQ (spawner.calls.size(), 6u);

    for (auto& call : spawner.calls)
    {
        EXPECT_FALSE (call.argv[0].endsWith ("sh")) << call.argv[0];
        EXPECT_FALSE (call.argv.contains ("-c"));
    }
}

TEST (Reveal, WithoutABusOrDbusSendTheFolderOpensAtOnce)
{
    TempFolder temp;
    auto file = temp.file ("kick.wav");
    file.replaceWithText ("x");

    {
        ScopedEnv bus ("DBUS_SESSION_BUS_ADDRESS", nullptr);
        RecordingSpawner spawner;
        EXPECT_TRUE (platform::revealInFileManager (file));
        ASSERT_EQ (spawner.calls.size(), 1u);
        EXPECT_EQ (spawner.calls[0].argv, texts ({ "xdg-open", temp.folder.getFullPathName() }));
    }
    {
        ScopedEnv bus ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        RecordingSpawner spawner;
        spawner.missingPrograms = { "dbus-send" };
        EXPECT_TRUE (platform::revealInFileManager (file));
        ASSERT_EQ (spawner.calls.size(), 2u);
        EXPECT_EQ (spawner.calls[1].argv[0], "xdg-open");

        spawner.missingPrograms.add ("xdg-open");
        EXPECT_FALSE (platform::revealInFileManager (file));
    }
}

TEST (Reveal, AFolderThatWasNotOpenedAfterAllIsReportedOnce)
{
    TempFolder temp;
    auto file = temp.file ("kick.wav");
    file.replaceWithText ("x");

    // The statuses the started programs end with, in order; -2: not started or never ends.
    struct Case { bool bus; const char* missing; int first; int second; int failures; } cases[] = {
        { true, "", 0, -2, 0 },          // the file manager showed it
        { true, "", -1, -2, 0 },         // killed: nothing known
        { true, "", 1, 0, 0 },           // no file manager, the folder opened
        { true, "", 1, 4, 1 },           // no file manager, the opener failed
        { true, "xdg-open", 1, -2, 1 },  // no file manager, no opener
        { false, "", 3, -2, 1 },         // no bus, the opener failed
        { false, "", -1, -2, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bus ? "bus " : "no bus ") + c.missing + " " + juce::String (c.first) + " " + juce::String (c.second));
        ScopedEnv bus ("DBUS_SESSION_BUS_ADDRESS", c.bus ? "unix:path=/nonexistent" : nullptr);
        RecordingSpawner spawner;
        spawner.missingPrograms = juce::StringArray::fromTokens (c.missing, false);
        int failures = 0;

        ASSERT_TRUE (platform::revealInFileManager (file, [&] { ++failures; }));
        spawner.finish (0, c.first);

        if (c.second != -2)
            spawner.finish (1, c.second);

        EXPECT_EQ (failures, c.failures);
    }
}

TEST (Spawner, RealChildrenReadNoShellAndAreCollected)
{
    TempFolder temp;
    auto cwd = ::open (".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (cwd, 0);
    ASSERT_EQ (::chdir (temp.folder.getFullPathName().toRawUTF8()), 0);

    // Through a shell this would also make "y" and "z".
    EXPECT_EQ (runReal ({ "touch", "$(touch y)`touch z`;touch w" }), 0);
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (temp.file ("$(touch y)`touch z`;touch w").existsAsFile());

    EXPECT_EQ (::fchdir (cwd), 0);
    ::close (cwd);

    EXPECT_EQ (runReal ({ "true" }), 0);
    EXPECT_EQ (runReal ({ "false" }), 1);
    EXPECT_EQ (runReal ({ "lark-no-such-program" }), -3);
    EXPECT_EQ (runReal ({}), -3);
}

TEST (Spawner, ChildrenGetNoDescriptorsBlockedOrIgnoredSignalsOfOurs)
{
    int pipeEnds[2];
    ASSERT_EQ (::pipe (pipeEnds), 0);   // no close-on-exec, as the framework opens files

    sigset_t blocked, previousMask;
    sigemptyset (&blocked);
    sigaddset (&blocked, SIGUSR1);
    pthread_sigmask (SIG_BLOCK, &blocked, &previousMask);
    auto previousHandler = std::signal (SIGUSR2, SIG_IGN);

    EXPECT_EQ (runReal ({ "readlink", "/proc/self/fd/1" }), 0);   // the quiet stdout is there
    EXPECT_EQ (runReal ({ "readlink", "/proc/self/fd/" + juce::String (pipeEnds[0]) }), 1);
    EXPECT_EQ (runReal ({ "readlink", "/proc/self/fd/" + juce::String (pipeEnds[1]) }), 1);

    // The child's own signal masks, as it saw them.
    TempFolder temp;
    EXPECT_EQ (runReal ({ "cp", "/proc/self/status", temp.file ("status").getFullPathName() }), 0);
    auto status = juce::StringArray::fromLines (temp.file ("status").loadFileAsString());
    auto maskOf = [&status] (const char* name)
    {
        for (auto& line : status)
            if (line.startsWith (name))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
        return (juce::int64) -1;
    };

    EXPECT_EQ (maskOf ("SigBlk:"), 0);
    EXPECT_EQ (maskOf ("SigIgn:") & 0x7fffffff, 0);   // signals 1-31; the C library keeps its own above

    std::signal (SIGUSR2, previousHandler);
    pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
