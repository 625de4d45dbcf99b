#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Writes the tip of the component under the mouse into the editor's status bar.
class myTooltip : public juce::Component
{
public:
    myTooltip() = default;
};
