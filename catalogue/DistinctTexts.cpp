/*
 * Lists distinct texts in the order they were first offered. An open-addressing table of string
 * addresses spots a string object seen before without reading its characters. Only an unseen
 * address reaches the exact-text set.
 */
#include "catalogue/DistinctTexts.h"

namespace
{
    size_t slotOf (const void* address, size_t mask) noexcept
    {
        // Scrambles the pointer with a 64-bit multiply and keeps bits from the upper half. These
        // are masked to the table size, which is always a power of two: 64 at first, doubled on
        // each growth.
        auto h = (juce::uint64) reinterpret_cast<juce::pointer_sized_uint> (address) * 0x9e3779b97f4a7c15ull;
        return (size_t) (h >> 32) & mask;
    }

    const void* addressOf (const juce::String& text) noexcept
    {
        return text.getCharPointer().getAddress();
    }
}

bool DistinctTexts::isKnownAddress (const void* address) const noexcept
{
    if (known.empty())
        return false;

    const auto mask = known.size() - 1;

    // Linear probing. The loop always ends because growth keeps the table at most half full, so a
    // free slot always exists.
    for (auto i = slotOf (address, mask);; i = (i + 1) & mask)
    {
        if (known[i] == address)
            return true;

        if (known[i] == nullptr)
            return false;
    }
}

void DistinctTexts::addKnownAddress (const void* address)
{
    // Grows before the table would pass half full. With 64 slots the 32nd address still fits and
    // the 33rd doubles the table to 128, re-inserting every old address.
    if ((knownCount + 1) * 2 > known.size())
    {
        std::vector<const void*> old (known.empty() ? 64 : known.size() * 2, nullptr);
        old.swap (known);
        knownCount = 0;

        for (auto* a : old)
            if (a != nullptr)
                addKnownAddress (a);
    }

    const auto mask = known.size() - 1;
    auto i = slotOf (address, mask);

    while (known[i] != nullptr)
        i = (i + 1) & mask;

    known[i] = address;
    ++knownCount;
}

void DistinctTexts::exclude (const juce::String& text)
{
    present.insert (text);
    addKnownAddress (addressOf (text));
}

void DistinctTexts::offer (const juce::String& text)
{
    auto* address = addressOf (text);

    if (isKnownAddress (address))
        return;

    // Only a text not yet present is listed. Its address is remembered either way, so a later
    // offer of the same string object returns at once.
    if (present.insert (text).second)
        list.add (text);

    addKnownAddress (address);
}
