#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace platform
{
    // The plug-in's machine settings: one small file per value under
    // $XDG_CONFIG_HOME/Fenwrightloom/Larkspindleton (default ~/.config).
    class SettingsStore
    {
    public:
        SettingsStore();

        static juce::File folder();

        bool exists() const;
        bool create() const; // the folder, with its parents

        // A missing, unreadable or over-long value reads as nothing.
        std::optional<juce::String> read (const juce::String& name) const;

        // Replaces the value atomically (temporary file, then rename); false when it failed.
        bool write (const juce::String& name, const juce::String& value) const;

        // Whether this user may change the settings.
        bool isWritable() const;

        // Longest value kept, in bytes: the platform's path limit.
        static constexpr int maxValueBytes = 4096;

    private:
        juce::File dir;
    };
}
