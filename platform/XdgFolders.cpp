#include "platform/XdgFolders.h"

#include <cstdlib>

namespace platform
{
    juce::File dataHome()
    {
        // A relative value is invalid by the desktop's rules and is ignored.
        if (auto* xdg = std::getenv ("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
            return juce::File (juce::CharPointer_UTF8 (xdg));

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    }

    juce::File homeTrash() { return dataHome().getChildFile ("Trash"); }
}
