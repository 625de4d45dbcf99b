#include "catalogue/MissingFileSearch.h"
#include "platform/FolderCollector.h"

#include <unordered_set>

namespace
{
    const platform::FolderCollector& everyFile()
    {
        static const auto collector = platform::FolderCollector::forWildcard ("*");
        return collector;
    }
}

juce::String MissingFileSearch::nameKey (const juce::String& name)
{
    return name.toLowerCase();
}

juce::String MissingFileSearch::nameOf (const juce::String& fullPath)
{
    return fullPath.fromLastOccurrenceOf ("/", false, false);
}

juce::File MissingFileSearch::findFirst (const juce::File& folder, const juce::String& name, const ShouldStop& shouldStop)
{
    juce::File match;

    if (name.isEmpty())
        return match;

    everyFile().forEachFile ({ folder },
                             [&] (const juce::File& file)
                             {
                                 if (match == juce::File() && file.getFileName().equalsIgnoreCase (name))
                                     match = file;
                             },
                             [&] { return match != juce::File() || (shouldStop && shouldStop()); });

    return match;
}

MissingFileSearch::NameIndex MissingFileSearch::indexNames (const juce::File& folder, const juce::StringArray& names,
                                                            const ShouldStop& shouldStop)
{
    std::unordered_set<juce::String> wanted;

    for (auto& name : names)
        if (name.isNotEmpty())
            wanted.insert (nameKey (name));

    NameIndex index;

    if (wanted.empty())
        return index;

    everyFile().forEachFile ({ folder },
                             [&] (const juce::File& file)
                             {
                                 auto key = nameKey (file.getFileName());

                                 if (wanted.count (key) > 0)
                                     index.emplace (key, file); // the first one stays
                             },
                             [&] { return index.size() == wanted.size() || (shouldStop && shouldStop()); });

    return index;
}
