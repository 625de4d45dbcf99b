#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The message overlay: a title, a message and up to three buttons over the editor.
class MessageClass : public juce::Component
{
public:
    MessageClass() = default;
};
