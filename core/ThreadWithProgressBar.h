#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <memory>

class SablecordAudioProcessor;
class ProgressBarContainerClass;

// A long operation: run() does the work on its own thread while a timer on the message
// thread shows its progress in the overlay over the editor.
//
// Nothing waits for a job: start() hands it to the processor and returns at once, and what
// follows runs in the callback once the job has ended, on the message thread. A host that
// drives the editor from its own GUI thread keeps painting and answering meanwhile. A job
// also runs to its end when no editor is open; destroying the processor stops it between
// whole steps.
class myThreadWithProgressBar : public juce::Thread,
                                public juce::Timer
{
public:
    myThreadWithProgressBar (const juce::String& title, SablecordAudioProcessor* processor);
    ~myThreadWithProgressBar() override;

    // True when the editor the job was started from is still open (or it was started without one).
    using Done = std::function<void (bool editorStillOpen)>;

    // Message thread. The processor owns the job until it has ended; then threadComplete runs,
    // then whenDone with the job (deleted right after), unless the processor went first.
    template <class Job, class WhenDone>
    static void start (std::unique_ptr<Job> job, WhenDone whenDone)
    {
        auto& ref = *job;
        startOwned (std::move (job), [&ref, whenDone = std::move (whenDone)] (bool open) mutable { whenDone (ref, open); });
    }

    template <class Job>
    static void start (std::unique_ptr<Job> job)
    {
        startOwned (std::move (job), {});
    }

    // Starts a job its caller keeps alive until whenDone has run (message thread).
    void launch (Done whenDone);

    void launchThread();

    void timerCallback() override;

    // Called once on the message thread after the thread has ended; cancelled is true when
    // the editor went away while the job ran.
    virtual void threadComplete (bool cancelled);

    SablecordAudioProcessor* processor;
    // In (0, 1.01): the fraction shown as a bar; negative (busy) or anything else: title only.
    std::atomic<double> progress { 0.0 };

protected:
    // For the derived destructors: the thread is told to end and waited for, however long its
    // current step takes (a step is never cut off half-way through).
    void stopAndWait();

private:
    friend class ProgressOverlayRegistry;

    static void startOwned (std::unique_ptr<myThreadWithProgressBar> job, Done whenDone);

    void followEditor();
    void removeOverlay();
    void finish();

    // Our own overlay: held by the processor, or by us after a later job took the
    // processor's place for its own one. Never another job's.
    juce::Component::SafePointer<ProgressBarContainerClass> overlay;
    ProgressBarContainerClass* overlayKey = nullptr;
    std::unique_ptr<ProgressBarContainerClass> displacedOverlay;
    juce::Component::SafePointer<juce::Component> editor;
    bool startedWithEditor = false;
    bool editorClosed = false;
    bool counted = false;
    double shownProgress = -2.0;
    Done done;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myThreadWithProgressBar)
};
