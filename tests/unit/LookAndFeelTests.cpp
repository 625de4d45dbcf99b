/*
 * Draws with myLookAndFeelClass's methods onto small opaque images and checks chosen pixels. Cases
 * cover button fills, outlines and text by toggle, hover and component name, as well as combo
 * boxes, labels, popup items, scrollbars, tab captions, property rows and file browser rows.
 * Canvas first paints a ground colour so a translucent fill shows as its blend. over() computes
 * the expected blend the same way, and expectNear compares within a few levels. A component given
 * the look by setLookAndFeel is reset to nullptr before it is destroyed.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "mainwindow/LookAndFeel.h"

namespace
{
    using juce::Colour;

    // An opaque canvas in a known ground colour, so translucent fills show as blends.
    struct Canvas
    {
        // An RGB image has no alpha, so each pixel holds the final composite. The image starts
        // uncleared, and the ground fill covers it.
        Canvas (int w, int h, Colour ground = juce::Colours::black)
            : image (juce::Image::RGB, w, h, false), g (image)
        {
            g.fillAll (ground);
        }

        Colour at (int x, int y) const { return image.getPixelAt (x, y); }

        // The brightest red channel in a region: the ink of text drawn there.
        int brightest (juce::Rectangle<int> area) const
        {
            // Only red is read. The inks checked here are greys with equal channels, so red
            // measures their brightness.
            int best = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    best = juce::jmax (best, (int) at (x, y).getRed());
            return best;
        }

        juce::Image image;
        juce::Graphics g;
    };

    // The colour of `colour` laid over `ground`, channel by channel.
    Colour over (Colour colour, Colour ground) { return ground.overlaidWith (colour); }

    void expectNear (Colour actual, Colour expected, int tolerance = 3)
    {
        // Only colour channels are compared; the canvas is opaque, so alpha carries nothing.
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << actual.toDisplayString (true).toStdString();
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << actual.toDisplayString (true).toStdString();
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << actual.toDisplayString (true).toStdString();
    }

    const Colour black = juce::Colours::black;
    // A lit button is expected to look like aliceblue at alpha 0x4c over black.
    const Colour highlightOnBlack = over (Colour (0x4cf0f8ff), black);

    struct LookAndFeelTest : ::testing::Test
    {
        myLookAndFeelClass look;
    };
}

TEST_F (LookAndFeelTest, ButtonFillsAndOutlinesFollowStateAndName)
{
    struct Case { const char* name; bool toggled; bool hovered; bool lit; };
    // A plain button lights when toggled or hovered. b_logicalOrAnd lights only when hovered.
    const Case cases[] = {
        { "plain", false, false, false },
        { "plain", true, false, true },
        { "plain", false, true, true },
        { "b_logicalOrAnd", true, false, false },   // the switch never shows its toggled state
        { "b_logicalOrAnd", true, true, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.toggled ? " on" : " off") + (c.hovered ? " hovered" : ""));
        juce::TextButton button (c.name);
        button.setLookAndFeel (&look);
        button.setSize (60, 20);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        Canvas canvas (60, 20);
        // Red is passed as the background colour, yet every expected pixel is aliceblue or black.
        look.drawButtonBackground (canvas.g, button, juce::Colours::red, c.hovered, false);
        expectNear (canvas.at (30, 10), c.lit ? highlightOnBlack : black);
        // Resetting before the button is destroyed means it no longer points at the look.
        button.setLookAndFeel (nullptr);
    }

    // The reset button's outline is aliceblue and clearly brighter than the faint usual one.
    auto edgeOf = [this] (const char* name)
    {
        // This button never gets the look. drawButtonBackground is called on look directly and
        // draws from the button's name.
        juce::TextButton button (name);
        button.setSize (60, 20);
        Canvas canvas (60, 20);
        look.drawButtonBackground (canvas.g, button, {}, false, false);
        // Row 0 is the top edge, where the outline lies.
        return canvas.at (30, 0);
    };

    auto usual = edgeOf ("plain"), reset = edgeOf ("btnReset");
    EXPECT_GT (usual.getRed(), 0);
    // The usual outline is faint: a red level from 1 to 15.
    EXPECT_LT (usual.getRed(), 16);
    EXPECT_GT (reset.getRed(), 2 * usual.getRed());
    EXPECT_GT (reset.getBlue(), reset.getRed());
}

TEST_F (LookAndFeelTest, ButtonTextIsWhitesmokeWhenOnOrHoveredElseDim)
{
    struct Case { const char* name; bool toggled; bool hovered; int ink; };
    // 0x96 is the dim ink; 0xf5 is whitesmoke's level.
    const Case cases[] = {
        { "plain", false, false, 0x96 },
        { "plain", true, false, 0xf5 },
        { "plain", false, true, 0xf5 },
        { "b_logicalOrAnd", true, true, 0x96 },
    };

    for (auto& c : cases)
    {
        juce::TextButton button (c.name);
        button.setButtonText ("HIH");
        button.setSize (80, 24);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        Canvas canvas (80, 24);
        look.drawButtonText (canvas.g, button, c.hovered, false);
        // The tolerance of 6 allows for antialiased glyph edges.
        EXPECT_NEAR (canvas.brightest ({ 0, 0, 80, 24 }), c.ink, 6) << c.name << " " << c.toggled << c.hovered;
    }
}

// Captions that fit, however snugly, are drawn exactly as before at font 15; only one that
// would be cut is set smaller.
TEST_F (LookAndFeelTest, OnlyCaptionsThatWouldBeCutAreSetSmaller)
{
    // With a minimum scale of 1.0, drawFittedText cannot squeeze glyphs narrower. A caption that
    // does not fit therefore cannot be fitted by squeezing.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);   // what the windows set

    struct Case { const char* text; int width; bool smaller; };
    const Case cases[] = {
        { "Close", 150, false },
        { "OFF", 30, false },
        { "CREATE NEW", 90, false },                  // a pixel or two to spare
        { "Add 5 files into Database", 150, false },  // under a pixel to spare
        { "SELECT", 50, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::TextButton button;
        button.setButtonText (c.text);
        button.setSize (c.width, 18);

        // plain draws the caption the reference way: font 15, dimLightgrey, centred and fitted on
        // one line.
        Canvas drawn (c.width, 18), plain (c.width, 18);
        look.drawButtonText (drawn.g, button, false, false);
        plain.g.setFont (juce::Font (15.0f));
        plain.g.setColour (Colour (myLookAndFeelClass::dimLightgrey));
        plain.g.drawFittedText (c.text, 0, 0, c.width, 18, juce::Justification::centred, 1);

        bool same = true;

        // A single differing pixel means the caption was set differently.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < c.width; ++x)
                same = same && drawn.at (x, y) == plain.at (x, y);

        EXPECT_EQ (same, ! c.smaller);
    }
}

TEST_F (LookAndFeelTest, ComboBoxFillDependsOnBackgroundAndName)
{
    const auto white = juce::Colours::white;
    struct Case { const char* name; bool transparentBackground; Colour expected; };
    const Case cases[] = {
        { "any", false, over (Colour (0x19d3d3d3), white) },
        { "any", true, white },
        { "name_RootCombo", false, black },
    };

    for (auto& c : cases)
    {
        juce::ComboBox box (c.name);
        box.setLookAndFeel (&look);
        if (c.transparentBackground)
            box.setColour (juce::ComboBox::backgroundColourId, Colour (0x00d3d3d3));

        Canvas canvas (100, 22, white);
        // The arguments are a 100 × 22 box, with the button not pressed and an empty button area.
        look.drawComboBox (canvas.g, 100, 22, false, 0, 0, 0, 0, box);
        expectNear (canvas.at (10, 11), c.expected);
        box.setLookAndFeel (nullptr);
    }

    // The arrow is a whitesmoke triangle at the right end.
    juce::ComboBox box;
    Canvas canvas (100, 22);
    look.drawComboBox (canvas.g, 100, 22, false, 0, 0, 0, 0, box);
    // The region is x 80 to 96, y 6 to 18, at the box's right end.
    EXPECT_NEAR (canvas.brightest ({ 80, 6, 16, 12 }), 0xf5, 6);
}

TEST_F (LookAndFeelTest, LabelTextIsAlwaysLightgreyAndOnlyTheOutlineDims)
{
    for (bool enabled : { true, false })
    {
        juce::Label label ("anything", "HIH");
        label.setLookAndFeel (&look);
        // The red text colour is set deliberately; the ink must still come out grey.
        label.setColour (juce::Label::textColourId, juce::Colours::red);
        label.setColour (juce::Label::outlineColourId, juce::Colours::white);
        label.setSize (80, 20);
        label.setEnabled (enabled);

        Canvas canvas (80, 20);
        look.drawLabel (canvas.g, label);

        // Grey ink whatever the text colour says.
        Colour ink;
        // Finds the brightest pixel inside a 2-pixel margin, away from the outline.
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 78; ++x)
                if (canvas.at (x, y).getRed() > ink.getRed())
                    ink = canvas.at (x, y);
        EXPECT_NEAR (ink.getRed(), 0xd3, 6);
        // Equal red and green means the ink is grey, not the red that was set.
        EXPECT_EQ (ink.getRed(), ink.getGreen());

        // Row 0 holds the outline: full white when enabled, about half (0x80) when disabled.
        EXPECT_NEAR (canvas.at (40, 0).getRed(), enabled ? 0xff : 0x80, 2);
        label.setLookAndFeel (nullptr);
    }

    juce::Label version ("ver"), header ("col_header"), other ("x");
    header.setFont (juce::Font (22.0f));
    // Heights go by name: "ver" is 11, "col_header" keeps its own 22, and any other label is 15.
    EXPECT_FLOAT_EQ (look.getLabelFont (version).getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (look.getLabelFont (header).getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (look.getLabelFont (other).getHeight(), 15.0f);
}

TEST_F (LookAndFeelTest, TickedPopupItemShowsARightPointingTriangle)
{
    Canvas canvas (200, 22);
    // This item is not a separator, is active, is not highlighted, is ticked and has no submenu.
    look.drawPopupMenuItem (canvas.g, { 0, 0, 200, 22 }, false, true, false, true, false,
                            "Item", {}, nullptr, nullptr);

    EXPECT_GT (canvas.at (9, 10).getRed(), 0xe0);   // inside the triangle, near its base
    EXPECT_EQ (canvas.at (14, 7).getRed(), 0);      // beside its tip: not a down arrow or a tick

    // A separator is one faint line and nothing else.
    Canvas separator (200, 10);
    // The same call with isSeparator set and no text.
    look.drawPopupMenuItem (separator.g, { 0, 0, 200, 10 }, true, true, false, false, false,
                            {}, {}, nullptr, nullptr);
    // The line falls on row 4 or 5, depending on how the middle of a 10-high area rounds.
    EXPECT_GT (juce::jmax (separator.at (100, 4).getRed(), separator.at (100, 5).getRed()), 0);
    // x 2 stays empty, so the line stops short of the edge. Row 2 stays empty, so only one line is
    // drawn.
    EXPECT_EQ (separator.at (2, 5).getRed(), 0);
    EXPECT_EQ (separator.at (100, 2).getRed(), 0);
}

TEST_F (LookAndFeelTest, ScrollbarDrawsOnlyASquareThumbReachingTheRightEdge)
{
    juce::ScrollBar bar (true);
    Canvas canvas (10, 100);
    // The bar is vertical with the thumb starting at 20 and 40 long, so it spans y 20 to 60. It is
    // neither hovered nor pressed.
    look.drawScrollbar (canvas.g, bar, 0, 0, 10, 100, true, 20, 40, false, false);

    const auto thumb = over (Colour (0x33d3d3d3), black);
    // (1, 21) sits just inside the thumb's top-left corner.
    expectNear (canvas.at (1, 21), thumb);      // square corner, no rounding
    expectNear (canvas.at (9, 40), thumb);      // the fixed width runs past the bar's edge
    // y 10 and y 70 lie outside the thumb, where a track would show.
    expectNear (canvas.at (5, 10), black);      // no track
    expectNear (canvas.at (5, 70), black);

    Canvas horizontal (100, 10);
    look.drawScrollbar (horizontal.g, bar, 0, 0, 100, 10, false, 20, 40, false, false);
    // In the horizontal case the thumb spans x 20 to 60. Row 0 stays black, so it does not fill
    // the whole height.
    expectNear (horizontal.at (40, 5), thumb);
    expectNear (horizontal.at (40, 0), black);
    expectNear (horizontal.at (70, 5), black);
}

TEST_F (LookAndFeelTest, TabsShowTheirEmbeddedCaptions)
{
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.setLookAndFeel (&look);
    // Passing true makes the tabs own and delete each content component.
    tabs.addTab ("BROWSER", juce::Colours::transparentBlack, new juce::Component(), true);
    tabs.addTab ("FILTERS", juce::Colours::transparentBlack, new juce::Component(), true);
    // A depth of 27, as in the editor's left panel.
    tabs.setTabBarDepth (27);
    tabs.setSize (200, 100);
    tabs.setCurrentTabIndex (0);

    auto snapshot = tabs.createComponentSnapshot (tabs.getLocalBounds());
    auto* front = tabs.getTabbedButtonBar().getTabButton (0);
    auto* back = tabs.getTabbedButtonBar().getTabButton (1);

    // Only pixels of exactly this ARGB are counted, so antialiased edges are left out.
    auto countInk = [&] (juce::Component* button, juce::uint32 ink)
    {
        int count = 0;
        auto area = button->getBounds();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (snapshot.getPixelAt (x, y).getARGB() == ink)
                    ++count;
        return count;
    };

    EXPECT_GT (countInk (front, 0xfff5f5f5), 20);   // current caption: whitesmoke
    // The other tab's caption is mid grey (0x7f); it must not be whitesmoke.
    EXPECT_GT (countInk (back, 0xff7f7f7f), 20);    // other caption: grey on black
    EXPECT_EQ (countInk (back, 0xfff5f5f5), 0);

    tabs.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, PropertyRowBackgroundCoversOnlyItsTopEighteenPixels)
{
    struct Row : juce::PropertyComponent
    {
        // 30 is the row's preferred height.
        Row() : PropertyComponent ("row", 30) {}
        void refresh() override {}
    } row;
    row.setColour (juce::PropertyComponent::backgroundColourId, juce::Colours::white);

    Canvas canvas (100, 30);
    look.drawPropertyComponentBackground (canvas.g, 100, 30, row);
    // Row 17 is white and row 18 black: the background fills y 0 to 17 of the 30-pixel row.
    expectNear (canvas.at (50, 17), juce::Colours::white);
    expectNear (canvas.at (50, 18), black);

    row.setSize (100, 30);
    // The content spans the full height and is one pixel narrower than the row.
    EXPECT_EQ (look.getPropertyComponentContentPosition (row), juce::Rectangle<int> (0, 0, 99, 30));
}

TEST_F (LookAndFeelTest, WideFileListCutsFileNamesAtSeventyPercent)
{
    // The thread is never started and the list is given no directory, so nothing is scanned.
    juce::TimeSliceThread thread ("unused");
    juce::DirectoryContentsList contents (nullptr, thread);

    // The smallest concrete display component, there only to carry the white text colour into
    // drawFileBrowserRow.
    struct List : juce::Component, juce::DirectoryContentsDisplayComponent
    {
        using DirectoryContentsDisplayComponent::DirectoryContentsDisplayComponent;
        int getNumSelectedFiles() const override { return 0; }
        juce::File getSelectedFile (int) const override { return {}; }
        void deselectAllFiles() override {}
        void scrollToTop() override {}
        void setSelectedFile (const juce::File&) override {}
    } list (contents);
    list.setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::white);

    // 200 characters, far wider than any row.
    const juce::String longName = juce::String::repeatedString ("HHHH ", 40);

    // Ink right of 70 % (420 of 600 pixels) only for a folder; a narrow list uses its width.
    struct Case { int width; bool isDirectory; bool inkBeyondCut; };
    for (auto c : { Case { 600, false, false }, Case { 600, true, true }, Case { 440, false, true } })
    {
        Canvas canvas (c.width, 18);
        look.drawFileBrowserRow (canvas.g, c.width, 18, {}, longName, nullptr, {}, {},
                                 c.isDirectory, false, 0, list);
        // The cut is always 420, 70 % of 600. At width 440 the list uses its own width, so ink
        // runs past 422.
        const int cut = juce::roundToInt (600 * 0.7);
        // Looks from two pixels past the cut to the row's right end.
        const int beyond = canvas.brightest ({ cut + 2, 0, c.width - cut - 2, 18 });
        EXPECT_EQ (beyond > 0x80, c.inkBeyondCut) << c.width << (c.isDirectory ? " folder" : " file");
        // Every row must show text early on, between x 22 and 122.
        EXPECT_GT (canvas.brightest ({ 22, 0, 100, 18 }), 0x80);
    }
}
