#pragma once

#include "dialogs/SearchFilesTable.h"
#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The missing-files search dialog over the editor. The title ("Search all missing files")
// is not shown.
class SearchFiles_Container_Class : public VeiledDialogContainer
{
public:
    SearchFiles_Container_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = SearchFilesTableClass::windowWidth;
    static constexpr int windowHeight = SearchFilesTableClass::windowHeight;

    SablecordAudioProcessor* processor;
    SearchFilesTableClass searchFilesTable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchFiles_Container_Class)
};
