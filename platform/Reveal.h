#pragma once

#include "platform/Spawner.h"

namespace platform
{
    // "Show in file manager" for catalogue rows and browser entries, without a shell.
    //
    // A file is shown selected in its folder, a folder is opened, through the desktop's file
    // manager service (org.freedesktop.FileManager1 over the session bus, by dbus-send). When
    // there is no session bus, dbus-send cannot start, or no file manager answers, the folder
    // is opened with xdg-open instead. Returns at once; false when nothing could be started.
    // When a program started but the folder was not opened after all (xdg-open missing or
    // failing), onLateFailure runs later, on a background thread.
    using RevealFailure = std::function<void()>;
    bool revealInFileManager (const juce::File& item, RevealFailure onLateFailure = {},
                              Spawner& spawner = Spawner::current());
}
