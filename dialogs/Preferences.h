#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Preferences overlay.
class Preferences_Class : public juce::Component
{
public:
    Preferences_Class() = default;
};
