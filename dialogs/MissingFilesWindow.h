#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The missing-files overlay.
class SearchFiles_Container_Class : public juce::Component
{
public:
    SearchFiles_Container_Class() = default;
};
