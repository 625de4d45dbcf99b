/*
 * Restyles the framework's stock widgets for the editor by overriding LookAndFeel_V4's drawing,
 * font and layout hooks, grouped by kind of widget, so components using it need no painting of
 * their own. Beside those hooks it publishes a palette of packed ARGB constants and small static
 * helpers, which panels that paint themselves call without an instance, as the main panel does for
 * its table and header colours. Two further static functions draw shared backgrounds from the same
 * palette. The object owns one drawable and cannot be copied.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The look of the editor and everything in it: a dark, nearly monochrome scheme with
// lightgrey lines and text, whitesmoke for emphasis and translucent aliceblue highlights.
class myLookAndFeelClass : public juce::LookAndFeel_V4
{
public:
    myLookAndFeelClass();
    // Virtual through the base, so deleting it through a juce::LookAndFeel pointer still runs it
    // and frees documentImage.
    ~myLookAndFeelClass() override;

    // The palette shared with the panels that paint themselves.
    static constexpr juce::uint32 lightgrey = 0xffd3d3d3;
    // Opaque; the main panel makes it the table header's text colour.
    static constexpr juce::uint32 whitesmoke = 0xfff5f5f5;
    // Opaque as stored; highlight() builds the translucent highlight from it by replacing the
    // alpha.
    static constexpr juce::uint32 aliceblue = 0xfff0f8ff;
    // Opaque, with each channel at 0x0d, that is 13 of 255.
    static constexpr juce::uint32 nearBlack = 0xff0d0d0d;
    // Opaque, with 150 per channel against lightgrey's 211, so it reads as a dimmer grey on the
    // dark ground.
    static constexpr juce::uint32 dimLightgrey = 0xff969696;
    // Unlike the others its top byte is not 0xff: alpha 0x33 is 51 of 255, about 20% opaque, so it
    // only tints what lies beneath.
    static constexpr juce::uint32 brightLightgrey = 0x33dbdbdb;
    // 0x4c is 76 of 255, roughly 30% opacity; as a uint8 it picks withAlpha's byte overload, not
    // the 0 to 1 float one.
    static constexpr juce::uint8 highlightAlpha = 0x4c;

    // Wraps a packed constant as a juce::Colour; the top byte is alpha, then red, green and blue.
    static juce::Colour colour (juce::uint32 argb) { return juce::Colour (argb); }
    // withAlpha replaces the alpha rather than scaling it: lightgreyAt (25) gives 25 of 255, about
    // 10% opaque, which the main panel uses for the table background and header outline.
    static juce::Colour lightgreyAt (juce::uint8 alpha) { return juce::Colour (lightgrey).withAlpha (alpha); }
    // Builds a new Colour on each call: aliceblue with its alpha replaced by highlightAlpha.
    static juce::Colour highlight() { return juce::Colour (aliceblue).withAlpha (highlightAlpha); }

    // The faint grey glow behind the editor and the dialogs, fading to black at `edge`.
    static juce::ColourGradient glow (juce::Point<float> centre, juce::Point<float> edge);

    // The ground of the two managers' windows (360 wide): a frame, black, the glow from the middle
    // of the component, the band behind the two buttons and, while the add dialog is open, its panel.
    static void paintManagerGround (juce::Graphics&, const juce::Component&, int drawnHeight, bool dialogOpen);

    //==============================================================================
    // Scrollbars
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isHighlighted, bool isDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isHighlighted, bool isDown) override;

    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // File browser rows
    const juce::Drawable* getDefaultDocumentFileImage() override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;

    // Tree views
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Labels
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Tabbed button bars
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&,
                             bool isMouseOver, bool isMouseDown) override;

    // Property panels
    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen,
                                         int width, int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    // Table headers
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    // The framework's stretchable-layout resizer bars
    void drawStretchableLayoutResizerBar (juce::Graphics&, int width, int height, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;

    // Public and owned here: the drawable is destroyed with the look-and-feel, so no pointer to it
    // may be kept past that.
    std::unique_ptr<juce::Drawable> documentImage;

private:
    // Deletes the copy constructor and copy assignment; in debug builds the leak detector reports
    // any instance still alive at shutdown.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myLookAndFeelClass)
};
