/*
 * Searches the chosen folder tree for a file with the missing path's name, skipping files the
 * catalogue already holds, and hands the outcome to the processor on the message thread. The
 * constructor presets searchFileResult, run writes result and sets done, and finish copies result
 * over once, from either the completion or the destructor.
 */
#include "core/SearchingFileThread.h"
#include "core/PluginProcessor.h"
#include "catalogue/MissingFileSearch.h"

SearchingFileThread::SearchingFileThread (const juce::String& title, SablecordAudioProcessor* p,
                                          const juce::String& path, const juce::File& chosenFolder)
    : myThreadWithProgressBar (title, p), missingFilePath (path), folder (chosenFolder)
{
    processor->searchFileResult = "00";
    databaseFile = processor->currentDatabasePath();
    folderChosen = (folder != juce::File());

    if (! folderChosen)
        processor->searchFileResult = "1";
}

SearchingFileThread::~SearchingFileThread()
{
    stopAndWait();
    finish();
}

void SearchingFileThread::run()
{
    // A fixed 0.5 draws a half bar at 50% for the whole walk.
    progress = 0.5;

    if (folderChosen)
    {
        auto found = MissingFileSearch::findFirst (folder, MissingFileSearch::nameOf (missingFilePath),
                                                   [this] (const juce::File& file)
                                                   {
                                                       return SablecordAudioProcessor::isCataloguedPath (databaseFile, file.getFullPathName());
                                                   },
                                                   [this] { return threadShouldExit(); });

        // A cancelled walk leaves done false, so finish writes nothing and the preset "00" or "1"
        // stays.
        if (threadShouldExit())
            return;

        result = found.file != juce::File() ? found.file.getFullPathName() : "00" + folder.getFullPathName();
        done = true;
    }

    progress = 1.0;
}

void SearchingFileThread::threadComplete (bool)
{
    finish();
}

void SearchingFileThread::finish()
{
    // Reached from both threadComplete and the destructor; finished turns the second call into a
    // no-op, and done keeps an unfinished search from writing.
    if (finished || ! done)
        return;

    finished = true;
    processor->searchFileResult = result;
}
