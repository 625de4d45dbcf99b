#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

using namespace testsupport;

namespace
{
    // Runs a tool to the end; its output when it exited with 0, else nothing.
    juce::String runTool (const juce::StringArray& command)
    {
        juce::ChildProcess tool;

        if (! tool.start (command))
            return {};

        const auto output = tool.readAllProcessOutput();
        return tool.getExitCode() == 0 ? output.trim() : juce::String();
    }

    // A swept tone of the given frames made by sox, so every moment of the file is unlike the others.
    bool soxTone (const juce::File& file, double rate, int channels, int bits, juce::int64 frames, bool isFloat = false)
    {
        // Rate and channels go to the null input, so sox makes the frames asked for without resampling.
        juce::StringArray command { "sox", "-D", "-r", juce::String (rate), "-c", juce::String (channels), "-n" };

        if (bits > 0)
            command.addArray ({ "-b", juce::String (bits) });

        if (isFloat)
            command.addArray ({ "-e", "floating-point" });

        command.addArray ({ file.getFullPathName(), "synth", juce::String (frames) + "s", "sine", "200-3000", "vol", "0.5" });
        file.deleteFile();
        return runTool (command).isEmpty() && file.existsAsFile();
    }

    // An MP3 of the WAV by lame, at its default bit rate or a constant one.
    bool lame (const juce::File& wav, const juce::File& mp3, const char* bitrate = nullptr)
    {
        juce::StringArray command { "lame", "--silent" };

        if (bitrate != nullptr)
            command.addArray ({ "--cbr", "-b", bitrate });

        command.addArray ({ wav.getFullPathName(), mp3.getFullPathName() });
        mp3.deleteFile();
        return runTool (command).isEmpty() && mp3.getSize() > 0;
    }

    juce::String soxi (const juce::String& option, const juce::File& file)
    {
        return runTool ({ "soxi", option, file.getFullPathName() });
    }

    // The seconds of a duration text [hours "h"] mm:ss.mmm.
    double secondsOf (const juce::String& text)
    {
        const auto hours = text.containsChar ('h') ? text.upToFirstOccurrenceOf ("h", false, false).getDoubleValue() : 0.0;
        const auto rest = text.fromFirstOccurrenceOf ("h", false, false);
        const auto clock = rest.isEmpty() ? text : rest;
        return hours * 3600.0 + clock.upToFirstOccurrenceOf (":", false, false).getDoubleValue() * 60.0
               + clock.fromFirstOccurrenceOf (":", false, false).getDoubleValue();
    }
}

class ValidFileFacts : public ::testing::Test
{
protected:
    void SetUp() override { processor = catalogue.makeProcessor(); }

    // The stored columns type, duration, channels_count, bit_depth and sample_rate of an added file.
    juce::StringArray factsOf (const juce::File& file)
    {
        if (! processor->addFileToDatabase ({ file.getFullPathName() }))
            return {};

        SqlConnection db (catalogue.databaseFile().getFullPathName());
        SqlStatement query (db, "SELECT type, duration, channels_count, bit_depth, sample_rate FROM mainTable WHERE full_path=?");
        query.bind (1, file.getFullPathName());
        return query.next() ? query.row() : juce::StringArray();
    }

    ReadyCatalogue catalogue;
    TempFolder folder;
    std::unique_ptr<SablecordAudioProcessor> processor;
};

// Files of every format and shape as another program writes them keep the facts the catalogue
// has always stored for them; soxi confirms each file is what the row says it made.
TEST_F (ValidFileFacts, EveryFormatAndShapeKeepsItsFacts)
{
    struct Case
    {
        const char* name; double rate; int channels; int bits; juce::int64 frames; bool isFloat;
        const char* type; const char* duration; const char* bitsText;
    } cases[] = {
        { "w8.wav", 8000, 1, 8, 2000, false, "Audio WAV file", "00:00.250", "8 bits" },
        { "w16.wav", 11025, 2, 16, 11025, false, "Audio WAV file", "00:01.000", "16 bits" },
        { "w24.wav", 22050, 3, 24, 5512, false, "Audio WAV file", "00:00.249", "24 bits" },
        { "w32.wav", 44100, 4, 32, 4410, false, "Audio WAV file", "00:00.100", "32 bits" },
        { "wfloat.wav", 48000, 2, 32, 36000, true, "Audio WAV file", "00:00.750", "32 bits" },
        { "w96.wav", 96000, 6, 24, 24000, false, "Audio WAV file", "00:00.250", "24 bits" },
        { "w192.wav", 192000, 8, 32, 19200, false, "Audio WAV file", "00:00.100", "32 bits" },
        { "w384.wav", 384000, 2, 16, 96000, false, "Audio WAV file", "00:00.250", "16 bits" },
        { "one.wav", 44100, 1, 16, 1, false, "Audio WAV file", "00:00.000", "16 bits" },
        { "two.wav", 44100, 2, 16, 2, false, "Audio WAV file", "00:00.000", "16 bits" },
        { "a8.aiff", 8000, 1, 8, 4000, false, "Audio AIFF file", "00:00.500", "8 bits" },
        { "a16.aif", 44100, 2, 16, 11025, false, "Audio AIFF file", "00:00.250", "16 bits" },
        { "a24.aiff", 96000, 5, 24, 9600, false, "Audio AIFF file", "00:00.100", "24 bits" },
        { "a32.aiff", 384000, 8, 32, 38400, false, "Audio AIFF file", "00:00.100", "32 bits" },
        { "f8.flac", 8000, 1, 8, 2000, false, "Audio FLAC file", "00:00.250", "8 bits" },
        { "f16.flac", 22050, 2, 16, 22050, false, "Audio FLAC file", "00:01.000", "16 bits" },
        { "f24.flac", 48000, 6, 24, 12000, false, "Audio FLAC file", "00:00.250", "24 bits" },
        { "f7.flac", 44100, 7, 16, 4410, false, "Audio FLAC file", "00:00.100", "16 bits" },
        { "f384.flac", 384000, 8, 24, 38400, false, "Audio FLAC file", "00:00.100", "24 bits" },
        { "two.flac", 44100, 1, 16, 2, false, "Audio FLAC file", "00:00.000", "16 bits" },
        { "o8.ogg", 8000, 1, 0, 2000, false, "Audio Ogg-Vorbis file", "00:00.250", "16 bits" },
        { "o44.ogg", 44100, 2, 0, 22050, false, "Audio Ogg-Vorbis file", "00:00.500", "16 bits" },
        { "o48.ogg", 48000, 8, 0, 4800, false, "Audio Ogg-Vorbis file", "00:00.100", "16 bits" },
        { "o192.ogg", 192000, 2, 0, 48000, false, "Audio Ogg-Vorbis file", "00:00.250", "16 bits" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.name);
        ASSERT_TRUE (soxTone (file, c.rate, c.channels, c.bits, c.frames, c.isFloat));

        EXPECT_EQ (soxi ("-s", file), juce::String (c.frames));
        EXPECT_EQ (soxi ("-c", file), juce::String (c.channels));
        EXPECT_EQ (soxi ("-r", file), juce::String ((int) c.rate));

        if (c.bits > 0)
        {
            EXPECT_EQ (soxi ("-b", file), juce::String (c.bits));
        }

        const auto channels = c.channels == 1 ? juce::String ("1(mono)")
                            : c.channels == 2 ? juce::String ("2(stereo)") : juce::String (c.channels);

        EXPECT_EQ (factsOf (file), texts ({ c.type, c.duration, channels, c.bitsText, juce::String ((int) c.rate) + " Hz" }));
    }

    // MP3 carries the encoder's delay and padding: its length is checked by the test of MP3 lengths.
    struct Mp3 { double rate; int channels; } mp3s[] = { { 32000, 1 }, { 44100, 2 }, { 48000, 1 } };

    for (auto& m : mp3s)
    {
        const auto wav = folder.file ("source.wav");
        const auto mp3 = folder.file ("tone" + juce::String ((int) m.rate) + ".mp3");
        SCOPED_TRACE (mp3.getFileName());
        ASSERT_TRUE (soxTone (wav, m.rate, m.channels, 16, (juce::int64) m.rate / 2));
        ASSERT_TRUE (lame (wav, mp3));

        const auto facts = factsOf (mp3);
        ASSERT_EQ (facts.size(), 5);
        EXPECT_EQ (facts[0], "Audio MP3 File");
        EXPECT_EQ (facts[2], m.channels == 1 ? "1(mono)" : "2(stereo)");
        EXPECT_EQ (facts[3], "32 bits");
        EXPECT_EQ (facts[4], juce::String ((int) m.rate) + " Hz");
    }
}

// An MP3 holds the source's samples behind the coder's fixed delay (lame's 576 plus the
// decoder's 529) and is padded to whole frames, so its true length is the source's plus 1105
// samples, rounded up to a frame: 1152 samples at 32 kHz and above, 576 below (MPEG-2 and 2.5).
// The stored duration and the preview's length are that length, and a jump into the file plays
// what lies there.
TEST_F (ValidFileFacts, Mp3LengthIsTheLengthOfItsFrames)
{
    constexpr juce::int64 coderDelay = 576 + 529;

    // Jumps are checked where frames are large: at the lowest bit rates the coder's bit reservoir
    // reaches back past the one frame the decoder reads before a jump, so the first frames after
    // it are not restored exactly.
    struct Case { double rate; int channels; const char* bitrate; juce::int64 frames; int frameLength; bool jump; } cases[] = {
        { 8000, 1, nullptr, 4384, 576, false },
        { 8000, 2, "16", 28800, 576, false },
        { 11025, 1, nullptr, 6042, 576, false },
        { 16000, 2, nullptr, 8768, 576, false },
        { 22050, 1, nullptr, 12083, 576, false },
        { 22050, 2, "64", 12083, 576, true },     // large enough frames for lame's header frame
        { 24000, 2, nullptr, 30000, 576, true },
        { 32000, 1, nullptr, 17536, 1152, true },
        { 44100, 2, nullptr, 24167, 1152, true },
        { 48000, 2, nullptr, 26304, 1152, true },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (auto& c : cases)
    {
        const auto name = juce::String ((int) c.rate) + "-" + juce::String (c.channels) + (c.bitrate != nullptr ? "-cbr" : "");
        SCOPED_TRACE (name);

        const auto wav = folder.file (name + ".wav");
        const auto mp3 = folder.file (name + ".mp3");
        ASSERT_TRUE (soxTone (wav, c.rate, c.channels, 16, c.frames));
        ASSERT_TRUE (lame (wav, mp3, c.bitrate));

        const auto shortest = c.frames + coderDelay;
        const auto longest = shortest + c.frameLength - 1;

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (mp3));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->sampleRate, c.rate);
        EXPECT_GE (reader->lengthInSamples, shortest);
        EXPECT_LE (reader->lengthInSamples, longest);
        EXPECT_EQ (reader->lengthInSamples % c.frameLength, 0);

        // The catalogue's duration (milliseconds cut, not rounded) and the preview's length.
        const auto facts = factsOf (mp3);
        ASSERT_EQ (facts.size(), 5);
        EXPECT_GE (secondsOf (facts[1]), (double) shortest / c.rate - 0.001) << facts[1];
        EXPECT_LE (secondsOf (facts[1]), (double) longest / c.rate) << facts[1];

        processor->loadPreviewFile (mp3);
        EXPECT_EQ (processor->transportSource.getLengthInSeconds(), (double) reader->lengthInSamples / c.rate);

        if (! c.jump)
            continue;

        // A jump back after reading through, as a loop restart makes, plays what lies there
        // (the decoder restarts at a frame boundary, so within a frame of it).
        const int count = 2048;
        const auto through = (int) reader->lengthInSamples - 1000;
        const auto back = through / 2 + 77;
        ASSERT_LE (back + c.frameLength + count, through);

        juce::AudioBuffer<float> whole ((int) reader->numChannels, through), jumped ((int) reader->numChannels, count);
        ASSERT_TRUE (reader->read (&whole, 0, through, 0, true, true));
        ASSERT_TRUE (reader->read (&jumped, 0, count, back, true, true));

        auto differenceAt = [&] (int shift)
        {
            float difference = 0.0f;

            for (int i = 0; i < count; ++i)
                difference = juce::jmax (difference, std::abs (jumped.getSample (0, i) - whole.getSample (0, back + shift + i)));

            return difference;
        };

        float closest = differenceAt (0);

        for (int shift = -c.frameLength; shift <= c.frameLength; ++shift)
            closest = juce::jmin (closest, differenceAt (shift));

        EXPECT_LT (closest, 0.001f);
    }
}
