/*
 * Checks how the processor turns a selection into the property rows shown for files, with each row
 * joined by "|" into label, value, editor kind and column id so that one string can be compared
 * against a whole table. The fixture loads the seed attributes from a ready catalogue, adds three
 * user attributes and three shown files, and linesFor replaces selectedIds before calling
 * buildPropertyRows. buildPropertyRows reads shownRows, mainTableColumns and attributeRows.
 * Waiting files go through buildNewFilePropertyRows over newFiles instead. Each preset entry there
 * is an attribute id followed directly by its value.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

using namespace testsupport;

namespace
{
    // An empty row list gives an empty string, which is the value the tests expect whenever
    // nothing should be shown.
    juce::String linesOf (const TextRows& rows)
    {
        juce::StringArray lines;

        for (auto* row : rows)
            lines.add (row->joinIntoString ("|"));

        return lines.joinIntoString ("\n");
    }
}

class PropertyRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = catalogue.makeProcessor();
        processor->databasePath = catalogue.databaseFile().getFullPathName();
        // databasePath is set on the line before, so the catalogue's path is in place when the
        // seed attributes are loaded; the three rows added below come after them.
        processor->loadAttributes(); // the seed attributes

        processor->attributeRows.add (new juce::StringArray ({ "att_Mood", "Mood", "combo", "", "1", "1", "1", "1" }));
        processor->attributeRows.add (new juce::StringArray ({ "att_Moods", "Moods", "text", "", "0", "1", "1", "1" }));
        // Hidden differs from Moods only in the seventh field, which keeps it out of a selection's
        // rows, yet waiting files still list it.
        processor->attributeRows.add (new juce::StringArray ({ "att_Hidden", "Hidden", "text", "", "0", "1", "0", "1" }));

        *processor->mainTableColumns = CatalogueSchema::mainTableColumns();
        // The user columns follow the catalogue's own columns, so in the shown rows below the
        // mood, "big" and "secret" fields line up with att_Mood, att_Moods and att_Hidden.
        processor->mainTableColumns->addArray ({ "att_Mood", "att_Moods", "att_Hidden" });

        // Only id, type, duration and mood vary. File 2's type and file 3's empty duration are
        // what the audio checks react to.
        auto file = [] (const char* id, const char* type, const char* duration, const char* mood)
        {
            return new juce::StringArray ({ id, "kick", "/s/kick.wav", "10 bytes", type, "2024-01-01", duration, "2(stereo)",
                                            "16 bits", "44100 Hz", "a comment", mood, "big", "secret" });
        };

        processor->shownRows.add (file ("1", "Audio WAV file", "00:01.000", "Dark"));
        processor->shownRows.add (file ("2", "audio Unknown Format", "", "Light"));
        processor->shownRows.add (file ("3", "Audio WAV file", "", "Warm"));
    }

    // The count is passed apart from the ids, so a test can make them disagree; for example, one
    // real id with a count of 0 gives no rows.
    juce::String linesFor (juce::StringArray ids, int selectedCount)
    {
        *processor->selectedIds = ids;
        processor->buildPropertyRows (selectedCount);
        return linesOf (processor->selectionPropertyRows);
    }

    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
};

TEST_F (PropertyRows, OneAudioFileShowsEveryFactInColumnOrder)
{
    // The catalogue facts follow column order. The file name is "text", the other facts are
    // "static", comments are "multitext", and each user attribute takes its own third field.
    EXPECT_EQ (linesFor ({ "1" }, 1),
               "Filename|kick|text|file_name\n"
               "Fullpath|/s/kick.wav|static|full_path\n"
               "Size|10 bytes|static|file_size\n"
               "Type|Audio WAV file|static|type\n"
               "Addition Time|2024-01-01|static|addition_time\n"
               "Duration|00:01.000|static|duration\n"
               "Channels|2(stereo)|static|channels_count\n"
               "Bit Depth|16 bits|static|bit_depth\n"
               "Sample Rate|44100 Hz|static|sample_rate\n"
               "Comments|a comment|multitext|comments\n"
               "Mood|Dark|combo|att_Mood\n"
               "Moods|big|text|att_Moods"); // att_Hidden has in_att "0"
}

TEST_F (PropertyRows, AudioFactsOnlyForAudioFilesThatHaveThem)
{
    // Right after Addition Time comes Comments, so this type gets no Duration, Channels, Bit Depth
    // or Sample Rate rows.
    auto other = linesFor ({ "2" }, 1);
    EXPECT_TRUE (other.contains ("Type|audio Unknown Format|static|type\nAddition Time|2024-01-01|static|addition_time\n"
                                 "Comments|")) << other;

    // A WAV with an empty duration loses only the Duration row; the other audio facts stay.
    auto noDuration = linesFor ({ "3" }, 1);
    EXPECT_FALSE (noDuration.contains ("Duration"));
    EXPECT_TRUE (noDuration.contains ("Channels|2(stereo)"));
}

TEST_F (PropertyRows, SeveralFilesShowTheSharedAttributesOfTheLastId)
{
    // Only comments and attributes remain, with values from the last id: {"3","1"} shows file 1's
    // "Dark", and {"1","2","3"} shows file 3's "Warm".
    EXPECT_EQ (linesFor ({ "3", "1" }, 2), "Comments|a comment|multitext|comments\nMood|Dark|combo|att_Mood\nMoods|big|text|att_Moods");
    EXPECT_EQ (linesFor ({ "1", "2", "3" }, 3), "Comments|a comment|multitext|comments\nMood|Warm|combo|att_Mood\nMoods|big|text|att_Moods");
}

TEST_F (PropertyRows, NothingWithoutASelectedShownRow)
{
    // A count of 0 with a real id, an id missing from shownRows, and an empty selection all give
    // an empty table.
    EXPECT_EQ (linesFor ({ "1" }, 0), "");
    EXPECT_EQ (linesFor ({ "99" }, 1), "");
    EXPECT_EQ (linesFor ({}, 1), "");
}

TEST_F (PropertyRows, WaitingFilesShowTheirPresetsForEveryAttribute)
{
    // "att_MoodsBig" also begins with att_Mood, but the longer att_Moods takes it as "Big". Both
    // Mood presets match att_Mood, and the later one, "Darker", is the one shown.
    processor->newFiles.add (new juce::StringArray ({ "/new/kick.01.wav", "att_MoodsBig", "att_MoodDark", "commentsHello",
                                                      "att_MoodDarker" }));
    processor->newFiles.add (new juce::StringArray ({ "/new/plain" }));

    // The name is the path's last part without its last extension, so "kick.01.wav" gives
    // "kick.01". Hidden appears with an empty value.
    processor->buildNewFilePropertyRows (1, { "/new/kick.01.wav" });
    // in_att is not looked at; an entry belongs to the longest att_id it begins with.
    EXPECT_EQ (linesOf (processor->newFilePropertyRows),
               "Filename|kick.01|text|file_name\n"
               "Fullpath|/new/kick.01.wav|static|full_path\n"
               "Comments|Hello|multitext|comments\n"
               "Mood|Darker|combo|att_Mood\n"
               "Moods|Big|text|att_Moods\n"
               "Hidden||text|att_Hidden");

    // With a count of two, the name and path rows go. A file without presets leaves every value
    // empty.
    processor->buildNewFilePropertyRows (2, { "/new/plain" });
    EXPECT_EQ (linesOf (processor->newFilePropertyRows),
               "Comments||multitext|comments\nMood||combo|att_Mood\nMoods||text|att_Moods\nHidden||text|att_Hidden");

    // With no dot in the name, all of "plain" is kept.
    processor->buildNewFilePropertyRows (1, { "/new/plain" });
    EXPECT_TRUE (linesOf (processor->newFilePropertyRows).startsWith ("Filename|plain|text|file_name\n"));

    processor->buildNewFilePropertyRows (1, { "/not/waiting.wav" });
    // A path not in newFiles gives no rows at all, not a table of empty attributes.
    EXPECT_TRUE (processor->newFilePropertyRows.isEmpty());
}

TEST_F (PropertyRows, TheLastWaitingFileWithThePathWins)
{
    processor->newFiles.add (new juce::StringArray ({ "/new/a.wav", "commentsfirst" }));
    processor->newFiles.add (new juce::StringArray ({ "/new/a.wav", "commentssecond" }));

    // Two entries share one path, and the second one's preset shows. There are still four rows,
    // with no duplicates.
    processor->buildNewFilePropertyRows (2, { "/new/a.wav" });
    EXPECT_TRUE (linesOf (processor->newFilePropertyRows).startsWith ("Comments|second|multitext|comments\nMood|"));
    EXPECT_EQ (processor->newFilePropertyRows.size(), 4);
}
