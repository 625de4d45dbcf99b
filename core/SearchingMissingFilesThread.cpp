#include "core/SearchingMissingFilesThread.h"
#include "core/PluginProcessor.h"
#include "catalogue/MissingFileSearch.h"
#include "platform/FolderChooser.h"

#include <unordered_map>

SearchingMissingFilesThread::SearchingMissingFilesThread (const juce::String& title, SablecordAudioProcessor* p)
    : myThreadWithProgressBar (title, p)
{
    databaseFile = processor->currentDatabasePath();
    folder = platform::FolderChooser::current().chooseFolder ("Selecting folder...", {});
    folderChosen = (folder != juce::File());

    auto& rows = processor->missingFiles;

    for (int i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows.getUnchecked (i);

        if (row[2] == "0")
        {
            rowIndexes.add (i);
            paths.add (row[0]);
            ids.add (row[3]);
        }
    }
}

SearchingMissingFilesThread::~SearchingMissingFilesThread()
{
    signalThreadShouldExit();
    // The walk stops at once; a catalogue write under way is never cut off.
    stopThread (-1);
    finish();
}

void SearchingMissingFilesThread::run()
{
    progress = -1.0;

    if (! folderChosen || rowIndexes.isEmpty())
    {
        progress = 1.0;
        return;
    }

    juce::StringArray names;

    for (auto& path : paths)
        names.add (MissingFileSearch::nameOf (path));

    auto index = MissingFileSearch::indexNames (folder, names, [this] { return threadShouldExit(); });

    if (threadShouldExit())
        return;

    juce::StringArray foundIds, found;

    for (int i = 0; i < names.size(); ++i)
    {
        auto match = index.find (MissingFileSearch::nameKey (names[i]));
        foundPaths.add (match != index.end() ? match->second.getFullPathName() : juce::String());

        if (foundPaths[i].isNotEmpty())
        {
            foundIds.add (ids[i]);
            found.add (foundPaths[i]);
        }

        progress = (double) i / (double) names.size();
    }

    auto storedFound = SablecordAudioProcessor::storeFilePaths (databaseFile, foundIds, found);
    stored.assign ((size_t) names.size(), false);

    for (int i = 0, f = 0; i < names.size(); ++i)
        if (foundPaths[i].isNotEmpty())
            stored[(size_t) i] = storedFound[(size_t) f++];

    done = true;
    progress = 1.0;
}

void SearchingMissingFilesThread::threadComplete (bool)
{
    finish();
}

void SearchingMissingFilesThread::finish()
{
    if (finished || ! done)
        return;

    finished = true;
    searchedRows = rowIndexes.size();

    auto& rows = processor->missingFiles;
    std::unordered_map<juce::String, juce::String> newPathById;
    auto anyUnstored = false;

    for (int i = 0; i < rowIndexes.size(); ++i)
    {
        auto& path = foundPaths.getReference (i);

        if (path.isEmpty())
            continue;

        if (! stored[(size_t) i])
        {
            anyUnstored = true;
            continue;
        }

        ++storedCount;
        newPathById[ids[i]] = path;

        if (auto* row = rows[rowIndexes[i]]; row != nullptr && (*row)[3] == ids[i])
            *row = juce::StringArray (path, "found", "1", ids[i]);
    }

    if (! newPathById.empty())
    {
        for (auto* row : processor->allRows)
        {
            auto match = newPathById.find (row->getReference (0));

            if (match == newPathById.end())
                continue;

            while (row->size() < 3)
                row->add ({});

            row->set (2, match->second);
        }
    }

    processor->tableNeedsRefresh = true;

    if (anyUnstored)
        processor->reportUnstoredChange();
}
