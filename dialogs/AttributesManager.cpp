#include "dialogs/AttributesManager.h"

AttributesWindow_Container_Class::AttributesWindow_Container_Class (const juce::String&, SablecordAudioProcessor*)
    : VeiledDialogContainer (windowWidth, windowHeight)
{
    holdInnerWindow (attributesWindow);
}
