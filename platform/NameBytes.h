#pragma once

#include <juce_core/juce_core.h>
#include <string>

namespace platform
{
    // File names are bytes; the catalogue keeps paths as UTF-8 text. A name that is not valid
    // UTF-8 (Latin-1 "caf\xe9.wav", a stray "\xff") cannot be kept exactly, so it is shown
    // instead, with each bad byte written as \xNN.

    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    bool isValidUtf8 (const char* bytes, size_t size) noexcept;
    inline bool isValidUtf8 (const std::string& bytes) noexcept { return isValidUtf8 (bytes.data(), bytes.size()); }

    // The text of a name or path for a message: valid parts as they are, bad bytes as \xNN.
    juce::String shownBytes (const std::string& bytes);
}
