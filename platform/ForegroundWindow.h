#pragma once

namespace platform
{
    // Who owns the window that the window manager reports as active.
    enum class FrontWindowOwner
    {
        none,          // no active window, or no display
        thisProcess,   // a window of the host process
        otherProcess,  // another program's window
        unknown        // the window manager publishes no active window or no owner
    };

    // Reads _NET_ACTIVE_WINDOW from the given root window (0 = the screen's root) and the
    // active window's _NET_WM_PID, through the display the framework opened.
    FrontWindowOwner frontWindowOwner (unsigned long rootWindow = 0);

    // True only when another process's window is known to be in front.
    bool anotherProcessWindowInFront();
}
