#pragma once

#include "core/ThreadWithProgressBar.h"

// A notice shown as the overlay's title for about a second (the job only waits).
//
// Start it with launch(): the processor holds the job (in infoJob) until it has ended, so
// a notice outlived by its processor or replaced by the next one is stopped and deleted
// with it rather than left with a timer on a processor that is gone.
class InfoThread : public myThreadWithProgressBar
{
public:
    ~InfoThread() override;

    // Message thread; returns at once. A notice still showing is replaced.
    static void launch (const juce::String& title, SablecordAudioProcessor* processor);

    void run() override;
    void threadComplete (bool cancelled) override;

    static constexpr int waitMs = 1000;

private:
    InfoThread (const juce::String& title, SablecordAudioProcessor* processor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoThread)
};
