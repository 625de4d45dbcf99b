#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class SablecordAudioProcessor;

namespace Alerts
{
    // A notice for the user, without waiting: shown in the owner's editor through the message
    // overlay, held until an editor is on screen (see SablecordAudioProcessor::showNotice).
    void showAsync (SablecordAudioProcessor& owner, const juce::String& title, const juce::String& message,
                    const juce::String& button = {});

    // Sees every alert raised, with or without a display, on the thread that raised it.
    // Tests watch alerts here; the plug-in itself sets none. An empty function stops watching.
    using Watcher = std::function<void (const juce::String& title, const juce::String& message)>;
    void setWatcher (Watcher watcher);
}
