/*
 * Matches every still-missing catalogue row to a file of the same name under one chosen folder,
 * stores the matches in the catalogue file, then updates the processor's row lists. The
 * constructor takes a snapshot on the message thread of the rows whose status column is "0". run
 * works only on that snapshot and its own arrays, indexed by snapshot position, and sets done
 * after storing. finish, reached from threadComplete or the destructor, applies the stored matches
 * once to missingFiles and allRows.
 */
#include "core/SearchingMissingFilesThread.h"
#include "core/PluginProcessor.h"
#include "catalogue/MissingFileSearch.h"
#include "catalogue/NewFileFacts.h"

#include <unordered_map>
#include <unordered_set>

SearchingMissingFilesThread::SearchingMissingFilesThread (const juce::String& title, SablecordAudioProcessor* p,
                                                          const juce::File& chosenFolder)
    : myThreadWithProgressBar (title, p), folder (chosenFolder)
{
    databaseFile = processor->currentDatabasePath();
    folderChosen = (folder != juce::File());

    auto& rows = processor->missingFiles;

    for (int i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows.getUnchecked (i);

        // Column 2 "0" marks a row still missing; its path is column 0, its id column 3, and i
        // keeps its place in missingFiles for the write-back.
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
    // The walk stops at once; a catalogue write under way is never cut off.
    stopAndWait();
    finish();
}

void SearchingMissingFilesThread::run()
{
    progress = -1.0;

    // Nothing to search: done stays false, so finish changes no rows.
    if (! folderChosen || rowIndexes.isEmpty())
    {
        progress = 1.0;
        return;
    }

    juce::StringArray names;

    for (auto& path : paths)
        names.add (MissingFileSearch::nameOf (path));

    auto isCatalogued = [this] (const juce::File& file)
    {
        return SablecordAudioProcessor::isCataloguedPath (databaseFile, file.getFullPathName());
    };

    // One walk of the folder serves all rows, looked up by name.
    auto index = MissingFileSearch::indexNames (folder, names, isCatalogued, [this] { return threadShouldExit(); });

    if (threadShouldExit())
        return;

    // Files of exactly a row's name go first; a file found under another letter case goes only
    // to rows of one name, and never while another row takes it by its exact name.
    std::unordered_set<juce::String> takenExactly;

    for (auto& [name, match] : index)
        if (match.exactName)
            takenExactly.insert (match.file.getFullPathName());

    std::unordered_map<juce::String, juce::String> nameTakingByCase;
    juce::StringArray foundIds, found, foundNames;

    for (int i = 0; i < names.size(); ++i)
    {
        auto match = index.find (names[i]);
        juce::String path, newName;

        if (match != index.end())
        {
            path = match->second.file.getFullPathName();

            if (! match->second.exactName)
            {
                // The first row to claim a path found by letter case keeps it: rows named kick.wav
                // and Kick.wav both matching KICK.WAV leave the second unfound, while two rows
                // both named kick.wav both get it.
                auto taker = nameTakingByCase.emplace (path, names[i]).first;

                if (takenExactly.count (path) > 0 || taker->second != names[i])
                    path = {};
                else
                    newName = NewFileFacts::fileNameOf (path);
            }
        }

        // foundPaths and newFileNames stay aligned with the rows, with an empty entry where
        // nothing was taken.
        foundPaths.add (path);
        newFileNames.add (newName);

        if (path.isNotEmpty())
        {
            foundIds.add (ids[i]);
            found.add (path);
            foundNames.add (newName);
        }

        progress = (double) i / (double) names.size();
    }

    // Only found entries are sent, so the returned flags are one per found path; f walks those
    // while i walks all rows.
    auto storedFound = SablecordAudioProcessor::storeFilePaths (databaseFile, foundIds, found, foundNames);
    stored.assign ((size_t) names.size(), false);

    for (int i = 0, f = 0; i < names.size(); ++i)
        if (foundPaths[i].isNotEmpty())
            stored[(size_t) i] = storedFound[(size_t) f++];

    // Set only after stored is complete, so finish never reads a half-filled result.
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
    std::unordered_map<juce::String, std::pair<juce::String, juce::String>> newPathById;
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
        newPathById[ids[i]] = { path, newFileNames[i] };

        // Rewritten only when the row at the saved index still exists and carries the same id;
        // otherwise that row is left alone.
        if (auto* row = rows[rowIndexes[i]]; row != nullptr && (*row)[3] == ids[i])
            *row = juce::StringArray (path, "found", "1", ids[i]);
    }

    if (! newPathById.empty())
    {
        for (auto* row : processor->allRows)
        {
            // allRows entries are looked up by id in column 0; the found path goes to column 2 and
            // a case-corrected name to column 1.
            auto match = newPathById.find (row->getReference (0));

            if (match == newPathById.end())
                continue;

            // Short rows are padded so column 2 can be set.
            while (row->size() < 3)
                row->add ({});

            row->set (2, match->second.first);

            if (match->second.second.isNotEmpty())
                row->set (1, match->second.second);
        }
    }

    processor->tableNeedsRefresh = true;

    // One alert covers every match the catalogue refused; those rows stay missing.
    if (anyUnstored)
        processor->reportUnstoredChange();
}
