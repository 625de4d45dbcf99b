// Times the add-files job adding new short WAV files into a catalogue that already holds
// many rows and user attribute columns, in files per second. Beside it, in the same run, the
// floor: the same files' headers read and the same rows inserted in one transaction, nothing
// else. For scale it also times the one-by-one way (a linear duplicate scan over all loaded
// rows and an open-check-insert-commit-close per file) on a small sample, and two instances'
// jobs given the same files at once (each path must end up catalogued once).
//
// Usage: bench_add_files [newFiles=10000] [existingRows=100000] [attributeColumns=30]
// The job's time includes its two fixed 100 ms pauses (the overlay's), so small runs are
// dominated by them; the default size is the one the aim is set for.

#include "bench/BenchSupport.h"
#include "bench/InsertFloor.h"
#include "core/PluginProcessor.h"
#include "core/AddFilesThread.h"
#include "catalogue/CatalogueInserter.h"
#include "catalogue/NewFileFacts.h"
#include "catalogue/SqlDatabase.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // Attribute ids hold letters only.
    juce::String attributeId (int index)
    {
        juce::String letters;

        for (int n = index + 1; n > 0; n = (n - 1) / 26)
            letters = juce::String::charToString ((juce::juce_wchar) ('A' + (n - 1) % 26)) + letters;

        return "att_Bench" + letters;
    }

    bool fillCatalogue (const juce::String& path, int rows, int attributes)
    {
        SqlConnection db (path);

        for (int a = 0; a < attributes; ++a)
        {
            auto id = attributeId (a);

            if (! db.execute ("ALTER TABLE mainTable ADD " + id + " TEXT")
                 || ! db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                                  "VALUES (?, ?, 'text', '1', '1', '1', '1')", { id, id.substring (4) }))
                return false;
        }

        if (! db.beginTransaction())
            return false;

        juce::StringArray names (NewFileFacts::columnNames());
        juce::StringArray marks;

        for (int a = 0; a < attributes; ++a)
            names.add (attributeId (a));

        for (int i = 0; i < names.size(); ++i)
            marks.add ("?");

        SqlStatement insert (db, "INSERT INTO mainTable (" + names.joinIntoString (",") + ") VALUES ("
                                     + marks.joinIntoString (",") + ")");

        for (int r = 0; r < rows; ++r)
        {
            auto name = "sample" + juce::String (r);
            juce::StringArray values { name, "/library/folder" + juce::String (r / 500) + "/" + name + ".wav",
                                       "88244 bytes (86.2 KB)", "Audio WAV file", "2024-01-01  12:00:00", "00:01.000",
                                       "2(stereo)", "16 bits", "44100 Hz" };

            for (int a = 0; a < attributes; ++a)
                values.add (a % 3 == 0 ? "Value" + juce::String (r % 17) : juce::String());

            insert.reset();

            for (int i = 0; i < values.size(); ++i)
                insert.bind (i + 1, values[i]);

            if (! insert.run())
                return false;
        }

        return db.commit();
    }

    juce::StringArray writeNewFiles (const juce::File& folder, int count)
    {
        juce::StringArray paths;
        juce::WavAudioFormat wav;
        juce::AudioBuffer<float> buffer (1, 1102); // 25 ms at 44.1 kHz

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.2f * std::sin ((float) i * 0.07f));

        for (int n = 0; n < count; ++n)
        {
            auto file = folder.getChildFile ("folder" + juce::String (n / 1000)).getChildFile ("new" + juce::String (n) + ".wav");
            file.getParentDirectory().createDirectory();

            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));

            if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
                return {};

            paths.add (file.getFullPathName());
        }

        return paths;
    }

    // Starts the job and runs the message loop until its end has been handled, as the
    // plug-in's window would meanwhile.
    void runToEnd (AddFilesThread& job)
    {
        bool ended = false;
        job.launch ([&ended] (bool) { ended = true; });

        while (! ended)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    double timeJob (SablecordAudioProcessor& processor, const juce::StringArray& paths)
    {
        processor.newFiles.clear();

        for (auto& path : paths)
            processor.newFiles.add (new juce::StringArray (path));

        auto start = Clock::now();
        {
            AddFilesThread job (&processor);
            runToEnd (job);
        }
        auto seconds = secondsSince (start);

        processor.newFiles.clear();
        return seconds;
    }

    // Two instances sharing the catalogue, given the same drop at the same moment.
    double timeTwoJobs (SablecordAudioProcessor& first, SablecordAudioProcessor& second, const juce::StringArray& paths)
    {
        for (auto* processor : { &first, &second })
        {
            processor->newFiles.clear();

            for (auto& path : paths)
                processor->newFiles.add (new juce::StringArray (path));
        }

        auto start = Clock::now();
        {
            AddFilesThread firstJob (&first), secondJob (&second);
            secondJob.launchThread();
            runToEnd (firstJob);

            while (secondJob.isTimerRunning())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        auto seconds = secondsSince (start);

        first.newFiles.clear();
        second.newFiles.clear();
        return seconds;
    }

    int countRows (const juce::String& database, const juce::String& what)
    {
        SqlConnection db (database);
        SqlStatement count (db, "SELECT COUNT(" + what + ") FROM mainTable");
        return count.next() ? count.text (0).getIntValue() : -1;
    }

    // The one-by-one way: every file scans every loaded row, then opens, inserts, commits, closes.
    double timeOneByOne (SablecordAudioProcessor& processor, const juce::StringArray& paths)
    {
        auto start = Clock::now();

        for (auto& path : paths)
        {
            bool duplicate = false;

            for (auto* row : processor.allRows)
                if ((*row)[2] == path)
                    duplicate = true;

            if (! duplicate)
                processor.addFileToDatabase ({ path });
        }

        return secondsSince (start);
    }
}

int main (int argc, char** argv)
{
    const int newFiles = bench::argument (argc, argv, 1, 10000);
    const int existingRows = bench::argument (argc, argv, 2, 100000);
    const int attributes = bench::argument (argc, argv, 3, 30);

    auto scratch = bench::scratchFolder ("lark-bench-add-");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        SablecordAudioProcessor processor;

        auto base = scratch.getChildFile ("base.db");
        processor.databasePath = base.getFullPathName();

        std::printf ("add_files: %d new WAV files into %d rows with %d attribute columns\n", newFiles, existingRows, attributes);
        std::fflush (stdout);

        if (! processor.createDatabaseTables() || ! fillCatalogue (base.getFullPathName(), existingRows, attributes))
        {
            std::fprintf (stderr, "could not build the catalogue\n");
            return 1;
        }

        auto paths = writeNewFiles (scratch.getChildFile ("new"), newFiles);

        if (paths.size() != newFiles)
        {
            std::fprintf (stderr, "could not write the new files\n");
            return 1;
        }

        // Warm the file cache so neither run pays for the first reads.
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();

            for (auto& path : paths)
                std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (juce::File (path)));
        }

        auto floorCopy = scratch.getChildFile ("floor.db");
        auto jobCopy = scratch.getChildFile ("job.db");
        base.copyFileTo (floorCopy);
        base.copyFileTo (jobCopy);

        auto floorSeconds = bench::timeInsertFloor (floorCopy.getFullPathName(), paths);

        processor.databasePath = jobCopy.getFullPathName();
        processor.loadCatalogueRows(); // what the filter panel holds before any add
        auto jobSeconds = timeJob (processor, paths);

        auto added = countRows (jobCopy.getFullPathName(), "*");

        auto rate = [] (int files, double seconds) { return seconds > 0 ? files / seconds : 0.0; };
        auto jobRate = rate (newFiles, jobSeconds);
        auto floorRate = rate (newFiles, floorSeconds);

        std::printf ("  add job:    %10.0f files/s  (%.3f s, %d rows after)\n", jobRate, jobSeconds, added);
        std::printf ("  floor:      %10.0f files/s  (%.3f s: headers read + same rows in one transaction)\n", floorRate, floorSeconds);
        std::printf ("  add job / floor: %.2f  (aim: at least 0.33)\n", floorRate > 0 ? jobRate / floorRate : 0.0);
        std::fflush (stdout);

        if (added != existingRows + newFiles)
        {
            std::fprintf (stderr, "the job added %d rows, expected %d\n", added - existingRows, newFiles);
            result = 1;
        }

        {
            auto sharedCopy = scratch.getChildFile ("shared.db");
            base.copyFileTo (sharedCopy);
            processor.databasePath = sharedCopy.getFullPathName();
            SablecordAudioProcessor other;
            other.databasePath = sharedCopy.getFullPathName();

            auto bothSeconds = timeTwoJobs (processor, other, paths);
            auto rows = countRows (sharedCopy.getFullPathName(), "*");
            auto distinctPaths = countRows (sharedCopy.getFullPathName(), "DISTINCT full_path");

            std::printf ("  two jobs at once, same files: %10.0f files/s  (%.3f s, %d rows after, %d distinct paths)\n",
                         rate (newFiles, bothSeconds), bothSeconds, rows, distinctPaths);
            std::fflush (stdout);

            if (rows != existingRows + newFiles || distinctPaths != rows)
            {
                std::fprintf (stderr, "two jobs at once left %d rows (%d distinct), expected %d\n", rows, distinctPaths, existingRows + newFiles);
                result = 1;
            }
        }

        // A small sample of the one-by-one way, into a fresh copy.
        auto sample = juce::jmin (100, newFiles);

        if (sample > 0)
        {
            auto slowCopy = scratch.getChildFile ("slow.db");
            base.copyFileTo (slowCopy);
            processor.databasePath = slowCopy.getFullPathName();
            processor.loadCatalogueRows();

            juce::StringArray some;
            for (int i = 0; i < sample; ++i)
                some.add (paths[i]);

            auto slowSeconds = timeOneByOne (processor, some);
            std::printf ("  one by one: %10.0f files/s  (%d files in %.3f s; %d files would take about %.0f s)\n",
                         rate (sample, slowSeconds), sample, slowSeconds, newFiles, slowSeconds * newFiles / sample);
        }
    }

    scratch.deleteRecursively();
    return result;
}
