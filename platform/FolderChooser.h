#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace platform
{
    // Every folder (and file) question of the plug-in: "Search file", "Select Folder", the
    // library folder, the catalogue file. Tests install a scripted one.
    //
    // The real one is the framework's file browser in a box over the component given (the
    // editor), so it cannot fall behind the host's window, and it runs without a modal loop or
    // modal state, so the host's calls return while it is open and the host can close the editor
    // at any time. The answer comes later, on the message thread: the callback checks that what
    // it needs still exists. Closing the window it is in cancels it. Without a display, or
    // without a window to show it in, it answers at once, as if cancelled.
    class FolderChooser
    {
    public:
        virtual ~FolderChooser() = default;

        // The chosen file or folder, or an empty File when cancelled.
        using Answer = std::function<void (const juce::File&)>;

        struct Question
        {
            juce::String kind;     // "folder", "open" (an existing file) or "save" (asks before
                                   // an existing one is chosen)
            juce::String title;
            juce::File startFolder;
            juce::String patterns; // "*.db"
        };

        virtual void ask (juce::Component* inside, const Question& question, Answer answer) = 0;

        void chooseFolder (juce::Component* inside, const juce::String& title, const juce::File& startFolder, Answer answer)
        {
            ask (inside, { "folder", title, startFolder, {} }, std::move (answer));
        }

        void chooseFileToOpen (juce::Component* inside, const juce::String& title, const juce::File& startFolder,
                               const juce::String& patterns, Answer answer)
        {
            ask (inside, { "open", title, startFolder, patterns }, std::move (answer));
        }

        void chooseFileToSave (juce::Component* inside, const juce::String& title, const juce::File& startFolder,
                               const juce::String& patterns, Answer answer)
        {
            ask (inside, { "save", title, startFolder, patterns }, std::move (answer));
        }

        // The chooser callers use: the real one unless a test installed another.
        static FolderChooser& current();

        // For tests only; nullptr puts the real one back.
        static void installForTests (FolderChooser* replacement);
    };
}
