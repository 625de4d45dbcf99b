/*
 * Checks how platform::frontWindowOwner classifies the window a window manager marks as active,
 * using _NET_ACTIVE_WINDOW and _NET_WM_PID written on windows the test creates itself rather than
 * on the screen's real root. The first test steps through each state in turn: nothing published, a
 * zero active window, an active window without a pid, this process's pid and another pid. The
 * second checks that platform::anotherProcessWindowInFront answers false on the test display.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/ForegroundWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace
{
    // A connection of the test's own that plays the window manager: a stand-in root window
    // carries _NET_ACTIVE_WINDOW, the "active" window carries _NET_WM_PID.
    struct FakeWindowManager
    {
        FakeWindowManager()
        {
            // This is an X connection separate from JUCE's. If none opens, every member keeps its
            // default and the test skips.
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;

            auto screenRoot = DefaultRootWindow (display);
            // Both windows are 10 by 10 children of the screen's root and are never mapped; only
            // their properties are used.
            root = XCreateSimpleWindow (display, screenRoot, 0, 0, 10, 10, 0, 0, 0);
            active = XCreateSimpleWindow (display, screenRoot, 0, 0, 10, 10, 0, 0, 0);
            activeAtom = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
            pidAtom = XInternAtom (display, "_NET_WM_PID", False);
            // Flushes the creations so the windows exist on the server before the code under test
            // reads them.
            XSync (display, False);
        }

        ~FakeWindowManager()
        {
            // Without a display nothing was created, so there is nothing to destroy.
            if (display == nullptr)
                return;

            XDestroyWindow (display, active);
            XDestroyWindow (display, root);
            XCloseDisplay (display);
        }

        void setActive (Window window)
        {
            // Xlib takes format-32 property data as an array of long, even where long is 64 bits,
            // so the window id is copied into a long first.
            long value = (long) window;
            XChangeProperty (display, root, activeAtom, XA_WINDOW, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*> (&value), 1);
            // Syncing makes the new value visible on the server before the next query.
            XSync (display, False);
        }

        void setOwner (long pid)
        {
            XChangeProperty (display, active, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*> (&pid), 1);
            XSync (display, False);
        }

        Display* display = nullptr;
        Window root = 0, active = 0;
        Atom activeAtom = None, pidAtom = None;
    };
}

TEST (ForegroundWindow, ReadsTheActiveWindowAndItsOwner)
{
    FakeWindowManager wm;
    if (wm.display == nullptr)
        GTEST_SKIP() << "needs a display";

    using Owner = platform::FrontWindowOwner;

    // Published by nobody yet on the stand-in root: tips must pass.
    EXPECT_EQ (platform::frontWindowOwner (wm.root), Owner::unknown);

    // Zero means published but nothing active, which is expected to read as none rather than
    // unknown.
    wm.setActive (0);
    EXPECT_EQ (platform::frontWindowOwner (wm.root), Owner::none);

    wm.setActive (wm.active);
    EXPECT_EQ (platform::frontWindowOwner (wm.root), Owner::unknown);   // no _NET_WM_PID

    wm.setOwner ((long) ::getpid());
    EXPECT_EQ (platform::frontWindowOwner (wm.root), Owner::thisProcess);

    // getpid() + 1 differs from this process's pid, so it must read as another process.
    wm.setOwner ((long) ::getpid() + 1);
    EXPECT_EQ (platform::frontWindowOwner (wm.root), Owner::otherProcess);
}

TEST (ForegroundWindow, PlainXvfbLetsTipsThrough)
{
    // Xvfb without a window manager publishes no active window.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    EXPECT_FALSE (platform::anotherProcessWindowInFront());
}
