#pragma once

#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The Extensions Manager dialog over the editor.
class Extensions_Container_Class : public VeiledDialogContainer
{
public:
    Extensions_Container_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = 360, windowHeight = 400;

    // The manager's window; empty until the manager itself exists.
    juce::Component extensionsWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Extensions_Container_Class)
};
