#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
    // Xlib ends the process on harmless errors under Xvfb unless a handler is installed.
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

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
