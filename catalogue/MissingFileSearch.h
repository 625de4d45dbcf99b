#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <unordered_map>

// Finds catalogue files that went missing by their name below a folder. Every file of the
// folder and its subfolders is enumerated through the shared folder collector (no link
// loops, trash skipped) and names are compared here, ignoring case: a missing file's name
// is never used as a wildcard pattern, so "k*.wav" or "Loop, 120bpm.wav" match only
// themselves. Any thread; it touches only the file system.
class MissingFileSearch
{
public:
    using ShouldStop = std::function<bool()>;

    // The first file named `name` in the walk's order (the walk ends there); a default File
    // when there is none or the search was stopped before one was found.
    static juce::File findFirst (const juce::File& folder, const juce::String& name,
                                 const ShouldStop& shouldStop = {});

    // One walk for many names: for each name found, the first file of that name in the walk's
    // order, keyed by nameKey (name). Names never found have no entry.
    using NameIndex = std::unordered_map<juce::String, juce::File>;
    static NameIndex indexNames (const juce::File& folder, const juce::StringArray& names,
                                 const ShouldStop& shouldStop = {});

    // The key under which names are compared: letter case does not count.
    static juce::String nameKey (const juce::String& name);

    // The name part of a catalogue path: the text after its last "/" (all of it without one).
    static juce::String nameOf (const juce::String& fullPath);
};
