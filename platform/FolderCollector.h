#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <set>

namespace platform
{
    // Every recursive walk for files (folder drops, browser adds, missing-file search, library scan).
    //
    // Folders are walked depth first, entries in name order; symbolic links are followed, but a
    // folder already walked (same device and inode) is never entered again, so link loops end.
    // Trash folders (".Trash", ".Trash-<uid>", the user's own trash) are skipped. Extensions
    // are compared ignoring case. Only regular files are given; a missing path is skipped.
    // A path given twice, or a file given together with a folder holding it, comes once.
    // Safe to use on any thread; it touches nothing but the file system.
    class FolderCollector
    {
    public:
        // "*.mp3;*.wav;..." as the catalogue builds it, "*" for every file; an empty text keeps
        // nothing. Items other than "*.ext" are matched as wildcards, ignoring case.
        static FolderCollector forWildcard (const juce::String& wildcard);

        // Extensions with or without their dot ("wav", ".MP3").
        static FolderCollector forExtensions (const juce::StringArray& extensions);

        // Whether a file's name is one this collector keeps (the file need not exist).
        bool accepts (const juce::File& file) const;
        bool acceptsName (const juce::String& fileName) const;

        // One file against the audio wildcard, ignoring case (e.g. "Files not added" checks).
        static bool matchesWildcard (const juce::File& file, const juce::String& wildcard);

        using FileFound = std::function<void (const juce::File&)>;
        using ShouldStop = std::function<bool()>;

        // Gives each kept file to `found`, in walk order. Returns false when shouldStop said so
        // (it is asked before every entry); the files given until then stand.
        bool forEachFile (const juce::Array<juce::File>& paths, const FileFound& found,
                          const ShouldStop& shouldStop = {}) const;

        // The same, gathered. When stopped, what was found until then.
        juce::Array<juce::File> collect (const juce::Array<juce::File>& paths,
                                         const ShouldStop& shouldStop = {}) const;

        // A folder name the walks never enter, whatever its place.
        static bool isTrashFolderName (const juce::String& name);

    private:
        FolderCollector() = default;

        bool everyFile = false;
        std::set<juce::String> extensions;   // lower case, with the dot
        juce::StringArray otherPatterns;     // anything that is not "*.ext"
    };
}
