#pragma once

#include <juce_core/juce_core.h>

// The framework's natural order ignoring case (String::compareNatural (other, false): digit
// runs compared by value, runs of blanks alike, letter case ignored), with the same answer for
// every pair of texts. Texts in plain ASCII are compared through tables of the framework's own
// character classes, taken when the object is made (so they follow the locale as the
// framework does); as soon as a character outside ASCII is met, the framework compares.
class NaturalOrder
{
public:
    NaturalOrder();

    // Negative, 0 or positive as a.compareNatural (b, false) (only the sign is the same).
    int compare (const juce::String& a, const juce::String& b) const noexcept
    {
        return compare (bytesOf (a), a, bytesOf (b), b);
    }

    // The same, given each text's bytes as well (a sort keeps them beside its keys).
    int compare (const char* bytesA, const juce::String& a, const char* bytesB, const juce::String& b) const noexcept;

    static const char* bytesOf (const juce::String& text) noexcept { return text.getCharPointer().getAddress(); }

private:
    int compareAscii (const unsigned char* a, const unsigned char* b) const noexcept;
    int digitsFromRight (const unsigned char* a, const unsigned char* b) const noexcept;
    int digitsFromLeft (const unsigned char* a, const unsigned char* b) const noexcept;

    bool space[128];
    bool digit[128];
    juce::juce_wchar upper[128];
    bool upperIsLetterOrDigit[128];
};
