#pragma once

#include <juce_core/juce_core.h>
#include <functional>

#include "platform/CreationTime.h"
#include "platform/FolderCollector.h"

// The rules of the library scan: which folder it may walk, what it looks for and which files
// it offers. Plain functions of their inputs (and the file system), any thread.
class LibraryScan
{
public:
    // The library folder is usable when its path is absolute and something is there ("<not
    // selected>", the placeholder of a folder that vanished, never is).
    static bool isUsableFolder (const juce::String& path);

    // The enabled extensions' wildcard, or every file when no set is enabled.
    static juce::String patternFor (const juce::String& audioWildcard);

    // The stored last-scan time: its leading decimal number (a sign allowed), 0 when empty or
    // without digits; a number too large for 64 bits stops at the largest one.
    static juce::int64 lastScanTime (const juce::String& stored);

    // Whether a file with these times is new since a scan that began at lastScan (milliseconds
    // since 1970): it came to be in that scan's second or later. Where the file system keeps
    // whole-second change times, a file that arrived just after the scan began carries a time
    // before it; such a file is offered, and one from just before it may be offered twice (the
    // add step skips what is catalogued already). A file that cannot be looked at is not new.
    static bool isNewSince (const platform::FileTimes& times, juce::int64 lastScan);

    // The full paths of the files below folder that match the pattern and are new since
    // lastScan (isNewSince), in walk order. shouldStop is asked between entries; stopped, it
    // gives what was found until then. What the walk could not take goes to problems when given.
    // timesOf reads each file's times (tests give files the times they need).
    static juce::StringArray filesCreatedAfter (const juce::File& folder, const juce::String& pattern,
                                                juce::int64 lastScan, const std::function<bool()>& shouldStop = {},
                                                platform::WalkProblems* problems = nullptr,
                                                const std::function<platform::FileTimes (const juce::File&)>& timesOf
                                                    = platform::fileTimes);
};
