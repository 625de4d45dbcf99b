#include <gtest/gtest.h>

#include "mainwindow/DurationText.h"

TEST (DurationText, FormatsSecondsAsShortTimeText)
{
    struct Case { double seconds; const char* expected; };
    const Case cases[] = {
        { 0.0, "00:00.000" },
        { 0.05, "00:00.050" },
        { 0.5, "00:00.500" },
        { 9.5, "00:09.500" },
        { 12.0, "00:12.000" },
        { 59.999, "00:59.999" },
        { 123.4567, "02:03.457" },          // milliseconds rounded by the 6-digit text
        { 600.0, "10:00.000" },
        { 1234.5678, "20:34.570" },         // only two real fraction digits from 1000 s on
        { 3599.9999, "59:59.000" },         // the text rounds to 3600 while seconds truncate
        { 3725.5, "1h02:05.500" },
        { 12345.678, "3h25:45.700" },       // one fraction digit from 10000 s on
        { 123456.0, "34h17:36.000" },
        { 123456.7, "34h17:36.000" },       // none from 100000 s on
        { 1234567.8, "342h56:07.234" },     // exponent form: the mantissa's digits
        { 1500000.0, "416h40:00.500" },     // a short mantissa is padded, never "5e+"
    };

    for (auto& c : cases)
        EXPECT_EQ (formatDuration (c.seconds), juce::String (c.expected)) << "seconds " << c.seconds;
}
