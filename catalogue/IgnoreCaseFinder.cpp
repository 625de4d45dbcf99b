#include "catalogue/IgnoreCaseFinder.h"

IgnoreCaseFinder::IgnoreCaseFinder (const juce::String& textToFind)
    : needle (textToFind)
{
    // Two characters are equal ignoring case when they are the same or their upper cases are;
    // for ASCII that is equality of this table's entries (the locale decides, as it does for
    // the framework).
    for (int c = 0; c < 128; ++c)
        fold[c] = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c);

    auto* bytes = needle.toRawUTF8();
    needleBytes = (int) std::strlen (bytes);
    foldedNeedle.calloc ((size_t) needleBytes + 1);

    for (int i = 0; i < needleBytes; ++i)
    {
        auto c = (unsigned char) bytes[i];

        if (c >= 0x80)
            needleIsAscii = false;
        else
            foldedNeedle[i] = fold[c];
    }
}

bool IgnoreCaseFinder::isFoundIn (const juce::String& haystack) const noexcept
{
    if (needleBytes == 0)
        return true;

    if (! needleIsAscii)
        return haystack.indexOfIgnoreCase (needle) >= 0;

    auto* h = reinterpret_cast<const unsigned char*> (haystack.getCharPointer().getAddress());
    const auto first = foldedNeedle[0];

    for (int i = 0;; ++i)
    {
        const auto c = h[i];

        if (c == 0)
            return false;

        if (c >= 0x80)
            return haystack.indexOfIgnoreCase (needle) >= 0;

        if (fold[c] != first)
            continue;

        for (int k = 1;; ++k)
        {
            if (k == needleBytes)
                return true;

            const auto d = h[i + k];

            if (d == 0)
                return false; // the rest of the text is shorter than the needle

            if (d >= 0x80)
                return haystack.indexOfIgnoreCase (needle) >= 0;

            if (fold[d] != foldedNeedle[k])
                break;
        }
    }
}
