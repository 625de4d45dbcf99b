#include "catalogue/IgnoreCaseFinder.h"
#include "catalogue/ComposedText.h"

#include <algorithm>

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

    auto* bytes = textToFind.toRawUTF8();

    if (composedtext::mayChange (bytes) && composedtext::composeInto (bytes, textToFind.getNumBytesAsUTF8(), composed))
    {
        for (auto c : composed)
            foldedNeedle.push_back (fold ((juce::juce_wchar) c));
    }
    else
    {
        for (auto p = textToFind.getCharPointer(); ! p.isEmpty();)
            foldedNeedle.push_back (fold (p.getAndAdvance()));
    }

    for (auto c : foldedNeedle)
        needleIsAscii = needleIsAscii && c < 128;
}

bool IgnoreCaseFinder::isFoundInAnyText (const juce::String& haystack) const
{
    auto* bytes = haystack.toRawUTF8();

    if (composedtext::mayChange (bytes) && composedtext::composeInto (bytes, haystack.getNumBytesAsUTF8(), composed))
    {
        // Folded once here, rather than at each place the needle is tried.
        for (auto& c : composed)
            c = (int32_t) fold ((juce::juce_wchar) c);

        return std::search (composed.begin(), composed.end(), foldedNeedle.begin(), foldedNeedle.end(),
                            [] (int32_t a, juce::juce_wchar b) { return (juce::juce_wchar) a == b; })
               != composed.end();
    }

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

bool IgnoreCaseFinder::isFoundIn (const juce::String& haystack) const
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
            // A combining accent right after the match makes its last letter another one.
            if (k == needleLength)
                return h[i + k] < 0xcc || isFoundInAnyText (haystack);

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
