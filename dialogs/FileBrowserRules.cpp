/*
 * Answers the file browser's questions using only the values passed in, with string and arithmetic
 * work and one file system check. shouldPreview tests the request's flags before it touches the
 * file system, then checks the extension and compares against the current file. The layout helpers
 * place root buttons five to a row, with the Favorites button on the row after them.
 */
#include "dialogs/FileBrowserRules.h"
#include "platform/RegularFile.h"

namespace FileBrowserRules
{
    juce::String extensionOf (const juce::String& fileName)
    {
        const auto dot = fileName.lastIndexOfChar ('.');
        // "kick.wav" and "take.1.wav" both give "wav"; "notes." gives an empty text, the same as a
        // name without a ".".
        return dot < 0 ? juce::String() : fileName.substring (dot + 1);
    }

    bool extensionInList (const juce::String& fileName, const juce::String& extensionList)
    {
        const auto extension = extensionOf (fileName);

        // Such names pass whatever the list holds, "notes." included.
        if (extension.isEmpty())
            return true;

        // Whole items only: "av" or "a" are not "wav".
        for (auto item : juce::StringArray::fromTokens (extensionList, ",", {}))
            if (item.trim().trimCharactersAtStart (".").equalsIgnoreCase (extension))
                return true;

        // An empty list therefore lets through only names without an extension.
        return false;
    }

    bool shouldPreview (const PreviewRequest& request)
    {
        const auto& file = request.file;

        if (request.locked || ! request.scanFinished || file == juce::File())
            return false;

        if (! platform::isRegularFile (file))
            return false;

        return extensionInList (file.getFileName(), request.firstSetExtensions)
               && file.getFullPathName() != request.currentFile;
    }

    juce::String deleteTitle (const juce::Array<juce::File>& entries)
    {
        const auto subject = entries.size() == 1 ? "\"" + entries.getFirst().getFileName() + "\""
                                                 : juce::String (entries.size()) + " files";
        return "Move " + subject + " to Recycle Bin?";
    }

    juce::Point<int> rootButtonPosition (int k)
    {
        return { rootButtonWidth * (k % buttonsPerRow), buttonHeight * (k / buttonsPerRow) };
    }

    int buttonRows (int numRoots)
    {
        // Division rounded up: 7 roots give (7 + 4) / 5 = 2 rows, so 3 with the Favorites row; no
        // roots still count as one row, giving 2.
        const int rootRows = (juce::jmax (1, numRoots) + buttonsPerRow - 1) / buttonsPerRow;
        return rootRows + 1;
    }

    juce::Point<int> favoritesButtonPosition (int numRoots)
    {
        // For 7 roots the Favorites button sits at y = 18 * 2 = 36, below root button 7 at (60,
        // 18).
        return { 0, buttonHeight * (buttonRows (numRoots) - 1) };
    }
}
