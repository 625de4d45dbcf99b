#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

// Tells whether texts contain one text, ignoring case for the letters of every script (simple
// case folding through the framework's character functions, which keep to a UTF-8 locale of
// their own whatever the process locale) and how accents are written: both sides are compared
// in their composed form, so "é" as one code point and "e" with a combining accent are alike.
// Texts in plain ASCII (most catalogue cells) are scanned byte by byte through a table; any
// other text character by character, composed first only when it holds characters from U+0300 on.
// One thread at a time: the finder keeps a scratch buffer.
class IgnoreCaseFinder
{
public:
    explicit IgnoreCaseFinder (const juce::String& textToFind);

    bool isFoundIn (const juce::String& haystack) const;

private:
    bool isFoundInAnyText (const juce::String& haystack) const;

    std::vector<juce::juce_wchar> foldedNeedle; // the needle's characters, composed and folded
    bool needleIsAscii = true;
    juce::juce_wchar asciiFold[128] {};
    mutable std::vector<int32_t> composed;      // a haystack's characters, composed and folded
};
