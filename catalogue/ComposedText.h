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
    // Whether composing may change the text: it holds a combining mark, a character that
    // composes with the one before it, or one that composes to another on its own. Most texts,
    // in any script, hold none and are left as they are; ASCII and Latin-1 without a look-up.
    bool mayChange (const char* utf8);

    // The composed code points of a UTF-8 text of the given length into codePoints (resized to
    // fit); false, with codePoints left as they are, when the bytes are not UTF-8.
    bool composeInto (const char* utf8, size_t bytes, std::vector<int32_t>& codePoints);

    // The composed form of the text, for drawing; the text itself when composing changes
    // nothing or its bytes are not UTF-8.
    juce::String composed (const juce::String& text);
}
