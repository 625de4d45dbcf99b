/*
 * Sizes the dialog container to the search table and holds that table as its inner window.
 */
#include "dialogs/MissingFilesWindow.h"

SearchFiles_Container_Class::SearchFiles_Container_Class (const juce::String&, SablecordAudioProcessor* p)
    : VeiledDialogContainer (windowWidth, windowHeight), processor (p), searchFilesTable (p, this)
{
    holdInnerWindow (searchFilesTable);
}
