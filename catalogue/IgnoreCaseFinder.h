#pragma once

#include <juce_core/juce_core.h>

// Tells whether texts contain one text, ignoring case: the same answer as
// haystack.indexOfIgnoreCase (needle) >= 0, found faster. Texts in plain ASCII (most catalogue
// cells) are scanned byte by byte through a table of the framework's own case folding;
// any other text goes through the framework's search.
class IgnoreCaseFinder
{
public:
    explicit IgnoreCaseFinder (const juce::String& textToFind);

    bool isFoundIn (const juce::String& haystack) const noexcept;

private:
    juce::String needle;
    juce::HeapBlock<juce::juce_wchar> foldedNeedle; // upper cases of the needle's bytes
    int needleBytes = 0;
    bool needleIsAscii = true;
    juce::juce_wchar fold[128] {};
};
