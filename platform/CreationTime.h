#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // When a file came to be, for the library scan's "new since the last scan" test.
    //
    // The file system's birth time where it keeps one and it is not 0; elsewhere the change
    // time, which a file that arrived by unpacking or copying with its old modification time
    // still has new (a file whose metadata changed may then be offered again, which is harmless:
    // the add step skips it; never hidden).
    // Milliseconds since 1970; 0 when the file cannot be looked at. Links are followed.
    juce::int64 creationTimeMs (const juce::File& file);

    // What the file system says of a file, in milliseconds since 1970.
    struct FileTimes
    {
        bool readable = false;          // false: the file could not be looked at
        bool hasBirthTime = false;      // the file system gave a birth time
        juce::int64 birth = 0, change = 0, modification = 0;
    };

    FileTimes fileTimes (const juce::File& file);

    // The rule over those times. A birth time of 0 is no birth time: some file systems report
    // it for files written from an image, and taken as it is such files would never be new.
    juce::int64 creationTimeMs (const FileTimes& times);
}
