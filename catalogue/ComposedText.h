#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Texts that are canonically equivalent, "é" as one code point or as "e" and a combining accent
// (as names made on macOS hold it), in one form: the composed one (NFC), through utf8proc.
// Stored names and paths keep the bytes the file system holds; these forms are for comparing
// and drawing only.
namespace composedtext
{
    // Whether composing may change the text: it holds a code point from U+0300 on. Every code
    // point below is composed already and never combines with the one before it, so names in
    // ASCII and Latin-1 letters (most of a catalogue) are left as they are without a look-up.
    inline bool mayChange (const char* utf8) noexcept
    {
        // In UTF-8 those code points, and only they, have a byte from 0xCC on.
        for (auto* p = reinterpret_cast<const unsigned char*> (utf8); *p != 0; ++p)
            if (*p >= 0xcc)
                return true;

        return false;
    }

    // The composed code points of a UTF-8 text of the given length into codePoints (resized to
    // fit); false, with codePoints left as they are, when the bytes are not UTF-8.
    bool composeInto (const char* utf8, size_t bytes, std::vector<int32_t>& codePoints);

    // The composed form of the text, for drawing; the text itself when composing changes
    // nothing or its bytes are not UTF-8.
    juce::String composed (const juce::String& text);
}
