// The plug-in in a host under a bare X server (no window manager), in a process that keeps
// Xlib's default error handler, which ends the process on any X error: what a plug-in scanner
// under Xvfb is. Each case runs its own fresh Xvfb and its host in a child process (the framework
// cannot be unloaded, and a fresh server has none of the window-manager atoms a toolkit creates).

#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostFixtures.h"
#include "host/HostChunks.h"
#include "host/HostWindows.h"
#include "host/XdndSource.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using testhost::VstHost;

namespace
{
    using namespace std::chrono_literals;

    const std::string fontAlert = "Larkspindleton uses \"Arial Unicode MS\" font";

    // An Xvfb of our own on a free display, named in DISPLAY for the life of the object.
    struct FreshXServer
    {
        FreshXServer()
        {
            int fds[2];

            if (pipe (fds) != 0)
                return;

            const auto fd = std::to_string (fds[1]);
            const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", nullptr };

            if (posix_spawnp (&pid, "Xvfb", nullptr, nullptr, const_cast<char**> (argv), environ) != 0)
                pid = 0;

            close (fds[1]);
            std::string number;
            pollfd p { fds[0], POLLIN, 0 };

            while (pid != 0 && poll (&p, 1, 10000) > 0)
            {
                char c;

                if (read (fds[0], &c, 1) != 1 || c == '\n')
                    break;

                number += c;
            }

            close (fds[0]);

            if (! number.empty())
                setenv ("DISPLAY", (":" + number).c_str(), 1);
        }

        ~FreshXServer()
        {
            if (pid != 0)
            {
                kill (pid, SIGTERM);
                waitpid (pid, nullptr, 0);
            }
        }

        bool running() const { return pid != 0 && std::getenv ("DISPLAY") != nullptr; }

        pid_t pid = 0;
    };

    int shownWindows()
    {
        auto* display = XOpenDisplay (nullptr);
        int n = 0;

        for (auto& w : testhost::topLevelWindows (display))
            n += w.mapped ? 1 : 0;

        XCloseDisplay (display);
        return n;
    }

    // The atoms a window manager (or a toolkit host) makes; a bare server has none of them.
    void internWindowManagerAtoms (::Display* display)
    {
        for (auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE",
                            "WM_CHANGE_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, atom, False);
    }

    // The host's window the editor opens in.
    ::Window hostWindow (::Display* display)
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
        XMapWindow (display, window);
        XFlush (display);
        return window;
    }

    // Idles the editor as a host does.
    void idleHost (VstHost& host, std::chrono::milliseconds time)
    {
        for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;)
        {
            host.dispatch (effEditIdle);
            std::this_thread::sleep_for (10ms);
        }
    }

    // In the child: a failed check ends it with a message and code 3.
    void check (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "failed: %s\n", what);
            std::fflush (stderr);
            std::_Exit (3);
        }
    }

    void scanLikeAPluginScanner()
    {
        testhost::HostSettings settings;
        settings.useFreshCatalogue();

        {
            VstHost host;
            check (host.effect != nullptr, "the plug-in is constructed");
            host.open();
            check (host.stringFrom (effGetEffectName) == "Larkspindleton", "its name");
            check (host.stringFrom (effGetVendorString) == "Fenwrightloom", "its vendor");
            check (host.effect->flags == 0x131, "it offers an editor");

            ERect* rect = nullptr;
            host.dispatch (effEditGetRect, 0, 0, &rect);
            check (rect != nullptr && rect->right > rect->left, "the editor's size");

            std::this_thread::sleep_for (200ms); // the framework's own message thread runs meanwhile
            check (shownWindows() == 0, "no window shown by construction or the questions");
        }

        std::_Exit (0);
    }

    void openTheEditorLikeAToolkitHost()
    {
        // A toolkit host has its connection up (and the window-manager atoms interned) before it
        // loads plug-ins, and keeps it.
        auto* display = XOpenDisplay (nullptr);
        check (display != nullptr, "the host's display");

        internWindowManagerAtoms (display);

        testhost::HostSettings settings;
        settings.useFreshCatalogue();

        {
            VstHost host;
            host.open();
            std::this_thread::sleep_for (200ms);
            check (testhost::countShownWindows (display, "") == 0, "no window shown by construction");

            const auto parent = hostWindow (display);

            auto idleFor = [&host] (std::chrono::milliseconds time) { idleHost (host, time); };

            for (int round = 0; round < 2; ++round)
            {
                check (host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1, "the editor opens");
                idleFor (1000ms);

                // The font notice (when the font is missing) is shown inside the editor.
                check (testhost::countShownWindows (display, fontAlert) == 0, "no alert window of its own");
                check (testhost::countShownWindows (display, "") == 1, "no window besides the host's");
                host.dispatch (effEditClose);
                idleFor (300ms);
            }

            XDestroyWindow (display, parent);
        }

        std::_Exit (0);
    }

    // A host's first load on a machine where the plug-in never ran (an empty settings folder):
    // nothing waits for a user, the host sees what it sees with a catalogue, a project's state
    // comes back as it was set, notes play nothing, and the question waits inside the editor.
    void firstStartWithoutACatalogue()
    {
        // Construction once waited for an answer nobody gives: end rather than hang.
        alarm (120);

        auto* display = XOpenDisplay (nullptr);
        check (display != nullptr, "the host's display");
        internWindowManagerAtoms (display);

        testhost::HostSettings settings;

        {
            VstHost host;
            check (host.effect != nullptr, "VSTPluginMain gives the effect");
            host.open();
            check (host.effect->flags == 0x131, "the editor flag and the others, as with a catalogue");
            check (host.effect->numInputs == 0 && host.effect->numOutputs == 2, "its outputs");
            check (host.stringFrom (effGetEffectName) == "Larkspindleton", "its name");
            check (host.canDo ("receiveVstMidiEvents") == 1, "its MIDI input");

            ERect* rect = nullptr;
            host.dispatch (effEditGetRect, 0, 0, &rect);
            check (rect != nullptr && rect->right > rect->left && rect->bottom > rect->top, "the editor's size");

            std::this_thread::sleep_for (300ms); // the framework's own message thread runs meanwhile
            check (testhost::countShownWindows (display, "") == 0, "no window shown by construction, flags or size");

            const auto chunk = testhost::chunkFor (
                "statedatabasepath=\"/elsewhere/catalogue.db\" searchstring=\"kick\" rootkey=\"48\" leftSizeBar=\"260\" "
                "togglebtns=\"&lt;?xml version=&quot;1.0&quot; encoding=&quot;UTF-8&quot;?&gt; &lt;TOGGLEBTNSSTATE&gt;"
                "&lt;type A_900150983cd2=&quot;abc&quot;/&gt;&lt;/TOGGLEBTNSSTATE&gt;\"");
            host.setChunk (chunk);
            idleHost (host, 100ms);
            const auto written = host.getChunk();

            for (auto* name : { "statedatabasepath", "searchstring", "rootkey", "leftSizeBar", "togglebtns" })
            {
                if (testhost::attributeOf (written, name) != testhost::attributeOf (chunk, name))
                    std::fprintf (stderr, "%s: \"%s\"\n", name, testhost::attributeOf (written, name).c_str());

                check (testhost::attributeOf (written, name) == testhost::attributeOf (chunk, name), "a value of the state set");
            }

            host.setChunk (written);
            check (host.getChunk() == written, "the chunk written comes back unchanged");

            host.prepare (44100.0f, 256);
            std::vector<float> left (256, 1.0f), right (256, 1.0f);
            host.sendMidi ({ { 0x90, 60, 100 } });
            host.process (left, right);
            host.process (left, right);
            check (std::all_of (left.begin(), left.end(), [] (float v) { return v == 0.0f; })
                       && std::all_of (right.begin(), right.end(), [] (float v) { return v == 0.0f; }),
                   "a note plays nothing");

            const auto parent = hostWindow (display);
            check (host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1, "the editor opens");
            idleHost (host, 1000ms);
            check (testhost::countShownWindows (display, "") == 1, "the question has no window of its own");
            host.dispatch (effEditClose);
            idleHost (host, 300ms);
            XDestroyWindow (display, parent);
            XSync (display, False);
        }

        std::_Exit (0);
    }

    // The errors the X server reported to any connection of the process, the plug-in's own
    // included: Xlib has one error handler per process.
    struct XErrorLog
    {
        static int note (::Display*, XErrorEvent* error)
        {
            const std::lock_guard<std::mutex> guard (lock());
            errors().push_back (*error);
            return 0;
        }

        static std::vector<XErrorEvent> take()
        {
            const std::lock_guard<std::mutex> guard (lock());
            return std::move (errors());
        }

        static std::string describe (const std::vector<XErrorEvent>& list)
        {
            std::string text;

            for (auto& e : list)
                text += " (request " + std::to_string (e.request_code) + ", error " + std::to_string (e.error_code)
                        + ", resource " + std::to_string (e.resourceid) + ")";

            return text;
        }

        static std::mutex& lock() { static std::mutex m; return m; }
        static std::vector<XErrorEvent>& errors() { static std::vector<XErrorEvent> list; return list; }
    };

    Colormap colormapOfFirstChild (::Display* display, ::Window parent)
    {
        ::Window root, itsParent, *children = nullptr;
        unsigned int count = 0;
        Colormap colormap = None;

        if (XQueryTree (display, parent, &root, &itsParent, &children, &count) != 0 && count > 0)
        {
            XWindowAttributes attributes;

            if (XGetWindowAttributes (display, children[0], &attributes) != 0)
                colormap = attributes.colormap;
        }

        if (children != nullptr)
            XFree (children);

        return colormap;
    }

    // A host with an error handler of its own opens and closes the editor a few times: the plug-in
    // makes no failing request, installs no handler, and frees each window's colormap with it.
    void openAndCloseTheEditorCountingErrors (bool windowManagerAtoms)
    {
        XSetErrorHandler (XErrorLog::note);
        auto* display = XOpenDisplay (nullptr);
        check (display != nullptr, "the host's display");

        if (windowManagerAtoms)
            internWindowManagerAtoms (display);

        testhost::HostSettings settings;
        settings.useFreshCatalogue();
        std::vector<Colormap> editorColormaps;

        {
            VstHost host;
            host.open();

            // Like most hosts: a window of its own for each opening, destroyed as soon as the editor
            // is closed (at the first opening, with the font alert up when the font is missing).
            for (int round = 0; round < 3; ++round)
            {
                const auto parent = hostWindow (display);
                check (host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1, "the editor opens");
                idleHost (host, 500ms);
                XSync (display, False);
                editorColormaps.push_back (colormapOfFirstChild (display, parent));
                host.dispatch (effEditClose);
                XDestroyWindow (display, parent);
                XSync (display, False);
                idleHost (host, 300ms);
            }

            check (XSetErrorHandler (XErrorLog::note) == XErrorLog::note, "the host's error handler is still the one");

            const auto errors = XErrorLog::take();

            if (! errors.empty())
                std::fprintf (stderr, "X errors:%s\n", XErrorLog::describe (errors).c_str());

            check (errors.empty(), "no X errors");

            // While the plug-in (and its connection) lives, a colormap that went with its window is no
            // longer there to be asked.
            for (auto colormap : editorColormaps)
            {
                check (colormap != None, "the editor's window and its colormap");
                XColor colour {};
                XQueryColor (display, colormap, &colour);
            }

            XSync (display, False);
            int gone = 0;

            for (auto& e : XErrorLog::take())
                gone += e.error_code == BadColor ? 1 : 0;

            check (gone == (int) editorColormaps.size(), "the editor's colormaps are freed with its windows");
        }

        XSync (display, False);
        const auto atTheEnd = XErrorLog::take();
        check (atTheEnd.empty(), ("no X errors when the plug-in closes:" + XErrorLog::describe (atTheEnd)).c_str());
        XCloseDisplay (display);
        std::_Exit (0);
    }

    // What another client does to its own windows while the editor is open in a host with an
    // error handler of its own: the host's handler must hear of no error, however the other
    // client's windows come and go (a host whose handler ends the process, as GTK's does, would end).
    void otherClientMeanwhile (const std::function<void (VstHost&, ::Window parent, ::Window editor)>& scenario)
    {
        XSetErrorHandler (XErrorLog::note);
        auto* display = XOpenDisplay (nullptr);
        check (display != nullptr, "the host's display");

        testhost::HostSettings settings;
        settings.useFreshCatalogue();

        {
            VstHost host;
            host.open();
            const auto parent = hostWindow (display);
            check (host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1, "the editor opens");
            idleHost (host, 500ms);

            ::Window root, itsParent, *children = nullptr, editor = None;
            unsigned int count = 0;

            if (XQueryTree (display, parent, &root, &itsParent, &children, &count) != 0 && count > 0)
                editor = children[0];

            if (children != nullptr)
                XFree (children);

            check (editor != None, "the editor's window");
            check (XErrorLog::take().empty(), "no X errors before");

            scenario (host, parent, editor);
            idleHost (host, 200ms);

            check (XSetErrorHandler (XErrorLog::note) == XErrorLog::note, "the host's error handler is still the one");
            const auto errors = XErrorLog::take();

            if (! errors.empty())
                std::fprintf (stderr, "%d X errors:%s\n", (int) errors.size(),
                              XErrorLog::describe (std::vector<XErrorEvent> (errors.begin(), errors.begin() + std::min<size_t> (errors.size(), 5))).c_str());

            check (errors.empty(), "no X errors");

            host.dispatch (effEditClose);
            XDestroyWindow (display, parent);
            XSync (display, False);
        }

        XCloseDisplay (display);
        std::_Exit (0);
    }

    // Another client (a window manager's switcher, a launcher) takes the focus from the editor
    // with a window it destroys at once, 1,000 times, while the host idles the editor on its own
    // thread. On the focus leaving, the plug-in asks which window has it and walks that window's
    // parents, which vanish meanwhile.
    void focusTakenByWindowsThatVanishAtOnce (VstHost& host, ::Window, ::Window editor)
    {
        std::atomic<bool> done { false };

        std::thread other ([&]
        {
            auto* client = XOpenDisplay (nullptr);
            std::minstd_rand random (34);

            for (int round = 0; round < 1000; ++round)
            {
                // A window some levels deep, so that walking its parents takes a while.
                const auto top = XCreateSimpleWindow (client, DefaultRootWindow (client), 0, 0, 100, 100, 0, 0, 0);
                auto window = top;

                for (int level = 0; level < 40; ++level)
                {
                    window = XCreateSimpleWindow (client, window, 0, 0, 100, 100, 0, 0, 0);
                    XMapWindow (client, window);
                }

                XMapWindow (client, top);
                XSetInputFocus (client, editor, RevertToParent, CurrentTime);
                XSync (client, False);

                XSetInputFocus (client, window, RevertToParent, CurrentTime);
                XFlush (client);
                std::this_thread::sleep_for (std::chrono::microseconds (random() % 2000));
                XDestroyWindow (client, top);
                XFlush (client);
            }

            XSync (client, False);
            XCloseDisplay (client);
            done = true;
        });

        while (! done)
        {
            host.dispatch (effEditIdle);
            std::this_thread::sleep_for (200us);
        }

        other.join();
    }

    // A file manager's drag whose source window is gone by the time its messages arrive (the
    // manager closed it, or crashed): the plug-in asks the source for its types and answers it.
    void dragFromASourceThatIsGone (VstHost& host, ::Window parent, ::Window)
    {
        auto* client = XOpenDisplay (nullptr);
        const auto gone = XCreateSimpleWindow (client, DefaultRootWindow (client), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow (client, gone);
        XSync (client, False);

        // As a source finds the target: the top-level, or the window it proxies to.
        const auto xdnd = [client] (const char* name) { return XInternAtom (client, name, False); };
        auto target = testhost::windowProperty (client, parent, xdnd ("XdndProxy"));
        check (target != None, "the host's top-level proxies drops to the editor");

        const auto send = [&] (const char* type, long l1, long l2, long l3, long l4)
        {
            XEvent event {};
            auto& message = event.xclient;
            message.type = ClientMessage;
            message.window = parent;
            message.message_type = xdnd (type);
            message.format = 32;
            message.data.l[0] = (long) gone;
            message.data.l[1] = l1;
            message.data.l[2] = l2;
            message.data.l[3] = l3;
            message.data.l[4] = l4;
            XSendEvent (client, target, False, NoEventMask, &event);
            XSync (client, False);
            idleHost (host, 100ms);
        };

        const auto uriList = (long) xdnd ("text/uri-list");
        send ("XdndEnter", (3L << 24) | 1, uriList, 0, 0);    // more types than fit: they are in XdndTypeList
        send ("XdndPosition", 0, (200L << 16) | 200, CurrentTime, (long) xdnd ("XdndActionCopy"));
        send ("XdndDrop", 0, CurrentTime, 0, 0);
        XCloseDisplay (client);
    }
}

TEST (BareXServer, AScanBuildsNoWindowAndTheHostSurvives)
{
    FreshXServer server;

    if (! server.running())
        GTEST_SKIP() << "needs Xvfb";

    EXPECT_EXIT (scanLikeAPluginScanner(), ::testing::ExitedWithCode (0), "");
}

TEST (BareXServer, TheFontNoticeOpensNoWindowWhenTheHostDrivesTheEditor)
{
    FreshXServer server;

    if (! server.running())
        GTEST_SKIP() << "needs Xvfb";

    EXPECT_EXIT (openTheEditorLikeAToolkitHost(), ::testing::ExitedWithCode (0), "");
}

TEST (BareXServer, TheFirstStartWithoutACatalogueWaitsForNobodyUntilTheEditorOpens)
{
    FreshXServer server;

    if (! server.running())
        GTEST_SKIP() << "needs Xvfb";

    EXPECT_EXIT (firstStartWithoutACatalogue(), ::testing::ExitedWithCode (0), "");
}

class BareXServerErrors : public ::testing::TestWithParam<bool> {};

TEST_P (BareXServerErrors, OpeningAndClosingTheEditorMakesNoXError)
{
    FreshXServer server;

    if (! server.running())
        GTEST_SKIP() << "needs Xvfb";

    EXPECT_EXIT (openAndCloseTheEditorCountingErrors (GetParam()), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (WindowManager, BareXServerErrors, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "WithItsAtoms" : "Without"; });

struct OtherClientsScenario
{
    const char* name;
    void (*run) (VstHost&, ::Window parent, ::Window editor);

    friend void PrintTo (const OtherClientsScenario& scenario, std::ostream* out) { *out << scenario.name; }
};

class BareXServerOtherClients : public ::testing::TestWithParam<OtherClientsScenario> {};

TEST_P (BareXServerOtherClients, WindowsThatVanishMakeNoXErrorInTheHost)
{
    FreshXServer server;

    if (! server.running())
        GTEST_SKIP() << "needs Xvfb";

    EXPECT_EXIT (otherClientMeanwhile (GetParam().run), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (Scenarios, BareXServerOtherClients,
                          ::testing::Values (OtherClientsScenario { "FocusTakenByWindowsThatVanishAtOnce", focusTakenByWindowsThatVanishAtOnce },
                                             OtherClientsScenario { "DragFromASourceThatIsGone", dragFromASourceThatIsGone }),
                          [] (const auto& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    // No X error handler: the default one ends the process on any error, as in a scanner.
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
