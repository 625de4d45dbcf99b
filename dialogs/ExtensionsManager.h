#pragma once

#include "dialogs/FileFilterTable.h"
#include "dialogs/VeiledDialogContainer.h"

class SablecordAudioProcessor;

// The Extensions Manager dialog over the editor. The title ("Extensions Manager") is not shown.
class Extensions_Container_Class : public VeiledDialogContainer
{
public:
    Extensions_Container_Class (const juce::String& title, SablecordAudioProcessor* processor);

    static constexpr int windowWidth = FileFilterTableClass::windowWidth;
    static constexpr int windowHeight = FileFilterTableClass::windowHeight;

    FileFilterTableClass fileFilterTable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Extensions_Container_Class)
};
