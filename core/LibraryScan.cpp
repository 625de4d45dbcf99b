/*
 * Holds the rules the library scan applies: whether its folder can be walked, the wildcard it
 * walks with, the saturating parse of the stored last-scan time, and which files count as new by
 * creation second. filesCreatedAfter combines them by walking the folder and keeping each path
 * that passes isNewSince.
 */
#include "core/LibraryScan.h"
#include "platform/CreationTime.h"
#include "platform/FolderCollector.h"

#include <limits>

bool LibraryScan::isUsableFolder (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

juce::String LibraryScan::patternFor (const juce::String& audioWildcard)
{
    return audioWildcard.isEmpty() ? juce::String ("*") : audioWildcard;
}

juce::int64 LibraryScan::lastScanTime (const juce::String& stored)
{
    auto text = stored.getCharPointer();
    const bool negative = *text == '-';

    if (*text == '-' || *text == '+')
        ++text;

    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;

    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const auto digit = (juce::int64) (*text - '0');

        // Checks for overflow before multiplying. With value 922337203685477580, digit 7 passes
        // and gives exactly the largest value, while digit 8 clamps to it. A negative number
        // clamps to minus the largest, not to the minimum.
        if (value > (largest - digit) / 10)
            return negative ? -largest : largest;

        value = value * 10 + digit;
    }

    return negative ? -value : value;
}

bool LibraryScan::isNewSince (const platform::FileTimes& times, juce::int64 lastScan)
{
    if (! times.readable)
        return false;

    // Whole seconds, rounded down (times before 1970 included).
    const auto secondOf = [] (juce::int64 ms) { return ms / 1000 - (ms % 1000 < 0 ? 1 : 0); };

    return secondOf (platform::creationTimeMs (times)) >= secondOf (lastScan);
}

juce::StringArray LibraryScan::filesCreatedAfter (const juce::File& folder, const juce::String& pattern,
                                                  juce::int64 lastScan, const std::function<bool()>& shouldStop,
                                                  platform::WalkProblems* problems,
                                                  const std::function<platform::FileTimes (const juce::File&)>& timesOf)
{
    juce::StringArray found;

    // A file standing where the folder should be holds no files.
    if (! folder.isDirectory())
        return found;

    platform::FolderCollector::forWildcard (pattern).forEachFile ({ folder }, [&] (const juce::File& file)
    {
        // A file whose times cannot be read makes isNewSince false, so it is left out rather than
        // offered.
        if (isNewSince (timesOf (file), lastScan))
            found.add (file.getFullPathName());
    }, shouldStop, problems);

    return found;
}
