#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // Paths written as URIs for other programs (file managers, trash records, drags).

    // The path's UTF-8 bytes with everything but "/" and the unreserved characters
    // (letters, digits, - _ . ! ~ * ' ( )) written as %XX.
    juce::String percentEncodedPath (const juce::String& path);

    // "file://" followed by the encoded absolute path.
    juce::String fileUri (const juce::File& file);
}
