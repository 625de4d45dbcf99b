#include "core/InfoThread.h"
#include "core/PluginProcessor.h"

InfoThread::InfoThread (const juce::String& title, SablecordAudioProcessor* p)
    : myThreadWithProgressBar (title, p)
{
}

InfoThread::~InfoThread()
{
    // Nothing but a wait: a notice deleted early ends it at once.
    stopAndWait();
}

void InfoThread::launch (const juce::String& title, SablecordAudioProcessor* processor)
{
    JUCE_ASSERT_MESSAGE_THREAD

    processor->infoJob.reset();
    processor->infoJob.reset (new InfoThread (title, processor));
    processor->infoJob->launchThread();
}

void InfoThread::run()
{
    progress = -1.0;
    wait (waitMs);
}

void InfoThread::threadComplete (bool)
{
    // The last thing this job does: its owner lets it go.
    if (processor->infoJob.get() == this)
        processor->infoJob.reset();
}
