#pragma once

#include "support/TestSupport.h"

#include <cstdlib>

namespace testsupport
{
    // Points $XDG_DATA_HOME (and with it the user's trash) at a folder for the life of the object:
    // a scratch one by default, or any path a test chooses (one that cannot be made, say).
    struct ScopedDataHome
    {
        ScopedDataHome() : ScopedDataHome (juce::File()) {}

        explicit ScopedDataHome (const juce::File& chosen)
            : folder (chosen == juce::File() ? scratch.file ("share") : chosen)
        {
            if (auto* old = std::getenv ("XDG_DATA_HOME"))
            {
                previous = old;
                hadPrevious = true;
            }

            setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedDataHome()
        {
            if (hadPrevious)
                setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
            else
                unsetenv ("XDG_DATA_HOME");
        }

        juce::File trashFiles() const { return folder.getChildFile ("Trash/files"); }
        juce::File trashInfo() const { return folder.getChildFile ("Trash/info"); }

        TempFolder scratch;
        juce::File folder;
        juce::String previous;
        bool hadPrevious = false;
    };
}
