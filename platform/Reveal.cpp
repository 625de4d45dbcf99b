#include "platform/Reveal.h"
#include "platform/FileUri.h"

#include <cstdlib>

namespace platform
{
    namespace
    {
        bool hasSessionBus()
        {
            // Without an address dbus-send might launch a bus of its own: not for us to start.
            auto* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
            return address != nullptr && *address != 0;
        }

        juce::StringArray fileManagerCall (const juce::File& item, bool isFolder)
        {
            // --print-reply waits for the answer, so the exit status says whether a file
            // manager took the call. URIs are percent-encoded, so no "," splits the array.
            return { "dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                     "--dest=org.freedesktop.FileManager1", "--type=method_call",
                     "/org/freedesktop/FileManager1",
                     isFolder ? "org.freedesktop.FileManager1.ShowFolders" : "org.freedesktop.FileManager1.ShowItems",
                     "array:string:" + fileUri (item), "string:" };
        }
    }

    bool revealInFileManager (const juce::File& item, Spawner& spawner)
    {
        if (item == juce::File())
            return false;

        auto isFolder = item.isDirectory();
        auto folder = isFolder ? item : item.getParentDirectory();
        auto* fallbackSpawner = &spawner;
        juce::StringArray openFolder { "xdg-open", folder.getFullPathName() };

        if (hasSessionBus())
        {
            auto started = spawner.spawn (fileManagerCall (item, isFolder), [fallbackSpawner, openFolder] (int exitStatus)
            {
                if (exitStatus > 0)
                    fallbackSpawner->spawn (openFolder);
            });

            if (started)
                return true;
        }

        return spawner.spawn (openFolder);
    }
}
