#pragma once

#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The Preferences dialog over the editor.
class Preferences_Class : public VeiledDialogContainer
{
public:
    Preferences_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = 500, windowHeight = 260;

    // The preferences' window; empty until the preferences themselves exist.
    juce::Component preferencesWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preferences_Class)
};
