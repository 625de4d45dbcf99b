// Times the new-files dialog from its opening to the last row of its Add in the catalogue, for a
// small and a large drop (10,000 and 100,000 files unless told), every file selected as the
// dialog opens them: the dialog built, a value chosen for an attribute and a comment typed for
// all of them, then Add until the job has written every row. Beside each, in the same run, the
// floor: the same files' headers read and the same rows, with the same two values, inserted in
// one transaction, nothing else. Each step must grow with the files, no faster: the large drop
// may take at most 15 times as long as the small one (it has 10 times the files).
//
// Usage: bench_new_files_add [smallDrop=10000] [largeDrop=100000]
// The job's time includes its two fixed 100 ms pauses (the overlay's).

#include "bench/BenchSupport.h"
#include "bench/InsertFloor.h"
#include "core/PluginProcessor.h"
#include "catalogue/NewFileFacts.h"
#include "catalogue/SqlDatabase.h"
#include "dialogs/NewFilesAttributePanel.h"
#include "dialogs/NewFilesTable.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    const juce::String attribute ("att_Mood");

    // A 16-bit mono WAV of 64 frames: the header is all the add reads.
    bool writeTinyWav (const juce::File& file)
    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
        auto u32 = [&out] (juce::uint32 v) { out.write (reinterpret_cast<const char*> (&v), 4); };
        auto u16 = [&out] (juce::uint16 v) { out.write (reinterpret_cast<const char*> (&v), 2); };
        const int frames = 64;
        out.write ("RIFF", 4); u32 (36 + frames * 2); out.write ("WAVE", 4);
        out.write ("fmt ", 4); u32 (16); u16 (1); u16 (1); u32 (44100); u32 (88200); u16 (2); u16 (16);
        out.write ("data", 4); u32 (frames * 2);

        for (int i = 0; i < frames; ++i)
            u16 ((juce::uint16) (i * 300));

        return out.good();
    }

    juce::StringArray writeFiles (const juce::File& folder, int count)
    {
        juce::StringArray paths;

        for (int n = 0; n < count; ++n)
        {
            auto file = folder.getChildFile ("folder" + juce::String (n / 1000)).getChildFile ("drop" + juce::String (n) + ".wav");

            if ((n % 1000 == 0 && ! file.getParentDirectory().createDirectory()) || ! writeTinyWav (file))
                return {};

            paths.add (file.getFullPathName());
        }

        return paths;
    }

    int countRows (const juce::String& database)
    {
        SqlConnection db (database);
        SqlStatement count (db, "SELECT COUNT(*) FROM mainTable WHERE att_Mood='Warm' AND comments='kept'");
        return count.next() ? count.text (0).getIntValue() : -1;
    }

    struct Steps
    {
        double open = 0, presets = 0, click = 0, add = 0;
        double total() const { return open + presets + add; }
    };

    // The dialog as a user drives it, in the plug-in's own classes; the message loop runs while
    // the job adds, as the host's idle calls would run it.
    Steps timeDialog (SablecordAudioProcessor& processor, const juce::StringArray& paths)
    {
        Steps steps;
        processor.newFiles.clear();

        for (auto& path : paths)
            processor.newFiles.add (new juce::StringArray (path));

        auto start = Clock::now();
        auto dialog = std::make_unique<NewFilesTableClass> (&processor, nullptr);
        dialog->setSize (NewFilesTableClass::dialogWidth, NewFilesTableClass::dialogHeight);
        steps.open = secondsSince (start);

        start = Clock::now();
        dialog->writePreset (attribute, "Warm");
        if (auto& comments = dialog->attributePanel->commentsEditor)
            comments->setText ("kept", false);   // still being typed at Add
        else
            dialog->writePreset ("comments", "kept");
        steps.presets = secondsSince (start);

        start = Clock::now();
        dialog->buttonClicked (&dialog->addButton);
        steps.click = secondsSince (start);

        while (dialog->adding)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        steps.add = secondsSince (start);
        return steps;
    }
}

int main (int argc, char** argv)
{
    const int small = bench::argument (argc, argv, 1, 10000, 1);
    const int large = bench::argument (argc, argv, 2, 100000, small);

    auto scratch = bench::scratchFolder ("lark-bench-new-files-");
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        SablecordAudioProcessor processor;

        auto base = scratch.getChildFile ("base.db");
        processor.databasePath = base.getFullPathName();

        if (! processor.createDatabaseTables())
        {
            std::fprintf (stderr, "could not build the catalogue\n");
            return 1;
        }

        {
            SqlConnection db (base.getFullPathName());
            db.execute ("ALTER TABLE mainTable ADD " + attribute + " TEXT");
            db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                        "VALUES (?, 'Mood', 'text', '1', '1', '1', '1')", { attribute });
        }

        std::printf ("new_files_add: the new-files dialog, every file selected, a value and a comment for all, then Add\n");
        std::fflush (stdout);

        const auto all = writeFiles (scratch.getChildFile ("drop"), large);

        if (all.size() != large)
        {
            std::fprintf (stderr, "could not write the files\n");
            return 1;
        }

        double totals[2] {};
        int index = 0;

        for (const int files : { small, large })
        {
            juce::StringArray paths;
            paths.addArray (all, 0, files);

            // Warm the file cache so neither run pays for the first reads.
            for (auto& path : paths)
            {
                juce::MemoryBlock data;
                juce::File (path).loadFileAsData (data);
            }

            auto floorCopy = scratch.getChildFile ("floor" + juce::String (files) + ".db");
            auto dialogCopy = scratch.getChildFile ("dialog" + juce::String (files) + ".db");
            base.copyFileTo (floorCopy);
            base.copyFileTo (dialogCopy);

            const auto floorSeconds = bench::timeInsertFloor (floorCopy.getFullPathName(), paths, { attribute, "comments" }, { "Warm", "kept" });

            processor.databasePath = dialogCopy.getFullPathName();
            processor.loadAttributes();
            processor.loadMainTableColumns();
            processor.loadCatalogueRows();
            const auto steps = timeDialog (processor, paths);
            const auto added = countRows (dialogCopy.getFullPathName());
            totals[index++] = steps.total();

            std::printf ("  %6d files: dialog %.3f s (open %.3f, value and comment %.3f, Add %.3f of which the click %.3f)\n",
                         files, steps.total(), steps.open, steps.presets, steps.add, steps.click);
            std::printf ("  %6d files: floor  %.3f s (headers read + same rows in one transaction)  dialog / floor: %.2f\n",
                         files, floorSeconds, floorSeconds > 0 ? steps.total() / floorSeconds : 0.0);
            std::fflush (stdout);

            if (added != files)
            {
                std::fprintf (stderr, "the dialog added %d rows with their values, expected %d\n", added, files);
                result = 1;
            }
        }

        const auto growth = totals[0] > 0 ? totals[1] / totals[0] : 0.0;
        std::printf ("  %d files take %.1f times as long as %d (%.0f times the files; aim: at most %.0f times)\n",
                     large, growth, small, (double) large / small, 1.5 * large / small);
    }

    scratch.deleteRecursively();
    return result;
}
