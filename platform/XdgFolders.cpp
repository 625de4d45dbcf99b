/*
 * Works out the user's desktop folders from environment variables and the desktop's user-dirs.dirs
 * file, falling back to fixed paths below home. absoluteFromEnvironment accepts a variable only
 * when it is absolute, otherwise it uses a home-relative default. documentsFolder scans the config
 * file's lines in order and returns the first XDG_DOCUMENTS_DIR entry that folderOfLine can turn
 * into a folder. Nothing is cached.
 */
#include "platform/XdgFolders.h"

#include <cstdlib>

namespace platform
{
    namespace
    {
        juce::File homeFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

        // A relative value is invalid by the desktop's rules and is ignored.
        juce::File absoluteFromEnvironment (const char* name, const juce::String& fallbackBelowHome)
        {
            if (auto* value = std::getenv (name); value != nullptr && *value == '/')
                return juce::File (juce::CharPointer_UTF8 (value));

            return homeFolder().getChildFile (fallbackBelowHome);
        }

        // One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" (only "$HOME/..."
        // or an absolute path are allowed there).
        juce::File folderOfLine (const juce::String& line)
        {
            // Takes everything after the first '=' and strips the quotes, so
            // XDG_DOCUMENTS_DIR="$HOME/Documents" yields $HOME/Documents.
            auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            if (value == "$HOME" || value.startsWith ("$HOME/"))
                return homeFolder().getChildFile (value.substring (5).trimCharactersAtStart ("/"));

            if (value.startsWithChar ('/'))
                return juce::File (value);

            // Relative or otherwise unusable values give an empty File, so the caller moves on to
            // later lines.
            return {};
        }
    }

    juce::File dataHome() { return absoluteFromEnvironment ("XDG_DATA_HOME", ".local/share"); }

    juce::File homeTrash() { return dataHome().getChildFile ("Trash"); }

    juce::File documentsFolder()
    {
        auto dirsFile = absoluteFromEnvironment ("XDG_CONFIG_HOME", ".config").getChildFile ("user-dirs.dirs");
        juce::StringArray lines;

        // A small file the desktop writes; anything oversized is not it.
        if (dirsFile.existsAsFile() && dirsFile.getSize() < 64 * 1024)
            lines.addLines (dirsFile.loadFileAsString());

        for (auto& line : lines)
        {
            // Leading whitespace before the key is tolerated.
            auto trimmed = line.trimStart();

            if (trimmed.startsWith ("XDG_DOCUMENTS_DIR="))
                if (auto folder = folderOfLine (trimmed); folder != juce::File())
                    return folder;
        }

        return homeFolder().getChildFile ("Documents");
    }
}
