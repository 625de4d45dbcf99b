#include "core/PluginProcessor.h"
#include "catalogue/DistinctTexts.h"

#include <map>

void SablecordAudioProcessor::buildFilterValueIndex()
{
    filterValueIndex.build (allRows, *mainTableColumns, attributeRows, 4, false);
}

void SablecordAudioProcessor::buildSearchValueIndex()
{
    searchValueIndex.build (allRows, *mainTableColumns, attributeRows, 7, true);
}

void SablecordAudioProcessor::collectComboValues()
{
    comboValueLists.clear();

    for (auto* attribute : attributeRows)
        if ((*attribute)[2] == "combo" && (*attribute)[6] == "1")
            comboValueLists.add (new juce::StringArray ((*attribute)[0]));

    if (comboValueLists.isEmpty())
        return;

    // Lists with the same att_id receive the same values, so each att_id is collected once:
    // its distinct values in the order the search index gives them, without the att_id itself
    // (a list holds it as its first entry already).
    std::map<juce::String, DistinctTexts> byAttId;

    for (auto* list : comboValueLists)
        byAttId[(*list)[0]].exclude ((*list)[0]);

    const auto& columns = searchValueIndex.columns();
    std::vector<DistinctTexts*> collectorOf (columns.size(), nullptr);
    std::vector<int> wanted;

    for (size_t c = 0; c < columns.size(); ++c)
    {
        auto found = byAttId.find (columns[c].attId);

        if (found != byAttId.end())
        {
            collectorOf[c] = &found->second;
            wanted.push_back ((int) c);
        }
    }

    // Only the cells of combo columns are read.
    searchValueIndex.forEachEntry (wanted, [&] (int c, const juce::String& value, int)
    {
        collectorOf[(size_t) c]->offer (value);
    });

    for (auto* list : comboValueLists)
    {
        auto values = byAttId[(*list)[0]].texts();
        values.sort (true);
        values.insert (0, (*list)[0]);
        *list = std::move (values);
    }
}
