#pragma once

#include <X11/Xlib.h>
#include <cstdlib>

namespace testsupport
{
    // Like a real host: thread-safe Xlib, and no process exit on harmless X errors under Xvfb.
    // Must run before anything opens the display.
    inline void prepareXlib()
    {
        if (auto* display = std::getenv ("DISPLAY"); display != nullptr && *display != 0)
        {
            XInitThreads();
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        }
    }
}
