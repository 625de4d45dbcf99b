/*
 * Tests the editor's left tab panel and myStretchableLayoutResizerBar. LeftTabsTest makes a
 * processor from a ReadyCatalogue for each test and opens editors on it. It checks that the panel
 * opens on processor->selectedTab, writes every change back at once, falls back to tab 0 for
 * values out of range, and lays out and paints as expected. BarOwner puts the bar between two
 * parts of a StretchableLayoutManager, so drags can be checked against the layout's limits. Drags
 * are checked first with mouse events handed straight to the bar, then with pointer motion sent
 * through XTest to a real window.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PluginProcessor.h"
#include "dialogs/FileBrowser.h"
#include "mainwindow/HorizontalResizerBar.h"
#include "mainwindow/LeftTabs.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PluginEditor.h"
#include "support/TestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace testsupport;

namespace
{
    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    struct LeftTabsTest : ::testing::Test
    {
        void SetUp() override
        {
            // GTEST_SKIP in SetUp also skips the test body, and it returns before any processor is
            // made.
            if (! haveDisplay())
                GTEST_SKIP() << "needs a display";

            processor = catalogue.makeProcessor();
        }

        std::unique_ptr<SablecordProcessorEditor> open()
        {
            // Each call makes a new editor owned by the returned pointer, so letting the pointer
            // go closes that editor.
            return std::unique_ptr<SablecordProcessorEditor> (dynamic_cast<SablecordProcessorEditor*> (processor->createEditor()));
        }

        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
    };

    // An owner of a vertical layout: a top part, the bar, a bottom part.
    struct BarOwner : juce::Component
    {
        BarOwner()
        {
            // Top part is 50 to 200 pixels, preferring 100. The bar is fixed at 5. The bottom is
            // at least 50 and may take the whole height (-1.0). At 300 high this gives top 0–100,
            // bar 100–105, bottom 105–300.
            layout.setItemLayout (0, 50, 200, 100);
            layout.setItemLayout (1, 5, 5, 5);
            layout.setItemLayout (2, 50, -1.0, 195);
            addAndMakeVisible (top);
            addAndMakeVisible (bar);
            addAndMakeVisible (bottom);
            setSize (200, 300);
        }

        void resized() override
        {
            // Counted so a test can tell whether a drag made the owner lay out again.
            ++layouts;
            juce::Component* items[] = { &top, &bar, &bottom };
            // Stacks the items top to bottom (vertically = true) and sets each one's width to the
            // owner's width.
            layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
        }

        juce::StretchableLayoutManager layout;
        myStretchableLayoutResizerBar bar { &layout };
        juce::Component top, bottom;
        int layouts = 0;
    };

    void drag (myStretchableLayoutResizerBar& bar, float dy)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> start (10.0f, 2.0f);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

        // Mouse events are handed to the bar directly, with no window. The press is at (10, 2)
        // inside the 5-pixel bar and the drag is offset by dy from the same press point, with
        // mouseWasDragged set.
        bar.mouseDown ({ source, start, left, 0, 0, 0, 0, 0, &bar, &bar, now, start, now, 1, false });
        const auto to = start.translated (0.0f, dy);
        bar.mouseDrag ({ source, to, left, 0, 0, 0, 0, 0, &bar, &bar, now, start, now, 1, true });
    }
}

TEST_F (LeftTabsTest, OpensOnTheStoredTabAndStoresTheCurrentOneAtOnce)
{
    {
        auto editor = open();
        auto& tabs = *editor->leftPanel;
        EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
        ASSERT_EQ (tabs.getNumTabs(), 2);
        EXPECT_EQ (tabs.getTabNames(), texts ({ "BROWSER", "FILTERS" }));
        EXPECT_NE (dynamic_cast<myFileTreeClass*> (tabs.getTabContentComponent (0)), nullptr);
        EXPECT_EQ (tabs.getTabContentComponent (1)->getName(), "FILTERS");

        // Bar along the top, content from y 26 without a border.
        const int w = tabs.getWidth(), h = tabs.getHeight();
        // The bar is 27 high but content starts at 26, so the content overlaps the bar's bottom
        // row by one pixel.
        EXPECT_EQ (tabs.getTabbedButtonBar().getBounds(), juce::Rectangle<int> (0, 0, w, 27));
        EXPECT_EQ (tabs.getCurrentContentComponent()->getBounds(), juce::Rectangle<int> (0, 26, w, h - 26));
        // The tab outline is lightgrey at zero alpha, so it draws nothing.
        EXPECT_EQ (tabs.getTabbedButtonBar().findColour (juce::TabbedButtonBar::tabOutlineColourId).getARGB(), 0x00d3d3d3u);

        // Stored at once: a host may save its project with the window open.
        tabs.setCurrentTabIndex (1);
        EXPECT_EQ (processor->selectedTab.load(), 1);
    }

    // Checked after the editor is gone: the value stays, and a fresh editor opens on it.
    EXPECT_EQ (processor->selectedTab.load(), 1);
    EXPECT_EQ (open()->leftPanel->getCurrentTabIndex(), 1);
}

TEST_F (LeftTabsTest, AStoredTabThatDoesNotExistOpensTheFirst)
{
    // -1 is below the range, 2 is just past the last of two tabs, and 7 is far past.
    for (int stored : { -1, 2, 7 })
    {
        processor->selectedTab = stored;
        EXPECT_EQ (open()->leftPanel->getCurrentTabIndex(), 0) << stored;
        // The fallback is also written back, so the stored value is valid from then on.
        EXPECT_EQ (processor->selectedTab.load(), 0);
    }
}

TEST_F (LeftTabsTest, PaintsNothingOfItsOwnBehindTheTabs)
{
    auto editor = open();
    auto& tabs = *editor->leftPanel;
    juce::Image image (juce::Image::ARGB, 50, 50, true);
    juce::Graphics g (image);
    // paint is called directly on an image that starts fully transparent. The pixel at (25, 40)
    // lies below the tab bar.
    tabs.paint (g);
    EXPECT_EQ (image.getPixelAt (25, 40).getAlpha(), 0);
}

TEST (ResizerBar, DragsTheBoundaryToTheNearestPixelWithinTheLayoutsLimits)
{
    BarOwner owner;
    auto& bar = owner.bar;
    EXPECT_EQ (bar.itemIndex, 1);
    EXPECT_EQ (owner.top.getHeight(), 100);
    EXPECT_TRUE (bar.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor);

    struct Case { float dy; int top; };
    // Each case starts with the top part at 100. Then 120.4 rounds to 120, 120.6 rounds to 121, 20
    // clamps to 50, and 500 clamps to 200.
    const Case cases[] = {
        { 20.4f, 120 },    // rounds down
        { 20.6f, 121 },    // rounds up
        { -80.0f, 50 },    // stops at the top part's minimum
        { 400.0f, 200 },   // and at its maximum
    };

    for (auto& c : cases)
    {
        // Puts the boundary back at 100 and lays out again, so each case starts from the same
        // place.
        owner.layout.setItemPosition (1, 100);
        owner.resized();
        drag (bar, c.dy);
        EXPECT_EQ (owner.top.getHeight(), c.top) << c.dy;
        EXPECT_EQ (bar.getY(), c.top) << c.dy;
        EXPECT_EQ (owner.bottom.getY(), c.top + 5) << c.dy;
    }

    // A drag that does not move the boundary leaves the owner's layout alone.
    owner.layout.setItemPosition (1, 100);
    owner.resized();
    const int layoutsBefore = owner.layouts;
    // 0.3 rounds to no movement, so the boundary stays at 100.
    drag (bar, 0.3f);
    EXPECT_EQ (owner.layouts, layoutsBefore);
}

// The real thing: the desktop's mouse over the bar in a window under Xvfb.
TEST (ResizerBar, ShowsLightWhileHoveredAndBlackOtherwise)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    BarOwner owner;
    owner.setTopLeftPosition (1200, 300);   // clear of the other window tests
    // A temporary window has no title bar, so local points map simply to screen points.
    owner.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    owner.setVisible (true);

    // Light: lightgrey at alpha 0x33 (give or take the image's premultiplied rounding).
    auto colourShown = [&owner]
    {
        // The snapshot is the bar's own rendering. Pixel (5, 2) lies inside the 5-high bar.
        auto image = owner.bar.createComponentSnapshot (owner.bar.getLocalBounds());
        auto c = image.getPixelAt (5, 2);
        // Anything within rounding of the light colour maps to exactly 0x33d3d3d3 so EXPECT_EQ can
        // compare. Other colours are returned as they are.
        return c.getAlpha() == 0x33 && std::abs (c.getRed() - 0xd3) <= 2 ? 0x33d3d3d3u : c.getARGB();
    };

    // The X server moves the pointer as for a real mouse.
    auto moveMouseTo = [&owner] (juce::Point<int> local)
    {
        const auto target = owner.localPointToGlobal (local);
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        // Moving to a nearby point first ensures a real motion event, even if the pointer already
        // sits on the target.
        XTestFakeMotionEvent (display, -1, target.x + 2, target.y + 2, 0);
        XTestFakeMotionEvent (display, -1, target.x, target.y, 0);
        XSync (display, False);
        XCloseDisplay (display);
    };

    // Waits up to 40 × 25 ms for the window to show.
    for (int i = 0; i < 40 && ! owner.isShowing(); ++i)
        pumpMessages (25);
    pumpMessages (100);

    // (20, 40) is in the top part, away from the bar.
    moveMouseTo ({ 20, 40 });
    pumpMessages (100);
    EXPECT_EQ (colourShown(), 0xff000000u);

    moveMouseTo ({ 100, owner.bar.getBounds().getCentreY() });
    // The hover repaint may take several message loops, so this polls for up to a second.
    for (int i = 0; i < 20 && colourShown() != 0x33d3d3d3u; ++i)
        pumpMessages (50);
    EXPECT_EQ (colourShown(), 0x33d3d3d3u);

    // y 250 is in the bottom part, off the bar.
    moveMouseTo ({ 20, 250 });
    for (int i = 0; i < 20 && colourShown() != 0xff000000u; ++i)
        pumpMessages (50);
    EXPECT_EQ (colourShown(), 0xff000000u);
}
