/*
 * Checks a snapshot of every catalogue row's path for a file that still exists. The constructor
 * copies column 0 (id) and column 2 (path) of allRows. run() records the positions whose file is
 * gone, and finish() turns them once into rows of missingFiles, but only after done is set.
 */
#include "core/CollectingMissingFilesThread.h"
#include "core/PluginProcessor.h"

CollectingMissingFilesThread::CollectingMissingFilesThread (const juce::String& title, SablecordAudioProcessor* p)
    : myThreadWithProgressBar (title, p)
{
    ids.ensureStorageAllocated (p->allRows.size());
    paths.ensureStorageAllocated (p->allRows.size());

    for (auto* row : p->allRows)
    {
        ids.add ((*row)[0]);
        paths.add ((*row)[2]);
    }
}

CollectingMissingFilesThread::~CollectingMissingFilesThread()
{
    stopAndWait();
    finish();
}

void CollectingMissingFilesThread::run()
{
    progress = 0.01;
    auto total = paths.size();

    for (int i = 0; i < total; ++i)
    {
        if (threadShouldExit())
            return;

        auto& path = paths.getReference (i);

        // A relative path counts as missing; it is never given to juce::File.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            missing.add (i);

        progress = (double) i / (double) total;
    }

    done = true;
    wait (lingerMs);
}

void CollectingMissingFilesThread::threadComplete (bool)
{
    finish();
}

void CollectingMissingFilesThread::finish()
{
    // A stopped scan returns before setting done, so missingFiles keeps its previous list.
    if (finished || ! done)
        return;

    finished = true;

    auto& list = processor->missingFiles;
    list.clear();
    list.ensureStorageAllocated (missing.size());

    for (auto i : missing)
        list.add (new juce::StringArray (paths[i], "missing", "0", ids[i]));
}
