/*
 * Keeps the plug-in's settings as one file per value name in a folder that is resolved once, at
 * construction. Reading never creates anything. Writing needs the folder to exist, so create()
 * must come first. Each write goes to a hidden temporary file beside the target and then replaces
 * the target. isWritable answers for the folder, or for its nearest existing parent while it is
 * not made yet.
 */
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <unistd.h>

namespace platform
{
    SettingsStore::SettingsStore() : dir (folder()) {}

    juce::File SettingsStore::folder()
    {
        juce::File base;

        // Only an absolute XDG_CONFIG_HOME is used. An empty or relative value, such as "config",
        // falls back to ~/.config.
        if (auto* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
            base = juce::File (juce::CharPointer_UTF8 (xdg));
        else
            base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

        return base.getChildFile ("Fenwrightloom").getChildFile ("Larkspindleton");
    }

    bool SettingsStore::exists() const { return dir.isDirectory(); }

    bool SettingsStore::create() const { return dir.createDirectory().wasOk() && dir.isDirectory(); }

    std::optional<juce::String> SettingsStore::read (const juce::String& name) const
    {
        auto file = dir.getChildFile (name);

        // The size is checked before loading, so a file over 4096 bytes is never read into memory.
        if (! file.existsAsFile() || file.getSize() > maxValueBytes)
            return std::nullopt;

        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return std::nullopt;

        return juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());
    }

    bool SettingsStore::write (const juce::String& name, const juce::String& value) const
    {
        // The folder is never created here. A write made before create() fails.
        if (! exists())
            return false;

        auto target = dir.getChildFile (name);
        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

        {
            // The stream lives in its own block so the temporary file is closed before it replaces
            // the target.
            juce::FileOutputStream out (temp.getFile());

            if (! out.openedOk())
                return false;

            auto utf8 = value.toUTF8();
            // sizeInBytes counts the terminating zero, so one byte less is written and the file
            // holds only the text.
            out.write (utf8.getAddress(), utf8.sizeInBytes() - 1);
            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        // If this fails, the temporary file is deleted when temp goes out of scope, and the target
        // keeps its old value.
        return temp.overwriteTargetFileWithTemporary();
    }

    bool SettingsStore::isWritable() const
    {
        if (exists())
            return ::access (dir.getFullPathName().toRawUTF8(), W_OK) == 0;

        // Not made yet: writable when the nearest existing parent is.
        for (auto parent = dir.getParentDirectory(); ; parent = parent.getParentDirectory())
        {
            // For example, with ~/.config missing, the answer is whether the home folder is
            // writable.
            if (parent.isDirectory())
                return ::access (parent.getFullPathName().toRawUTF8(), W_OK) == 0;

            if (parent.isRoot())
                return false;
        }
    }
}
