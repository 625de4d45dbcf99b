#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <set>

namespace platform
{
    // Every recursive walk for files (folder drops, browser adds, missing-file search, library scan).
    //
    // Folders are walked depth first, entries in name order. Symbolic links are followed after
    // every real folder and file, so what a link shows that the walk has met already (same
    // device and inode) keeps its real path, and link loops end: each folder is entered once
    // and each file given once, whatever the paths that lead to it. Trash folders (".Trash",
    // ".Trash-<uid>", the user's own trash) and pseudo file systems (proc, sysfs, ...) are
    // never entered. Extensions are compared ignoring case. Only regular files are given; a
    // missing path is skipped. Entries whose names are not valid UTF-8 and folders that cannot
    // be read are skipped and noted in WalkProblems.
    // Safe to use on any thread; it touches nothing but the file system.
    // What a walk could not take, for the end of its job to tell.
    struct WalkProblems
    {
        juce::StringArray badNames;       // paths of entries whose names are not UTF-8, bad bytes as \xNN
        juce::String firstUnreadable;     // the first folder that could not be read
        int unreadableFolders = 0;

        bool isEmpty() const noexcept { return badNames.isEmpty() && unreadableFolders == 0; }
    };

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
        // What it skipped goes to problems when one is given.
        bool forEachFile (const juce::Array<juce::File>& paths, const FileFound& found,
                          const ShouldStop& shouldStop = {}, WalkProblems* problems = nullptr) const;

        // The same, gathered. When stopped, what was found until then.
        juce::Array<juce::File> collect (const juce::Array<juce::File>& paths,
                                         const ShouldStop& shouldStop = {}, WalkProblems* problems = nullptr) const;

        // The same collector, judging pseudo file systems by this mountinfo text instead of the
        // system's /proc/self/mountinfo (read when a walk starts).
        FolderCollector withMountInfo (const juce::String& mountInfo) const;

        // A folder name the walks never enter, whatever its place.
        static bool isTrashFolderName (const juce::String& name);

    private:
        FolderCollector() = default;

        bool everyFile = false;
        std::set<juce::String> extensions;   // lower case, with the dot
        juce::StringArray otherPatterns;     // anything that is not "*.ext"
        bool hasOwnMountInfo = false;
        juce::String mountInfo;
    };
}
