#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Makes the equal texts read from one catalogue column one shared string. The framework's
// strings are reference-counted and copied before a change, so sharing is invisible to
// readers; a column with a few dozen distinct values then holds each text once instead of
// once per file, which saves memory and lets later passes find its texts in the cache.
// A column whose texts turn out mostly distinct stops being pooled.
class ColumnTextPool
{
public:
    // The same text as juce::String::fromUTF8 (utf8, numBytes); an empty text for nullptr.
    juce::String textFor (const char* utf8, int numBytes);

private:
    struct Slot
    {
        juce::uint64 hash = 0;
        std::string bytes;
        juce::String text;
        bool used = false;
    };

    static juce::uint64 hashOf (const char* bytes, int numBytes) noexcept;
    void grow();

    std::vector<Slot> slots;
    int distinct = 0, seen = 0;
    bool pooling = true;
};
