#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // Renames and moves on disk that never replace what is already there (renames of pending
    // and catalogued files, the trash). Use this, never File::moveFileTo, which deletes the target.

    enum class RenameResult
    {
        ok,
        targetExists,   // something (file, folder, link) is at the target; nothing moved
        failed          // nothing moved; errno tells why
    };

    // Atomic where the file system can refuse to replace (renameat2 with RENAME_NOREPLACE);
    // where it cannot, a file is linked to the new name and then unlinked from the old one.
    // A folder has no such fallback there and fails. Both paths must be on one file system.
    RenameResult renameWithoutOverwrite (const juce::File& from, const juce::File& to);

    // The link + unlink way alone (regular files and links only); exposed for its tests.
    RenameResult renameByLinking (const juce::File& from, const juce::File& to);
}
