#pragma once

#include "core/ThreadWithProgressBar.h"

// One bulk catalogue change behind the progress overlay, named by a job code:
//   "chngAtt"  column (first) := value (second) for the selected files
//   "chngComm" comments of the shown rows and column (first) := text (second) for the selection
//   "delAtt"   deletes the user attribute first; a search in force on it ends
//   "rnmExt"   renames extension set: first = id + "rrr" + new name, second = old name
//   "delExt"   deletes extension set first, named second
// Any other code does nothing.
//
// The statements run on the job thread; the loaded rows and filter selections they concern
// are changed afterwards on the message thread, in the completion (or, for a job deleted
// before its completion ran, in the destructor), so the views can keep painting meanwhile.
// The selection is taken when the job is made. A failure is shown once, after the job.
// The change is one whole catalogue write: a processor destroyed meanwhile waits for it to end.
class ChangingAttsThread : public myThreadWithProgressBar
{
public:
    ChangingAttsThread (const juce::String& title, SablecordAudioProcessor* processor,
                        const juce::String& firstArgument, const juce::String& secondArgument,
                        const juce::String& jobCode);
    ~ChangingAttsThread() override;

    void run() override;
    void threadComplete (bool cancelled) override;

    // "rnmExt": the set id (the text before the first "rrr", all of it when there is none)
    // and the new name (the text after it, empty when there is none).
    static std::pair<juce::String, juce::String> splitRenameArgument (const juce::String& firstArgument);

    const juce::String firstArgument, secondArgument, jobCode;

    enum class Outcome { pending, stored, failed, refused, nothing };

    // What the file took; read it after the job has ended.
    Outcome outcome() const noexcept { return result.load(); }

private:
    void finish();

    const juce::String databaseFile;
    const juce::StringArray ids;
    std::atomic<Outcome> result { Outcome::pending };
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangingAttsThread)
};
