#include <gtest/gtest.h>
#include "host/HostFixtures.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Loading the plug-in happens inside someone else's process: it must never close a descriptor
// it did not open (the host's own file may have that number by then) and never start a child
// process. A probe program loads it like a host, with a watch preloaded that notes both.

namespace
{
    namespace fs = std::filesystem;

    struct Report
    {
        bool watching = false;                  // the watch was loaded into the probe
        std::vector<std::string> badCloses, children, xConnections;
    };

    // Lines of the probe process itself (a child it started would write its own).
    Report readReport (const fs::path& file, pid_t pid)
    {
        Report report;
        std::ifstream in (file);
        std::string line;

        while (std::getline (in, line))
        {
            std::istringstream fields (line);
            std::string event;
            long linePid = 0;
            fields >> event >> linePid;

            if (linePid != (long) pid)
                continue;

            if (event == "watching")
                report.watching = true;
            else if (event == "bad-close")
                report.badCloses.push_back (line);
            else if (event == "child")
                report.children.push_back (line);
            else if (event == "x-connect")
                report.xConnections.push_back (line);
        }

        return report;
    }

    std::string join (const std::vector<std::string>& lines)
    {
        std::string text;

        for (auto& line : lines)
            text += "\n  " + line;

        return text;
    }

    struct ProbeRun
    {
        bool finished = false;
        int exitCode = -1;
        Report report;
    };

    // Runs the probe with the watch preloaded. An empty display name means no display at all.
    ProbeRun runProbe (const std::string& mode, const std::string& display, const fs::path& configHome)
    {
        const auto reportFile = configHome / "watch-report";
        std::string sanitizerOptions;
        auto variables = testhost::environmentWithout ({ "DISPLAY", "LD_PRELOAD", "XDG_CONFIG_HOME", "LARK_WATCH_REPORT" },
                                                       sanitizerOptions);

        variables.push_back ("LD_PRELOAD=" LARK_PROCESS_WATCH_PATH);
        variables.push_back ("LARK_WATCH_REPORT=" + reportFile.string());
        variables.push_back ("XDG_CONFIG_HOME=" + configHome.string());
        // An address-sanitized probe would refuse to start with the watch loaded before its runtime.
        variables.push_back ("ASAN_OPTIONS=" + sanitizerOptions + "verify_asan_link_order=0");

        if (! display.empty())
            variables.push_back ("DISPLAY=" + display);

        std::vector<char*> envp;

        for (auto& v : variables)
            envp.push_back (v.data());

        envp.push_back (nullptr);

        std::string program = LARK_LOAD_PROBE_PATH;
        std::string argument = mode;
        char* args[] = { program.data(), argument.data(), nullptr };

        ProbeRun run;
        pid_t pid = 0;

        if (posix_spawn (&pid, program.c_str(), nullptr, nullptr, args, envp.data()) != 0)
            return run;

        int status = 0;
        run.finished = testhost::waitForChild (pid, status, std::chrono::seconds (120));
        run.exitCode = run.finished && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        run.report = readReport (reportFile, pid);
        return run;
    }

    void expectHarmlessLoad (const ProbeRun& run)
    {
        ASSERT_TRUE (run.finished) << "the probe did not finish";
        EXPECT_EQ (run.exitCode, 0);
        ASSERT_TRUE (run.report.watching) << "the watch was not loaded";
        EXPECT_TRUE (run.report.badCloses.empty()) << "closed descriptors that were not open:" << join (run.report.badCloses);
        EXPECT_TRUE (run.report.children.empty()) << "started child processes:" << join (run.report.children);
    }
}

TEST (HostSafety, TheWatchSeesADoubleCloseAChildProcessAndAnXConnection)
{
    testhost::HostSettings settings;
    const auto run = runProbe ("selftest", {}, settings.home);

    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.report.watching);
    EXPECT_EQ (run.report.badCloses.size(), 1u) << join (run.report.badCloses);
    EXPECT_EQ (run.report.children.size(), 1u) << join (run.report.children);
    EXPECT_FALSE (run.report.xConnections.empty());
}

TEST (HostSafety, LoadingWithoutADisplayClosesNoForeignDescriptorStartsNoChildAndConnectsToNoXServer)
{
    testhost::HostSettings settings; // no catalogue chosen: a plug-in scanner's first load
    const auto run = runProbe ("headless", {}, settings.home);
    expectHarmlessLoad (run);

    // No DISPLAY: no X server at all, not even one that happens to run on :0 (when it ended,
    // Xlib would end the host).
    EXPECT_TRUE (run.report.xConnections.empty()) << "connected to an X server:" << join (run.report.xConnections);
}

// A host passes keys to an instance whose editor is closed (Ardour passes them to the plug-in
// whose window had the keys): nothing connects to the X server for them, beyond what loading on
// a display does.
TEST (HostSafety, KeysPassedWhileTheEditorIsClosedOpenNoXConnection)
{
    testhost::ScratchXServer server;
    ASSERT_FALSE (server.name.empty()) << "could not start Xvfb";

    testhost::HostSettings settings;
    settings.useFreshCatalogue();
    const auto loaded = runProbe ("headless", server.name, settings.home);
    const auto keysPassed = runProbe ("keys", server.name, settings.home);
    expectHarmlessLoad (loaded);
    expectHarmlessLoad (keysPassed);
    EXPECT_EQ (keysPassed.report.xConnections.size(), loaded.report.xConnections.size())
        << "connected to the X server for the keys:" << join (keysPassed.report.xConnections);
}

TEST (HostSafety, RunningOnADisplayWithoutXSettingsClosesNoForeignDescriptorAndStartsNoChild)
{
    testhost::ScratchXServer server;
    ASSERT_FALSE (server.name.empty()) << "could not start Xvfb";

    testhost::HostSettings settings;
    settings.useFreshCatalogue();
    expectHarmlessLoad (runProbe ("display", server.name, settings.home));
}
