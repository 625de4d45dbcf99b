#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Extensions Manager overlay.
class Extensions_Container_Class : public juce::Component
{
public:
    Extensions_Container_Class() = default;
};
