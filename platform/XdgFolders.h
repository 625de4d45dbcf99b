#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // Per-user data folders of the desktop: where the trash lives, and what walks must skip.

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Read on every call.
    juce::File dataHome();

    // The user's own trash: dataHome()/Trash (it may not exist yet).
    juce::File homeTrash();
}
