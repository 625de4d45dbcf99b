#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The veil and progress box shown over the editor while a background job runs.
class ProgressBarContainerClass : public juce::Component
{
public:
    ProgressBarContainerClass() = default;
};
