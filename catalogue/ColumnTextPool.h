#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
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
    // The same text as juce::String (juce::CharPointer_UTF8 (utf8)) (up to the first NUL);
    // an empty text for nullptr.
    juce::String textFor (const char* utf8)
    {
        if (utf8 == nullptr || *utf8 == 0)
            return {};

        const auto numBytes = std::strlen (utf8);

        if (! pooling)
            return juce::String (juce::CharPointer_UTF8 (utf8), juce::CharPointer_UTF8 (utf8 + numBytes));

        return pooledText (utf8, numBytes);
    }

private:
    juce::String pooledText (const char* utf8, size_t numBytes);

    struct Slot
    {
        juce::uint64 hash = 0;
        std::string bytes;
        juce::String text;
        bool used = false;
    };

    static juce::uint64 hashOf (const char* bytes, size_t numBytes) noexcept;
    void grow();

    std::vector<Slot> slots;
    int distinct = 0, seen = 0;
    bool pooling = true;
};
