#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A horizontal splitter the user drags up and down: item 1 of its owner's vertical layout,
// moving the boundary between items 0 and 2. It draws itself (light while used, else black).
//
// The owner adds it as a child, keeps item 1 of its layout for it and lays the items out
// again in its resized(), which the bar calls after every move.
class myStretchableLayoutResizerBar : public juce::Component
{
public:
    explicit myStretchableLayoutResizerBar (juce::StretchableLayoutManager* layout);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::StretchableLayoutManager* layout;
    int itemIndex = 1;
    int mouseDownPos = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myStretchableLayoutResizerBar)
};
