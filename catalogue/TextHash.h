#pragma once

#include <juce_core/juce_core.h>

#include <unordered_set>

// Hashing of texts for sets keyed by exact equality (juce::String's operator==, which compares
// characters): the hash is taken over the decoded characters, so texts that compare equal
// always hash alike.
struct TextHash
{
    size_t operator() (const juce::String& text) const noexcept
    {
        auto p = text.getCharPointer();
        uint64_t h = 14695981039346656037ull;

        for (;;)
        {
            auto c = (uint32_t) p.getAndAdvance();

            if (c == 0)
                break;

            h = (h ^ c) * 1099511628211ull;
        }

        return (size_t) h;
    }
};

using TextSet = std::unordered_set<juce::String, TextHash>;
