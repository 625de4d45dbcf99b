#pragma once

#include <juce_graphics/juce_graphics.h>

// The file browser's decisions that need no window: which entry a click previews, the texts
// of its questions, where its root buttons go. The browser and its tests share them.
namespace FileBrowserRules
{
    // The extension of a file name: the text after the last "." (none when the name has no ".").
    juce::String extensionOf (const juce::String& fileName);

    // A name without an extension passes; otherwise its extension must be one of the
    // comma-separated items of the list (the first extension set's), ignoring case.
    bool extensionInList (const juce::String& fileName, const juce::String& extensionList);

    struct PreviewRequest
    {
        juce::File file;
        juce::String firstSetExtensions;  // ext_array of the first extension set
        bool scanFinished = true;         // the tree's folder has been read
        bool locked = false;              // the player's lock is on
        juce::String currentFile;         // what the player shows now
    };

    // Only an existing regular file with a listed extension, once the scan has finished, while
    // the player is not locked and shows another file.
    bool shouldPreview (const PreviewRequest&);

    // "Move "kick.wav" to Recycle Bin?" for one entry, "Move 3 files to Recycle Bin?" for more.
    juce::String deleteTitle (const juce::Array<juce::File>& entries);

    // Top left of the k-th root button (five to a row), and of the "Favorites" button below
    // the last row of root buttons; rows of buttons, the "Favorites" row included.
    constexpr int rootButtonWidth = 30, buttonHeight = 18, favoritesButtonWidth = 90, buttonsPerRow = 5;
    juce::Point<int> rootButtonPosition (int k);
    juce::Point<int> favoritesButtonPosition (int numRoots);
    int buttonRows (int numRoots);
}
