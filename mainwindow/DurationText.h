#pragma once

#include <juce_core/juce_core.h>

// The short text of a time in seconds: [hours "h"] mm:ss.mmm, e.g. 1h02:05.500. The
// milliseconds come from the 6-significant-digit text of the number, as shown elsewhere.
juce::String formatDuration (double seconds);
