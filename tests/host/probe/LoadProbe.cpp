// Loads the plug-in the way a host does and drives it for a moment, then exits. Run by the host
// safety tests with the process watch preloaded, in the environment each case needs.
//
//   lark_load_probe headless   load, identity, state and audio calls (on the display named, if any)
//   lark_load_probe display    the same on a display, plus the editor opened, idled and closed
//   lark_load_probe keys       on a display, its editor never opened: Ctrl+A passed as a host
//                              that keeps the keyboard passes it (the probe itself connects to
//                              no X server)
//   lark_load_probe selftest   closes a number twice, starts a child and tries an X server: the
//                              watch must see all three
//
// Exit codes: 0 done, 1 wrong use, 2 the plug-in did not load, 3 the display has an XSETTINGS
// manager (the case needs a display without one).

#include "host/VstHost.h"
#include "support/XlibSetup.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    int selfTest()
    {
        const int file = open ("/dev/null", O_RDONLY);
        close (file);
        close (file);

        if (auto child = fork(); child == 0)
            _exit (0);
        else if (child > 0)
            waitpid (child, nullptr, 0);

        // A display number nobody uses: the attempt counts, not its outcome.
        if (auto* display = XOpenDisplay (":4093"))
            XCloseDisplay (display);

        return 0;
    }

    bool hasXSettingsManager (::Display* display)
    {
        const auto name = "_XSETTINGS_S" + std::to_string (DefaultScreen (display));
        return XGetSelectionOwner (display, XInternAtom (display, name.c_str(), False)) != None;
    }

    void runAudio (testhost::VstHost& host)
    {
        host.prepare (44100.0f, 256);
        std::vector<float> left (256), right (256);

        for (int i = 0; i < 20; ++i)
        {
            if (i == 2)
                host.sendMidi ({ { 0x90, 60, 100 } });

            host.process (left, right);
        }
    }

    // Control as a key of its own, then a, as Ardour passes them (the key opcodes of VST 2.4).
    void passControlA (testhost::VstHost& host)
    {
        constexpr int keyDown = 59, keyUp = 60, control = 55;
        host.dispatch (keyDown, 0, control);
        host.dispatch (keyDown, 'a', 0);
        host.dispatch (keyUp, 'a', 0);
        host.dispatch (keyUp, 0, control);
    }

    void openEditor (testhost::VstHost& host, ::Display* display)
    {
        const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
        XMapWindow (display, parent);
        XFlush (display);

        host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent));

        for (int i = 0; i < 20; ++i)
        {
            host.dispatch (effEditIdle);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        host.dispatch (effEditClose);
        XDestroyWindow (display, parent);
        XFlush (display);
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return 1;

    const std::string mode = argv[1];

    if (mode == "selftest")
        return selfTest();

    if (mode != "headless" && mode != "display" && mode != "keys")
        return 1;

    ::Display* display = nullptr;

    if (mode == "display")
    {
        testsupport::prepareXlib();
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
        {
            std::fprintf (stderr, "lark_load_probe: no display\n");
            return 1;
        }

        if (hasXSettingsManager (display))
            return 3;
    }

    {
        testhost::VstHost host;

        if (host.effect == nullptr)
            return 2;

        host.open();
        host.stringFrom (effGetEffectName);
        host.canDo ("receiveVstEvents");

        runAudio (host);
        host.setChunk (host.getChunk());

        if (mode == "keys")
            passControlA (host);

        if (display != nullptr)
            openEditor (host, display);
    }

    if (display != nullptr)
        XCloseDisplay (display);

    return 0;
}
