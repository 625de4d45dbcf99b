#include "catalogue/IgnoreCaseFinder.h"

namespace
{
    // Simple case folding: "É" and "é", "Σ", "σ" and "ς", the Kelvin sign and "k" fold alike.
    juce::juce_wchar fold (juce::juce_wchar c) noexcept
    {
        using CF = juce::CharacterFunctions;
        return CF::toLowerCase (CF::toUpperCase (c));
    }
}

IgnoreCaseFinder::IgnoreCaseFinder (const juce::String& textToFind)
{
    for (int c = 0; c < 128; ++c)
        asciiFold[c] = fold ((juce::juce_wchar) c);

    for (auto p = textToFind.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = fold (p.getAndAdvance());
        needleIsAscii = needleIsAscii && c < 128;
        foldedNeedle.push_back (c);
    }
}

bool IgnoreCaseFinder::isFoundInAnyText (const juce::String& haystack) const noexcept
{
    const auto needleLength = foldedNeedle.size();

    for (auto start = haystack.getCharPointer();;)
    {
        auto h = start;
        size_t k = 0;

        for (; k < needleLength; ++k)
        {
            const auto c = h.getAndAdvance();

            if (c == 0 || fold (c) != foldedNeedle[k])
                break;
        }

        if (k == needleLength)
            return true;

        // getAndAdvance never steps past the end, whatever bytes the text holds.
        if (start.getAndAdvance() == 0)
            return false;
    }
}

bool IgnoreCaseFinder::isFoundIn (const juce::String& haystack) const noexcept
{
    const auto needleLength = (int) foldedNeedle.size();

    if (needleLength == 0)
        return true;

    if (! needleIsAscii)
        return isFoundInAnyText (haystack);

    auto* h = reinterpret_cast<const unsigned char*> (haystack.getCharPointer().getAddress());
    const auto first = foldedNeedle[0];

    for (int i = 0;; ++i)
    {
        const auto c = h[i];

        if (c == 0)
            return false;

        if (c >= 0x80)
            return isFoundInAnyText (haystack);

        if (asciiFold[c] != first)
            continue;

        for (int k = 1;; ++k)
        {
            if (k == needleLength)
                return true;

            const auto d = h[i + k];

            if (d == 0)
                return false; // the rest of the text is shorter than the needle

            if (d >= 0x80)
                return isFoundInAnyText (haystack);

            if (asciiFold[d] != foldedNeedle[(size_t) k])
                break;
        }
    }
}
