#include "core/ThreadWithProgressBar.h"
#include "core/PluginProcessor.h"
#include "core/ProgressOverlay.h"

#include <map>

// Which job an overlay belongs to, so a job never deletes an overlay another job still
// shows. Message thread only.
class ProgressOverlayRegistry
{
public:
    static std::map<ProgressBarContainerClass*, myThreadWithProgressBar*>& owners()
    {
        static std::map<ProgressBarContainerClass*, myThreadWithProgressBar*> table;
        return table;
    }

    // Makes room in the processor for a new overlay: one still in use goes back to its job.
    static void releaseSlot (SablecordAudioProcessor& processor)
    {
        auto* current = processor.progressOverlay.get();

        if (current == nullptr)
            return;

        auto found = owners().find (current);

        if (found != owners().end())
            found->second->displacedOverlay = std::move (processor.progressOverlay);
        else
            processor.progressOverlay.reset(); // a leftover nobody will remove
    }
};

myThreadWithProgressBar::myThreadWithProgressBar (const juce::String& title, SablecordAudioProcessor* p)
    : juce::Thread ("ThreadWithProgressBar"), processor (p)
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimeoutMs = 1000;

    ProgressOverlayRegistry::releaseSlot (*processor);

    processor->progressOverlay = std::make_unique<ProgressBarContainerClass>();
    overlay = processor->progressOverlay.get();
    overlayKey = overlay.getComponent();
    ProgressOverlayRegistry::owners()[overlayKey] = this;
    overlay->title = title;

    if (auto* activeEditor = processor->getActiveEditor())
    {
        editor = activeEditor;
        startedWithEditor = true;
        activeEditor->addAndMakeVisible (*overlay);
        overlay->setBounds (activeEditor->getLocalBounds());
    }

    overlay->setEnabled (true);
    overlay->setVisible (true);
}

myThreadWithProgressBar::~myThreadWithProgressBar()
{
    stopThread (stopTimeoutMs);
    stopTimer();
    removeOverlay();
}

void myThreadWithProgressBar::launchThread()
{
    if (isThreadRunning())
        setPriority (juce::Thread::Priority::high);
    else
        startThread (juce::Thread::Priority::high);

    startTimer (100);

    // Modal only over an editor: a modal component nobody can see would block every
    // other window of the process.
    if (overlay != nullptr && editor != nullptr && overlay->getParentComponent() == editor.getComponent())
        overlay->enterModalState (true);
}

namespace
{
    // Counts a job for the whole of runThread, whichever way it ends. Holds the processor,
    // not the job: the job's completion hook may delete the job.
    struct ScopedModalJob
    {
        explicit ScopedModalJob (SablecordAudioProcessor* p) : processor (p) { ++processor->modalJobsRunning; }
        ~ScopedModalJob() { --processor->modalJobsRunning; }
        SablecordAudioProcessor* processor;
    };
}

bool myThreadWithProgressBar::runThread()
{
    const ScopedModalJob counted (processor);
    launchThread();

    while (isTimerRunning())
    {
        followEditor();

        // The end is noticed within this 5 ms slice rather than at the next 100 ms tick.
        // Nothing of the job is touched after its completion hook, which may delete it.
        if (! isThreadRunning())
        {
            auto closed = editorClosed;
            timerCallback();
            return ! closed;
        }

        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (5))
            break;
    }

    return ! editorClosed;
}

void myThreadWithProgressBar::followEditor()
{
    if (! startedWithEditor || editorClosed || editor != nullptr)
        return;

    editorClosed = true;

    // The overlay lost its window: it must not stay modal for a window that may come next.
    if (overlay != nullptr)
    {
        overlay->exitModalState (0);
        overlay->setVisible (false);
    }
}

void myThreadWithProgressBar::timerCallback()
{
    followEditor();

    if (isThreadRunning())
    {
        if (overlay != nullptr && ! editorClosed)
        {
            overlay->box.progress = progress.load();
            overlay->box.repaint();
        }

        return;
    }

    stopTimer();
    stopThread (stopTimeoutMs);
    removeOverlay();
    threadComplete (editorClosed);
}

void myThreadWithProgressBar::removeOverlay()
{
    if (overlayKey == nullptr)
        return;

    ProgressOverlayRegistry::owners().erase (overlayKey);
    overlayKey = nullptr;

    if (auto* shown = overlay.getComponent())
    {
        shown->setVisible (false);
        shown->setEnabled (false);
        shown->exitModalState (1);

        if (processor->progressOverlay.get() == shown)
            processor->progressOverlay.reset();
        else if (displacedOverlay.get() == shown)
            displacedOverlay.reset();
    }

    overlay = nullptr;
}

void myThreadWithProgressBar::threadComplete (bool) {}
