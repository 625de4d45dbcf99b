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
    stopAndWait();
    stopTimer();
    removeOverlay();

    if (counted)
        --processor->modalJobsRunning;
}

void myThreadWithProgressBar::stopAndWait()
{
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

void myThreadWithProgressBar::startOwned (std::unique_ptr<myThreadWithProgressBar> job, Done whenDone)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* started = job.get();
    auto* owner = started->processor;
    owner->runningJobs.push_back (std::move (job));

    started->launch ([owner, started, whenDone = std::move (whenDone)] (bool open)
    {
        // Out of the processor's list first: whenDone may start the next job.
        std::unique_ptr<myThreadWithProgressBar> ended;
        auto& jobs = owner->runningJobs;

        for (auto it = jobs.begin(); it != jobs.end(); ++it)
        {
            if (it->get() == started)
            {
                ended = std::move (*it);
                jobs.erase (it);
                break;
            }
        }

        if (whenDone)
            whenDone (open);
    });
}

void myThreadWithProgressBar::launch (Done whenDone)
{
    JUCE_ASSERT_MESSAGE_THREAD

    done = std::move (whenDone);

    // Refresh timers skip their ticks while a job runs: a refresh could delete the component
    // the job was started from, or the rows it works on.
    if (! counted)
    {
        counted = true;
        ++processor->modalJobsRunning;
    }

    launchThread();
}

void myThreadWithProgressBar::launchThread()
{
    if (isThreadRunning())
        setPriority (juce::Thread::Priority::high);
    else
        startThread (juce::Thread::Priority::high);

    // Often enough that a short job's end is not waited for; the bar is redrawn when it moves.
    startTimer (10);

    // The veil takes the keys while it is over the editor. Nothing is made modal: the
    // framework's plug-in wrapper puts off closing an editor while anything in it is modal.
    if (overlay != nullptr && editor != nullptr && overlay->getParentComponent() == editor.getComponent())
        overlay->takeKeys();
}

void myThreadWithProgressBar::followEditor()
{
    if (! startedWithEditor || editorClosed || editor != nullptr)
        return;

    editorClosed = true;

    // The overlay lost its window: it must not show in a window that may come next.
    if (overlay != nullptr)
        overlay->setVisible (false);
}

void myThreadWithProgressBar::timerCallback()
{
    followEditor();

    if (isThreadRunning())
    {
        const double now = progress.load();

        if (overlay != nullptr && ! editorClosed && now != shownProgress)
        {
            shownProgress = now;
            overlay->box.progress = now;
            overlay->box.repaint();
        }

        return;
    }

    finish();
}

void myThreadWithProgressBar::finish()
{
    stopTimer();
    stopThread (-1);
    removeOverlay();

    const bool closed = editorClosed;
    auto whenDone = std::move (done);
    done = nullptr;

    if (counted)
    {
        counted = false;
        --processor->modalJobsRunning;
    }

    // Nothing of the job is touched after these: either may delete it.
    threadComplete (closed);

    if (whenDone)
        whenDone (! closed);
}

void myThreadWithProgressBar::removeOverlay()
{
    if (overlayKey == nullptr)
        return;

    ProgressOverlayRegistry::owners().erase (overlayKey);
    overlayKey = nullptr;

    if (auto* shown = overlay.getComponent())
    {
        shown->end();

        if (processor->progressOverlay.get() == shown)
            processor->progressOverlay.reset();
        else if (displacedOverlay.get() == shown)
            displacedOverlay.reset();
    }

    overlay = nullptr;
}

void myThreadWithProgressBar::threadComplete (bool) {}
