#pragma once

#include "catalogue/TextHash.h"

#include <vector>

// Collects the distinct texts offered to it, in the order they were first offered, comparing
// exactly. A string already seen (the same shared text, as pooled columns hold) is recognised
// by its address without reading its characters. Addresses are only compared, so the texts
// offered must stay alive while the collection is in use.
class DistinctTexts
{
public:
    // Counts the text as present without listing it.
    void exclude (const juce::String& text);
    void offer (const juce::String& text);

    const juce::StringArray& texts() const noexcept { return list; }

private:
    bool isKnownAddress (const void* address) const noexcept;
    void addKnownAddress (const void* address);

    std::vector<const void*> known; // open addressing, nullptr = free
    size_t knownCount = 0;
    TextSet present;
    juce::StringArray list;
};
