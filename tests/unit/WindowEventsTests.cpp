// A click reaches the window as the X server delivers it, also when the framework has read it off
// the connection while it waited for the answer to a request of its own (the tooltip's timer asks
// where the pointer is many times a second). Inside a host nothing else talks on the plug-in's
// connection, so a click left behind would wait until the mouse moved again.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

using namespace testsupport;

namespace
{
    struct ClickTarget : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        void mouseUp (const juce::MouseEvent&) override { ++ups; }

        int downs = 0, ups = 0;
    };
}

TEST (WindowEvents, AClickReadWhileWaitingForAnAnswerIsHandledWithoutAnotherEvent)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    int event, error, major, minor;

    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
    {
        XCloseDisplay (display);
        GTEST_SKIP() << "needs the X test extension";
    }

    // Without a window manager between (a temporary window), as a plug-in's window in a host.
    ClickTarget target;
    target.setBounds (1200, 600, 200, 150);
    target.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    target.setVisible (true);
    pumpMessages (300);

    const auto centre = target.getScreenBounds().getCentre();
    XTestFakeMotionEvent (display, -1, centre.x, centre.y, 0);
    XSync (display, False);
    pumpMessages (300);

    struct Case { const char* what; std::function<void()> request; };
    const Case cases[] = {
        { "the pointer asked for", [] { juce::Desktop::getMousePosition(); } },
        { "the focus asked for", [&target] { target.getPeer()->isFocused(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int downs = target.downs, ups = target.ups;

        XTestFakeButtonEvent (display, 1, True, 0);
        XTestFakeButtonEvent (display, 1, False, 0);
        XSync (display, False);
        // The server has sent the events on to the window's connection.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));

        // Waiting for the answer reads the click into Xlib's queue.
        c.request();
        pumpMessages (500);

        EXPECT_EQ (target.downs, downs + 1);
        EXPECT_EQ (target.ups, ups + 1);
        // Far apart in time: each click a single one.
        pumpMessages (600);
    }

    XCloseDisplay (display);
}
