/*
 * Builds the adding dialog around the new-files table, sized to that table's dialog size, and
 * opens it for the processor through openVeiledDialog with newFilesWindow.
 */
#include "dialogs/NewFilesDialog.h"
#include "core/PluginProcessor.h"

NewFiles_Container_Class::NewFiles_Container_Class (const juce::String&, SablecordAudioProcessor* processor)
    : VeiledDialogContainer (NewFilesTableClass::dialogWidth, NewFilesTableClass::dialogHeight),
      newFilesTable (processor, this)
{
    holdInnerWindow (newFilesTable);
}

NewFiles_Container_Class* SablecordAudioProcessor::openNewFilesDialog (const juce::String& title)
{
    return openVeiledDialog (*this, newFilesWindow, title);
}
