/*
 * Draws the editor's own widgets in a dark scheme: flat buttons and tick boxes, thin scrollbars,
 * triangle markers, image captions for the two tabs, and property-panel sections with no label
 * column. Some buttons, labels and combo boxes are picked out by their component names, so
 * renaming one changes its look. Embedded images come through ImageCache. drawTreeviewPlusMinusBox
 * supplies the triangle that the popup menu, combo box and section headers also draw. glow and
 * paintManagerGround paint a separate framed ground of fixed width.
 */
#include "mainwindow/LookAndFeel.h"
#include "catalogue/ComposedText.h"

#include "BinaryData.h"

using namespace juce;

namespace
{
    // Decoded once; the cache keys the images by the data's address.
    Image embedded (const char* data, int size)
    {
        return ImageCache::getFromMemory (data, size);
    }

    struct TabCaptions
    {
        Image current, other, hover;
    };

    // Index 0 gets the browser images; every other index gets the filters images.
    TabCaptions captionsForTab (int index)
    {
        if (index == 0)
            return { embedded (BinaryData::tab_browser_current_png, BinaryData::tab_browser_current_pngSize),
                     embedded (BinaryData::tab_browser_other_png, BinaryData::tab_browser_other_pngSize),
                     embedded (BinaryData::tab_browser_hover_png, BinaryData::tab_browser_hover_pngSize) };

        return { embedded (BinaryData::tab_filters_current_png, BinaryData::tab_filters_current_pngSize),
                 embedded (BinaryData::tab_filters_other_png, BinaryData::tab_filters_other_pngSize),
                 embedded (BinaryData::tab_filters_hover_png, BinaryData::tab_filters_hover_pngSize) };
    }

    const Font plainFont (float height) { return Font (height); }
}

myLookAndFeelClass::myLookAndFeelClass()
{
    // The base built the dark scheme already; set it once more so every colour id is filled.
    setColourScheme (getDarkColourScheme());
}

myLookAndFeelClass::~myLookAndFeelClass() = default;

//==============================================================================
void myLookAndFeelClass::drawScrollbarButton (Graphics&, ScrollBar&, int, int, int, bool, bool, bool)
{
}

// The thumb is inset one pixel on each side, its length is thumbSize - 2 (never below zero), and
// the track itself is left unpainted.
void myLookAndFeelClass::drawScrollbar (Graphics& g, ScrollBar&, int x, int y, int width, int height,
                                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                        bool isMouseOver, bool)
{
    g.setColour (isMouseOver ? colour (brightLightgrey) : lightgreyAt (0x33));

    if (isScrollbarVertical)
        // A fixed width: the thumb reaches the bar's right edge on any bar width.
        g.fillRect (x + 1, thumbStartPosition + 1, 53, jmax (0, thumbSize - 2));
    else
        g.fillRect (thumbStartPosition + 1, y + 1, jmax (0, thumbSize - 2), jmax (0, height - 2));

    // width is unused because the vertical thumb has a fixed width.
    ignoreUnused (width);
}

//==============================================================================
void myLookAndFeelClass::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                               bool isHighlighted, bool isDown)
{
    // The AND/OR switch never lights for being toggled on, only while hovered or pressed; any
    // other toggled button stays lit.
    const bool isLogicalSwitch = button.getName() == "b_logicalOrAnd";
    const bool lit = (button.getToggleState() && ! isLogicalSwitch) || isHighlighted || isDown;
    const auto fill = lit ? highlight() : lightgreyAt (0);

    const Rectangle<float> area (0.5f, 0.5f,
                                 jmax (0.0f, (float) button.getWidth() - 1.0f),
                                 jmax (0.0f, (float) button.getHeight() - 1.0f));

    // A free-standing button gets a filled rectangle with a border, highlighted for the one named
    // "btnReset". A button connected on either side gets a filled and stroked outline path in the
    // plain border colour.
    if (! button.isConnectedOnLeft() && ! button.isConnectedOnRight())
    {
        g.setColour (fill);
        g.fillRect (area);
        g.setColour (button.getName() == "btnReset" ? highlight() : lightgreyAt (0x19));
        g.drawRect (area, 1.0f);
    }
    else
    {
        Path outline;
        outline.addRectangle (area);
        g.setColour (fill);
        g.fillPath (outline);
        g.setColour (lightgreyAt (0x19));
        g.strokePath (outline, PathStrokeType (1.0f));
    }
}

void myLookAndFeelClass::drawButtonText (Graphics& g, TextButton& button, bool isHighlighted, bool)
{
    if (button.getWidth() < 1)
        return;

    // The AND/OR switch's text stays dim even when toggled or hovered.
    const bool emphasised = (button.getToggleState() || isHighlighted) && button.getName() != "b_logicalOrAnd";

    // A caption that would be cut (it fits only when narrower than the button, as the fitted
    // text below decides) is set smaller instead ("SELECT" in 50 pixels), down to a height
    // that still reads. Captions that fit keep the font 15.
    auto font = plainFont (15.0f);
    // The width is measured on the trimmed caption.
    const auto width = font.getStringWidthFloat (button.getButtonText().trim());
    const auto room = (float) button.getWidth() - 4.0f;

    // Example: a 60-pixel caption in a 50-pixel button has 46 pixels of room, so the height
    // becomes 15 * 46 / 60 = 11.5. At 90 pixels the same formula gives about 7.7, which the floor
    // raises to 11.
    if (width >= (float) button.getWidth() && room > 0.0f)
        font.setHeight (jmax (11.0f, 15.0f * room / width));

    g.setFont (font);
    g.setColour (colour (emphasised ? whitesmoke : dimLightgrey));
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                      Justification::centred, 1);
}

void myLookAndFeelClass::drawToggleButton (Graphics& g, ToggleButton& button, bool isHighlighted, bool isDown)
{
    // The box is centred vertically, so in an 18-pixel button it starts at y 1.5; the caption
    // starts at x 25, to the right of the box.
    drawTickBox (g, button, 4.0f, (float) (button.getHeight() - 15) / 2.0f, 15.0f, 15.0f,
                 button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    // A disabled button draws its caption at half alpha.
    g.setColour (colour (lightgrey).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (plainFont (15.0f));
    g.drawFittedText (button.getButtonText(), 25, 0, button.getWidth() - 25, button.getHeight(),
                      Justification::centredLeft, 1);
}

// The given width and height are ignored: the outline is always 14 by 14, and a tick is an 8 by 8
// square inset 3 pixels.
void myLookAndFeelClass::drawTickBox (Graphics& g, Component& component, float x, float y, float, float,
                                      bool ticked, bool, bool, bool)
{
    g.setColour (component.findColour (ToggleButton::tickDisabledColourId));
    g.drawRect (Rectangle<float> (x, y, 14.0f, 14.0f), 0.5f);

    if (ticked)
    {
        g.setColour (colour (lightgrey));
        g.fillRect (Rectangle<float> (x + 3.0f, y + 3.0f, 8.0f, 8.0f));
    }
}

//==============================================================================
void myLookAndFeelClass::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor& editor)
{
    // Both text editor hooks keep the base class's drawing unchanged.
    LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
}

void myLookAndFeelClass::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
}

//==============================================================================
const Drawable* myLookAndFeelClass::getDefaultDocumentFileImage()
{
    // The framework's image is copied once and kept in documentImage, so the returned pointer
    // lives as long as this look; it stays null if the framework gives none.
    if (documentImage == nullptr)
        if (auto* frameworkImage = LookAndFeel_V4::getDefaultDocumentFileImage())
            documentImage = frameworkImage->createCopy();

    return documentImage.get();
}

void myLookAndFeelClass::drawFileBrowserRow (Graphics& g, int width, int height, const File&,
                                             const String& filename, Image* icon, const String&, const String&,
                                             bool isDirectory, bool isItemSelected, int,
                                             DirectoryContentsDisplayComponent& list)
{
    if (isItemSelected)
        g.fillAll (highlight());

    const Rectangle<int> iconArea (2, 2, 18, height - 4);
    const auto placement = RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize;

    // With a valid icon, folders still show the embedded folder image instead of it; without one,
    // the default folder or document drawable is used.
    if (icon != nullptr && icon->isValid())
    {
        auto image = isDirectory ? embedded (BinaryData::folder_png, BinaryData::folder_pngSize) : *icon;
        g.drawImageWithin (image, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(),
                           placement);
    }
    else if (auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        drawable->drawWithin (g, iconArea.toFloat(), placement, 1.0f);
    }

    // The text colour comes from the list when it is a component, otherwise from this look's own
    // colour.
    auto* listComponent = dynamic_cast<Component*> (&list);
    g.setColour (listComponent != nullptr ? listComponent->findColour (DirectoryContentsDisplayComponent::textColourId)
                                          : findColour (DirectoryContentsDisplayComponent::textColourId));
    g.setFont (plainFont (15.0f));

    // In a wide list a long file name stops at 70 % of the row, clear of where sizes would go.
    auto textRight = (! isDirectory && width > 450) ? roundToInt ((float) width * 0.7f) : width;
    // Example: a 600-wide row ends a file name at 420, leaving 398 pixels after the 22-pixel icon
    // column; folders and rows up to 450 wide use the full width.
    g.drawFittedText (composedtext::composed (filename), 22, 0, textRight - 22, height, Justification::centredLeft, 1);
}

//==============================================================================
void myLookAndFeelClass::drawTreeviewPlusMinusBox (Graphics& g, const Rectangle<float>& area,
                                                   Colour, bool isOpen, bool)
{
    Path triangle;
    // The unit triangle points down when open and right when closed. It is scaled into the area
    // less 2 pixels on each side and a quarter of the height at top and bottom, keeping its
    // proportions.
    if (isOpen)
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    else
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

    auto target = area.reduced (2.0f, area.getHeight() * 0.25f);
    g.setColour (colour (whitesmoke));
    g.fillPath (triangle, triangle.getTransformToScaleToFit (target, true));
}

//==============================================================================
void myLookAndFeelClass::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    // The background is a radial gradient from the centre to the corner, a translucent grey laid
    // over it, and a one-pixel border.
    g.setGradientFill (ColourGradient (colour (nearBlack), (float) (width / 2), (float) (height / 2),
                                       Colours::black, (float) width, (float) height, true));
    g.fillAll();
    g.fillAll (lightgreyAt (0x4c));
    g.setColour (lightgreyAt (0xcc));
    g.drawRect (0, 0, width, height, 1);
}

void myLookAndFeelClass::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                            bool hasSubMenu, const String& text, const String& shortcutKeyText,
                                            const Drawable* icon, const Colour* textColour)
{
    // A separator is a one-pixel line across the middle, 5 pixels in from each side, in the menu's
    // text colour at highlightAlpha.
    if (isSeparator)
    {
        g.setColour (findColour (PopupMenu::textColourId).withAlpha (highlightAlpha));
        g.fillRect (area.getX() + 5,
                    area.getY() + roundToInt ((float) area.getHeight() * 0.5f - 0.5f),
                    area.getWidth() - 10, 1);
        return;
    }

    auto r = area.reduced (1);

    // Only an active item takes the highlight; inactive items draw their text at half alpha.
    if (isHighlighted && isActive)
    {
        g.setColour (highlight());
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        auto base = textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId);
        g.setColour (base.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    const auto font = getPopupMenuFont();
    g.setFont (font);

    r.reduce (4, 0);
    // The left 15 pixels are kept for an icon or tick even when there is neither, so the texts
    // line up.
    auto iconArea = r.removeFromLeft (jmin (15, r.getWidth())).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // A tick shows as a small right-pointing triangle; keep the item's colour for the text.
        Graphics::ScopedSaveState state (g);
        // The triangle sits at a fixed spot near the item's top-left, not inside iconArea.
        drawTreeviewPlusMinusBox (g, { 4.0f, 3.0f, 15.0f, 15.0f }, {}, false, false);
    }

    if (hasSubMenu)
    {
        // The submenu arrow is a chevron 0.6 of the font's ascent high and 0.6 of that wide, taken
        // off the right of the text area.
        const auto arrowH = 0.6f * font.getAscent();
        const auto arrowW = arrowH * 0.6f;
        const auto x = (float) r.removeFromRight (roundToInt (arrowW)).getX();
        const auto halfH = (float) r.getCentreY();

        Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowW, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, PathStrokeType (2.0f));
    }

    // Three more pixels separate the text from the arrow side.
    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcut text is drawn right-aligned over the same area, at three quarters of the height
        // and slightly narrowed.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
    }
}

Font myLookAndFeelClass::getPopupMenuFont()
{
    return plainFont (15.0f);
}

//==============================================================================
void myLookAndFeelClass::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox& box)
{
    const auto background = box.findColour (ComboBox::backgroundColourId);
    // The fill stays as the box's background only when that equals lightgreyAt (0); any other
    // background becomes lightgreyAt (0x19), and the box named "name_RootCombo" is always black.
    auto fill = background == lightgreyAt (0) ? background : lightgreyAt (0x19);

    if (box.getName() == "name_RootCombo")
        fill = Colours::black;

    g.setColour (fill);
    g.fillRect (0, 0, width, height);

    // The down-pointing triangle sits in the right 20 pixels; positionComboBoxText keeps the text
    // 30 pixels clear of the right edge for it.
    drawTreeviewPlusMinusBox (g, { (float) width - 20.0f, 6.0f, 16.0f, (float) height - 10.0f }, {}, true, false);
}

Font myLookAndFeelClass::getComboBoxFont (ComboBox&)
{
    return plainFont (15.0f);
}

void myLookAndFeelClass::positionComboBoxText (ComboBox& box, Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void myLookAndFeelClass::drawLabel (Graphics& g, Label& label)
{
    g.fillAll (label.findColour (Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        g.setColour (colour (lightgrey));
        g.setFont (font);

        // Text starts 2 pixels in. The number of lines is the height divided by the font height,
        // at least one: 40 pixels with a 15-pixel font allow 2.
        const Rectangle<int> textArea (2, 0, label.getWidth() - 2, label.getHeight());
        // The font draws a combining accent as a box of its own: the composed form puts it on
        // its letter. Only the drawing: the label's text stays what it was given.
        g.drawFittedText (composedtext::composed (label.getText()), textArea, label.getJustificationType(),
                          jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        // The outline colour is set here for the drawRect below, at half alpha when the label is
        // disabled.
        g.setColour (label.findColour (Label::outlineColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds(), 1);
}

Font myLookAndFeelClass::getLabelFont (Label& label)
{
    // Labels named "ver" use 11, names containing "header" keep the label's own font, and all
    // others use 15.
    if (label.getName() == "ver")
        return plainFont (11.0f);

    if (label.getName().contains ("header"))
        return label.getFont();

    return plainFont (15.0f);
}

//==============================================================================
void myLookAndFeelClass::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    Path shape;
    // Shape, fill and caption run in that order, so the caption image is drawn over the filled
    // shape.
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);
    fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void myLookAndFeelClass::drawTabButtonText (TabBarButton& button, Graphics& g, bool isMouseOver, bool)
{
    const int index = button.getIndex();
    const auto captions = captionsForTab (index);
    // The first tab's image sits 2 pixels right and the others 2 pixels left, all 3 pixels down.
    const int x = index == 0 ? 2 : -2;
    const int y = 3;
    const bool front = button.isFrontTab();

    g.setOpacity (1.0f);
    // Hovering draws the hover image over a back tab; on the front tab it draws the current image
    // again.
    g.drawImageAt (front ? captions.current : captions.other, x, y);

    if (isMouseOver)
        g.drawImageAt (front ? captions.current : captions.hover, x, y);
}

void myLookAndFeelClass::createTabButtonShape (TabBarButton& button, Path& path, bool, bool)
{
    const auto active = button.getActiveArea();
    // The shape is a rectangle of the active area, 2.5 pixels short on the right and 1 pixel short
    // at the bottom.
    const auto right = (float) active.getWidth() - 2.5f;
    const auto bottom = (float) active.getHeight() - 1.0f;

    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (right, 0.0f);
    path.lineTo (right, bottom);
    path.lineTo (0.0f, bottom);
    path.closeSubPath();
}

void myLookAndFeelClass::fillTabButtonShape (TabBarButton& button, Graphics& g, const Path& path, bool, bool)
{
    // The front tab is filled lighter, the others black.
    g.setColour (button.isFrontTab() ? lightgreyAt (0x19) : Colours::black);
    g.fillPath (path);
}

//==============================================================================
void myLookAndFeelClass::drawPropertyPanelSectionHeader (Graphics& g, const String& name, bool isOpen,
                                                         int width, int)
{
    // An 11.7-pixel triangle at a fixed spot sits left of a bold underlined title that starts at x
    // 24 in the top 20 pixels.
    drawTreeviewPlusMinusBox (g, { 5.15f, 5.15f, 11.7f, 11.7f }, {}, isOpen, false);

    g.setColour (colour (whitesmoke));
    g.setFont (Font (16.0f, Font::bold | Font::underlined));
    g.drawText (name, Rectangle<float> (24.0f, 0.0f, (float) (width - 20), 20.0f), Justification::centredLeft, true);
}

void myLookAndFeelClass::drawPropertyComponentBackground (Graphics& g, int width, int, PropertyComponent& component)
{
    // Only the caption row: taller rows keep the panel's background below it.
    g.setColour (component.findColour (PropertyComponent::backgroundColourId));
    g.fillRect (0, 0, width, 18);
}

void myLookAndFeelClass::drawPropertyComponentLabel (Graphics&, int, int, PropertyComponent&)
{
    // The value rows carry their captions on their own buttons.
}

Rectangle<int> myLookAndFeelClass::getPropertyComponentContentPosition (PropertyComponent& component)
{
    // The content takes the whole width less one pixel, so rows have no label column.
    return { 0, 0, component.getWidth() - 1, component.getHeight() };
}

//==============================================================================
void myLookAndFeelClass::drawTableHeaderColumn (Graphics& g, TableHeaderComponent& header, const String& columnName,
                                                int, int width, int height, bool isMouseOver, bool isMouseDown,
                                                int columnFlags)
{
    if (isMouseOver || isMouseDown)
        g.fillAll (highlight());

    // The text area is inset 4 pixels on each side.
    Rectangle<int> area (4, 0, width - 8, height);

    const int sortFlags = TableHeaderComponent::sortedForwards | TableHeaderComponent::sortedBackwards;
    // A sorted column gets a triangle in a square of half the header height taken off the right,
    // pointing up (y -0.8) when sorted forwards and down when sorted backwards.
    if ((columnFlags & sortFlags) != 0)
    {
        Path arrow;
        arrow.addTriangle (0.0f, 0.0f,
                           0.5f, (columnFlags & TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f,
                           1.0f, 0.0f);
        g.setColour (colour (whitesmoke));
        g.fillPath (arrow, arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
    }

    g.setColour (header.findColour (TableHeaderComponent::textColourId));
    g.setFont (Font (13.0f, Font::bold));
    g.drawFittedText (columnName, area, Justification::centredLeft, 1);
}

//==============================================================================
void myLookAndFeelClass::drawStretchableLayoutResizerBar (Graphics& g, int, int, bool,
                                                          bool isMouseOver, bool isMouseDragging)
{
    // Nothing is drawn unless the bar is hovered or dragged.
    if (isMouseOver || isMouseDragging)
        g.fillAll (lightgreyAt (0x33));
}

//==============================================================================
juce::ColourGradient myLookAndFeelClass::glow (juce::Point<float> centre, juce::Point<float> edge)
{
    // The gradient is radial, from a near-black grey at the centre fading to black at the edge.
    return juce::ColourGradient (juce::Colour (0xff808080).withBrightness (0.05f), centre,
                                 juce::Colours::black, edge, true);
}

void myLookAndFeelClass::paintManagerGround (juce::Graphics& g, const juce::Component& window, int drawnHeight,
                                             bool dialogOpen)
{
    // Example with drawnHeight 500: the frame spans 0 to 500 with black inset 1, the glow covers
    // 431 rows from y 2, and the bottom strip sits at y 445, 50 high. With a dialog open, the area
    // above the strip, 435 rows from y 5, is covered too.
    constexpr int width = 360;

    g.setColour (lightgreyAt (0x99));
    g.drawRect (0, 0, width, drawnHeight, 1);
    g.setColour (juce::Colours::black);
    g.fillRect (1, 1, width - 2, drawnHeight - 2);

    const auto centreY = (float) (window.getHeight() / 2);
    // The gradient is centred on the window, not on the drawn ground, and reaches black at a sixth
    // of the window's width.
    g.setGradientFill (glow ({ (float) (window.getWidth() / 2), centreY }, { (float) (window.getWidth() / 6), centreY }));
    g.fillRect (2, 2, 346, drawnHeight - 69);

    g.setColour (lightgreyAt (25));
    g.fillRect (5, drawnHeight - 55, 350, 50);

    if (dialogOpen)
        g.fillRect (5, 5, 350, drawnHeight - 65);
}
