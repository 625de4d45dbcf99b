#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Alerts
{
    // The framework's alert without icon, shown without waiting; nothing when no window can be shown.
    void showAsync (const juce::String& title, const juce::String& message, const juce::String& button = {});
}
