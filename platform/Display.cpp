// The framework's X11 declarations are only visible with its X headers switched on.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/Display.h"

#include <cstdlib>

namespace platform
{
    bool canShowWindows()
    {
        auto* name = std::getenv ("DISPLAY");

        if (name == nullptr || *name == 0)
            return false;

        // Asked of the framework's window system each time rather than remembered: a host that
        // closes its last instance shuts the framework down, and the next start may find another
        // display or none. The connection is made once per start and kept, so this stays cheap
        // and safe on any thread.
        return juce::XWindowSystem::getInstance()->getDisplay() != nullptr;
    }
}
