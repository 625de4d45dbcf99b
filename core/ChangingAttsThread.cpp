/*
 * Runs one bulk catalogue write on the job thread, then applies its effect to the loaded rows,
 * filters or alerts. The constructor copies the database path and the selected ids, so the job
 * never reads the processor's selection again. run() stores an Outcome in the atomic result.
 * finish() is called from the completion and from the destructor; it reads that result and acts on
 * it once, whichever of the two gets there first.
 */
#include "core/ChangingAttsThread.h"
#include "core/PluginProcessor.h"
#include "core/Alerts.h"

ChangingAttsThread::ChangingAttsThread (const juce::String& title, SablecordAudioProcessor* p,
                                        const juce::String& first, const juce::String& second,
                                        const juce::String& code)
    : myThreadWithProgressBar (title, p),
      firstArgument (first), secondArgument (second), jobCode (code),
      databaseFile (p->currentDatabasePath()),
      ids (*p->selectedIds)
{
}

ChangingAttsThread::~ChangingAttsThread()
{
    // A processor that goes during the job waits for its one write to end: it is never cut off
    // half-way, and run() uses this object's members until then.
    stopAndWait();
    finish();
}

std::pair<juce::String, juce::String> ChangingAttsThread::splitRenameArgument (const juce::String& first)
{
    // For example, "7rrrDrums" gives ("7", "Drums"), and "7" alone gives ("7", "").
    auto marker = first.indexOf ("rrr");

    if (marker < 0)
        return { first, {} };

    return { first.substring (0, marker), first.substring (marker + 3) };
}

void ChangingAttsThread::run()
{
    using P = SablecordAudioProcessor;
    progress = -1.0;

    // Each job is one transaction: nothing here asks threadShouldExit(), so a stop asked for
    // while it runs lets the whole write (or its rollback) finish first.

    auto outcomeOf = [] (bool stored) { return stored ? Outcome::stored : Outcome::failed; };

    if (jobCode == "chngAtt" || jobCode == "chngComm")
    {
        result = outcomeOf (P::storeColumnForIds (databaseFile, firstArgument, secondArgument, ids));
    }
    else if (jobCode == "delAtt")
    {
        result = outcomeOf (P::dropAttribute (databaseFile, firstArgument));
    }
    else if (jobCode == "rnmExt")
    {
        auto [setId, newName] = splitRenameArgument (firstArgument);

        // Seed sets are refused before any write. finish() alerts only on failed, so a refusal
        // shows nothing.
        result = P::isSeedExtensionSet (setId)
                     ? Outcome::refused
                     : outcomeOf (P::storeExtensionSetChange (databaseFile, "2", setId, newName, secondArgument));
    }
    else if (jobCode == "delExt")
    {
        result = P::isSeedExtensionSet (firstArgument)
                     ? Outcome::refused
                     : outcomeOf (P::storeExtensionSetDeletion (databaseFile, firstArgument, secondArgument));
    }
    else
    {
        // An unknown code writes nothing, and finish() matches no branch for it, so no rows change
        // either.
        result = Outcome::nothing;
    }

    progress = 1.0;
}

void ChangingAttsThread::threadComplete (bool)
{
    finish();
}

void ChangingAttsThread::finish()
{
    auto outcome = result.load();

    // Pending means run() has set no outcome yet, so there is nothing to apply. finished stops the
    // destructor from repeating what the completion already did.
    if (finished || outcome == Outcome::pending)
        return;

    finished = true;
    auto stored = (outcome == Outcome::stored);
    auto failed = (outcome == Outcome::failed);

    if (jobCode == "chngAtt" || jobCode == "chngComm")
    {
        if (failed)
        {
            // The loaded rows are left as they were.
            processor->reportUnstoredChange();
            return;
        }

        auto& columns = *processor->mainTableColumns;

        // The comments change also reaches shownRows, under the "comments" column. allRows then
        // takes the named column for the selected ids.
        if (jobCode == "chngComm")
            SablecordAudioProcessor::applyColumnToRows (processor->shownRows, columns, "comments", secondArgument, ids);

        SablecordAudioProcessor::applyColumnToRows (processor->allRows, columns, firstArgument, secondArgument, ids);
    }
    else if (jobCode == "delAtt")
    {
        if (stored)
        {
            // Ends a search on the deleted attribute, then drops its filter group.
            processor->endSearchOnAttribute (firstArgument);
            processor->removeFilterSelectionGroup (firstArgument);
        }
        else
        {
            Alerts::showAsync (*processor, "Error deleting attribute", {});
        }
    }
    else if (jobCode == "rnmExt")
    {
        if (stored)
            processor->followExtensionSetRename (secondArgument, splitRenameArgument (firstArgument).second);
        else if (failed)
            Alerts::showAsync (*processor, "Extension changing error", {});
    }
    else if (jobCode == "delExt")
    {
        if (failed)
            Alerts::showAsync (*processor, "Error", "Error Deleting Extension");
    }
}
