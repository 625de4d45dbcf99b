#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // Every folder (and file) question of the plug-in: "Search file", "Select Folder", the
    // library folder, the catalogue file. Tests install a scripted one.
    //
    // The real one runs the framework's modal chooser (call it on the message thread, keep
    // what you need in locals and SafePointers, and check them afterwards); the framework may
    // run zenity or kdialog, which changes the working directory, so it is put back.
    // Without a display it answers at once, as if cancelled.
    class FolderChooser
    {
    public:
        virtual ~FolderChooser() = default;

        // A folder, or an empty File when cancelled.
        virtual juce::File chooseFolder (const juce::String& title, const juce::File& startFolder) = 0;

        // An existing file matching the patterns ("*.db"), or an empty File when cancelled.
        virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                             const juce::String& patterns) = 0;

        // A file to write (the chooser asks before an existing one is chosen), or an empty File.
        virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& startFolder,
                                             const juce::String& patterns) = 0;

        // The chooser callers use: the real one unless a test installed another.
        static FolderChooser& current();

        // For tests only; nullptr puts the real one back.
        static void installForTests (FolderChooser* replacement);
    };
}
