/*
 * Declares the Preferences dialog; its container takes the inner window's fixed size, so the
 * centred PreferencesComponentClass gets exactly the area it paints.
 */
#pragma once

#include "dialogs/PreferencesComponent.h"
#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The Preferences dialog over the editor.
class Preferences_Class : public VeiledDialogContainer
{
public:
    Preferences_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = PreferencesComponentClass::windowWidth;
    static constexpr int windowHeight = PreferencesComponentClass::windowHeight;

    PreferencesComponentClass preferencesWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preferences_Class)
};
