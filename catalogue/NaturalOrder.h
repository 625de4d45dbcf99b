#pragma once

#include <juce_core/juce_core.h>

// Natural order ignoring case, the steps of the framework's String::compareNatural (other,
// false): digit runs compared by value, runs of blanks alike, letter case ignored, letters and
// digits after other characters. Letters, blanks and case are those of every script whatever
// the process locale (the framework's character functions keep to a UTF-8 locale of their
// own), so "É", "ж" and "中" are letters as "e" is. ASCII characters go through tables taken
// when the object is made; the text is read safely whatever bytes it holds.
class NaturalOrder
{
public:
    NaturalOrder();

    // Negative, 0 or positive as a comes before, with or after b.
    int compare (const juce::String& a, const juce::String& b) const noexcept
    {
        return compare (bytesOf (a), bytesOf (b));
    }

    // The same, given each text's bytes (a sort keeps them beside its keys).
    int compare (const char* bytesA, const char* bytesB) const noexcept;

    static const char* bytesOf (const juce::String& text) noexcept { return text.getCharPointer().getAddress(); }

private:
    juce::juce_wchar upperOf (juce::juce_wchar c) const noexcept;
    bool isSpace (juce::juce_wchar c) const noexcept;
    bool isLetterOrDigit (juce::juce_wchar upperCase) const noexcept;

    bool space[128];
    juce::juce_wchar upper[128];
    bool letterOrDigit[128];
};
