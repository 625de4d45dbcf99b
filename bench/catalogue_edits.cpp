// Times a select-all edit of one column (setColumnForSelection with every file selected) in a
// catalogue of many rows, file and loaded rows both. Beside it, in the same run, the floor:
// one UPDATE statement over the whole table and one pass over the loaded rows setting the
// value. Each is run several times on the same file and the median is printed. For scale it
// also times a select-all removal beside its own floor (one DELETE and the rows cleared).
//
// Usage: bench_catalogue_edits [rows=100000] [attributeColumns=10] [runs=5]

#include "bench/BenchSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    // Returns the steady-clock time elapsed since start, in fractional seconds.
    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // Takes the vector by value, so sorting leaves the caller's runs in their order. For an even
    // count it picks the upper of the two middle values: {1, 2, 3, 4} gives index 2, so 3. An
    // empty vector gives 0.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    // Builds the id from two letters: the first is index % 26 and the second is index / 26. So 0
    // gives att_BenchAA and 27 gives att_BenchBB.
    juce::String attributeId (int index)
    {
        return "att_Bench" + juce::String::charToString ((juce::juce_wchar) ('A' + index % 26))
                           + juce::String::charToString ((juce::juce_wchar) ('A' + index / 26));
    }

    // Each attribute's column and its attTable row are added first, outside the transaction; the
    // first failure returns false. substring(4) drops the att_ prefix, so the name for att_BenchAA
    // is BenchAA.
    bool fillCatalogue (const juce::String& path, int rows, int attributes)
    {
        SqlConnection db (path);

        for (int a = 0; a < attributes; ++a)
            if (! db.execute ("ALTER TABLE mainTable ADD " + attributeId (a) + " TEXT")
                 || ! db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                                  "VALUES (?, ?, 'combo', '1', '1', '1', '1')", { attributeId (a), attributeId (a).substring (4) }))
                return false;

        return db.transaction ([&]
        {
            // One prepared statement serves every row; it is reset and rebound on each pass rather
            // than prepared again.
            SqlStatement insert (db, "INSERT INTO mainTable (file_name,full_path,file_size,type,addition_time,duration,"
                                     "channels_count,bit_depth,sample_rate,comments) VALUES (?,?,?,?,?,?,?,?,?,?)");

            for (int r = 0; r < rows; ++r)
            {
                auto name = "sample" + juce::String (r);
                // Rows are grouped 500 to a folder in their paths; row 1234 goes under
                // /library/folder2/.
                juce::StringArray values { name, "/library/folder" + juce::String (r / 500) + "/" + name + ".wav",
                                           "88244 bytes (86.2 KB)", "Audio WAV file", "2024-01-01  12:00:00",
                                           "00:01.000", "2(stereo)", "16 bits", "44100 Hz", "" };
                insert.reset();

                // Bind positions start at 1, so value i goes to placeholder i + 1.
                for (int i = 0; i < values.size(); ++i)
                    insert.bind (i + 1, values[i]);

                if (! insert.run())
                    return false;
            }

            // Only every third row gets a value, one of Value0 to Value16 by id % 17 (id 18 gets
            // Value1). The edited column therefore starts out partly empty and partly varied.
            for (int a = 0; a < attributes; ++a)
                if (! db.execute ("UPDATE mainTable SET " + attributeId (a) + "='Value' || (id % 17) WHERE id % 3 = 0"))
                    return false;

            return true;
        });
    }

    // The least a select-all edit must do: one statement for the table, one pass over the rows.
    double timeEditFloor (SablecordAudioProcessor& processor, const juce::String& column, const juce::String& value)
    {
        // The column's position in the loaded rows is looked up before the clock starts, so it is
        // not counted.
        auto position = processor.mainTableColumns->indexOf (column);
        auto start = Clock::now();

        {
            // The connection is scoped, so it closes before the pass over the loaded rows, and
            // that close is inside the timed span.
            SqlConnection db (processor.databasePath);

            if (! db.execute ("UPDATE mainTable SET " + column + "=?", { value }))
                std::fprintf (stderr, "floor: update failed\n");
        }

        for (auto* row : processor.allRows)
            row->set (position, value);

        return secondsSince (start);
    }

    // Only the processor call is timed. A failed store is reported but its time is still returned,
    // and everyRowHolds catches the failure afterwards.
    double timeEdit (SablecordAudioProcessor& processor, const juce::String& column, const juce::String& value)
    {
        auto start = Clock::now();

        if (! processor.setColumnForSelection (column, value))
            std::fprintf (stderr, "edit: not stored\n");

        return secondsSince (start);
    }

    // Checks the loaded rows first and returns false at the first mismatch. It then counts the
    // file's rows whose value IS NOT the given one; unlike !=, IS NOT also counts NULLs, so a row
    // left empty fails.
    bool everyRowHolds (SablecordAudioProcessor& processor, const juce::String& column, const juce::String& value)
    {
        SqlConnection db (processor.databasePath);
        SqlStatement count (db, "SELECT COUNT(*) FROM mainTable WHERE " + column + " IS NOT ?");
        count.bind (1, value);

        auto position = processor.mainTableColumns->indexOf (column);

        for (auto* row : processor.allRows)
            if ((*row)[position] != value)
                return false;

        return count.next() && count.text (0) == "0";
    }

    // Clears the set first, so a repeated call does not add ids twice, then selects each loaded
    // row by the value in its column 0.
    void selectAll (SablecordAudioProcessor& processor)
    {
        processor.selectedIds->clear();

        for (auto* row : processor.allRows)
            processor.selectedIds->add ((*row)[0]);
    }
}

int main (int argc, char** argv)
{
    const int rows = bench::argument (argc, argv, 1, 100000, 1);
    const int attributes = bench::argument (argc, argv, 2, 10, 1);
    const int runs = bench::argument (argc, argv, 3, 5, 1);

    auto scratch = bench::scratchFolder ("lark-bench-edits-");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        SablecordAudioProcessor processor;

        auto base = scratch.getChildFile ("base.db");
        processor.databasePath = base.getFullPathName();

        std::printf ("catalogue_edits: select-all edit of one column, %d rows with %d attribute columns, median of %d\n",
                     rows, attributes, runs);
        // Flushed so the header appears before the long catalogue build.
        std::fflush (stdout);

        if (! processor.createDatabaseTables() || ! fillCatalogue (base.getFullPathName(), rows, attributes))
        {
            std::fprintf (stderr, "could not build the catalogue\n");
            return 1;
        }

        // Columns are loaded before rows, and rows before selectAll, which reads them; indexOf in
        // the timing helpers needs the columns.
        processor.loadMainTableColumns();
        processor.loadCatalogueRows();
        selectAll (processor);

        // Attribute 0 is the column fillCatalogue left partly filled.
        const juce::String column = attributeId (0);
        std::vector<double> edits, floors;
        bool stored = true;

        // Alternating, with a new value each time, so both always change every row.
        for (int run = 0; run < runs; ++run)
        {
            // The floor and the edit alternate, and each value carries the run number: Floor 0,
            // Edit 0, Floor 1 and so on. No write ever finds the value already in place.
            floors.push_back (timeEditFloor (processor, column, "Floor " + juce::String (run)));
            auto value = "Edit " + juce::String (run);
            edits.push_back (timeEdit (processor, column, value));
            // Once one run fails, stored stays false, and the && skips the later checks.
            stored = stored && everyRowHolds (processor, column, value);
        }

        // If the floor measures 0, the ratio prints 0 rather than dividing by zero. For example,
        // an edit of 0.900 s over a floor of 0.300 s prints 3.00.
        auto edit = median (edits), floor = median (floors);
        std::printf ("edit %.3f s\n", edit);
        std::printf ("floor %.3f s\n", floor);
        std::printf ("ratio %.2f\n", floor > 0 ? edit / floor : 0.0);

        // Removal of every file, each on its own copy of the catalogue.
        auto copy = scratch.getChildFile ("remove.db");
        // The removal runs on a copy, so base.db keeps every row for the floor that follows.
        base.copyFileTo (copy);
        processor.databasePath = copy.getFullPathName();
        auto start = Clock::now();
        auto removed = processor.removeSelectedFiles (processor.selectedIds->size());
        auto removal = secondsSince (start);

        // The removal counts as stored only if the loaded rows are empty and the file's table is
        // empty too.
        removed = removed && processor.allRows.isEmpty();

        {
            SqlConnection db (processor.databasePath);
            SqlStatement count (db, "SELECT COUNT(*) FROM mainTable");
            removed = removed && count.next() && count.text (0) == "0";
        }

        // The floor gets the rows back from the base.
        processor.databasePath = base.getFullPathName();
        // The rows are reloaded from base, because the removal emptied them. Base is then copied
        // over the emptied copy, so the floor deletes the same number of rows.
        processor.loadCatalogueRows();
        base.copyFileTo (copy);
        processor.databasePath = copy.getFullPathName();

        // The floor's time covers opening the connection, the DELETE and clearing the loaded rows.
        start = Clock::now();
        {
            SqlConnection db (processor.databasePath);
            db.execute ("DELETE FROM mainTable");
        }
        processor.allRows.clear();
        auto removalFloor = secondsSince (start);

        std::printf ("removal %.3f s, floor %.3f s, removal_ratio %.2f\n", removal, removalFloor,
                     removalFloor > 0 ? removal / removalFloor : 0.0);

        // One message covers both failed checks; either one makes the exit status 1.
        if (! stored || ! removed)
        {
            std::fprintf (stderr, "the edits were not all stored\n");
            result = 1;
        }
    }

    scratch.deleteRecursively();
    return result;
}
