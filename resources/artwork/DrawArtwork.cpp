// Draws the window's embedded images and writes them as PNG files into the folder given
// on the command line (normally resources/). Run it by hand after changing a drawing and
// commit the PNGs; the plug-in build only embeds the files.

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace
{
    using namespace juce;

    const Colour whitesmoke { 0xfff5f5f5 };
    const Colour lightgrey { 0xffd3d3d3 };
    const Colour dimGrey { 0xff969696 };
    const Colour captionGrey { 0xff7f7f7f };
    const Colour aliceblue { 0xfff0f8ff };
    const Colour tabFront { 0xff151515 };
    const Colour onBackground { 0xff1e1e1e };

    // Liberation Sans ships with fonts-liberation; never name a family that is missing.
    const char* const typefaceName = "Liberation Sans";

    Font captionFont (float height, bool bold)
    {
        // Every caption uses the one checked family; only the height and weight vary.
        return Font (typefaceName, height, bold ? Font::bold : Font::plain);
    }

    // A single line of text squeezed horizontally when it does not fit the width.
    void drawSqueezedText (Graphics& g, const String& text, Rectangle<float> area, Font font,
                           Justification just = Justification::centred)
    {
        auto natural = font.getStringWidthFloat (text);
        // Only narrows, never widens: text 60 pixels wide in a 51-pixel area gets a horizontal
        // scale of 0.85.
        if (natural > area.getWidth())
            font.setHorizontalScale (area.getWidth() / natural);

        g.setFont (font);
        // No ellipsis: the squeeze above is what makes the whole text fit.
        g.drawText (text, area, just, false);
    }

    // Every image written, for the enlarged contact sheet.
    Array<Image> drawn;

    bool writePng (const File& folder, const String& name, const Image& image)
    {
        // Recorded before writing, so an image whose write fails still shows on the contact sheet.
        drawn.add (image);
        auto file = folder.getChildFile (name);
        // FileOutputStream appends to an existing file, so the old PNG is removed first or the new
        // data would land after it.
        file.deleteFile();
        FileOutputStream out (file);
        PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }

        std::cout << file.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight() << "\n";
        return true;
    }

    Image draw (Image::PixelFormat format, int w, int h, Colour background,
                const std::function<void (Graphics&, Rectangle<float>)>& painter)
    {
        // The image starts cleared: black for RGB, fully transparent for ARGB.
        Image image (format, w, h, true);
        Graphics g (image);
        // Transparent backgrounds skip the fill, leaving ARGB images clear around the drawing.
        if (! background.isTransparent())
            g.fillAll (background);
        painter (g, image.getBounds().toFloat());
        return image;
    }

    Image tabCaption (const String& text, Colour ink, Colour background)
    {
        return draw (Image::RGB, 53, 20, background, [&] (Graphics& g, Rectangle<float> r)
        {
            // Capitals about 11 pixels high.
            g.setColour (ink);
            drawSqueezedText (g, text, r.reduced (1.0f, 0.0f), captionFont (17.0f, true));
        });
    }

    Path folderShape (Rectangle<float> r)
    {
        Path p;
        // The body starts 22% down; the tab spans 8% to 38% of the height and 42% of the width, so
        // the two overlap and fill as one shape.
        auto body = r.withTrimmedTop (r.getHeight() * 0.22f);
        auto tab = Rectangle<float> (r.getX(), r.getY() + r.getHeight() * 0.08f,
                                     r.getWidth() * 0.42f, r.getHeight() * 0.3f);
        p.addRoundedRectangle (tab, 2.0f);
        p.addRoundedRectangle (body, 2.5f);
        return p;
    }

    //==============================================================================
    // Player symbols, drawn into a 20 x 20 square.
    using Symbol = std::function<void (Graphics&, Rectangle<float>)>;

    void playSymbol (Graphics& g, Rectangle<float> r)
    {
        auto a = r.reduced (5.5f, 4.5f);
        Path p;
        // In the 20-pixel square the area is x 5.5 to 14.5, y 4.5 to 15.5; the triangle runs from
        // x 6.5 to its tip at x 15.5, y 10, one pixel right of the area.
        p.addTriangle (a.getX() + 1.0f, a.getY(), a.getX() + 1.0f, a.getBottom(), a.getRight() + 1.0f, a.getCentreY());
        g.fillPath (p);
    }

    void pauseSymbol (Graphics& g, Rectangle<float> r)
    {
        auto a = r.reduced (5.0f, 5.0f);
        // Two 3.5-pixel bars at the edges of the 10-pixel area (x 5 to 8.5 and 11.5 to 15),
        // leaving a 3-pixel gap.
        g.fillRect (a.withWidth (3.5f));
        g.fillRect (a.withLeft (a.getRight() - 3.5f));
    }

    void stopSymbol (Graphics& g, Rectangle<float> r)
    {
        // A 9 by 9 square from 5.5 to 14.5.
        g.fillRect (r.reduced (5.5f));
    }

    void loopSymbol (Graphics& g, Rectangle<float> r)
    {
        // The ring is 12 by 8 pixels (x 4 to 16, y 6 to 14) with 3.5-pixel corners.
        auto a = r.reduced (4.0f, 6.0f);
        Path ring;
        ring.addRoundedRectangle (a, 3.5f);
        g.strokePath (ring, PathStrokeType (1.6f));

        // A gap with an arrow head on the top edge shows the direction.
        Path head;
        auto x = a.getCentreX() + 1.0f, y = a.getY();
        // With x 11 and y 6 the head runs from x 9.5 to a tip at 13.5, pointing right and
        // straddling the top edge.
        head.addTriangle (x - 1.5f, y - 3.0f, x - 1.5f, y + 3.0f, x + 2.5f, y);
        g.fillPath (head);
    }

    void lockSymbol (Graphics& g, Rectangle<float> r)
    {
        // The body spans x 5 to 15 and y 9 to 16.5; the shackle is drawn from its top edge.
        auto body = Rectangle<float> (r.getCentreX() - 5.0f, r.getY() + 9.0f, 10.0f, 7.5f);
        g.fillRoundedRectangle (body, 1.0f);

        Path shackle;
        // JUCE measures angles clockwise from twelve o'clock, so -halfPi to halfPi sweeps over the
        // top from left (x 6.8) to right (x 13.2).
        shackle.addCentredArc (r.getCentreX(), body.getY(), 3.2f, 4.0f, 0.0f,
                               -MathConstants<float>::halfPi, MathConstants<float>::halfPi, true);
        shackle.lineTo (r.getCentreX() + 3.2f, body.getY());
        shackle.startNewSubPath (r.getCentreX() - 3.2f, body.getY());
        shackle.lineTo (r.getCentreX() - 3.2f, body.getY() - 0.01f);
        g.strokePath (shackle, PathStrokeType (1.6f));
    }

    void keyboardSymbol (Graphics& g, Rectangle<float> r)
    {
        // Fixed coordinates for the 20-pixel square, so r is not needed.
        auto a = Rectangle<float> (3.0f, 5.0f, 14.0f, 10.0f);
        g.drawRect (a, 1.0f);
        for (int i = 1; i < 4; ++i)
            g.fillRect (a.getX() + 3.5f * (float) i - 0.5f, a.getY(), 1.0f, a.getHeight());

        for (auto x : { 5.5f, 9.0f, 12.5f })
            g.fillRect (x - 0.25f, a.getY(), 2.0f, 5.5f);
        ignoreUnused (r);
    }

    Image playerIcon (const Symbol& symbol, bool on)
    {
        // Off icons are dim grey on black; on icons are whitesmoke on a lighter ground with a
        // faint outline.
        return draw (Image::RGB, 20, 20, on ? onBackground : Colours::black, [&] (Graphics& g, Rectangle<float> r)
        {
            if (on)
            {
                g.setColour (aliceblue.withAlpha ((uint8) 0x4c));
                // The half-pixel inset puts the 1-pixel line on pixel centres so it stays sharp.
                g.drawRect (r.reduced (0.5f), 1.0f);
            }

            g.setColour (on ? whitesmoke : dimGrey);
            symbol (g, r);
        });
    }

    void gear (Graphics& g, Point<float> centre, float outer, float inner, float hole)
    {
        Path p;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i)
        {
            auto radius = (i % 2 == 0) ? outer : inner;
            for (int k = 0; k < 2; ++k)
            {
                // Sixteen segments alternate between outer and inner radius; each adds points at
                // its start and almost at its end (0.999), so tooth tops and gaps are flat arcs
                // joined by radial edges, e.g. segment 0 covers 0 to about 22.5 degrees.
                auto angle = MathConstants<float>::twoPi * ((float) i + (float) k * 0.999f) / (float) (teeth * 2);
                auto pt = centre.getPointOnCircumference (radius, angle);
                if (i == 0 && k == 0)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
            }
        }
        p.closeSubPath();
        p.addEllipse (centre.x - hole, centre.y - hole, hole * 2.0f, hole * 2.0f);
        // Even-odd filling makes the added circle a hole instead of filling it.
        p.setUsingNonZeroWinding (false);
        g.fillPath (p);
    }

    Image settingsImage (Colour ink)
    {
        return draw (Image::ARGB, 69, 20, Colours::transparentBlack, [&] (Graphics& g, Rectangle<float> r)
        {
            g.setColour (ink);
            // Centre x 9 with outer radius 7 reaches x 16, just short of the text, which starts at
            // x 18.
            gear (g, { 9.0f, 10.0f }, 7.0f, 5.0f, 2.2f);
            drawSqueezedText (g, "SETTINGS", r.withTrimmedLeft (18.0f).withTrimmedRight (1.0f),
                              captionFont (14.0f, true), Justification::centredLeft);
        });
    }

    Image logoImage()
    {
        return draw (Image::ARGB, 119, 24, Colours::transparentBlack, [&] (Graphics& g, Rectangle<float> r)
        {
            // A small waveform mark, then the name.
            const float bars[] = { 4.0f, 9.0f, 15.0f, 7.0f, 12.0f, 5.0f };
            float x = 2.0f;
            // Six 2-pixel bars a pixel apart, from x 2 to 19, each centred on y 12, so the tallest
            // spans y 4.5 to 19.5.
            for (auto h : bars)
            {
                g.setColour (aliceblue.withAlpha (0.85f));
                g.fillRect (x, 12.0f - h * 0.5f, 2.0f, h);
                x += 3.0f;
            }

            // The name ends short of the image's right edge: the version text sits just after it.
            g.setColour (lightgrey);
            drawSqueezedText (g, "Larkspindleton", r.withTrimmedLeft (21.0f).withTrimmedRight (13.0f),
                              captionFont (16.0f, true), Justification::centredLeft);
        });
    }
}

namespace
{
    // All images enlarged six times on a mid-grey ground, to judge them by eye.
    bool writeSheet (const File& file)
    {
        // Each image is enlarged six times, and four cells make a row.
        const int scale = 6, gap = 8, columns = 4;
        int cellW = 0, cellH = 0;
        for (auto& image : drawn)
        {
            // Cells take the widest and tallest enlarged image: the 119 by 24 logo gives 714 wide
            // and the 32 by 32 folder 192 high.
            cellW = jmax (cellW, image.getWidth() * scale);
            cellH = jmax (cellH, image.getHeight() * scale);
        }

        // Rounds up: 22 images make 6 rows, giving a sheet of 4 × 722 + 8 = 2896 by 6 × 200 + 8 =
        // 1208 pixels.
        const int rows = (drawn.size() + columns - 1) / columns;
        Image sheet (Image::RGB, columns * (cellW + gap) + gap, rows * (cellH + gap) + gap, true);
        Graphics g (sheet);
        g.fillAll (Colour (0xff404040));

        for (int i = 0; i < drawn.size(); ++i)
        {
            auto& image = drawn.getReference (i);
            // Low quality uses nearest-neighbour scaling, so each source pixel shows as a sharp 6
            // by 6 block.
            g.setImageResamplingQuality (Graphics::lowResamplingQuality);
            g.drawImage (image, gap + (i % columns) * (cellW + gap), gap + (i / columns) * (cellH + gap),
                         image.getWidth() * scale, image.getHeight() * scale,
                         0, 0, image.getWidth(), image.getHeight());
        }

        // The sheet goes through writePng too, which appends it to drawn only after it has been
        // drawn.
        return writePng (file.getParentDirectory(), file.getFileName(), sheet);
    }
}

int main (int argc, char** argv)
{
    // Exit status 2 for wrong usage, 1 for a missing font or a failed write.
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <resources folder> [contact sheet.png]\n";
        return 2;
    }

    // Checked before drawing so no image is made with a substitute font.
    if (! Font::findAllTypefaceNames().contains (typefaceName))
    {
        std::cerr << typefaceName << " is not installed (fonts-liberation)\n";
        return 1;
    }

    // A relative argument is taken from the working directory; the result of createDirectory is
    // not checked, and a write into a missing folder is reported by writePng instead.
    File folder (File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    // Each result is combined with &=, so a failed write does not stop the others and the exit
    // status reports any failure.
    bool ok = true;

    struct Tab { const char* name; const char* caption; };
    for (auto tab : { Tab { "browser", "BROWSER" }, Tab { "filters", "FILTERS" } })
    {
        ok &= writePng (folder, String ("tab_") + tab.name + "_current.png", tabCaption (tab.caption, whitesmoke, tabFront));
        ok &= writePng (folder, String ("tab_") + tab.name + "_other.png", tabCaption (tab.caption, captionGrey, Colours::black));
        ok &= writePng (folder, String ("tab_") + tab.name + "_hover.png", tabCaption (tab.caption, whitesmoke, Colours::black));
    }

    ok &= writePng (folder, "folder.png", draw (Image::ARGB, 32, 32, Colours::transparentBlack, [] (Graphics& g, Rectangle<float> r)
    {
        g.setColour (whitesmoke);
        g.fillPath (folderShape (r.reduced (2.0f, 4.0f)));
    }));

    ok &= writePng (folder, "search_caption.png", draw (Image::RGB, 41, 20, Colours::black, [] (Graphics& g, Rectangle<float> r)
    {
        g.setColour (captionGrey);
        drawSqueezedText (g, "SEARCH", r.reduced (1.0f, 0.0f), captionFont (14.0f, true));
    }));

    ok &= writePng (folder, "logo.png", logoImage());

    struct Icon { const char* name; Symbol symbol; };
    // Each symbol is written twice, plain and "_on"; the keyboard below only has the plain
    // version.
    for (auto& icon : { Icon { "play", playSymbol }, Icon { "pause", pauseSymbol }, Icon { "stop", stopSymbol },
                        Icon { "loop", loopSymbol }, Icon { "lock", lockSymbol } })
    {
        ok &= writePng (folder, String (icon.name) + ".png", playerIcon (icon.symbol, false));
        ok &= writePng (folder, String (icon.name) + "_on.png", playerIcon (icon.symbol, true));
    }
    ok &= writePng (folder, "keyboard.png", playerIcon (keyboardSymbol, false));

    ok &= writePng (folder, "settings_normal.png", settingsImage (captionGrey));
    ok &= writePng (folder, "settings_over.png", settingsImage (Colours::white));

    // Written last so that the sheet shows every image drawn before it.
    if (argc == 3)
        ok &= writeSheet (File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    return ok ? 0 : 1;
}
