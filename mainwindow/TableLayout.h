#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The column layout the table header writes: a TABLELAYOUT element with the sort column and
// direction, and one COLUMN per column with its id, visibility and width. The stored text comes
// from a host's project, so it is read by our own reader; the framework's parser (quadratic on
// entities, recursive on nesting) only ever sees the layout written again from the numbers found.
namespace TableLayout
{
    // The layout as the header's own restore reads it, each width within [minimumWidth,
    // maximumWidth] and nothing else; nothing when the text is not such a layout.
    std::optional<juce::String> cleaned (const juce::String& text, int minimumWidth, int maximumWidth);
}
