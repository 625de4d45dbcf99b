#include <gtest/gtest.h>

#include "mainwindow/DurationText.h"

#include <cmath>
#include <limits>
#include <regex>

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
    };

    for (auto& c : cases)
        EXPECT_EQ (formatDuration (c.seconds), juce::String (c.expected)) << "seconds " << c.seconds;
}

// Below 0.0001 s and from 1e6 s on the 6-digit text is in exponent form ("2.26757e-05",
// "1.23457e+06"): its digits after the point are not milliseconds.
TEST (DurationText, TimesWrittenInExponentFormKeepTheirMilliseconds)
{
    struct Case { double seconds; const char* expected; };
    const Case cases[] = {
        { 1.0 / 44100.0, "00:00.000" },     // one sample at 44.1 kHz
        { 2.0 / 44100.0, "00:00.000" },
        { 4.0 / 44100.0, "00:00.000" },
        { 1.0 / 384000.0, "00:00.000" },
        { 0.00005, "00:00.000" },
        { 0.0001, "00:00.000" },
        { 44.0 / 44100.0, "00:00.000" },    // 0.000997732
        { 45.0 / 44100.0, "00:00.001" },
        { 0.00099999999, "00:00.001" },     // the 6-digit text rounds up to 0.001
        { 0.9999, "00:00.999" },
        { 59.9995, "00:59.999" },
        { 3600.0, "1h00:00.000" },
        { 999999.0, "277h46:39.000" },
        { 1.0e6, "277h46:40.000" },
        { 1234567.8, "342h56:07.000" },
        { 1500000.0, "416h40:00.000" },
        { 1.0e7, "2777h46:40.000" },
        { 36000000.5, "10000h00:00.000" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00.000" },
    };

    for (auto& c : cases)
        EXPECT_EQ (formatDuration (c.seconds), juce::String (c.expected)) << "seconds " << c.seconds;

    // Beyond what any file can hold the text stays a time, never a cast gone wrong.
    for (auto huge : { std::ldexp (1.0, 63), 1.0e300, std::numeric_limits<double>::infinity() })
    {
        const auto text = formatDuration (huge);
        EXPECT_FALSE (text.containsChar ('-')) << text;
        EXPECT_TRUE (std::regex_match (text.toStdString(), std::regex (R"(\d+h\d\d:\d\d\.000)"))) << text;
    }
}
