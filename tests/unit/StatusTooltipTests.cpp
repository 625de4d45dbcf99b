/*
 * These tests drive myTooltip, which writes the tooltip of the component under the mouse into a
 * status-bar TextEditor instead of a floating window. The fixture injects a FakeEnvironment for
 * the clock, pointer, buttons and window order, stops the real timer, and calls timerCallback by
 * hand. As a result, show delays, the grace period and hide conditions can be traced tick by tick.
 * The last test moves the real pointer with XTest under an X server and waits on the message loop.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "mainwindow/StatusTooltip.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
    // The tick's view of the world, set by the test.
    struct FakeEnvironment : myTooltip::Environment
    {
        // Milliseconds reported by now(), advanced by tick() and by tests that skip ahead in time.
        juce::uint32 time = 10000;
        bool canHover = true;
        juce::Component* under = nullptr;
        juce::Point<float> mouse;
        bool buttonDown = false;
        bool otherWindowInFront = false;

        juce::uint32 now() override { return time; }
        bool mouseCanHover() override { return canHover; }
        juce::Component* componentUnderMouse() override { return under; }
        juce::Point<float> mouseScreenPosition() override { return mouse; }
        bool anyMouseButtonDown() override { return buttonDown; }
        bool anotherProcessWindowInFront() override { return otherWindowInFront; }
    };

    struct TipComponent : juce::Component, juce::SettableTooltipClient
    {
        explicit TipComponent (const juce::String& tip) { setTooltip (tip); }
    };

    // Each test gets its own status bar, fake environment and tooltip. The two tip components
    // carry tips, while plain has none.
    struct TooltipFixture : ::testing::Test
    {
        TooltipFixture()
        {
            auto environment = std::make_unique<FakeEnvironment>();
            env = environment.get();
            tooltip = std::make_unique<myTooltip> (&statusBar, std::move (environment));
            tooltip->stopTimer();   // the test ticks by hand
        }

        // One timer period later, with the mouse at its current place.
        void tick()
        {
            // The clock moves before the callback, so each tick sees exactly one timer period
            // pass.
            env->time += myTooltip::tickMilliseconds;
            tooltip->timerCallback();
        }

        juce::String shown() const { return statusBar.getText(); }

        juce::TextEditor statusBar;
        FakeEnvironment* env = nullptr;
        std::unique_ptr<myTooltip> tooltip;
        TipComponent play { "Play" }, stop { "Stop" };
        juce::Component plain;
    };
}

// The first tick over a tip only records the arrival. The tip shows on the second tick if the
// mouse stayed there.
TEST_F (TooltipFixture, FirstTipAppearsOneTickAfterTheMouseArrives)
{
    env->under = &play;
    tick();
    EXPECT_EQ (shown(), "");           // the arrival counts as a change
    tick();
    EXPECT_EQ (shown(), "Play");
    EXPECT_TRUE (tooltip->isVisible());
    EXPECT_EQ (tooltip->tipShowing, "Play");
}

// A jump of 20 pixels within one tick keeps the tip back. A 5-pixel move on the next tick lets it
// show.
TEST_F (TooltipFixture, QuickMouseMovesDelayTheFirstTip)
{
    env->under = &play;
    tick();
    env->mouse = { 20.0f, 0.0f };      // more than 12 pixels in one tick
    tick();
    EXPECT_EQ (shown(), "");
    env->mouse = { 25.0f, 0.0f };      // a small move does not hold it back
    tick();
    EXPECT_EQ (shown(), "Play");
}

// Once a tip is showing, a different tip replaces it on the very next tick, without the arrival
// delay.
TEST_F (TooltipFixture, ShownTipIsReplacedAtOnceAndRemovedWhenNoTipIsUnderTheMouse)
{
    env->under = &play;
    tick();
    tick();
    ASSERT_EQ (shown(), "Play");

    env->under = &stop;
    tick();
    EXPECT_EQ (shown(), "Stop");

    env->under = &plain;               // no tooltip client
    tick();
    EXPECT_EQ (shown(), "");
    EXPECT_FALSE (tooltip->isVisible());

    // Within 500 ms of the removal a new tip comes without the delay.
    env->under = &play;
    tick();
    EXPECT_EQ (shown(), "Play");
}

// After the tip is removed and more than the grace time passes, a new tip needs two ticks again.
TEST_F (TooltipFixture, AfterTheGraceTimeTheDelayAppliesAgain)
{
    env->under = &play;
    tick();
    tick();
    env->under = nullptr;
    tick();
    ASSERT_EQ (shown(), "");

    // Together with the tick periods, 600 ms puts the next tick past the 500 ms grace time.
    env->time += 600;
    env->under = &stop;
    tick();
    EXPECT_EQ (shown(), "");
    tick();
    EXPECT_EQ (shown(), "Stop");
}

// Each case holds the tip up, then blocks it by a pressed button or by another program's window in
// front. It then checks that the tip comes back once that condition clears.
TEST_F (TooltipFixture, ButtonHeldDownOrAnotherProgramInFrontRemovesTheTip)
{
    struct Case { bool buttonDown, otherWindow; };
    for (auto c : { Case { true, false }, Case { false, true } })
    {
        env->buttonDown = false;
        env->otherWindowInFront = false;
        env->under = &play;
        // Skipping a second ahead makes each round start outside the grace time, so both ticks are
        // needed.
        env->time += 1000;
        tick();
        tick();
        ASSERT_EQ (shown(), "Play");

        env->buttonDown = c.buttonDown;
        env->otherWindowInFront = c.otherWindow;
        tick();
        EXPECT_EQ (shown(), "") << c.buttonDown << c.otherWindow;

        // Released, or our window back in front: the tip returns at the next tick.
        env->buttonDown = false;
        env->otherWindowInFront = false;
        tick();
        EXPECT_EQ (shown(), "Play");

        env->under = nullptr;
        tick();
    }
}

// Text written by displayTip from elsewhere is not cleared at once. The next tick over a component
// without a tip clears it.
TEST_F (TooltipFixture, TextFromOtherPanelsStaysUntilTheNextTickOverAComponentWithoutTip)
{
    env->under = &plain;
    tick();
    tooltip->displayTip ("00:01.500");
    EXPECT_EQ (shown(), "00:01.500");
    tick();
    EXPECT_EQ (shown(), "");
}

// The status bar is one line, so CR-LF shows as two blanks, while tipShowing keeps the text as
// given.
TEST_F (TooltipFixture, LineBreaksShowAsTwoBlanks)
{
    tooltip->displayTip ("first\r\nsecond");
    EXPECT_EQ (shown(), "first  second");
    EXPECT_EQ (tooltip->tipShowing, "first\r\nsecond");

    tooltip->hideTip();
    EXPECT_EQ (shown(), "");
    EXPECT_TRUE (tooltip->tipShowing.isEmpty());
}

// When the mouse cannot hover, the timer is never started, and even manual ticks over a tip show
// nothing.
TEST_F (TooltipFixture, TouchInputShowsNoTips)
{
    auto environment = std::make_unique<FakeEnvironment>();
    environment->canHover = false;
    environment->under = &play;
    auto* touch = environment.get();
    myTooltip touchTooltip (&statusBar, std::move (environment));

    // This tooltip shares the fixture's status bar, so shown() below checks it too.
    EXPECT_FALSE (touchTooltip.isTimerRunning());
    touch->time += 500;
    touchTooltip.timerCallback();
    touch->time += 500;
    touchTooltip.timerCallback();
    EXPECT_EQ (shown(), "");
}

// Showing a tip sets the status bar font to height 15, and destroying the tooltip clears the text
// it wrote.
TEST_F (TooltipFixture, StatusBarFontIsFifteenAndDestructionEmptiesIt)
{
    tooltip->displayTip ("Loop");
    EXPECT_FLOAT_EQ (statusBar.getFont().getHeight(), 15.0f);
    tooltip.reset();
    EXPECT_EQ (shown(), "");
}

// The real thing: the desktop's mouse over a button in a window under Xvfb.
TEST (StatusTooltipOnScreen, HoveringAButtonWritesItsTip)
{
    // Without a display there is no desktop to hover on, so the test is skipped.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    juce::Component window;
    juce::TextButton button ("Play");
    juce::TextEditor statusBar;
    button.setTooltip ("Start the preview");
    window.addAndMakeVisible (button);
    window.addAndMakeVisible (statusBar);
    window.setBounds (1200, 700, 300, 120);   // clear of the other window tests
    button.setBounds (10, 10, 120, 40);
    statusBar.setBounds (10, 90, 280, 20);
    // windowIsTemporary gives a bare window with no title bar of its own.
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    // Without an injected environment the tooltip starts its own timer, checked next.
    myTooltip tooltip (&statusBar);
    ASSERT_TRUE (tooltip.isTimerRunning());

    auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

    // The X server moves the pointer as for a real mouse (a plain warp sends no motion to
    // the window under Xvfb).
    auto moveMouseTo = [&] (juce::Point<int> local)
    {
        auto target = window.localPointToGlobal (local);
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        // Moving first to a point two pixels off the target makes the final move a real motion,
        // even when the pointer already sits at the target.
        XTestFakeMotionEvent (display, -1, target.x + 2, target.y + 2, 0);
        XTestFakeMotionEvent (display, -1, target.x, target.y, 0);
        XSync (display, False);
        XCloseDisplay (display);
    };

    // Waits up to one second for the window to show, then gives the server another 200 ms to
    // settle.
    for (int i = 0; i < 40 && ! window.isShowing(); ++i)
        pump (25);
    pump (200);

    moveMouseTo (button.getBounds().getCentre());
    // Pumps in 50 ms steps for up to two seconds, stopping as soon as a tip appears.
    for (int i = 0; i < 40 && statusBar.getText().isEmpty(); ++i)
        pump (50);

    EXPECT_EQ (statusBar.getText(), "Start the preview");

    // Onto the window's bare background, which has no tip.
    moveMouseTo ({ 250, 30 });
    // Point (250, 30) lies outside both the button and the status bar, so the text must clear
    // within about 1.5 seconds.
    for (int i = 0; i < 30 && statusBar.getText().isNotEmpty(); ++i)
        pump (50);

    EXPECT_EQ (statusBar.getText(), "");
}
