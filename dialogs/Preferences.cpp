#include "dialogs/Preferences.h"

Preferences_Class::Preferences_Class (const juce::String&, SablecordAudioProcessor*)
    : VeiledDialogContainer (windowWidth, windowHeight)
{
    holdInnerWindow (preferencesWindow);
}
