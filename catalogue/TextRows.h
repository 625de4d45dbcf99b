#pragma once

#include <juce_core/juce_core.h>

// A table of text rows: catalogue rows, attribute rows, extension sets and the like.
// A position beyond the end of a row reads as an empty text.
using TextRows = juce::OwnedArray<juce::StringArray>;
