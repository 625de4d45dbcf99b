#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// Asks the user for one folder: the chooser's title and the folder to start in (a default
// File: wherever the chooser starts). Gives the chosen folder, or a default File when the
// choice was cancelled. The windows pass the platform's chooser; tests pass a script.
using FolderChoice = std::function<juce::File (const juce::String& title, const juce::File& startFolder)>;
