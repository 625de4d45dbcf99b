#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

class SablecordAudioProcessor;
class ProgressBarContainerClass;

// A long operation: run() does the work on its own thread while a 100 ms timer on the
// message thread shows its progress in the modal overlay over the editor.
//
// Callers construct it on the message thread, call runThread() (which keeps the message
// loop going) and delete it afterwards. A job also runs to its end when no editor is open.
class myThreadWithProgressBar : public juce::Thread,
                                public juce::Timer
{
public:
    myThreadWithProgressBar (const juce::String& title, SablecordAudioProcessor* processor);
    ~myThreadWithProgressBar() override;

    void launchThread();

    // Returns once the job has ended and its overlay is gone: true normally, false when the
    // editor the job was started from was closed meanwhile, so the caller (often one of that
    // editor's components) must touch nothing of it any more.
    bool runThread();

    void timerCallback() override;

    // Called once on the message thread after the thread has ended; cancelled is true when
    // the editor went away while the job ran.
    virtual void threadComplete (bool cancelled);

    SablecordAudioProcessor* processor;
    // In (0, 1.01): the fraction shown as a bar; negative (busy) or anything else: title only.
    std::atomic<double> progress { 0.0 };
    int stopTimeoutMs = 1000;

private:
    friend class ProgressOverlayRegistry;

    void followEditor();
    void removeOverlay();

    // Our own overlay: held by the processor, or by us after a later job took the
    // processor's place for its own one. Never another job's.
    juce::Component::SafePointer<ProgressBarContainerClass> overlay;
    ProgressBarContainerClass* overlayKey = nullptr;
    std::unique_ptr<ProgressBarContainerClass> displacedOverlay;
    juce::Component::SafePointer<juce::Component> editor;
    bool startedWithEditor = false;
    bool editorClosed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myThreadWithProgressBar)
};
