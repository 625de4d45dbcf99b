#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // Per-user folders of the desktop: where the trash lives (what walks must skip) and where
    // choosers start.

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Read on every call.
    juce::File dataHome();

    // The user's own trash: dataHome()/Trash (it may not exist yet).
    juce::File homeTrash();

    // The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs in $XDG_CONFIG_HOME
    // (default ~/.config), else ~/Documents. It may not exist. Read on every call.
    juce::File documentsFolder();
}
