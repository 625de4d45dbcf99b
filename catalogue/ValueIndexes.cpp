#include "core/PluginProcessor.h"
#include "catalogue/TextHash.h"

#include <unordered_map>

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
    // its distinct values in the order they first appear, a value equal to the att_id itself
    // excluded (the list holds it as its first entry).
    struct Collected
    {
        juce::StringArray values;
        TextSet seen;
    };

    std::unordered_map<juce::String, Collected, TextHash> byAttId;

    for (auto* list : comboValueLists)
    {
        auto& collected = byAttId[(*list)[0]];
        collected.seen.insert ((*list)[0]);
    }

    const auto& columns = searchValueIndex.columns();
    std::vector<Collected*> collectorOfColumn (columns.size(), nullptr);

    for (size_t c = 0; c < columns.size(); ++c)
    {
        auto found = byAttId.find (columns[c].attId);

        if (found != byAttId.end())
            collectorOfColumn[c] = &found->second;
    }

    for (int i = 0; i < searchValueIndex.size(); ++i)
    {
        if (auto* collected = collectorOfColumn[(size_t) searchValueIndex.columnIndex (i)])
        {
            auto& v = searchValueIndex.value (i);

            if (collected->seen.insert (v).second)
                collected->values.add (v);
        }
    }

    for (auto* list : comboValueLists)
    {
        auto values = byAttId[(*list)[0]].values;
        values.sort (true);
        values.insert (0, (*list)[0]);
        *list = std::move (values);
    }
}
