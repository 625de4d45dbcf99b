/*
 * Builds the Extensions Manager dialog by placing the file filter table inside a veiled container.
 */
#include "dialogs/ExtensionsManager.h"

Extensions_Container_Class::Extensions_Container_Class (const juce::String&, SablecordAudioProcessor* processor)
    : VeiledDialogContainer (windowWidth, windowHeight), fileFilterTable (processor, this)
{
    holdInnerWindow (fileFilterTable);
}
