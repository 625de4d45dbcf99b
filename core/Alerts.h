#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace Alerts
{
    // The framework's alert without icon, shown without waiting; nothing when no window can be shown.
    void showAsync (const juce::String& title, const juce::String& message, const juce::String& button = {});

    // Sees every alert raised, with or without a display, on the thread that raised it.
    // Tests watch alerts here; the plug-in itself sets none. An empty function stops watching.
    using Watcher = std::function<void (const juce::String& title, const juce::String& message)>;
    void setWatcher (Watcher watcher);
}
