/*
 * Interns the texts of one column in an open-addressing hash table with linear probing, so equal
 * texts become one shared juce::String. pooledText finds a text by hash and bytes, adds it when
 * new and grows the table to keep it at most half full; once a column's texts prove mostly
 * distinct it drops the table and stops pooling for good.
 */
#include "catalogue/ColumnTextPool.h"

#include <cstring>

namespace
{
    constexpr int firstCheck = 128;      // texts seen before a column may be judged
    constexpr int mostDistinct = 16384;  // a column never pools more texts than this
}

juce::uint64 ColumnTextPool::hashOf (const char* bytes, size_t numBytes) noexcept
{
    // Mixes eight bytes at a time, then the zero-padded tail, with the length folded into the
    // start value.
    juce::uint64 h = 0x9e3779b97f4a7c15ull ^ (juce::uint64) numBytes;
    size_t i = 0;

    for (; i + 8 <= numBytes; i += 8)
    {
        juce::uint64 word;
        std::memcpy (&word, bytes + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }

    juce::uint64 tail = 0;
    std::memcpy (&tail, bytes + i, numBytes - i);
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

void ColumnTextPool::grow()
{
    // Sizes stay powers of two (64, 128, ...) so masking with size−1 picks a slot; each used slot
    // is reinserted by its stored hash.
    std::vector<Slot> old (slots.empty() ? 64 : slots.size() * 2);
    old.swap (slots);
    const auto mask = slots.size() - 1;

    for (auto& slot : old)
    {
        if (! slot.used)
            continue;

        auto i = (size_t) slot.hash & mask;

        while (slots[i].used)
            i = (i + 1) & mask;

        slots[i] = std::move (slot);
    }
}

juce::String ColumnTextPool::pooledText (const char* utf8, size_t numBytes)
{
    ++seen;

    if (slots.empty())
        grow();

    const auto hash = hashOf (utf8, numBytes);
    const auto mask = slots.size() - 1;
    auto i = (size_t) hash & mask;

    for (; slots[i].used; i = (i + 1) & mask)
    {
        auto& slot = slots[i];

        if (slot.hash == hash && slot.bytes.size() == numBytes && std::memcmp (slot.bytes.data(), utf8, numBytes) == 0)
            return slot.text;
    }

    juce::String text (juce::CharPointer_UTF8 (utf8), juce::CharPointer_UTF8 (utf8 + numBytes));

    // Mostly distinct texts (names, paths, sizes): pooling would only cost time and memory.
    if (distinct >= mostDistinct || (seen >= firstCheck && distinct * 2 > seen))
    {
        pooling = false;
        std::vector<Slot>().swap (slots);
        return text;
    }

    auto& slot = slots[i];
    slot.hash = hash;
    slot.bytes.assign (utf8, numBytes);
    slot.text = text;
    slot.used = true;

    // Growing once more than half full keeps probes short and always leaves an empty slot to end
    // the search loop.
    if (++distinct * 2 > (int) slots.size())
        grow();

    return text;
}
