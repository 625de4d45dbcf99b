#include "core/AddFilesThread.h"
#include "core/PluginProcessor.h"
#include "catalogue/CatalogueInserter.h"

namespace
{
    constexpr int namedLimit = 5;

    juce::String namesOf (const juce::StringArray& paths)
    {
        juce::String names;

        for (auto& path : paths)
            names << path.fromLastOccurrenceOf ("/", false, false) << "\n\n";

        return names;
    }

    juce::String failedTitle (const juce::StringArray& failed)
    {
        if (failed.size() > namedLimit)
            return juce::String (failed.size()) + " files could not be added to Database";

        return juce::String (failed.size() == 1 ? "This file" : "These files") + " could not be added to Database:";
    }
}

AddFilesThread::AddFilesThread (SablecordAudioProcessor* p)
    : myThreadWithProgressBar ("Adding files into Database", p)
{
    totalFiles = processor->newFiles.size();
}

AddFilesThread::~AddFilesThread()
{
    // Deleted while it runs (its processor goes): it writes the rows it has read and stops,
    // without its pauses. Never killed, which would leave the catalogue's transaction and lock
    // behind.
    stopAndWait();
}

AddFilesThread::Report AddFilesThread::reportFor (const juce::StringArray& skipped, const juce::StringArray& failed)
{
    Report report;

    if (skipped.isEmpty() && failed.isEmpty())
        return report;

    if (skipped.isEmpty())
    {
        report.title = failedTitle (failed);
        report.message = failed.size() > namedLimit ? juce::String() : namesOf (failed);
        return report;
    }

    if (skipped.size() > namedLimit)
    {
        report.title = juce::String (skipped.size()) + " files already in Database. They were ignored";
    }
    else
    {
        report.title = juce::String (skipped.size() == 1 ? "This file" : "These files") + " already in Database:";
        report.message = namesOf (skipped);
    }

    if (! failed.isEmpty())
        report.message << failedTitle (failed) << "\n\n" << (failed.size() > namedLimit ? juce::String() : namesOf (failed));

    return report;
}

void AddFilesThread::run()
{
    // The overlay shows for 100 ms before the first file; the lookup table is built meanwhile.
    auto started = juce::Time::getMillisecondCounter();
    juce::StringArray skipped, failed;

    {
        CatalogueInserter inserter (processor->currentDatabasePath(), rowsPerCommit, msPerCommit);

        // Each path is checked inside the transaction that writes it, so files another instance
        // adds meanwhile, a second drop before the views reloaded, and a path twice in one run
        // are all skipped and reported. The copy read here makes the checks lookups.
        inserter.readCataloguedPaths();

        auto& waiting = processor->newFiles;

        if (auto elapsed = (int) (juce::Time::getMillisecondCounter() - started); elapsed < 100 && ! threadShouldExit())
            wait (100 - elapsed);

        for (int i = 0; i < waiting.size(); ++i)
        {
            // Asked to stop: the rows read so far are written as the last batch.
            if (threadShouldExit())
                break;

            inserter.add (*waiting.getUnchecked (i));

            if (totalFiles > 0)
                progress = (double) i / (double) totalFiles;
        }

        inserter.commit();
        skipped = inserter.skippedPaths();
        failed = inserter.failedPaths();
    }

    processor->rowsNeedReload = true;
    processor->filtersNeedRefresh = true;
    processor->tableNeedsRefresh = true;

    // Stopped: nobody is left to read the report.
    if (threadShouldExit())
        return;

    wait (100);

    auto report = reportFor (skipped, failed);

    if (report.isEmpty())
        report = notice;
    else if (! notice.isEmpty())
        report.message << "\n\n" << notice.title << "\n" << notice.message;

    finalReport = report;
}

void AddFilesThread::threadComplete (bool cancelled)
{
    // Only where the add was asked for: a window opened later never heard of it.
    if (! cancelled && reports && ! finalReport.isEmpty())
        processor->showMessage (finalReport.title, finalReport.message, "Ok", {}, {});
}
