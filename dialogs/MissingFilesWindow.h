#pragma once

#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The missing-files search dialog over the editor.
class SearchFiles_Container_Class : public VeiledDialogContainer
{
public:
    SearchFiles_Container_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = 800, windowHeight = 400;

    SablecordAudioProcessor* processor;
    // The search's window; empty until the search itself exists.
    juce::Component searchFilesWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchFiles_Container_Class)
};
