/*
 * Tests how audio files get into the catalogue. The NewFileFacts text rules format each column,
 * the processor adds single files, and CatalogueInserter writes in batches while keeping a copy of
 * the paths already catalogued. AddFilesThread runs the inserter over the processor's waiting
 * newFiles list and turns skipped and failed paths into one message box. Each fixture builds a
 * fresh catalogue database and temp folder, and rows are read back with SQL so every column can be
 * checked. Some tests run two writers on one database at once, either threads or two processors,
 * and check that each path ends up stored exactly once.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "headless/AudioFixtures.h"
#include "core/PluginProcessor.h"
#include "core/AddFilesThread.h"
#include "core/MessageOverlay.h"
#include "catalogue/NewFileFacts.h"
#include "catalogue/CatalogueInserter.h"
#include "catalogue/SqlDatabase.h"
#include "support/JobRunner.h"

#include <sqlite3.h>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <regex>
#include <thread>

using namespace testsupport;

// gtest finds this overload by lookup and uses it to print an Outcome in failure messages, instead
// of dumping raw bytes. Any value other than stored or alreadyCatalogued prints as "failed".
void PrintTo (CatalogueInserter::Outcome outcome, std::ostream* out)
{
    *out << (outcome == CatalogueInserter::Outcome::stored ? "stored"
             : outcome == CatalogueInserter::Outcome::alreadyCatalogued ? "alreadyCatalogued" : "failed");
}


//==============================================================================
TEST (NewFileFacts, TextRules)
{
    // Worked case: 372550 samples at 100 Hz is 3725.5 s, so 1 h, 2 min, 5.5 s, giving
    // "1h02:05.500". The hours part appears only when nonzero and can have two digits (36000 s
    // gives "10h00:00.000"). A zero rate or a negative sample count gives empty text.
    struct Duration { juce::int64 samples; double rate; const char* text; } durations[] = {
        { 372550, 100.0, "1h02:05.500" }, { 44100, 22050.0, "00:02.000" }, { 65250, 1000.0, "01:05.250" },
        { 1234, 1000.0, "00:01.234" },    { 12, 1000.0, "00:00.012" },     { 0, 44100.0, "00:00.000" },
        { 44100 * 36000LL, 44100.0, "10h00:00.000" },
        { 100, 0.0, "" },                 { -1, 44100.0, "" },
    };

    // The streamed samples and rate name the failing row when a case differs.
    for (auto& d : durations)
        EXPECT_EQ (NewFileFacts::durationText (d.samples, d.rate), d.text) << d.samples << " / " << d.rate;

    // Only one and two channels get a name in brackets; any other count is the bare number.
    EXPECT_EQ (NewFileFacts::channelsText (1), "1(mono)");
    EXPECT_EQ (NewFileFacts::channelsText (2), "2(stereo)");
    EXPECT_EQ (NewFileFacts::channelsText (6), "6");
    // The rate keeps a fraction only when it has one: 44100.0 shows no decimals, 22050.5 keeps
    // ".5".
    EXPECT_EQ (NewFileFacts::sampleRateText (44100.0), "44100 Hz");
    EXPECT_EQ (NewFileFacts::sampleRateText (22050.5), "22050.5 Hz");
    // The byte count comes first, then a shorter form in brackets: 2048 becomes "2.0 KB". Zero
    // shows "0 bytes" in both places.
    EXPECT_EQ (NewFileFacts::fileSizeText (2048), "2048 bytes (2.0 KB)");
    EXPECT_EQ (NewFileFacts::fileSizeText (0), "0 bytes (0 bytes)");

    // juce::Time takes a zero-based month, so index 2 prints as "03". The text has two spaces
    // between date and time and drops the milliseconds; the last argument asks for local time.
    EXPECT_EQ (NewFileFacts::additionTimeText (juce::Time (2020, 2, 9, 14, 5, 33, 250, true)), "2020-03-09  14:05:33");

    // Only the last dot of the last path component splits name from extension. The dot in the
    // folder "take.one" is ignored, "Song.Final.MP3" keeps "Song.Final", and a name that starts
    // with a dot is both the name and the extension.
    struct Path { const char* path; const char* name; const char* extension; } paths[] = {
        { "/Loops/take.one/kick", "kick", "" },
        { "/x/.hidden", ".hidden", ".hidden" },
        { "/x/Song.Final.MP3", "Song.Final", ".MP3" },
        { "/x/noext", "noext", "" },
    };

    for (auto& p : paths)
    {
        EXPECT_EQ (NewFileFacts::fileNameOf (p.path), p.name) << p.path;
        EXPECT_EQ (NewFileFacts::extensionOf (p.path), p.extension) << p.path;
    }
}

// Both ".mp3" and ".MP3" give "Audio MP3 File" with a capital "File". The mixed-case ".Mp3" and
// the WAV reader give the reader's name followed by lower-case "file".
TEST (NewFileFacts, TypeFromReaderOrExtensionSets)
{
    EXPECT_EQ (NewFileFacts::typeWithReader (".mp3", "MP3 file"), "Audio MP3 File");
    EXPECT_EQ (NewFileFacts::typeWithReader (".MP3", "MP3 file"), "Audio MP3 File");
    EXPECT_EQ (NewFileFacts::typeWithReader (".Mp3", "MP3 file"), "Audio MP3 file");
    EXPECT_EQ (NewFileFacts::typeWithReader (".wav", "WAV file"), "Audio WAV file");

    // With no extension sets at all, the type is a space followed by the extension as given.
    juce::OwnedArray<juce::StringArray> sets;
    EXPECT_EQ (NewFileFacts::typeWithoutReader (".xyz", sets), " .xyz");

    // Each set row holds an id, a name, a comma list of extensions, a kind and an enabled flag. A
    // set whose kind is "audio" yields the kind followed by " Unknown Format"; a "user" set yields
    // its name.
    sets.add (new juce::StringArray (texts ({ "1", "Audio", "mp3,wav,ogg,flac,aif", "audio", "1" })));
    sets.add (new juce::StringArray (texts ({ "2", "Drums", "WAV,rx2", "user", "0" })));
    sets.add (new juce::StringArray (texts ({ "3", "Stems", "stem", "user", "1" })));

    // Matching ignores letter case: ".STEM" matches "stem", and ".wav" matches the "WAV" of Drums.
    // ".wav" is also listed by the first set, but Drums comes later.
    struct Case { const char* extension; const char* type; } cases[] = {
        { ".wav", "Drums" },            // the last matching set wins, enabled or not
        { ".ogg", "audio Unknown Format" },
        { ".STEM", "Stems" },
        { ".wa", "" },                  // whole items only
        { "", "" },                     // no extension matches no set
        { ".zip", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (NewFileFacts::typeWithoutReader (c.extension, sets), c.type) << c.extension;
}

TEST (NewFileFacts, PresetsGoToTheirOwnColumn)
{
    // The first pending item is the path and is never a preset. Each later item is a column id
    // followed directly by its value.
    juce::StringArray columns { "comments", "att_Drum", "att_Drums", "att_Mood" };
    juce::StringArray pending { "/x/a.wav", "att_DrumsLoud", "att_DrumSoft", "commentsit's fine", "att_MoodDark",
                                "att_Unknownx", "att_MoodCalm" };

    // "att_DrumsLoud" goes to att_Drums and not att_Drum, so the longer matching column wins.
    // "att_Unknownx" matches no column and is dropped. att_Mood appears twice and only the later
    // value, Calm, is kept.
    auto presets = CatalogueInserter::presetsOf (pending, columns);
    ASSERT_EQ (presets.size(), 4u);
    EXPECT_EQ (presets[0], std::make_pair (juce::String ("att_Drums"), juce::String ("Loud")));
    EXPECT_EQ (presets[1], std::make_pair (juce::String ("att_Drum"), juce::String ("Soft")));
    EXPECT_EQ (presets[2], std::make_pair (juce::String ("comments"), juce::String ("it's fine")));
    EXPECT_EQ (presets[3], std::make_pair (juce::String ("att_Mood"), juce::String ("Calm")));
}

//==============================================================================
class AddFile : public ::testing::Test
{
protected:
    // Each test gets a processor bound to the fixture's own fresh catalogue database.
    void SetUp() override { processor = catalogue.makeProcessor(); }

    // Opens its own connection on every call, so it sees only what has been committed. SELECT *
    // gives the columns in table order: index 1 is the name, 2 the path, 3 the size, 4 the type,
    // and so on. A path with no row returns an empty array.
    juce::StringArray rowFor (const juce::File& file)
    {
        SqlConnection db (catalogue.databaseFile().getFullPathName());
        SqlStatement query (db, "SELECT * FROM mainTable WHERE full_path=?");
        query.bind (1, file.getFullPathName());
        return query.next() ? query.row() : juce::StringArray();
    }

    // Adds a text column to mainTable and registers it in attTable, using the id without its first
    // four characters as the display name. Added columns come after the fixed ones, so two
    // attributes grow a row from 11 to 13 items.
    void addUserAttribute (const juce::String& attId)
    {
        runSql (catalogue.databaseFile(), "ALTER TABLE mainTable ADD " + attId + " TEXT");
        runSql (catalogue.databaseFile(), "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                                          "VALUES ('" + attId + "','" + attId.substring (4) + "','text','1','1','1','1')");
    }

    ReadyCatalogue catalogue;
    TempFolder folder;
    std::unique_ptr<SablecordAudioProcessor> processor;
};

TEST_F (AddFile, EveryFixedColumnFromGeneratedFiles)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    auto loops = folder.folder.getChildFile ("Loops").getChildFile ("take.one");
    loops.createDirectory();

    // The arguments are the file, rate, channels, bits and sample count, as the expected texts
    // confirm: 372550 samples at 100 Hz mono 8-bit gives "1h02:05.500".
    ASSERT_TRUE (audiofixtures::writeWav (folder.file ("long.wav"), 100, 1, 8, 372550));
    ASSERT_TRUE (audiofixtures::writeWav (folder.file ("mono.wav"), 22050, 1, 16, 44100));
    ASSERT_TRUE (audiofixtures::write (aiff, folder.file ("loop.aif"), 1000, 2, 24, 65250));
    ASSERT_TRUE (audiofixtures::write (flac, folder.file ("tone.flac"), 44100, 2, 16, 44100));
    ASSERT_TRUE (audiofixtures::write (ogg, folder.file ("tone.ogg"), 44100, 2, 16, 44100, 4));
    // "kick" is valid WAV data but has no extension, so no reader is chosen and every audio column
    // stays empty.
    ASSERT_TRUE (audiofixtures::writeWav (loops.getChildFile ("kick"), 48000, 1, 16, 4800));
    ASSERT_TRUE (audiofixtures::writeWav (folder.file ("six.wav"), 48000, 6, 24, 4800));
    ASSERT_TRUE (audiofixtures::writeMp3 (folder.file ("Song.MP3")));
    // Same bytes as Song.MP3; only the extension's letter case differs, and that changes the type
    // text.
    ASSERT_TRUE (folder.file ("Song.MP3").copyFileTo (folder.file ("Other.Mp3")));
    // broken.wav holds text, so its reader fails; gone.wav is never created. Both fall back to the
    // extension sets.
    ASSERT_TRUE (folder.file ("broken.wav").replaceWithText ("not audio at all"));

    struct Case
    {
        // A nullptr expectation leaves that column unchecked; for MP3 the duration is checked
        // afterwards by prefix only.
        juce::File file;
        const char* name; const char* type; const char* duration; const char* channels; const char* bits; const char* rate;
    } cases[] = {
        { folder.file ("long.wav"), "long", "Audio WAV file", "1h02:05.500", "1(mono)", "8 bits", "100 Hz" },
        { folder.file ("mono.wav"), "mono", "Audio WAV file", "00:02.000", "1(mono)", "16 bits", "22050 Hz" },
        { folder.file ("loop.aif"), "loop", "Audio AIFF file", "01:05.250", "2(stereo)", "24 bits", "1000 Hz" },
        { folder.file ("tone.flac"), "tone", "Audio FLAC file", "00:01.000", "2(stereo)", "16 bits", "44100 Hz" },
        { folder.file ("tone.ogg"), "tone", "Audio Ogg-Vorbis file", "00:01.000", "2(stereo)", "16 bits", "44100 Hz" },
        { folder.file ("six.wav"), "six", "Audio WAV file", "00:00.100", "6", "24 bits", "48000 Hz" },
        // Readers are chosen by extension; without one no set matches either.
        { loops.getChildFile ("kick"), "kick", "", "", "", "", "" },
        { folder.file ("Song.MP3"), "Song", "Audio MP3 File", nullptr, "2(stereo)", nullptr, "44100 Hz" },
        { folder.file ("Other.Mp3"), "Other", "Audio MP3 file", nullptr, "2(stereo)", nullptr, "44100 Hz" },
        { folder.file ("broken.wav"), "broken", "audio Unknown Format", "", "", "", "" },
        { folder.file ("gone.wav"), "gone", "audio Unknown Format", "", "", "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName().toStdString());
        // The argument is the path followed by any presets; true means a row was stored.
        ASSERT_TRUE (processor->addFileToDatabase ({ c.file.getFullPathName() }));

        auto row = rowFor (c.file);
        // Eleven columns with no user attributes added.
        ASSERT_EQ (row.size(), 11);
        EXPECT_EQ (row[1], c.name);
        EXPECT_EQ (row[2], c.file.getFullPathName());
        EXPECT_EQ (row[3], NewFileFacts::fileSizeText (c.file.getSize()));
        EXPECT_EQ (row[4], c.type);
        // The addition time is the time of the add, so only its shape is matched.
        EXPECT_TRUE (std::regex_match (row[5].toStdString(), std::regex (R"(\d{4}-\d\d-\d\d  \d\d:\d\d:\d\d)"))) << row[5];
        if (c.duration != nullptr)
        {
            EXPECT_EQ (row[6], c.duration);
        }

        EXPECT_EQ (row[7], c.channels);
        if (c.bits != nullptr)
        {
            EXPECT_EQ (row[8], c.bits);
        }

        EXPECT_EQ (row[9], c.rate);
        // Index 10 is the comments column; it stays empty when no "comments" preset is given.
        EXPECT_EQ (row[10], "");
    }

    // A missing file has size zero, so its size text is the literal zero form.
    EXPECT_EQ (rowFor (folder.file ("gone.wav"))[3], "0 bytes (0 bytes)");
    EXPECT_TRUE (rowFor (folder.file ("Song.MP3"))[6].startsWith ("00:01."));
}

TEST_F (AddFile, UnreadableFilesTakeTheLastMatchingSetName)
{
    ASSERT_TRUE (folder.file ("broken.wav").replaceWithText ("not audio at all"));
    // Adds a user set named Drums that lists wav; broken.wav cannot be read, so its type comes
    // from the sets.
    runSql (catalogue.databaseFile(), "INSERT INTO exteTable (name,ext_array,type,enabled) VALUES ('Drums','rx2,wav','user','1')");

    ASSERT_TRUE (processor->addFileToDatabase ({ folder.file ("broken.wav").getFullPathName() }));
    EXPECT_EQ (rowFor (folder.file ("broken.wav"))[4], "Drums");

    runSql (catalogue.databaseFile(), "DELETE FROM exteTable");
    // other.wav does not exist and, with every set deleted, gets a space followed by its
    // extension.
    ASSERT_TRUE (processor->addFileToDatabase ({ folder.file ("other.wav").getFullPathName() }));
    EXPECT_EQ (rowFor (folder.file ("other.wav"))[4], " .wav");
}

TEST_F (AddFile, PresetsAndQuotesAreStoredUnchanged)
{
    addUserAttribute ("att_Drum");
    addUserAttribute ("att_Drums");

    // The apostrophes in both the folder and the file name must reach the row unchanged.
    auto file = folder.folder.getChildFile ("it's here").getChildFile ("o'clock.wav");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (audiofixtures::writeWav (file, 44100, 2, 16, 441));

    // "att_DrumsDon't" matches att_Drums, the longer id, so att_Drum gets nothing. The quotes
    // inside the values are stored exactly as given.
    ASSERT_TRUE (processor->addFileToDatabase ({ file.getFullPathName(), "att_DrumsDon't", "commentsA 'quoted' note" }));

    auto row = rowFor (file);
    ASSERT_EQ (row.size(), 13);
    EXPECT_EQ (row[1], "o'clock");
    EXPECT_EQ (row[10], "A 'quoted' note");
    EXPECT_EQ (row[11], "");        // att_Drum
    EXPECT_EQ (row[12], "Don't");   // att_Drums
}

TEST_F (AddFile, APathAlreadyCataloguedIsNotStoredAgain)
{
    auto path = folder.file ("once.wav").getFullPathName();

    ASSERT_TRUE (processor->addFileToDatabase ({ path }));
    // A repeated path is refused even when it brings a preset, and the count shows no second row.
    EXPECT_FALSE (processor->addFileToDatabase ({ path }));
    EXPECT_FALSE (processor->addFileToDatabase ({ path, "commentsA note" }));
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT COUNT(*) FROM mainTable"), texts ({ "1" }));
}

TEST_F (AddFile, TheInsertersCopyOfThePathsFollowsOtherWriters)
{
    auto a = folder.file ("a.wav").getFullPathName();
    auto b = folder.file ("b.wav").getFullPathName();
    auto c = folder.file ("c.wav").getFullPathName();
    auto databasePath = catalogue.databaseFile().getFullPathName();
    using Outcome = CatalogueInserter::Outcome;

    ASSERT_TRUE (processor->addFileToDatabase ({ a }));

    // The second argument is the number of rows per batch, the same parameter the race test
    // varies. readCataloguedPaths takes the copy before the other connection changes the table.
    CatalogueInserter inserter (databasePath, 100, 60000);
    ASSERT_TRUE (inserter.readCataloguedPaths());

    // Another instance adds b and removes a after the copy was read.
    {
        SqlConnection other (databasePath);
        ASSERT_TRUE (other.execute ("INSERT INTO mainTable (file_name, full_path) VALUES ('b', ?)", { b }));
        ASSERT_TRUE (other.execute ("DELETE FROM mainTable WHERE full_path=?", { a }));
    }

    // The copy is not trusted alone. b, added by the other writer after the copy, is still found;
    // a, deleted by it, is stored again; the second a is caught as the inserter's own row.
    EXPECT_EQ (inserter.insert ({ b }), Outcome::alreadyCatalogued);
    EXPECT_EQ (inserter.insert ({ a }), Outcome::stored);
    EXPECT_EQ (inserter.insert ({ a }), Outcome::alreadyCatalogued); // its own row
    EXPECT_TRUE (inserter.commit());

    // A row moved to another path by an edit.
    {
        SqlConnection other (databasePath);
        ASSERT_TRUE (other.execute ("UPDATE mainTable SET full_path=? WHERE full_path=?", { c, b }));
    }

    // After b's row is moved to c, c counts as catalogued and b is free to store again. The final
    // table holds a, b and c once each.
    EXPECT_EQ (inserter.insert ({ c }), Outcome::alreadyCatalogued);
    EXPECT_EQ (inserter.insert ({ b }), Outcome::stored);
    EXPECT_TRUE (inserter.commit());

    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT full_path FROM mainTable ORDER BY full_path"),
               texts ({ a, b, c }));
}

TEST_F (AddFile, WaitingRowsHoldNoLockAndAreCheckedWhenWritten)
{
    auto a = folder.file ("a.wav").getFullPathName();
    auto b = folder.file ("b.wav").getFullPathName();
    auto databasePath = catalogue.databaseFile().getFullPathName();

    CatalogueInserter inserter (databasePath, 100, 60000);
    inserter.readCataloguedPaths();
    // add only queues rows; nothing is written until commit.
    inserter.add ({ a });
    inserter.add ({ b });

    // Files read, nothing written yet: another writer gets the catalogue without waiting.
    {
        SqlConnection other (databasePath);
        // A zero busy timeout makes any lock fail the insert at once, so its success shows the
        // queued rows hold no lock.
        sqlite3_busy_timeout (other.handle(), 0);
        ASSERT_TRUE (other.execute ("INSERT INTO mainTable (file_name, full_path) VALUES ('b', ?)", { b }));
    }

    // At commit, b, written meanwhile by the other connection, is counted as skipped and not as
    // failed.
    EXPECT_TRUE (inserter.commit());
    EXPECT_EQ (inserter.skippedPaths(), texts ({ b }));
    EXPECT_TRUE (inserter.failedPaths().isEmpty());
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT full_path FROM mainTable ORDER BY full_path"),
               texts ({ a, b }));
}

// Two writers that both read the catalogue before either wrote (the way two instances' add
// jobs start on the same drop), then race over the same files from opposite ends.
TEST_F (AddFile, TwoInsertersOnTheSameFilesAtOnceStoreEachPathOnce)
{
    // rowsPerBatch goes to the inserter; keepsCopy decides whether readCataloguedPaths runs first.
    struct Writer { int rowsPerBatch; bool keepsCopy; };
    struct Pairing { Writer first, second; } pairings[] = {
        { { 7, true }, { 7, true } },     // two add jobs, small batches so they take turns often
        { { 7, true }, { 1, false } },    // an add job and single adds (each written at once)
        { { 1, false }, { 1, false } },
    };

    // Three pairings of two rounds each make six rounds of 60 files, so 360 rows are expected at
    // the end.
    constexpr int filesPerRound = 60, roundsPerPairing = 2;
    auto databasePath = catalogue.databaseFile().getFullPathName();
    int round = 0;

    for (auto& pairing : pairings)
    {
        for (int repeat = 0; repeat < roundsPerPairing; ++repeat, ++round)
        {
            SCOPED_TRACE ("round " + std::to_string (round));

            // The round number in each name makes every round's paths new to the catalogue.
            juce::StringArray files;
            for (int i = 0; i < filesPerRound; ++i)
                files.add (folder.file ("r" + juce::String (round) + "_" + juce::String (i) + ".wav").getFullPathName());

            struct Counts { int stored = 0, duplicates = 0, failed = 0; } counts[2];
            std::atomic<int> ready { 0 };

            auto work = [&] (int which, Writer writer)
            {
                CatalogueInserter inserter (databasePath, writer.rowsPerBatch, 60000);

                if (writer.keepsCopy)
                    inserter.readCataloguedPaths();

                // Each thread counts itself ready after reading its copy and spins until both
                // have, so neither writes before both copies are read.
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();

                for (int i = 0; i < files.size(); ++i)
                    inserter.add ({ files[which == 0 ? i : files.size() - 1 - i] });

                inserter.commit();

                counts[which].duplicates = inserter.skippedPaths().size();
                counts[which].failed = inserter.failedPaths().size();
                // Anything neither skipped nor failed is counted as stored. Each path must be
                // stored by one writer and skipped by the other, so both sums equal 60.
                counts[which].stored = files.size() - counts[which].duplicates - counts[which].failed;
            };

            std::thread first (work, 0, pairing.first), second (work, 1, pairing.second);
            first.join();
            second.join();

            EXPECT_EQ (counts[0].failed + counts[1].failed, 0);
            EXPECT_EQ (counts[0].stored + counts[1].stored, filesPerRound);
            EXPECT_EQ (counts[0].duplicates + counts[1].duplicates, filesPerRound);
        }
    }

    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT COUNT(*) FROM mainTable"), texts ({ juce::String (round * filesPerRound) }));
    EXPECT_TRUE (querySingleColumn (catalogue.databaseFile(),
                                    "SELECT full_path FROM mainTable GROUP BY full_path HAVING COUNT(*) > 1").isEmpty());
}

//==============================================================================
TEST (AddFilesReport, Texts)
{
    // Builds "/s/f1.wav" to "/s/fN.wav", numbered from 1; the report shows file names only.
    auto paths = [] (int n, const char* stem = "/s/f")
    {
        juce::StringArray list;
        for (int i = 1; i <= n; ++i)
            list.add (stem + juce::String (i) + ".wav");
        return list;
    };

    // With nothing skipped and nothing failed the report is empty, and the job then shows no box.
    EXPECT_TRUE (AddFilesThread::reportFor ({}, {}).isEmpty());

    // One path uses the singular title, two to five are listed each followed by a blank line, and
    // six or more are only counted. With both lists present, the failed part goes into the message
    // under its own heading line, or as its count line when there are six or more.
    struct Case { juce::StringArray skipped, failed; const char* title; const char* message; } cases[] = {
        { paths (1), {}, "This file already in Database:", "f1.wav\n\n" },
        { paths (5), {}, "These files already in Database:", "f1.wav\n\nf2.wav\n\nf3.wav\n\nf4.wav\n\nf5.wav\n\n" },
        { paths (6), {}, "6 files already in Database. They were ignored", "" },
        { paths (7), {}, "7 files already in Database. They were ignored", "" },
        { {}, paths (1, "/s/bad"), "This file could not be added to Database:", "bad1.wav\n\n" },
        { {}, paths (2, "/s/bad"), "These files could not be added to Database:", "bad1.wav\n\nbad2.wav\n\n" },
        { {}, paths (6, "/s/bad"), "6 files could not be added to Database", "" },
        { paths (1), paths (1, "/s/bad"), "This file already in Database:",
          "f1.wav\n\nThis file could not be added to Database:\n\nbad1.wav\n\n" },
        { paths (7), paths (6, "/s/bad"), "7 files already in Database. They were ignored",
          "6 files could not be added to Database\n\n" },
    };

    for (auto& c : cases)
    {
        auto report = AddFilesThread::reportFor (c.skipped, c.failed);
        EXPECT_EQ (report.title, c.title);
        EXPECT_EQ (report.message, c.message);
    }
}

class AddFilesJob : public AddFile
{
protected:
    // Catalogued paths first, then the job adds the waiting ones; no editor is open.
    void runJob (const juce::StringArray& catalogued, const juce::StringArray& waiting)
    {
        // Catalogued paths go in through the single add, then loadCatalogueRows loads the
        // processor's rows, so the job starts with them known.
        for (auto& path : catalogued)
            ASSERT_TRUE (processor->addFileToDatabase ({ path }));

        processor->loadCatalogueRows();

        // Each waiting entry is a one-item array holding just the path, with no presets.
        for (auto& path : waiting)
            processor->newFiles.add (new juce::StringArray (path));

        // Cleared so that the checks after the job show that the job itself set all three.
        processor->rowsNeedReload = false;
        processor->tableNeedsRefresh = false;
        processor->filtersNeedRefresh = false;

        AddFilesThread job (processor.get());
        // totalFiles counts waiting entries, repeats included.
        EXPECT_EQ (job.totalFiles, waiting.size());
        EXPECT_TRUE (testsupport::runToEnd (job));
        // No editor is open, so no overlay is left behind.
        EXPECT_EQ (processor->progressOverlay.get(), nullptr);
        processor->newFiles.clear();

        EXPECT_TRUE (processor->rowsNeedReload);
        EXPECT_TRUE (processor->tableNeedsRefresh);
        EXPECT_TRUE (processor->filtersNeedRefresh);
    }

    juce::StringArray catalogued()
    {
        // Ordering by id gives the order in which rows were inserted.
        return querySingleColumn (catalogue.databaseFile(), "SELECT full_path FROM mainTable ORDER BY id");
    }

    juce::String path (const juce::String& name) { return folder.file (name).getFullPathName(); }

    juce::StringArray paths (const juce::String& stem, int n)
    {
        juce::StringArray list;
        for (int i = 1; i <= n; ++i)
            list.add (path (stem + juce::String (i) + ".wav"));
        return list;
    }
};

TEST_F (AddFilesJob, OneDuplicateOfThree)
{
    runJob ({ path ("b.wav") }, { path ("a.wav"), path ("b.wav"), path ("c.wav") });

    // b keeps its earlier id; a and c follow it in waiting order.
    EXPECT_EQ (catalogued(), texts ({ path ("b.wav"), path ("a.wav"), path ("c.wav") }));
    ASSERT_NE (processor->messageBox.get(), nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "This file already in Database:");
    EXPECT_EQ (processor->messageBox->messageText, "b.wav\n\n");
    EXPECT_EQ (processor->messageBox->firstButton.getButtonText(), "Ok");
    EXPECT_EQ (processor->messageBox->buttonCount, 1);
}

TEST_F (AddFilesJob, SevenDuplicatesAreOnlyCounted)
{
    runJob (paths ("d", 7), paths ("d", 7));

    EXPECT_EQ (catalogued().size(), 7);
    ASSERT_NE (processor->messageBox.get(), nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "7 files already in Database. They were ignored");
    EXPECT_EQ (processor->messageBox->messageText, "");
}

TEST_F (AddFilesJob, NothingSkippedShowsNothing)
{
    auto waiting = paths ("n", 4);
    waiting.add (path ("N5.wav")); // letter case makes another file

    // n1 to n4 and N5 are new, so the table ends with six rows.
    runJob ({ path ("n5.wav") }, waiting);
    EXPECT_EQ (processor->messageBox.get(), nullptr);
    EXPECT_EQ (catalogued().size(), 6);
    EXPECT_TRUE (catalogued().contains (path ("N5.wav")));
}

TEST_F (AddFilesJob, TheSamePathTwiceInOneRunIsAddedOnce)
{
    // The second x within the same run is reported as skipped.
    runJob ({}, { path ("x.wav"), path ("y.wav"), path ("x.wav") });

    EXPECT_EQ (catalogued(), texts ({ path ("x.wav"), path ("y.wav") }));
    ASSERT_NE (processor->messageBox.get(), nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "This file already in Database:");
    EXPECT_EQ (processor->messageBox->messageText, "x.wav\n\n");
}

TEST_F (AddFilesJob, RefusedRowsAreReportedWithTheSkippedOnes)
{
    // One row refused on its own; one that makes the engine drop the whole open batch.
    runSql (catalogue.databaseFile(), "CREATE TRIGGER refuse BEFORE INSERT ON mainTable WHEN NEW.file_name = 'bad' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // In SQLite, RAISE(ABORT) fails only its own statement, while RAISE(ROLLBACK) undoes the whole
    // open transaction.
    runSql (catalogue.databaseFile(), "CREATE TRIGGER dropBatch BEFORE INSERT ON mainTable WHEN NEW.file_name = 'drop' "
                                      "BEGIN SELECT RAISE(ROLLBACK, 'dropped'); END");

    runJob ({ path ("old.wav") }, { path ("a.wav"), path ("bad.wav"), path ("old.wav"), path ("b.wav"), path ("drop.wav"), path ("c.wav") });

    // a and b went with the dropped batch; c came after it.
    EXPECT_EQ (catalogued(), texts ({ path ("old.wav"), path ("c.wav") }));
    ASSERT_NE (processor->messageBox.get(), nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "This file already in Database:");
    // The skipped part comes first. The failed list starts with bad and drop, then a and b, whose
    // rows were undone with drop's batch.
    EXPECT_EQ (processor->messageBox->messageText,
               "old.wav\n\nThese files could not be added to Database:\n\nbad.wav\n\ndrop.wav\n\na.wav\n\nb.wav\n\n");
}

TEST_F (AddFilesJob, ASecondRunBeforeAReloadStillSeesTheFirst)
{
    runJob ({}, { path ("p.wav"), path ("q.wav") });
    EXPECT_EQ (processor->messageBox.get(), nullptr);

    // The loaded rows are stale now: the views have not reloaded them yet.
    for (auto* name : { "p.wav", "q.wav" })
        processor->newFiles.add (new juce::StringArray (path (name)));

    // The processor's loaded rows do not yet hold p and q, yet both are reported as already there,
    // so the job checks the database itself.
    AddFilesThread job (processor.get());
    EXPECT_TRUE (testsupport::runToEnd (job));

    EXPECT_EQ (catalogued(), texts ({ path ("p.wav"), path ("q.wav") }));
    ASSERT_NE (processor->messageBox.get(), nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "These files already in Database:");
    EXPECT_EQ (processor->messageBox->messageText, "p.wav\n\nq.wav\n\n");
}

// Two instances sharing one catalogue, both given the same drop at the same moment.
TEST_F (AddFilesJob, TwoInstancesAddingTheSameFilesAtOnceAddEachOnceAndReportTheRest)
{
    // A second processor built on the same catalogue, as a second instance would be.
    auto other = catalogue.makeProcessor();
    ASSERT_EQ (other->databasePath, processor->databasePath);

    // What one instance's message says it skipped.
    auto skippedBy = [] (SablecordAudioProcessor& p) -> int
    {
        if (p.messageBox == nullptr)
            return 0;

        auto& title = p.messageBox->titleText;
        auto& message = p.messageBox->messageText;
        EXPECT_FALSE (message.contains ("could not")) << message;

        // With six or more skipped, the count is the number that starts the title, such as 40.
        if (title.endsWith (" files already in Database. They were ignored"))
            return title.getIntValue();

        // In a list, each name is followed by "\n\n", so "p.wav\n\nq.wav\n\n" is 14 characters and
        // 10 without the breaks, giving (14 − 10) / 2 = 2 skipped.
        EXPECT_TRUE (title.endsWith (" already in Database:")) << title;
        // One name and two line breaks per skipped file.
        return (message.length() - message.replace ("\n\n", "").length()) / 2;
    };

    constexpr int filesPerRound = 40, rounds = 4;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto waiting = paths ("r" + juce::String (round) + "_", filesPerRound);

        for (auto* p : { processor.get(), other.get() })
        {
            // Clearing the box keeps an earlier round's message from being counted again.
            p->messageBox.reset();

            for (auto& name : waiting)
                p->newFiles.add (new juce::StringArray (name));
        }

        {
            AddFilesThread first (processor.get()), second (other.get());
            // The second job runs on its own thread while the first runs to its end on this one.
            // The loop is then pumped until the second job's timer stops, so its message is in
            // place before counting.
            second.launchThread();
            EXPECT_TRUE (testsupport::runToEnd (first));

            while (second.isTimerRunning())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        processor->newFiles.clear();
        other->newFiles.clear();

        // Every path must be stored by one instance and reported as skipped by the other.
        EXPECT_EQ (skippedBy (*processor) + skippedBy (*other), filesPerRound);
    }

    EXPECT_EQ (catalogued().size(), rounds * filesPerRound);
    EXPECT_TRUE (querySingleColumn (catalogue.databaseFile(),
                                    "SELECT full_path FROM mainTable GROUP BY full_path HAVING COUNT(*) > 1").isEmpty());
}

TEST_F (AddFilesJob, ACatalogueThatCannotBeOpenedAddsNothingAndSaysSo)
{
    // A folder cannot be opened as a database, so the single add fails and the job reports all six
    // paths, by count, as not added.
    processor->databasePath = folder.folder.getFullPathName(); // a folder, not a database
    EXPECT_FALSE (processor->addFileToDatabase ({ path ("a.wav") }));

    auto waiting = paths ("f", 6);
    runJob ({}, waiting);

    ASSERT_NE (processor->messageBox.get(), nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "6 files could not be added to Database");
}

TEST_F (AddFilesJob, AnEmptyListRunsThroughAndShowsNothing)
{
    runJob ({}, {});
    EXPECT_EQ (processor->messageBox.get(), nullptr);
    EXPECT_TRUE (catalogued().isEmpty());
}

// The plug-in is destroyed while an add runs and another writer holds the file: the job it
// owns is told to stop, writes the rows it has read as one batch once the file is free and
// stops, instead of being killed waiting in its transaction, and its end is never called.
TEST_F (AddFilesJob, DestroyingThePluginWhileAddingStopsAfterTheBatchAndKillsNothing)
{
    struct Log : juce::Logger
    {
        // A mutex guards the text, since the job's thread and the message thread may both log.
        void logMessage (const juce::String& message) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            text << message << "\n";
        }

        std::mutex lock;
        juce::String text;
    };

    Log log;
    juce::Logger::setCurrentLogger (&log);

    // Three batches' worth of files, so a stop partway through leaves some rows unwritten.
    auto waiting = paths ("f", 3 * AddFilesThread::rowsPerCommit);

    for (auto& p : waiting)
        processor->newFiles.add (new juce::StringArray (p));

    SqlConnection otherWriter (catalogue.databaseFile().getFullPathName());
    // The open transaction keeps the job's writes waiting until it ends.
    ASSERT_TRUE (otherWriter.beginTransaction());

    bool ended = false;
    // start takes ownership of the job; ended records whether its end callback ever ran.
    myThreadWithProgressBar::start (std::make_unique<AddFilesThread> (processor.get()),
                                    [&ended] (AddFilesThread&, bool) { ended = true; });
    ASSERT_EQ (processor->runningJobs.size(), 1u);

    // The job adds meanwhile: its rows cannot be written before the other writer ends.
    auto* job = processor->runningJobs.front().get();
    const auto end = juce::Time::getMillisecondCounter() + 20000;

    // Waits up to 20 s for the job to report progress, meaning it is reading files.
    while (job->progress.load() <= 0.0 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    ASSERT_GT (job->progress.load(), 0.0);

    // The other writer lets go after a killing timeout would have passed.
    std::thread releaser ([&otherWriter]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        otherWriter.rollback();
    });

    // The processor is destroyed while the other transaction is still open, so the job has to stop
    // by itself.
    processor.reset();
    releaser.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_FALSE (ended);
    // No log line may mention killing the thread.
    EXPECT_FALSE (log.text.contains ("killing")) << log.text;

    SqlConnection after (catalogue.databaseFile().getFullPathName());
    // A transaction that can begin shows that no lock was left behind.
    ASSERT_TRUE (after.beginTransaction()) << "the catalogue is free";
    after.rollback();
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "PRAGMA integrity_check"), texts ({ "ok" }));

    // The rows read before the stop are written as one batch, in order; nothing after them.
    auto stored = catalogued();
    // waiting trimmed to the stored count; equality means the stored rows are exactly the first
    // paths, in order.
    auto prefix = waiting;
    prefix.removeRange (stored.size(), waiting.size());
    EXPECT_FALSE (stored.isEmpty());
    EXPECT_LT (stored.size(), waiting.size());
    EXPECT_EQ (stored, prefix);
}
