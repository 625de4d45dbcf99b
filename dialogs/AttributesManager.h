#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Attributes Manager overlay.
class AttributesWindow_Container_Class : public juce::Component
{
public:
    AttributesWindow_Container_Class() = default;
};
