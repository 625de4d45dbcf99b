#pragma once

#include "core/ThreadWithProgressBar.h"

// Turns the waiting files of SablecordAudioProcessor::newFiles into catalogue rows behind
// the progress overlay, skipping files already catalogued, and reports the skipped and
// failed ones in one message, in the window the add was started from (none once that closed).
// The caller empties newFiles once the job has ended. Stopped (its processor goes), it stops
// between two files and writes the rows it has read before it ends.
class AddFilesThread : public myThreadWithProgressBar
{
public:
    explicit AddFilesThread (SablecordAudioProcessor* processor);
    ~AddFilesThread() override;

    void run() override;
    void threadComplete (bool cancelled) override;

    struct Report
    {
        juce::String title, message;
        bool isEmpty() const { return title.isEmpty(); }
    };

    // The message for the files skipped as already catalogued and those the catalogue
    // refused (full paths); empty when both lists are.
    static Report reportFor (const juce::StringArray& skipped, const juce::StringArray& failed);

    int totalFiles = 0;

    // Told after the add's own report, in the same message: what the walk before it could not take.
    Report notice;

    // False for an add whose window closed before it began (a drop's walk outlasted it): a
    // later window never heard of it, so nothing is reported.
    bool reports = true;

    static constexpr int rowsPerCommit = 500;
    static constexpr int msPerCommit = 250;

private:
    Report finalReport; // written by the job thread, read after it ended

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddFilesThread)
};
