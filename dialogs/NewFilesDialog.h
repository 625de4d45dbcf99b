#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "Adding new files" dialog overlay.
class NewFiles_Container_Class : public juce::Component
{
public:
    NewFiles_Container_Class() = default;
};
