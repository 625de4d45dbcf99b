/*
 * Checks the images embedded in the binary: each named resource exists, decodes, and has its
 * expected width, height and alpha channel; then, for some captions, that the top-left pixel has
 * the background colour and that at least one pixel has exactly the ink colour.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

namespace
{
    // One row of expectations for each resource name.
    struct EmbeddedImage
    {
        const char* name;
        int width, height;
        bool hasAlpha;
    };

    const EmbeddedImage embeddedImages[] = {
        { "tab_browser_current_png", 53, 20, false }, { "tab_browser_other_png", 53, 20, false },
        { "tab_browser_hover_png", 53, 20, false },   { "tab_filters_current_png", 53, 20, false },
        { "tab_filters_other_png", 53, 20, false },   { "tab_filters_hover_png", 53, 20, false },
        { "folder_png", 32, 32, true },               { "search_caption_png", 41, 20, false },
        { "logo_png", 119, 24, true },
        { "play_png", 20, 20, false },  { "play_on_png", 20, 20, false },
        { "pause_png", 20, 20, false }, { "pause_on_png", 20, 20, false },
        { "stop_png", 20, 20, false },  { "stop_on_png", 20, 20, false },
        { "loop_png", 20, 20, false },  { "loop_on_png", 20, 20, false },
        { "lock_png", 20, 20, false },  { "lock_on_png", 20, 20, false },
        { "keyboard_png", 20, 20, false },
        { "settings_normal_png", 69, 20, true }, { "settings_over_png", 69, 20, true },
    };
}

// Every image the windows look up by name is embedded, decodes, and has the size the layouts expect.
TEST (EmbeddedImages, DecodeAtTheirSizes)
{
    for (auto& expected : embeddedImages)
    {
        SCOPED_TRACE (expected.name);
        int size = 0;
        auto* data = BinaryData::getNamedResource (expected.name, size);
        // An ASSERT ends the whole test, so the images after a missing one are not checked in that
        // run.
        ASSERT_NE (data, nullptr);

        auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
        // Tells PNGs decoded with transparency from opaque ones.
        EXPECT_EQ (image.hasAlphaChannel(), expected.hasAlpha);
    }
}

// The captions are drawn in the palette: whitesmoke or grey ink on 0x151515 or black.
TEST (EmbeddedImages, TabCaptionsUseThePalette)
{
    struct Case { const char* name; juce::uint32 background; juce::uint32 ink; };
    const Case cases[] = {
        { "tab_browser_current_png", 0xff151515, 0xfff5f5f5 },
        { "tab_browser_other_png", 0xff000000, 0xff7f7f7f },
        { "tab_filters_hover_png", 0xff000000, 0xfff5f5f5 },
        { "search_caption_png", 0xff000000, 0xff7f7f7f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        auto* data = BinaryData::getNamedResource (c.name, size);
        auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid());

        // The top-left pixel stands for the background; comparing full ARGB values also requires
        // it to be opaque.
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), c.background);
        bool inkFound = false;
        // Antialiased edge pixels do not match exactly, but a caption must have at least one pixel
        // in pure ink; the scan stops at the first match.
        for (int y = 0; y < image.getHeight() && ! inkFound; ++y)
            for (int x = 0; x < image.getWidth() && ! inkFound; ++x)
                inkFound = image.getPixelAt (x, y).getARGB() == c.ink;
        EXPECT_TRUE (inkFound);
    }
}
