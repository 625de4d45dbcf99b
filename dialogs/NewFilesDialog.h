/*
 * Declares the container that holds the new-files table as a member, so the table lives and dies
 * with the dialog.
 */
#pragma once

#include "dialogs/NewFilesTable.h"
#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The "Adding new files" dialog over the editor.
class NewFiles_Container_Class : public VeiledDialogContainer
{
public:
    NewFiles_Container_Class (const juce::String& title, SablecordAudioProcessor* processor);

    NewFilesTableClass newFilesTable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewFiles_Container_Class)
};
