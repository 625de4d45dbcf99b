#include "core/PluginProcessor.h"

bool SablecordAudioProcessor::flagViewsAffectedByAttribute (const juce::String& attId)
{
    for (auto* attribute : attributeRows)
    {
        if ((*attribute)[0] != attId)
            continue;

        if ((*attribute)[4] == "1")
            filtersNeedRefresh = true;

        if ((*attribute)[5] == "1")
        {
            tableNeedsRefresh = true;
            return false;
        }

        return true;
    }

    return true;
}

void SablecordAudioProcessor::syncFilterSelectionWithEditedValue (const juce::String& newValue, int propertyRowIndex)
{
    auto* propertyRow = selectionPropertyRows[propertyRowIndex];

    if (propertyRow == nullptr)
        return;

    // Copies: the scan below may change the groups.
    const auto oldValue = (*propertyRow)[1];
    const auto column = (*propertyRow)[3];
    const int selectedCount = selectedIds != nullptr ? selectedIds->size() : 0;

    // Only the counts of the edited attribute's own section tell how many files hold the old
    // value there; the same text in another attribute says nothing about this one.
    std::vector<const juce::StringArray*> countLists;

    for (int k = 0; k < filterSectionCounts.size(); ++k)
        if (auto* values = filterSectionValues[k])
            if ((*values)[0] == column)
                countLists.push_back (filterSectionCounts.getUnchecked (k));

    for (int g = 0; g < filterSelections.size(); ++g)
    {
        auto* group = filterSelections.getUnchecked (g);

        if ((*group)[0] != column)
            continue;

        for (int i = 1; i < group->size(); ++i)
        {
            if ((*group)[i] != oldValue)
                continue;

            for (auto* counts : countLists)
            {
                for (int e = 1; e < counts->size(); ++e)
                {
                    auto& entry = counts->getReference (e);
                    auto value = entry.containsChar ('_') ? entry.upToLastOccurrenceOf ("_", false, false) : entry;

                    if (value != oldValue)
                        continue;

                    const int holders = entry.fromLastOccurrenceOf ("_", false, false).getIntValue();

                    if (holders < 2)
                    {
                        // The edited file was the only one holding the value: the selection follows it.
                        updateFilterSelection ("change", newValue, column);

                        if (i < group->size())
                            group->set (i, newValue);
                    }
                    else if (holders == selectedCount)
                    {
                        // Every file holding the value is being changed: nothing selected is left.
                        updateFilterSelection ("resetall", {}, {});

                        for (auto* each : filterSelections)
                            each->removeRange (1, each->size() - 1);
                    }

                    tableNeedsRefresh = true;
                }
            }
        }
    }
}
