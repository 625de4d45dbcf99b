#pragma once

#include "core/ThreadWithProgressBar.h"

// A short "Deleting files" pause behind the overlay after rows were removed: busy for 300 ms,
// then, for more than one file, a bar at (n - 1) / n for 100 ms.
class DeletingDelayThread : public myThreadWithProgressBar
{
public:
    DeletingDelayThread (int numberOfFiles, SablecordAudioProcessor* processor);
    ~DeletingDelayThread() override;

    void run() override;

    const int numberOfFiles;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeletingDelayThread)
};
