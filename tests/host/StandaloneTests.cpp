#include <gtest/gtest.h>
#include "host/HostFixtures.h"
#include "host/HostWindows.h"
#include "host/WindowShot.h"
#include "host/DroppedFiles.h"
#include "host/FontCheck.h"
#include "host/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


// The standalone program started where no X display can be reached (a console, an ssh session
// without forwarding, a display that has gone): it says so in one line and ends with status 1.

namespace
{
    struct Outcome
    {
        bool exited = false;
        int status = -1;
        std::string errors;
    };

    // Runs the program with DISPLAY set to the name (unset when null) and HOME and the settings in
    // a scratch folder; gives up (and kills it) after a minute.
    Outcome runStandalone (const char* display, const std::filesystem::path& home)
    {
        std::string sanitizerOptions;
        auto variables = testhost::environmentWithout ({ "DISPLAY", "HOME", "XDG_CONFIG_HOME" }, sanitizerOptions);
        variables.push_back ("HOME=" + home.string());
        variables.push_back ("XDG_CONFIG_HOME=" + (home / "config").string());
        // What a program that ends at once leaves unfreed is not what this looks at.
        variables.push_back ("ASAN_OPTIONS=" + sanitizerOptions + "detect_leaks=0");

        if (display != nullptr)
            variables.push_back (std::string ("DISPLAY=") + display);

        std::vector<char*> envp;

        for (auto& v : variables)
            envp.push_back (v.data());

        envp.push_back (nullptr);

        Outcome outcome;
        int errorPipe[2];

        if (pipe2 (errorPipe, O_CLOEXEC) != 0)
            return outcome;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, errorPipe[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        std::string program = LARK_STANDALONE_PATH;
        char* args[] = { program.data(), nullptr };
        pid_t pid = 0;
        const bool started = posix_spawn (&pid, program.c_str(), &actions, nullptr, args, envp.data()) == 0;
        posix_spawn_file_actions_destroy (&actions);
        close (errorPipe[1]);

        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        pollfd readable { errorPipe[0], POLLIN, 0 };

        while (started && std::chrono::steady_clock::now() < end && poll (&readable, 1, 100) >= 0)
        {
            char buffer[512];

            if ((readable.revents & (POLLIN | POLLHUP)) == 0)
                continue;

            const auto got = read (errorPipe[0], buffer, sizeof (buffer));

            if (got <= 0)
                break;

            outcome.errors.append (buffer, (size_t) got);
        }

        close (errorPipe[0]);

        if (! started)
            return outcome;

        int status = 0;

        if (! testhost::waitForChild (pid, status, std::chrono::seconds (60)))
            return outcome;

        outcome.exited = WIFEXITED (status);
        outcome.status = outcome.exited ? WEXITSTATUS (status) : -1;

        if (WIFSIGNALED (status))
            outcome.errors += "[ended by signal " + std::to_string (WTERMSIG (status)) + "]";

        return outcome;
    }
}

namespace
{
    // Starts the program with HOME and the settings in the folder given, on the display named (the
    // test's own when none is); 0 when it could not be started.
    pid_t startStandalone (const std::filesystem::path& home, const std::string& display = {})
    {
        std::string sanitizerOptions;
        auto variables = display.empty()
                           ? testhost::environmentWithout ({ "HOME", "XDG_CONFIG_HOME" }, sanitizerOptions)
                           : testhost::environmentWithout ({ "DISPLAY", "HOME", "XDG_CONFIG_HOME" }, sanitizerOptions);
        variables.push_back ("HOME=" + home.string());
        variables.push_back ("XDG_CONFIG_HOME=" + home.string());
        variables.push_back ("ASAN_OPTIONS=" + sanitizerOptions + "detect_leaks=0");

        if (! display.empty())
            variables.push_back ("DISPLAY=" + display);

        std::vector<char*> envp;

        for (auto& v : variables)
            envp.push_back (v.data());

        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        std::string program = LARK_STANDALONE_PATH;
        char* args[] = { program.data(), nullptr };
        pid_t pid = 0;

        if (posix_spawn (&pid, program.c_str(), &actions, nullptr, args, envp.data()) != 0)
            pid = 0;

        posix_spawn_file_actions_destroy (&actions);
        return pid;
    }

    bool announces (::Display* display, ::Window window, Atom protocol)
    {
        Atom* protocols = nullptr;
        int count = 0;
        bool found = false;

        if (XGetWMProtocols (display, window, &protocols, &count) != 0)
        {
            for (int i = 0; i < count; ++i)
                found |= protocols[i] == protocol;

            XFree (protocols);
        }

        return found;
    }
}

// The program's window opened on a display where no window manager (nor any toolkit) has run yet,
// as when it starts with the session: a window manager started later asks it to close, and it
// closes as through its own close button.
TEST (Standalone, AWindowManagerThatStartsLaterClosesTheWindowAndItStores)
{
    testhost::ScratchXServer server;
    ASSERT_FALSE (server.name.empty()) << "could not start Xvfb";

    auto* display = XOpenDisplay (server.name.c_str());
    ASSERT_NE (display, nullptr);

    testhost::HostSettings settings;
    settings.useFreshCatalogue();
    const auto pid = startStandalone (settings.home, server.name);
    ASSERT_NE (pid, 0);

    ::Window window = None;

    for (int i = 0; i < 600 && window == None; ++i)
    {
        for (auto& w : testhost::topLevelWindows (display))
            if (w.mapped && w.title.rfind ("Larkspindleton", 0) == 0)
                window = w.window;

        if (window == None)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    int status = 0;

    if (window == None)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        XCloseDisplay (display);
        FAIL() << "the window did not show";
    }

    // Looked up without making them: the program made them for its window.
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", True);
    EXPECT_NE (XInternAtom (display, "WM_PROTOCOLS", True), (Atom) None);
    EXPECT_NE (deleteWindow, (Atom) None);
    EXPECT_TRUE (deleteWindow != None && announces (display, window, deleteWindow));

    testhost::closeWindows (display, "Larkspindleton");
    const bool ended = testhost::waitForChild (pid, status, std::chrono::seconds (60));
    XCloseDisplay (display);

    ASSERT_TRUE (ended) << "the program did not close";
    EXPECT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 0);

    // What the close button stores: the plug-in's state in the program's settings.
    std::ifstream stored (settings.home / ".config" / "Larkspindleton.settings");
    std::stringstream text;
    text << stored.rdbuf();
    EXPECT_NE (text.str().find ("filterState"), std::string::npos) << text.str();
}

TEST (Standalone, WithoutAReachableDisplayItSaysWhichOneAndExitsWithOne)
{
    struct Case { const char* display; const char* line; } cases[] = {
        { nullptr, "Larkspindleton needs an X display: DISPLAY is not set\n" },
        { "", "Larkspindleton needs an X display: DISPLAY is not set\n" },
        // A display number no server uses.
        { ":4093", "Larkspindleton needs an X display: none answers at DISPLAY=\":4093\"\n" },
    };

    for (auto& c : cases)
    {
        testhost::HostSettings settings;
        const auto outcome = runStandalone (c.display, settings.home);
        const auto name = c.display == nullptr ? std::string ("unset") : '"' + std::string (c.display) + '"';

        EXPECT_TRUE (outcome.exited) << "DISPLAY " << name << ": " << outcome.errors;
        EXPECT_EQ (outcome.status, 1) << "DISPLAY " << name;
        EXPECT_EQ (outcome.errors, c.line) << "DISPLAY " << name;
    }
}

namespace
{
    const testhost::TopLevelWindow* shownWindowTitled (const std::vector<testhost::TopLevelWindow>& windows,
                                                       const std::string& titleStart)
    {
        for (auto& w : windows)
            if (w.mapped && w.title.rfind (titleStart, 0) == 0)
                return &w;

        return nullptr;
    }
}

// The first start where no catalogue was ever chosen: the program's window opens at once and asks
// for one inside itself, as the plug-in's editor does in a host.
TEST (Standalone, TheFirstStartAsksForACatalogueInsideItsWindow)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "needs a display";

    testhost::HostSettings settings; // nothing chosen yet
    const auto pid = startStandalone (settings.home);
    ASSERT_NE (pid, 0);

    // Its window, or a window of the question's own.
    const std::string question = "Before using Larkspindleton";
    std::optional<testhost::TopLevelWindow> window;
    bool questionWindow = false;

    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
         ! window && ! questionWindow && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for (std::chrono::milliseconds (50)))
    {
        const auto windows = testhost::topLevelWindows (display);
        questionWindow = shownWindowTitled (windows, question) != nullptr;

        for (auto& w : windows)
            if (w.mapped && w.title == "Larkspindleton")
                window = w;
    }

    EXPECT_FALSE (questionWindow) << "the question came in a window of its own";
    EXPECT_TRUE (window.has_value()) << "no window of the program";

    if (window)
    {
        // A picture to look at once the window has settled (two reads alike).
        testhost::WindowPixels shown, previous;

        for (int tries = 0; tries < 100 && (shown.rgb.empty() || ! (shown == previous)); ++tries)
        {
            previous = shown;
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            shown = testhost::readWindow (display, window->window);
        }

        EXPECT_GE (shown.width, 905);
        EXPECT_GE (shown.height, 600);
        EXPECT_TRUE (testhost::writePng (shown, LARK_TEST_BINARY_DIR "/standalone-first-start.png"));

        // Still one window of ours: the question is inside it.
        const auto windows = testhost::topLevelWindows (display);
        EXPECT_EQ (shownWindowTitled (windows, question), nullptr);

        testhost::closeWindows (display, "Larkspindleton");
    }

    int status = 0;
    EXPECT_TRUE (testhost::waitForChild (pid, status, std::chrono::seconds (60))) << "the program did not end when closed";
    XCloseDisplay (display);
}

namespace
{
    // The program's window: its editor (1100 x 700) fills it below the title bar, within an
    // equal frame at the sides and bottom.
    struct StandaloneEditor
    {
        ::Display* display;
        ::Window window;
        int left = 0, top = 0;

        StandaloneEditor (::Display* d, ::Window w) : display (d), window (w)
        {
            ::Window root;
            int x, y;
            unsigned int width = 0, height = 0, border, depth;
            XGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth);
            left = ((int) width - 1100) / 2;
            top = (int) height - 700 - left;
        }

        std::pair<int, int> onScreen (int x, int y) const
        {
            int rootX = 0, rootY = 0;
            ::Window child;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), left + x, top + y, &rootX, &rootY, &child);
            return { rootX, rootY };
        }

        unsigned long pixel (int x, int y) const
        {
            auto* image = XGetImage (display, window, left + x, top + y, 1, 1, AllPlanes, ZPixmap);
            const auto value = image != nullptr ? XGetPixel (image, 0, 0) & 0xffffff : 0;

            if (image != nullptr)
                XDestroyImage (image);

            return value;
        }

        void click (int x, int y) const
        {
            const auto [rootX, rootY] = onScreen (x, y);
            XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XFlush (display);
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
        }
    };
}

// A drag made in one go (one position, then the drop, as a quick hand or a tool makes it) onto
// the empty table: taken from its first position on, it adds its file.
TEST (Standalone, ADragWithOnePositionAddsItsFile)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "needs a display";

    int event, error, major, minor;

    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
    {
        XCloseDisplay (display);
        GTEST_SKIP() << "needs the test extension";
    }

    testhost::HostSettings settings;
    const auto catalogue = settings.useFreshCatalogue();
    settings.setValue ("newfilesdialog", "0");   // added at once
    const auto kick = settings.home / "kick.wav";
    testhost::writeWav (kick);

    const auto pid = startStandalone (settings.home);
    ASSERT_NE (pid, 0);

    ::Window window = None;

    for (int i = 0; i < 600 && window == None; ++i)
    {
        for (auto& w : testhost::topLevelWindows (display))
            if (w.mapped && w.title == "Larkspindleton")
                window = w.window;

        if (window == None)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    if (window != None)
    {
        const StandaloneEditor editor (display, window);

        // The notice about the missing font veils the table until it is read.
        if (! testhost::fontInstalled ("Arial Unicode MS"))
        {
            auto shown = [&] { return editor.pixel (325, 350) == 0x808080; };

            for (int i = 0; i < 200 && ! shown(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));

            for (int i = 0; i < 20 && shown(); ++i)
                editor.click (549, 440);
        }

        // A point of the table clear of where the notice was.
        const auto [x, y] = editor.onScreen (280, 480);
        testhost::XdndSource source (display, [] { std::this_thread::sleep_for (std::chrono::milliseconds (10)); });
        const auto entered = source.enter (x, y, { "file://" + kick.string() });
        EXPECT_TRUE (entered);
        EXPECT_EQ (source.target, window);

        if (entered)
        {
            const auto drop = source.dropAt (x, y);
            EXPECT_TRUE (drop.status.answered);
            EXPECT_TRUE (drop.status.accepted);
            EXPECT_TRUE (drop.finished.answered);
        }

        for (int i = 0; i < 200 && testhost::cataloguedPaths (catalogue).empty(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

        EXPECT_EQ (testhost::cataloguedPaths (catalogue), std::vector<std::string> { kick.string() });
        testhost::closeWindows (display, "Larkspindleton");
    }

    int status = 0;
    EXPECT_NE (window, (::Window) None) << "the window did not show";
    EXPECT_TRUE (testhost::waitForChild (pid, status, std::chrono::seconds (60))) << "the program did not end when closed";
    XCloseDisplay (display);
}
