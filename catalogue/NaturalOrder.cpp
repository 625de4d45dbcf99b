/*
 * Compares two UTF-8 texts in natural, case-blind order by moving two forward-only cursors through
 * them. Each step handles blanks first, skipping a run of them as one, then digit runs, which go
 * to one of two digit walkers that work on copies of the cursors. Any other character is
 * upper-cased and compared, with letters and digits placed after everything else. ASCII lookups
 * use tables the constructor fills; other characters go to the framework's character functions.
 */
#include "catalogue/NaturalOrder.h"

namespace
{
    using Text = const unsigned char*;

    juce::juce_wchar peek (Text p) noexcept
    {
        return *p < 0x80 ? (juce::juce_wchar) *p : *juce::CharPointer_UTF8 (reinterpret_cast<const char*> (p));
    }

    // The next character; never steps past the end, whatever bytes the text holds.
    juce::juce_wchar next (Text& p) noexcept
    {
        // At the terminator the cursor stays where it is and 0 is returned, so repeated calls at
        // the end keep returning 0.
        if (*p < 0x80)
            return *p == 0 ? 0 : (juce::juce_wchar) *p++;

        juce::CharPointer_UTF8 c (reinterpret_cast<const char*> (p));
        auto result = c.getAndAdvance();
        p = reinterpret_cast<Text> (c.getAddress());
        return result;
    }

    // Digit runs are ASCII digits only, as the framework has it.
    bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

    // Used for runs without a leading zero. A longer run is larger, and runs of equal length are
    // ordered by their first differing digit. For "12" against "9", bias becomes -1 at 1 against
    // 9; then a still has a digit and b has none, so the result is 1.
    int digitsFromRight (Text a, Text b) noexcept
    {
        for (int bias = 0;;)
        {
            auto c1 = next (a), c2 = next (b);
            const bool d1 = isDigit (c1), d2 = isDigit (c2);

            if (! (d1 || d2))   return bias;
            if (! d1)           return -1;
            if (! d2)           return 1;

            if (c1 != c2 && bias == 0)
                bias = c1 < c2 ? -1 : 1;
        }
    }

    // Used when either run starts with '0'. Digits are compared left to right and the first
    // difference decides, so "05" comes before "1". "01" comes before "010" because a runs out
    // first.
    int digitsFromLeft (Text a, Text b) noexcept
    {
        for (;;)
        {
            auto c1 = next (a), c2 = next (b);
            const bool d1 = isDigit (c1), d2 = isDigit (c2);

            if (! (d1 || d2))   return 0;
            if (! d1)           return -1;
            if (! d2)           return 1;
            if (c1 < c2)        return -1;
            if (c1 > c2)        return 1;
        }
    }
}

NaturalOrder::NaturalOrder()
{
    for (int c = 0; c < 128; ++c)
    {
        auto ch = (juce::juce_wchar) c;
        space[c] = juce::CharacterFunctions::isWhitespace (ch);
        upper[c] = juce::CharacterFunctions::toUpperCase (ch);
        letterOrDigit[c] = juce::CharacterFunctions::isLetterOrDigit (ch);
    }
}

juce::juce_wchar NaturalOrder::upperOf (juce::juce_wchar c) const noexcept
{
    return c < 128 ? upper[c] : juce::CharacterFunctions::toUpperCase (c);
}

bool NaturalOrder::isSpace (juce::juce_wchar c) const noexcept
{
    return c < 128 ? space[c] : juce::CharacterFunctions::isWhitespace (c);
}

bool NaturalOrder::isLetterOrDigit (juce::juce_wchar upperCase) const noexcept
{
    return upperCase < 128 ? letterOrDigit[upperCase] : juce::CharacterFunctions::isLetterOrDigit (upperCase);
}

int NaturalOrder::compare (const char* bytesA, const char* bytesB) const noexcept
{
    auto a = reinterpret_cast<Text> (bytesA);
    auto b = reinterpret_cast<Text> (bytesB);

    if (a == b)
        return 0;

    for (bool firstLoop = true;; firstLoop = false)
    {
        const bool space1 = isSpace (peek (a)), space2 = isSpace (peek (b));

        // After the first step, a blank on one side only decides the order. A text that has ended
        // comes first, otherwise the one with the blank does, so "x" is before "x " and "a b" is
        // before "ab". Leading blanks on the first step are skipped on both sides without
        // deciding.
        if (! firstLoop && (space1 != space2))
        {
            if (*a == 0)  return -1;
            if (*b == 0)  return 1;

            return space2 ? 1 : -1;
        }

        if (space1)
            for (auto rest = a; isSpace (next (rest)); a = rest) {}

        if (space2)
            for (auto rest = b; isSpace (next (rest)); b = rest) {}

        if (isDigit (*a) && isDigit (*b))
        {
            auto result = (*a == '0' || *b == '0') ? digitsFromLeft (a, b) : digitsFromRight (a, b);

            if (result != 0)
                return result;
        }

        auto c1 = next (a), c2 = next (b);

        if (c1 != c2)
        {
            c1 = upperOf (c1);
            c2 = upperOf (c2);
        }

        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;
        }
        else
        {
            const bool alnum1 = isLetterOrDigit (c1), alnum2 = isLetterOrDigit (c2);

            if (alnum2 && ! alnum1) return -1;
            if (alnum1 && ! alnum2) return 1;

            return c1 < c2 ? -1 : 1;
        }
    }
}
