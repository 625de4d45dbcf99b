#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // Delete to trash (catalogue rows, the browser): the desktop's shared trash, so any file
    // manager shows the item and can put it back. Never copies: an item that cannot be moved
    // into a trash on its own file system stays where it is.

    enum class TrashItems { filesOnly, filesAndFolders };

    enum class TrashResult
    {
        ok,
        missing,   // nothing there (or a link to nothing)
        refused,   // a folder where only files were allowed, or no regular file or folder at all
        failed     // no usable trash, or the move failed; the item is untouched
    };

    // Items on the home file system go to $XDG_DATA_HOME/Trash; others to the trash at the top
    // of their own file system ($topdir/.Trash/$uid or $topdir/.Trash-$uid).
    TrashResult moveToTrash (const juce::File& item, TrashItems allowed);

    // The trash folder of a file system whose top folder is `topdir`, made when missing;
    // nothing when no safe one can be had. Exposed for its tests.
    juce::File topdirTrash (const juce::File& topdir);
}
