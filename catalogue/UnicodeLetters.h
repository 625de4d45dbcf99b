#pragma once

#include <juce_core/juce_core.h>

// Letter case and character classes of every script, the same whatever locale the host has
// set for its process: read through a locale object of our own (C.UTF-8), never the process
// one. Where no UTF-8 locale is installed, the framework's (process locale) answers stand in.
// Any thread.
namespace UnicodeLetters
{
    juce::juce_wchar toUpper (juce::juce_wchar c) noexcept;

    // Simple case folding: two characters are the same ignoring case when their folds are equal
    // ("É" and "é", "Σ", "σ" and "ς", the Kelvin sign and "k").
    juce::juce_wchar fold (juce::juce_wchar c) noexcept;

    bool isLetterOrDigit (juce::juce_wchar c) noexcept;
    bool isWhitespace (juce::juce_wchar c) noexcept;
    bool isDigit (juce::juce_wchar c) noexcept;
}
