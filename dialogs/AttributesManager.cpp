/*
 * Builds the Attributes Manager dialog by placing the attributes window inside a veiled container.
 */
#include "dialogs/AttributesManager.h"

AttributesWindow_Container_Class::AttributesWindow_Container_Class (const juce::String&, SablecordAudioProcessor* processor)
    : VeiledDialogContainer (windowWidth, windowHeight),
      attributesWindow (processor, this)
{
    holdInnerWindow (attributesWindow);
}
