#include <gtest/gtest.h>
#include "support/XlibSetup.h"

#include <X11/Xlib.h>
#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testsupport::prepareXlib();

    // Like a host whose toolkit is up before it loads plug-ins: the window-manager atoms exist
    // (the framework only looks them up), and this connection keeps the server from resetting.
    Display* display = nullptr;

    if (auto* name = std::getenv ("DISPLAY"); name != nullptr && *name != 0)
        if ((display = XOpenDisplay (nullptr)) != nullptr)
            for (auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                                "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE" })
                XInternAtom (display, atom, False);

    const auto result = RUN_ALL_TESTS();

    if (display != nullptr)
        XCloseDisplay (display);

    return result;
}
