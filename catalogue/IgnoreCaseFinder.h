#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// Tells whether texts contain one text, ignoring case for the letters of every script (simple
// case folding through the framework's character functions, which keep to a UTF-8 locale of
// their own whatever the process locale). Texts in plain ASCII (most catalogue cells) are
// scanned byte by byte through a table; any other text character by character.
class IgnoreCaseFinder
{
public:
    explicit IgnoreCaseFinder (const juce::String& textToFind);

    bool isFoundIn (const juce::String& haystack) const noexcept;

private:
    bool isFoundInAnyText (const juce::String& haystack) const noexcept;

    std::vector<juce::juce_wchar> foldedNeedle; // the needle's characters, folded
    bool needleIsAscii = true;
    juce::juce_wchar asciiFold[128] {};
};
