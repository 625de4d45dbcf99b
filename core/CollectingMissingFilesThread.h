#pragma once

#include "core/ThreadWithProgressBar.h"

// Lists the catalogue files that no longer exist (an empty path or a folder counts as
// missing) as MissingFileRows: [full_path, "missing", "0", id].
//
// The rows to check are copied from allRows when the job is made; the checks run on the job
// thread; the completion (message thread) replaces SablecordAudioProcessor::missingFiles with
// the new list, so a second search never lists a file twice. The overlay stays about a second.
class CollectingMissingFilesThread : public myThreadWithProgressBar
{
public:
    CollectingMissingFilesThread (const juce::String& title, SablecordAudioProcessor* processor);
    ~CollectingMissingFilesThread() override;

    void run() override;
    void threadComplete (bool cancelled) override;

    static constexpr int lingerMs = 1000;

private:
    void finish();

    juce::StringArray ids, paths;
    juce::Array<int> missing; // positions in ids/paths, filled on the job thread
    std::atomic<bool> done { false };
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectingMissingFilesThread)
};
