#include "core/DeletingDelayThread.h"

DeletingDelayThread::DeletingDelayThread (int count, SablecordAudioProcessor* p)
    : myThreadWithProgressBar ("Deleting files", p), numberOfFiles (count)
{
}

DeletingDelayThread::~DeletingDelayThread()
{
    // Only a pause: a job deleted early ends it at once.
    stopAndWait();
}

void DeletingDelayThread::run()
{
    progress = -1.0;
    wait (300);

    if (numberOfFiles > 0 && ! threadShouldExit())
    {
        progress = (double) (numberOfFiles - 1) / (double) numberOfFiles;
        wait (100);
    }
}
