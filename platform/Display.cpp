#include "platform/Display.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>

namespace platform
{
    bool canShowWindows()
    {
        // Decided once, on first use (the processor's constructor, on the message thread).
        static const bool available = []
        {
            auto* name = std::getenv ("DISPLAY");

            if (name == nullptr || *name == 0)
                return false;

            return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        }();

        return available;
    }
}
