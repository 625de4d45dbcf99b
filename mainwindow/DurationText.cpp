#include "mainwindow/DurationText.h"

#include <cmath>

namespace
{
    juce::String twoDigits (juce::int64 value)
    {
        return (value <= 9 ? "0" : "") + juce::String (value);
    }

    // The milliseconds that a number text such as "123.457", "0.05" or "2.26757e-05" holds:
    // its digits as an integer scaled by the place of the point and the exponent, so a text in
    // exponent form gives the same milliseconds as the plain text of that value.
    int millisecondsOf (const juce::String& number)
    {
        juce::int64 digits = 0;
        int fractionDigits = 0, exponent = 0;
        bool inFraction = false;
        auto p = number.getCharPointer();

        if (*p == '-')
            ++p;

        for (; ! p.isEmpty() && *p != 'e'; ++p)
        {
            if (*p == '.')
            {
                inFraction = true;
            }
            else if (juce::CharacterFunctions::isDigit (*p) && digits < 100000000000000LL)
            {
                digits = digits * 10 + (*p - '0');
                fractionDigits += inFraction ? 1 : 0;
            }
        }

        if (*p == 'e')
            exponent = juce::String (p + 1).getIntValue();

        // value * 1000 = digits * 10^shift; the milliseconds are its last three whole digits.
        const auto shift = exponent - fractionDigits + 3;

        if (shift >= 3 || digits == 0)
            return 0;

        for (int i = 0; i < shift; ++i)
            digits *= 10;

        for (int i = shift; i < 0 && digits > 0; ++i)
            digits /= 10;

        return (int) (digits % 1000);
    }
}

juce::String formatDuration (double seconds)
{
    // Beyond any real duration the whole seconds would not fit their integer.
    constexpr double longest = 9.0e18;

    if (std::isnan (seconds))
        seconds = 0.0;

    seconds = juce::jlimit (-longest, longest, seconds);

    // The framework's double-to-text: 6 significant digits, shortest general form.
    const auto milliseconds = millisecondsOf (juce::String (seconds));

    const auto wholeSeconds = (juce::int64) seconds;
    const auto withinHour = wholeSeconds % 3600;
    const auto hours = wholeSeconds / 3600;

    const auto hoursText = hours < 1 ? juce::String() : juce::String (hours) + "h";

    return hoursText + twoDigits (withinHour / 60) + ":" + twoDigits (withinHour % 60) + "."
           + juce::String (milliseconds).paddedLeft ('0', 3);
}
