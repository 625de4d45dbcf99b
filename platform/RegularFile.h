#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // True only for an existing regular file (a symbolic link counts as what it points to).
    // Every file opened for preview must pass this first, wherever its path comes from (restored
    // state, table, browser): opening a FIFO blocks until a writer appears, a device may never end.
    bool isRegularFile (const juce::File& file);
}
