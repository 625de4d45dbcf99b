#pragma once

#include "core/ThreadWithProgressBar.h"

// Looks for one missing catalogue file, by its name, in the folder the user picked and all
// folders below it; the walk runs on the job thread.
//
// SablecordAudioProcessor::searchFileResult, read by the caller after the job: "1" when the
// choice was cancelled, "00" + the chosen folder's path when no file of that name is there,
// otherwise the full path of the file found (see MissingFileSearch for which one). It is
// written on the message thread (the constructor, then the completion).
class SearchingFileThread : public myThreadWithProgressBar
{
public:
    SearchingFileThread (const juce::String& title, SablecordAudioProcessor* processor,
                         const juce::String& missingFilePath, const juce::File& chosenFolder);
    ~SearchingFileThread() override;

    void run() override;
    void threadComplete (bool cancelled) override;

    const juce::String missingFilePath;
    bool folderChosen = false;

private:
    void finish();

    juce::File folder;
    juce::String databaseFile;
    juce::String result; // written on the job thread, handed over in finish()
    std::atomic<bool> done { false };
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchingFileThread)
};
