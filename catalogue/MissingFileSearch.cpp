/*
 * Walks every file under a folder once, matching file names against wanted names through a
 * lower-cased key. For each name it records an exact-case match, or else the first case variant
 * the catalogue does not hold. The walk ends early once every name has an exact match or the
 * caller asks to stop. After a stopped walk, only exact matches are kept.
 */
#include "catalogue/MissingFileSearch.h"
#include "platform/FolderCollector.h"

#include <vector>

namespace
{
    const platform::FolderCollector& everyFile()
    {
        // Built once on first use and shared by every search; C++ makes the initialisation of this
        // local static thread-safe.
        static const auto collector = platform::FolderCollector::forWildcard ("*");
        return collector;
    }
}

juce::String MissingFileSearch::nameKey (const juce::String& name)
{
    // Lower-casing makes "Kick.WAV" and "kick.wav" meet under the key "kick.wav".
    return name.toLowerCase();
}

juce::String MissingFileSearch::nameOf (const juce::String& fullPath)
{
    return fullPath.fromLastOccurrenceOf ("/", false, false);
}

MissingFileSearch::Match MissingFileSearch::findFirst (const juce::File& folder, const juce::String& name,
                                                       const IsCatalogued& isCatalogued, const ShouldStop& shouldStop)
{
    auto index = indexNames (folder, { name }, isCatalogued, shouldStop);
    auto found = index.find (name);
    // A default Match, with an empty file and exactName false, when the name was not found or the
    // walk stopped before a match was certain.
    return found != index.end() ? found->second : Match();
}

MissingFileSearch::NameIndex MissingFileSearch::indexNames (const juce::File& folder, const juce::StringArray& names,
                                                            const IsCatalogued& isCatalogued, const ShouldStop& shouldStop)
{
    // Every wanted name under its case-free key; several names may share one.
    std::unordered_map<juce::String, std::vector<juce::String>> namesByKey;
    std::unordered_map<juce::String, bool> exactFound;

    for (auto& name : names)
    {
        // Empty and repeated names are dropped. exactFound then holds each distinct name once, so
        // its size is the number of exact matches that ends the walk.
        if (name.isEmpty() || exactFound.count (name) > 0)
            continue;

        exactFound[name] = false;
        namesByKey[nameKey (name)].push_back (name);
    }

    NameIndex index;

    if (exactFound.empty())
        return index;

    size_t exactCount = 0;
    bool stopped = false;

    everyFile().forEachFile ({ folder },
                             [&] (const juce::File& file)
                             {
                                 auto fileName = file.getFileName();
                                 auto sameKey = namesByKey.find (nameKey (fileName));

                                 if (sameKey == namesByKey.end())
                                     return;

                                 for (auto& name : sameKey->second)
                                 {
                                     auto& exact = exactFound[name];

                                     // A name that already has an exact match takes nothing more.
                                     // A case variant recorded earlier is overwritten when the
                                     // exact file turns up.
                                     if (exact)
                                         continue;

                                     if (fileName == name)
                                     {
                                         // The first exact file in the walk's order wins; later
                                         // ones are skipped by the check above.
                                         index[name] = { file, true };
                                         exact = true;
                                         ++exactCount;
                                     }
                                     else if (index.count (name) == 0 && ! (isCatalogued && isCatalogued (file)))
                                     {
                                         // Kept until a file of exactly the name turns up.
                                         index[name] = { file, false };
                                     }
                                 }
                             },
                             [&]
                             {
                                 // Checked during the walk: it ends when shouldStop says so or
                                 // when every distinct name has an exact match.
                                 stopped = shouldStop && shouldStop();
                                 return stopped || exactCount == exactFound.size();
                             });

    // A walk cut short cannot tell whether an exact name was still to come.
    if (stopped)
        for (auto it = index.begin(); it != index.end();)
            it = it->second.exactName ? std::next (it) : index.erase (it);

    // Names never matched have no entry.
    return index;
}
