// Times the in-memory catalogue's work on a large generated catalogue file: loading the rows
// (into an empty allRows and over rows already loaded), the rest of a filter-panel refresh
// (both value indexes, the combo lists and the shown rows with two ticked filter values), a
// search in all searchable attributes and a sort of the table by a text column. Beside each,
// the floor measured in the same run, and their ratio. Then the process's resident memory
// after loading and after the refresh, beside the bytes of the cell texts.
//
// Usage: bench_catalogue [rows=100000] [attributes=30]
// Two thirds of the attributes are "combo" with a few dozen distinct values, the rest text
// with mostly distinct values; every cell is filled. Each time is the best of a few runs.

#include "bench/BenchSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"
#include "catalogue/TableRowSorter.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace
{
    using Clock = std::chrono::steady_clock;

    // Elapsed milliseconds as a double, taken from steady_clock so changes to the wall clock
    // during a run cannot distort it.
    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    // Runs the work `runs` times and returns the shortest time in milliseconds, so runs slowed by
    // other load on the machine are discarded; with zero runs it would return the starting
    // sentinel.
    template <typename Work>
    double bestOf (int runs, Work&& work)
    {
        // Starts far above any real time so the first run always replaces it.
        double best = 1e300;

        for (int i = 0; i < runs; ++i)
        {
            auto start = Clock::now();
            work();
            best = std::min (best, msSince (start));
        }

        return best;
    }

    // Reads /proc/self/statm, whose first two numbers are total and resident pages; resident pages
    // times the page size, divided by 1024 twice, gives megabytes, e.g. 25600 pages of 4096 bytes
    // is 100 MB. Gives 0 if the file cannot be opened or read.
    double residentMB()
    {
        long pages = 0, resident = 0;

        if (auto* f = std::fopen ("/proc/self/statm", "r"))
        {
            // A partial read counts as nothing rather than leaving a half-parsed value.
            if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;

            std::fclose (f);
        }

        return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    // Prints both times, then ours divided by the floor, e.g. 30 ms against 15 ms prints 2.00
    // beside the aim; a zero floor prints a ratio of 0 instead of dividing by zero.
    void report (const char* step, double ours, double floor, const char* floorWhat, const char* aim)
    {
        std::printf ("%s: ours %.1f ms, floor %.1f ms (%s)\n", step, ours, floor, floorWhat);
        std::printf ("ratio %.2f  (%s; aim %s)\n", floor > 0 ? ours / floor : 0.0, step, aim);
        std::fflush (stdout);
    }

    // Attribute ids hold letters only.
    juce::String attributeId (int index)
    {
        juce::String letters;

        // Bijective base 26 built from the last letter backwards: index 0 gives A, 25 gives Z, 26
        // gives n 27, so 'A' + 26 % 26 = A, then n = 1 adds another A, giving AA; index 27 gives
        // AB. Letters only keeps the id usable unquoted in ALTER TABLE.
        for (int n = index + 1; n > 0; n = (n - 1) / 26)
            letters = juce::String::charToString ((juce::juce_wchar) ('A' + (n - 1) % 26)) + letters;

        // The prefix is nine characters long, so substring (9) later yields just the letters.
        return "att_Bench" + letters;
    }

    // Combo values and file names are drawn from these 36 words, which bounds each combo
    // attribute's distinct values.
    const juce::StringArray words { "Kick", "Snare", "Hat", "Clap", "Tom", "Ride", "Crash", "Perc", "Bass", "Sub",
                                    "Pad", "Lead", "Pluck", "Keys", "Piano", "Organ", "Strings", "Brass", "Vox", "Choir",
                                    "FX", "Riser", "Impact", "Noise", "Drone", "Loop", "Groove", "Fill", "Break", "Shaker",
                                    "Conga", "Bongo", "Cowbell", "Chime", "Bell", "Synth" };

    // The first two thirds by integer division are combo: 30 attributes give 20, 4 give 8 / 3 = 2.
    bool isCombo (int attribute, int attributes) { return attribute < attributes * 2 / 3; }

    bool fillCatalogue (const juce::String& path, int rows, int attributes)
    {
        SqlConnection db (path);

        // The base tables must exist before attribute columns are added to mainTable and rows to
        // attTable.
        if (! CatalogueSchema::create (db))
            return false;

        for (int a = 0; a < attributes; ++a)
        {
            auto id = attributeId (a);
            auto combo = isCombo (a, attributes);

            // Each attribute is both a TEXT column of mainTable and an attTable row named "Bench "
            // plus its letters; only combo attributes get '1' in in_filter, and every attribute
            // gets '1' in the last three flags.
            if (! db.execute ("ALTER TABLE mainTable ADD " + id + " TEXT")
                 || ! db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                                  "VALUES (?, ?, ?, ?, '1', '1', '1')",
                                  { id, "Bench " + id.substring (9), combo ? "combo" : "text", combo ? "1" : "0" }))
                return false;
        }

        // All rows go in one transaction, so building a large catalogue does not commit once per
        // row.
        if (! db.beginTransaction())
            return false;

        // The values built for each row must follow this order, attribute values after the ten
        // file columns, so the last attribute's value sits at index 10 + attributes - 1.
        juce::StringArray names { "file_name", "full_path", "file_size", "type", "addition_time", "duration",
                                  "channels_count", "bit_depth", "sample_rate", "comments" };
        juce::StringArray marks;

        for (int a = 0; a < attributes; ++a)
            names.add (attributeId (a));

        for (int i = 0; i < names.size(); ++i)
            marks.add ("?");

        SqlStatement insert (db, "INSERT INTO mainTable (" + names.joinIntoString (",") + ") VALUES ("
                                     + marks.joinIntoString (",") + ")");
        // A fixed seed gives the same catalogue on every run, so times from different runs
        // compare.
        juce::Random random (42);
        const juce::StringArray types { "Audio WAV file", "Audio AIFF file", "Audio FLAC file", "Audio OGG file" };

        for (int r = 0; r < rows; ++r)
        {
            // Names repeat across rows at random, so some cells share text as in a real library.
            auto name = words[random.nextInt (words.size())] + " " + juce::String (random.nextInt (5000)) + " take "
                        + juce::String (r % 7 + 1) + ".wav";
            auto seconds = random.nextInt (30);

            // Four hundred rows per pack folder, so row 1234 lands in Pack 3; the day cycles 1 to
            // 28, padded to two digits.
            juce::StringArray values { name, "/home/me/Samples/Pack " + juce::String (r / 400) + "/" + name,
                                       juce::String (88244 + random.nextInt (4000000)) + " bytes",
                                       types[random.nextInt (types.size())],
                                       "2024-01-" + juce::String (1 + r % 28).paddedLeft ('0', 2) + "  12:00:00",
                                       "00:" + juce::String (seconds).paddedLeft ('0', 2) + ".500", "2(stereo)", "16 bits",
                                       "44100 Hz", "recorded " + juce::String (random.nextInt (100000)) };

            for (int a = 0; a < attributes; ++a)
            {
                // Combo cells pick one of the 36 words with the index shifted by the attribute;
                // text cells get two lowercased words and a number below a million, so they are
                // mostly distinct.
                if (isCombo (a, attributes))
                    values.add (words[(random.nextInt (words.size()) + a) % words.size()]);
                else
                    values.add (words[random.nextInt (words.size())].toLowerCase() + " "
                                + words[random.nextInt (words.size())].toLowerCase() + " " + juce::String (random.nextInt (1000000)));
            }

            // A rare word to search for: about one row in two hundred.
            if (random.nextInt (200) == 0)
                values.set (10 + attributes - 1, "granular " + values[10 + attributes - 1]);

            // Resetting before rebinding lets the one prepared statement serve every row.
            insert.reset();

            for (int i = 0; i < values.size(); ++i)
                insert.bind (i + 1, values[i]);

            // Any failed insert abandons the build, returning before the commit.
            if (! insert.run())
                return false;
        }

        return db.commit();
    }

    // The least a loader can do: step through every row and look at every column's text.
    double loadFloor (const juce::String& path)
    {
        // One run per call; the caller keeps the minimum over its four calls.
        return bestOf (1, [&]
        {
            sqlite3* db = nullptr;
            sqlite3_stmt* stmt = nullptr;
            size_t touched = 0;

            // Its own connection through the SQLite C API, so the floor is measured without the
            // project's wrapper classes or row containers.
            if (sqlite3_open (path.toRawUTF8(), &db) == SQLITE_OK
                 && sqlite3_prepare_v2 (db, "SELECT * FROM mainTable", -1, &stmt, nullptr) == SQLITE_OK)
            {
                const int columns = sqlite3_column_count (stmt);

                // Adds each non-null column's first byte and length, so every text is actually
                // fetched and the loop has a result; NULL columns are skipped.
                while (sqlite3_step (stmt) == SQLITE_ROW)
                    for (int c = 0; c < columns; ++c)
                        if (auto* text = sqlite3_column_text (stmt, c))
                            touched += (size_t) text[0] + (size_t) sqlite3_column_bytes (stmt, c);
            }

            // Both calls run even when opening or preparing failed; SQLite accepts a null handle
            // in each.
            sqlite3_finalize (stmt);
            sqlite3_close (db);

            // The output depends on touched, so the compiler cannot drop the loop that computes
            // it.
            if (touched == 1)
                std::printf (" ");
        });
    }

    // Sums the UTF-8 length of every cell, without terminators or per-string overhead, as the
    // baseline the reported memory is set beside.
    size_t cellTextBytes (const TextRows& rows)
    {
        size_t bytes = 0;

        for (auto* row : rows)
            for (auto& cell : *row)
                bytes += cell.getNumBytesAsUTF8();

        return bytes;
    }

    // Results stored in this volatile keep the timed loops from being removed as unused.
    volatile size_t sink = 0;

    // One pass over the rows reading every cell's text.
    double readEveryCell (const TextRows& rows)
    {
        // Walks each cell's character storage up to its terminating zero and sums the bytes; this
        // single pass is the floor for the filter refresh.
        return bestOf (3, [&]
        {
            size_t sum = 0;

            for (auto* row : rows)
                for (auto& cell : *row)
                    for (auto* p = cell.getCharPointer().getAddress(); *p != 0; ++p)
                        sum += (unsigned char) *p;

            sink = sum;
        });
    }
}

int main (int argc, char** argv)
{
    // Negative arguments become 0 through bench::argument's minimum.
    const int rows = bench::argument (argc, argv, 1, 100000);
    const int attributes = bench::argument (argc, argv, 2, 30);

    // The folder is removed on both the early failure path and at the end.
    auto scratch = bench::scratchFolder ("lark-bench-catalogue-");

    int result = 0;
    {
        // The inner block ends, destroying the processor and the JUCE initialiser, before the
        // scratch folder is deleted.
        juce::ScopedJuceInitialiser_GUI juceInit;
        auto file = scratch.getChildFile ("catalogue.db");

        // Same split as isCombo: 30 attributes print 20 combo and 10 text.
        std::printf ("catalogue: %d rows, %d attributes (%d combo, %d text), every cell filled\n", rows, attributes,
                     attributes * 2 / 3, attributes - attributes * 2 / 3);
        std::fflush (stdout);

        if (! fillCatalogue (file.getFullPathName(), rows, attributes))
        {
            std::fprintf (stderr, "could not build the catalogue\n");
            // This path returns before the final cleanup, so it deletes the folder itself.
            scratch.deleteRecursively();
            return 1;
        }

        SablecordAudioProcessor processor;
        processor.databasePath = file.getFullPathName();
        // Columns and attributes are loaded before any rows; the search setup below reads
        // mainTableColumns and attributeRows.
        processor.loadMainTableColumns();
        processor.loadAttributes();

        // Loading, into an empty allRows (the first load) and over the rows already loaded (a
        // reload, as after every change of the file). The floor and ours are taken in turns,
        // so both meet the same load of the machine.
        auto memoryBefore = residentMB();
        // The very first load is timed once on an empty allRows, and memory is sampled right after
        // it.
        auto start = Clock::now();
        processor.loadCatalogueRows();
        auto firstLoadMs = msSince (start);
        auto memoryLoaded = residentMB();
        auto loadFloorMs = 1e300, reloadMs = 1e300;

        // Four rounds: even rounds reload over loaded rows, odd rounds clear allRows and time a
        // first load again; every round also takes a floor, so each figure is a minimum over
        // several samples taken under the same machine load.
        for (int run = 0; run < 4; ++run)
        {
            loadFloorMs = std::min (loadFloorMs, loadFloor (file.getFullPathName()));

            if (run % 2 == 0)
            {
                reloadMs = std::min (reloadMs, bestOf (1, [&] { processor.loadCatalogueRows(); }));
            }
            else
            {
                // Clearing makes the following load start from an empty allRows again.
                processor.allRows.clear();
                firstLoadMs = std::min (firstLoadMs, bestOf (1, [&] { processor.loadCatalogueRows(); }));
            }
        }

        report ("first load of the rows into allRows", firstLoadMs, loadFloorMs, "step SELECT * with the C API, touch each text", "<= 2");
        report ("reload of the rows into allRows", reloadMs, loadFloorMs, "the same", "<= 2");

        // The rest of a filter-panel refresh, with two ticked values.
        processor.filterSelections.clear();
        // Each selection pairs an attribute id with a ticked value; attributes 0 and 1 are combo
        // when there are at least three attributes.
        processor.filterSelections.add (new juce::StringArray (attributeId (0), words[3]));
        processor.filterSelections.add (new juce::StringArray (attributeId (1), words[7]));
        processor.fromSearch = false;
        {
            // logicalOrAnd and searchString are written under stateLock.
            const juce::ScopedLock sl (processor.stateLock);
            processor.logicalOrAnd = "AND"; // one ticked value is enough
        }

        // Groups the four refresh steps so they are timed together here and one by one below.
        auto refresh = [&]
        {
            processor.buildFilterValueIndex();
            processor.buildSearchValueIndex();
            processor.collectComboValues();
            processor.rebuildVisibleRows();
        };

        // The read floor is taken before the first refresh touches the rows.
        auto readFloorMs = readEveryCell (processor.allRows);
        start = Clock::now();
        // The first refresh is timed alone and memory sampled right after it, so the memory figure
        // includes what that first refresh allocated; later repeats can only lower the time.
        refresh();
        auto refreshMs = msSince (start);
        auto memoryRefreshed = residentMB();
        refreshMs = std::min (refreshMs, bestOf (2, refresh));
        {
            // Per-step times, each the best of three, printed as a breakdown only with no aim.
            auto filterMs = bestOf (3, [&] { processor.buildFilterValueIndex(); });
            auto searchIndexMs = bestOf (3, [&] { processor.buildSearchValueIndex(); });
            auto comboMs = bestOf (3, [&] { processor.collectComboValues(); });
            auto shownMs = bestOf (3, [&] { processor.rebuildVisibleRows(); });
            std::printf ("  (filter index %.1f ms, search index %.1f ms, combo lists %.1f ms, shown rows %.1f ms)\n",
                         filterMs, searchIndexMs, comboMs, shownMs);
        }
        // The sizes are printed so a run that did no real work is visible.
        std::printf ("  (%d filter entries, %d search entries, %d combo lists, %d rows shown: one of two ticked values)\n",
                     processor.filterValueIndex.size(), processor.searchValueIndex.size(),
                     processor.comboValueLists.size(), processor.shownRows.size());
        report ("filter refresh (indexes, combo lists, shown rows)", refreshMs, readFloorMs, "one pass reading every cell", "<= 3");

        // The indexes are read from the rows in place, so their reader (the filter panel's
        // counts) reads these cells itself; for scale, one visit of every filter entry:
        auto visitMs = bestOf (3, [&]
        {
            size_t sum = 0;
            // Only the value argument is used; its first character goes into the sum.
            processor.filterValueIndex.forEachEntry ([&] (int, const juce::String& value, int) { sum += (size_t) value[0]; });
            sink = sum;
        });
        std::printf ("  (visiting every filter index entry and reading its value: %.1f ms)\n", visitMs);

        // A search in all searchable attributes.
        processor.fromSearch = true;
        // The catalogue holds lowercase "granular", so this capitalised text finds it only through
        // a case-insensitive match, in about one row in two hundred.
        processor.searchAllAttributes = true;
        const juce::String searchText ("Granular");
        {
            const juce::ScopedLock sl (processor.stateLock);
            processor.searchString = searchText;
        }

        // Positions in mainTableColumns whose attribute row has the same id and "1" in its eighth
        // field; the break adds each position at most once.
        std::vector<int> searchable;

        for (int p = 0; p < processor.mainTableColumns->size(); ++p)
            for (auto* attribute : processor.attributeRows)
                if ((*attribute)[0] == (*processor.mainTableColumns)[p] && (*attribute)[7] == "1")
                {
                    searchable.push_back (p);
                    break;
                }

        // Counts matching cells with indexOfIgnoreCase over the same columns, without building a
        // list of shown rows.
        auto searchFloorMs = bestOf (3, [&]
        {
            int found = 0;

            for (auto* row : processor.allRows)
                for (auto p : searchable)
                    if (row->getReference (p).indexOfIgnoreCase (searchText) >= 0)
                        ++found;

            sink = (size_t) found;
        });
        // The search is timed as rebuildVisibleRows with fromSearch set and the search text in
        // place.
        auto searchMs = bestOf (3, [&] { processor.rebuildVisibleRows(); });
        std::printf ("  (\"%s\" in %d searchable columns: %d rows shown)\n", searchText.toRawUTF8(), (int) searchable.size(),
                     processor.shownRows.size());
        report ("search in all attributes", searchMs, searchFloorMs, "indexOfIgnoreCase on every searchable cell", "<= 1.5");

        // Sorting the whole table by the file name.
        processor.fromSearch = false;
        // With filters cleared and fromSearch off, the rebuild puts every row in shownRows in
        // catalogue order.
        processor.filterSelections.clear();
        processor.rebuildVisibleRows();

        std::printf ("  (shown rows with no filter, every row copied: %.1f ms)\n",
                     bestOf (3, [&] { processor.rebuildVisibleRows(); }));

        // A 1-based column id; the floor reads cell columnId - 1 and compares with compareNatural,
        // case-insensitive because of the false argument.
        const int columnId = 2;
        auto sortFloorMs = bestOf (3, [&]
        {
            // Sorts row indexes, not rows, so no texts are copied; order[0] goes to the sink.
            std::vector<int> order ((size_t) processor.allRows.size());
            std::iota (order.begin(), order.end(), 0);
            auto& all = processor.allRows;
            std::sort (order.begin(), order.end(), [&] (int a, int b)
            {
                return (*all.getUnchecked (a))[columnId - 1].compareNatural ((*all.getUnchecked (b))[columnId - 1], false) < 0;
            });
            sink = (size_t) order[0];
        });

        double sortMs = 1e300;

        for (int run = 0; run < 3; ++run)
        {
            // Every sort starts from the same unsorted order; only the sort itself lies inside the
            // timing.
            processor.rebuildVisibleRows(); // the catalogue order again
            start = Clock::now();
            sortRowsByColumn (processor.shownRows, TableRowSorter (columnId, true));
            sortMs = std::min (sortMs, msSince (start));
        }

        report ("sort by file name", sortMs, sortFloorMs, "std::sort of row indexes, same comparison", "<= 1.5");

        // Memory.
        auto texts = (double) cellTextBytes (processor.allRows) / (1024.0 * 1024.0);
        // What loading added and what the refresh added on top; their ratio is the memory check,
        // aim below 1.
        auto loaded = memoryLoaded - memoryBefore, refreshed = memoryRefreshed - memoryLoaded;
        std::printf ("resident memory: %.1f MB before loading, %.1f MB after loading (+%.1f), %.1f MB after the refresh (+%.1f); "
                     "cell texts %.1f MB\n", memoryBefore, memoryLoaded, loaded, memoryRefreshed, refreshed, texts);
        // A load that added nothing measurable prints 0 instead of dividing by zero.
        std::printf ("ratio %.2f  (memory the refresh added / memory loading added; aim < 1)\n", loaded > 0 ? refreshed / loaded : 0.0);

        // A wrong row count makes the exit status 1, but every figure is still printed.
        if (processor.allRows.size() != rows)
        {
            std::fprintf (stderr, "loaded %d rows, expected %d\n", processor.allRows.size(), rows);
            result = 1;
        }

        // The same search over texts beyond ASCII, as in a library named in other languages:
        // each searchable cell gets a word in front, accented (one in two of those written as
        // a letter and a combining accent, as names copied from macOS are), Cyrillic or Greek.
        const juce::String prefixes[] = { juce::CharPointer_UTF8 ("Caf\xc3\xa9 "), juce::CharPointer_UTF8 ("Cafe\xcc\x81 "),
                                          juce::CharPointer_UTF8 ("\xd0\x91\xd0\xb0\xd1\x80\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xbd "),
                                          juce::CharPointer_UTF8 ("\xce\x89\xcf\x87\xce\xbf\xcf\x82 ") };
        // Prefix (rowIndex + p) % 4 varies across both rows and columns; cells are rewritten in
        // place, after the memory figures were taken.
        int rowIndex = 0;

        for (auto* row : processor.allRows)
        {
            for (auto p : searchable)
                row->getReference (p) = prefixes[(rowIndex + p) % 4] + row->getReference (p);

            ++rowIndex;
        }

        processor.fromSearch = true;

        // Two needles, each with its own floor and time: the first is the earlier one, the second
        // holds bytes beyond ASCII.
        for (auto* text : { "Granular", "CAF\xc3\x89 granular" })
        {
            // Passing through CharPointer_UTF8 makes JUCE read the bytes as UTF-8.
            const auto needle = juce::String (juce::CharPointer_UTF8 (text));
            {
                const juce::ScopedLock sl (processor.stateLock);
                processor.searchString = needle;
            }

            auto floorMs = bestOf (3, [&]
            {
                int found = 0;

                for (auto* row : processor.allRows)
                    for (auto p : searchable)
                        if (row->getReference (p).indexOfIgnoreCase (needle) >= 0)
                            ++found;

                sink = (size_t) found;
            });
            // Filters are still cleared and fromSearch is set, so this rebuild searches the
            // prefixed cells.
            auto ms = bestOf (3, [&] { processor.rebuildVisibleRows(); });
            std::printf ("  (\"%s\" in cells beyond ASCII: %d rows shown)\n", text, processor.shownRows.size());
            report ("search in all attributes, texts beyond ASCII", ms, floorMs, "indexOfIgnoreCase on every searchable cell", "<= 1.5");
        }
    }

    // By now the processor is destroyed, so nothing still uses the catalogue file when the folder
    // goes.
    scratch.deleteRecursively();
    return result;
}
