#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
    // Like a real host: threads-safe Xlib, and no process exit on harmless X errors.
    int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (auto* display = std::getenv ("DISPLAY"); display != nullptr && *display != 0)
    {
        XInitThreads();
        XSetErrorHandler (ignoreXErrors);
    }

    return RUN_ALL_TESTS();
}
