#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace Alerts
{
    // The framework's alert without icon, shown without waiting; nothing when no window can be shown.
    // Given a window (the editor), the alert is attached to it and goes with it.
    void showAsync (const juce::String& title, const juce::String& message, const juce::String& button = {},
                    juce::Component* attachedTo = nullptr);

    // Sees every alert raised, with or without a display, on the thread that raised it.
    // Tests watch alerts here; the plug-in itself sets none. An empty function stops watching.
    using Watcher = std::function<void (const juce::String& title, const juce::String& message)>;
    void setWatcher (Watcher watcher);
}
