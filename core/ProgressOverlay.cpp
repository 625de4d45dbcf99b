/*
 * Draws a darkened veil over the whole component with a fixed box centred on it. The box paints
 * the owner's title and, while its progress value allows, a bar with a percentage. The container
 * only fills its background and keeps the box centred when resized, and the box reads the title
 * through its owner pointer on each paint. The bar's visibility, width and text come from three
 * static helpers, so they can be checked apart from painting.
 */
#include "core/ProgressOverlay.h"

#include <cmath>

namespace
{
    const juce::Colour lightgrey { 0xffd3d3d3 };
    const juce::Colour whitesmoke { 0xfff5f5f5 };
    constexpr float fontHeight = 18.0f;
}

ProgressBarContainerClass::ProgressBarContainerClass()
{
    // A starting value of 0.01 shows a bar from the first paint: showsBar accepts it and the fill
    // is 11 + floor(2.88) = 13 px wide.
    box.progress = 0.01;
    addAndMakeVisible (box);
}

void ProgressBarContainerClass::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xb3));
}

void ProgressBarContainerClass::resized()
{
    // The box keeps its fixed 370 × 150 size whatever the veil's size, and only its position
    // follows the veil.
    box.setBounds (getLocalBounds().withSizeKeepingCentre (boxWidth, boxHeight));
}

//==============================================================================
ProgressBarContainerClass::ProgressBarStateClass::ProgressBarStateClass (ProgressBarContainerClass& o)
    : owner (&o)
{
}

bool ProgressBarContainerClass::ProgressBarStateClass::showsBar (double p)
{
    // Zero, negative values and anything from 1.01 up hide the bar; exactly 1.0 still shows it, at
    // 100%.
    return p > 0.0 && p < 1.01;
}

int ProgressBarContainerClass::ProgressBarStateClass::barFillWidth (double p)
{
    // The fill starts at the bar's inner left edge, x = 11, and grows by 288 px over 0 to 1; for p
    // = 0.5 it is 11 + 144 = 155 px.
    return 11 + (int) std::floor (p * 288.0);
}

juce::String ProgressBarContainerClass::ProgressBarStateClass::percentText (double p)
{
    // Truncates rather than rounds, so 0.257 reads 25%.
    return juce::String ((int) std::floor (p * 100.0)) + "%";
}

void ProgressBarContainerClass::ProgressBarStateClass::paint (juce::Graphics& g)
{
    // The frame is narrower than the component, so it sits 25 px left of the veil's centre.
    g.setColour (lightgrey.withAlpha ((juce::uint8) 0x99));
    g.drawRect (0, 0, 320, 150, 1);

    // Layered back to front: the frame, a black fill inside it, then a faint panel inset by 5 px.
    g.setColour (juce::Colours::black);
    g.fillRect (1, 1, 318, 148);
    g.setColour (lightgrey.withAlpha ((juce::uint8) 0x19));
    g.fillRect (5, 5, 310, 140);

    g.setColour (whitesmoke);
    g.setFont (fontHeight);
    // The title is fitted into a 310 × 60 area on up to 5 lines.
    g.drawFittedText (owner != nullptr ? owner->title : juce::String(), 20, 20, 310, 60,
                      juce::Justification::centred, 5);

    // Read once so the check, the fill width and the percentage all use the same value during this
    // paint.
    auto shown = progress;

    if (! showsBar (shown))
        return;

    g.setColour (lightgrey.withAlpha ((juce::uint8) 0x99));
    g.drawRect (10, 60, 300, 30, 1);
    g.setColour (juce::Colours::black);
    g.fillRect (11, 61, 298, 28);
    g.setColour (lightgrey.withAlpha ((juce::uint8) 0x4c));
    g.fillRect (11, 61, barFillWidth (shown), 28);

    g.setColour (whitesmoke);
    g.drawFittedText (percentText (shown), 150, 65, 60, 24, juce::Justification::left, 1);
}
