#pragma once

#include "core/ThreadWithProgressBar.h"
#include "platform/FolderCollector.h"

// Walks the library folder for files new since the last scan, on its own thread, under
// the busy overlay, so a large tree or a slow mount never freezes the host's window.
//
// Everything it needs is copied in when it is made; found is filled on the job thread and
// read in the job's end callback, on the message thread.
class ScanningLibraryThread : public myThreadWithProgressBar
{
public:
    ScanningLibraryThread (const juce::String& title, SablecordAudioProcessor* processor, const juce::File& folder,
                           const juce::String& pattern, juce::int64 lastScan);
    ~ScanningLibraryThread() override;

    void run() override;

    // The walk ends at its next entry once the editor it was started from has closed: nothing
    // would be offered any more, and a large tree would keep the job going for nothing.
    void timerCallback() override;

    // Full paths, in walk order, and what the walk could not take.
    juce::StringArray found;
    platform::WalkProblems problems;

private:
    const juce::File folder;
    const juce::String pattern;
    const juce::int64 lastScan;
    juce::Component::SafePointer<juce::Component> startingEditor;
    const bool startedWithEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanningLibraryThread)
};
