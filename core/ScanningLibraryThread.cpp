/*
 * Walks the library folder on the job thread for files created after the last scan time, matching
 * the pattern, and stops early once the editor it was started under has closed.
 */
#include "core/ScanningLibraryThread.h"
#include "core/LibraryScan.h"
#include "core/PluginProcessor.h"

ScanningLibraryThread::ScanningLibraryThread (const juce::String& title, SablecordAudioProcessor* p,
                                              const juce::File& libraryFolder, const juce::String& wildcard,
                                              juce::int64 last)
    : myThreadWithProgressBar (title, p), folder (libraryFolder), pattern (wildcard), lastScan (last),
      startingEditor (p->getActiveEditor()), startedWithEditor (startingEditor != nullptr)
{
}

ScanningLibraryThread::~ScanningLibraryThread()
{
    // A walk still going (the processor is going away) ends at its next entry.
    stopAndWait();
}

void ScanningLibraryThread::timerCallback()
{
    if (startedWithEditor && startingEditor == nullptr)
        signalThreadShouldExit();

    myThreadWithProgressBar::timerCallback();
}

void ScanningLibraryThread::run()
{
    // Negative progress keeps the overlay busy, with the title and no bar.
    progress = -1.0;
    found = LibraryScan::filesCreatedAfter (folder, pattern, lastScan, [this] { return threadShouldExit(); }, &problems);
}
