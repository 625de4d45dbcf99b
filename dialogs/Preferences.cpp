/*
 * Builds the Preferences dialog: a veil container sized and centred around its inner window.
 */
#include "dialogs/Preferences.h"

Preferences_Class::Preferences_Class (const juce::String&, SablecordAudioProcessor* processor)
    : VeiledDialogContainer (windowWidth, windowHeight),
      preferencesWindow (processor, this)
{
    holdInnerWindow (preferencesWindow);
}
