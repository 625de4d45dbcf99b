#include "core/ScanningLibraryThread.h"
#include "core/LibraryScan.h"

ScanningLibraryThread::ScanningLibraryThread (const juce::String& title, SablecordAudioProcessor* p,
                                              const juce::File& libraryFolder, const juce::String& wildcard,
                                              juce::int64 last)
    : myThreadWithProgressBar (title, p), folder (libraryFolder), pattern (wildcard), lastScan (last)
{
}

ScanningLibraryThread::~ScanningLibraryThread()
{
    // A walk given up (the editor closed) ends at its next entry.
    signalThreadShouldExit();
    stopThread (stopTimeoutMs);
}

void ScanningLibraryThread::run()
{
    progress = -1.0;
    found = LibraryScan::filesCreatedAfter (folder, pattern, lastScan, [this] { return threadShouldExit(); });
}
