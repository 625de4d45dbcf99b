/*
 * readWindow grabs a window's image from the X server and unpacks each pixel into three RGB bytes;
 * writePng writes such a reading as an 8-bit RGB PNG through libpng. Comparing two readings with
 * operator== shows whether the window's content changed between them. A window that is not
 * viewable gives empty pixels, which writePng refuses.
 */
#pragma once

// A picture of a window on the test's X server, as the server holds it, written as a PNG file to
// look at (host tests have no framework to do it).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testhost
{
    // The window's pixels as rows of RGB bytes; empty when they could not be read.
    struct WindowPixels
    {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;

        bool operator== (const WindowPixels& other) const
        {
            return width == other.width && height == other.height && rgb == other.rgb;
        }
    };

    inline WindowPixels readWindow (Display* display, Window window)
    {
        WindowPixels pixels;
        XWindowAttributes attributes;

        // XGetImage fails on a window that is not viewable, so the map state is checked first.
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return pixels;

        auto* image = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                                 AllPlanes, ZPixmap);

        if (image == nullptr)
            return pixels;

        pixels.width = attributes.width;
        pixels.height = attributes.height;
        // Three bytes per pixel: a 1100 x 700 window needs 2,310,000.
        pixels.rgb.reserve ((size_t) (pixels.width * pixels.height * 3));

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto p = XGetPixel (image, x, y);
                // The shifts expect red in bits 16 to 23 and green in 8 to 15: pixel 0x336699
                // gives 0x33, 0x66, 0x99.
                pixels.rgb.push_back ((unsigned char) ((p & image->red_mask) >> 16));
                pixels.rgb.push_back ((unsigned char) ((p & image->green_mask) >> 8));
                pixels.rgb.push_back ((unsigned char) (p & image->blue_mask));
            }
        }

        XDestroyImage (image);
        return pixels;
    }

    inline bool writePng (const WindowPixels& pixels, const std::string& path)
    {
        if (pixels.width <= 0 || pixels.height <= 0)
            return false;

        auto* file = std::fopen (path.c_str(), "wb");

        if (file == nullptr)
            return false;

        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
        bool written = false;

        // A libpng error jumps back here with a non-zero result, leaving written false; the
        // cleanup below runs in both cases.
        if (info != nullptr && setjmp (png_jmpbuf (png)) == 0)
        {
            png_init_io (png, file);
            png_set_IHDR (png, info, (png_uint_32) pixels.width, (png_uint_32) pixels.height, 8, PNG_COLOR_TYPE_RGB,
                          PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info (png, info);

            for (int y = 0; y < pixels.height; ++y)
                png_write_row (png, pixels.rgb.data() + (size_t) (y * pixels.width * 3));

            png_write_end (png, nullptr);
            written = true;
        }

        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return written;
    }
}
