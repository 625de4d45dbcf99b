#include "catalogue/NaturalOrder.h"

namespace
{
    // Returned by the ASCII comparison when it met a character it cannot judge.
    constexpr int notAscii = std::numeric_limits<int>::min();

    bool isAscii (unsigned char c) noexcept { return c < 0x80; }
}

NaturalOrder::NaturalOrder()
{
    using CF = juce::CharacterFunctions;

    for (int c = 0; c < 128; ++c)
    {
        auto ch = (juce::juce_wchar) c;
        space[c] = CF::isWhitespace (ch);
        digit[c] = CF::isDigit (ch);
        upper[c] = CF::toUpperCase (ch);
        upperIsLetterOrDigit[c] = CF::isLetterOrDigit (upper[c]);
    }
}

int NaturalOrder::compare (const char* bytesA, const juce::String& a, const char* bytesB, const juce::String& b) const noexcept
{
    auto* pa = reinterpret_cast<const unsigned char*> (bytesA);
    auto* pb = reinterpret_cast<const unsigned char*> (bytesB);

    if (pa == pb)
        return 0;

    auto result = compareAscii (pa, pb);
    return result != notAscii ? result : a.compareNatural (b, false);
}

// The steps below follow the framework's natural comparison one by one; every character
// read is checked to be ASCII first.
int NaturalOrder::digitsFromRight (const unsigned char* a, const unsigned char* b) const noexcept
{
    for (int bias = 0;;)
    {
        auto c1 = *a++, c2 = *b++;

        if (! isAscii (c1) || ! isAscii (c2))
            return notAscii;

        const bool d1 = digit[c1], d2 = digit[c2];

        if (! (d1 || d2))   return bias;
        if (! d1)           return -1;
        if (! d2)           return 1;

        if (c1 != c2 && bias == 0)
            bias = c1 < c2 ? -1 : 1;
    }
}

int NaturalOrder::digitsFromLeft (const unsigned char* a, const unsigned char* b) const noexcept
{
    for (;;)
    {
        auto c1 = *a++, c2 = *b++;

        if (! isAscii (c1) || ! isAscii (c2))
            return notAscii;

        const bool d1 = digit[c1], d2 = digit[c2];

        if (! (d1 || d2))   return 0;
        if (! d1)           return -1;
        if (! d2)           return 1;
        if (c1 < c2)        return -1;
        if (c1 > c2)        return 1;
    }
}

int NaturalOrder::compareAscii (const unsigned char* a, const unsigned char* b) const noexcept
{
    for (bool firstLoop = true;; firstLoop = false)
    {
        if (! isAscii (*a) || ! isAscii (*b))
            return notAscii;

        const bool space1 = space[*a], space2 = space[*b];

        if (! firstLoop && (space1 != space2))
        {
            if (*a == 0)  return -1;
            if (*b == 0)  return 1;

            return space2 ? 1 : -1;
        }

        for (; space1 && space[*a]; ++a)
            if (! isAscii (a[1]))
                return notAscii;

        for (; space2 && space[*b]; ++b)
            if (! isAscii (b[1]))
                return notAscii;

        if (*a >= '0' && *a <= '9' && *b >= '0' && *b <= '9')
        {
            auto result = (*a == '0' || *b == '0') ? digitsFromLeft (a, b) : digitsFromRight (a, b);

            if (result != 0)
                return result;
        }

        auto c1 = (juce::juce_wchar) *a++;
        auto c2 = (juce::juce_wchar) *b++;
        bool alnum1 = false, alnum2 = false;

        if (c1 != c2)
        {
            alnum1 = upperIsLetterOrDigit[c1];
            alnum2 = upperIsLetterOrDigit[c2];
            c1 = upper[c1];
            c2 = upper[c2];
        }

        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;
        }
        else
        {
            if (alnum2 && ! alnum1) return -1;
            if (alnum1 && ! alnum2) return 1;

            return c1 < c2 ? -1 : 1;
        }
    }
}
