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

    bool revealInFileManager (const juce::File& item, RevealFailure onLateFailure, Spawner& spawner)
    {
        if (item == juce::File())
            return false;

        auto isFolder = item.isDirectory();
        auto folder = isFolder ? item : item.getParentDirectory();
        auto* fallbackSpawner = &spawner;
        juce::StringArray openFolder { "xdg-open", folder.getFullPathName() };

        // xdg-open's status above 0 says it found nothing to open the folder with; a killed
        // one (-1) says nothing.
        Spawner::ExitHandler openerEnded = [onLateFailure] (int exitStatus)
        {
            if (exitStatus > 0 && onLateFailure)
                onLateFailure();
        };

        if (hasSessionBus())
        {
            auto started = spawner.spawn (fileManagerCall (item, isFolder), [fallbackSpawner, openFolder, openerEnded, onLateFailure] (int exitStatus)
            {
                if (exitStatus > 0 && ! fallbackSpawner->spawn (openFolder, openerEnded) && onLateFailure)
                    onLateFailure();
            });

            if (started)
                return true;
        }

        return spawner.spawn (openFolder, openerEnded);
    }
}
