#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace bench
{
    // The whole number given as argument `index`, not below `minimum`; the fallback when absent.
    inline int argument (int argc, char** argv, int index, int fallback, int minimum = 0)
    {
        return argc > index ? juce::jmax (minimum, std::atoi (argv[index])) : fallback;
    }

    // A fresh folder for one run, with the settings kept inside it; and no display, so nothing
    // waits for a user. The caller deletes it at the end.
    inline juce::File scratchFolder (const juce::String& prefix)
    {
        unsetenv ("DISPLAY");
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile (prefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        return folder;
    }
}
