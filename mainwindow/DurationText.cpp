#include "mainwindow/DurationText.h"

namespace
{
    juce::String twoDigits (juce::int64 value)
    {
        return (value <= 9 ? "0" : "") + juce::String (value);
    }
}

juce::String formatDuration (double seconds)
{
    // The framework's double-to-text: 6 significant digits, shortest general form.
    const juce::String number (seconds);

    // Only the digits after the point: a text in exponent form must not leak "e+".
    const int dot = number.indexOfChar ('.');
    auto fraction = dot >= 0 ? number.substring (dot + 1).initialSectionContainingOnly ("0123456789")
                             : juce::String();

    fraction = fraction.substring (0, 3).paddedRight ('0', 3);

    const auto wholeSeconds = (juce::int64) seconds;
    const auto withinHour = wholeSeconds % 3600;
    const auto hours = (juce::int64) (seconds / 3600.0);

    const auto hoursText = hours < 1 ? juce::String() : juce::String (hours) + "h";

    return hoursText + twoDigits (withinHour / 60) + ":" + twoDigits (withinHour % 60) + "." + fraction;
}
