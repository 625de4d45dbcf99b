#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the editor and everything in it.
class myLookAndFeelClass : public juce::LookAndFeel_V4
{
public:
    myLookAndFeelClass() = default;
};
