#pragma once

#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The Attributes Manager dialog over the editor.
class AttributesWindow_Container_Class : public VeiledDialogContainer
{
public:
    AttributesWindow_Container_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = 360, windowHeight = 470;

    // The manager's window; empty until the manager itself exists.
    juce::Component attributesWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AttributesWindow_Container_Class)
};
