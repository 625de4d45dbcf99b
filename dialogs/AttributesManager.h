#pragma once

#include "dialogs/AttributesWindow.h"
#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The Attributes Manager dialog over the editor. The title ("Attributes Manager") is not shown.
class AttributesWindow_Container_Class : public VeiledDialogContainer
{
public:
    AttributesWindow_Container_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = attributesWindowClass::windowWidth;
    static constexpr int windowHeight = attributesWindowClass::windowHeight;

    attributesWindowClass attributesWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AttributesWindow_Container_Class)
};
