#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <unordered_map>

// Finds catalogue files that went missing by their name below a folder. Every file of the
// folder and its subfolders is enumerated through the shared folder collector (no link
// loops, trash skipped) and names are compared here: a missing file's name is never used as
// a wildcard pattern, so "k*.wav" or "Loop, 120bpm.wav" match only themselves. Any thread;
// it touches only the file system.
//
// Names that differ in letter case name different files here: a file of exactly the name
// wins wherever it lies. Only when there is none does a file whose name differs in case
// alone count, and only one the catalogue does not hold already (isCatalogued), so a
// relink never points a row at another row's file.
class MissingFileSearch
{
public:
    using ShouldStop = std::function<bool()>;
    using IsCatalogued = std::function<bool (const juce::File&)>;

    struct Match
    {
        juce::File file;         // a default File when nothing was found
        bool exactName = false;  // false for a file whose name differs in letter case
    };

    // The first file named exactly `name` in the walk's order, else the first one of that
    // name in another case that is not catalogued; nothing when the search was stopped
    // before a match was certain.
    static Match findFirst (const juce::File& folder, const juce::String& name,
                            const IsCatalogued& isCatalogued = {}, const ShouldStop& shouldStop = {});

    // One walk for many names: for each name found, its match as findFirst would give it,
    // keyed by the name as given. Names never found have no entry.
    using NameIndex = std::unordered_map<juce::String, Match>;
    static NameIndex indexNames (const juce::File& folder, const juce::StringArray& names,
                                 const IsCatalogued& isCatalogued = {}, const ShouldStop& shouldStop = {});

    // The key under which names that differ only in case meet.
    static juce::String nameKey (const juce::String& name);

    // The name part of a catalogue path: the text after its last "/" (all of it without one).
    static juce::String nameOf (const juce::String& fullPath);
};
