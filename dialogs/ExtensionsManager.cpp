#include "dialogs/ExtensionsManager.h"

Extensions_Container_Class::Extensions_Container_Class (const juce::String&, SablecordAudioProcessor*)
    : VeiledDialogContainer (windowWidth, windowHeight)
{
    holdInnerWindow (extensionsWindow);
}
