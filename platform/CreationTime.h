#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // When a file came to be, for the library scan's "new since the last scan" test.
    //
    // The file system's birth time where it keeps one; elsewhere the earlier of the change and
    // modification times (a file may then be offered again, which is harmless; never hidden).
    // Milliseconds since 1970; 0 when the file cannot be looked at. Links are followed.
    juce::int64 creationTimeMs (const juce::File& file);
}
