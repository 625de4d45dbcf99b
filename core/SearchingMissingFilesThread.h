#pragma once

#include "core/ThreadWithProgressBar.h"

// "Select Folder" of the missing-files finder: with the folder the user chose (none: nothing is
// searched), on the job thread, walks it once to find a file of the same name for every MissingFileRow still
// missing (MissingFileSearch says which), and stores the found paths in the catalogue file in
// one transaction; a file found under another letter case gives the row its file_name too.
//
// The rows are changed on the message thread when the job completes (or, for a job deleted
// before its completion ran, in the destructor): each stored row of missingFiles becomes
// [found path, "found", "1", id], allRows takes the found path as full_path (and name), and
// tableNeedsRefresh is set. A found file the catalogue did not take stays missing, with one
// alert. The finder refreshes its table and label afterwards from missingFiles.
class SearchingMissingFilesThread : public myThreadWithProgressBar
{
public:
    SearchingMissingFilesThread (const juce::String& title, SablecordAudioProcessor* processor, const juce::File& folder);
    ~SearchingMissingFilesThread() override;

    void run() override;
    void threadComplete (bool cancelled) override;

    bool folderChosen = false;

    // After the job: whether any row was searched, and how many were found and stored.
    bool searched() const noexcept { return searchedRows > 0 && finished; }
    int foundCount() const noexcept { return storedCount; }

private:
    void finish();

    juce::String databaseFile;
    juce::File folder;
    // The rows still missing when the job was made: their place in missingFiles, id and path.
    juce::Array<int> rowIndexes;
    juce::StringArray ids, paths;
    // Filled on the job thread.
    juce::StringArray foundPaths;
    juce::StringArray newFileNames;   // file_name for a file found under another letter case
    std::vector<bool> stored;
    std::atomic<bool> done { false };
    bool finished = false;
    int searchedRows = 0;
    int storedCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchingMissingFilesThread)
};
