/*
 * Drives the plug-in's sample preview through VstHost with generated 32-bit float WAV files: a
 * sine for pitch, ramps whose sample values encode the read position, and noise salted with
 * subnormals. PreviewHost restores a state naming a file, sends MIDI and renders blocks at about
 * real speed, and frequencyOf and peak then measure the left channel. The tests cover
 * transposition against the root key, looping, restarting after a long note, silence when nothing
 * is loaded, and finite, normal output under random MIDI.
 */
#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>

using testhost::VstHost;

namespace
{
    namespace fs = std::filesystem;
    // Every file written here uses this rate, whatever rate the host runs at.
    constexpr int fileRate = 44100;

    // A mono 32-bit float WAV file.
    void writeWav (const fs::path& file, int numFrames, const std::function<float (int)>& sample)
    {
        std::ofstream out (file, std::ios::binary);
        auto u32 = [&out] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
        auto u16 = [&out] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
        // Each mono float frame takes four bytes, so four seconds at 44100 Hz is 176400 frames, or
        // 705600 data bytes.
        const uint32_t dataBytes = (uint32_t) numFrames * 4;

        // The RIFF size counts everything after its own field: the 4-byte WAVE tag, the 24-byte
        // fmt chunk and the 8-byte data header add up to 36.
        out.write ("RIFF", 4); u32 (36 + dataBytes); out.write ("WAVE", 4);
        // Format tag 3 is IEEE float; it is followed by one channel, the rate, a byte rate of rate
        // * 4, a block align of 4 and 32 bits per sample.
        out.write ("fmt ", 4); u32 (16); u16 (3); u16 (1); u32 (fileRate); u32 (fileRate * 4); u16 (4); u16 (32);
        out.write ("data", 4); u32 (dataBytes);

        for (int i = 0; i < numFrames; ++i)
        {
            const float v = sample (i);
            out.write (reinterpret_cast<const char*> (&v), 4);
        }
    }

    // Holds one plug-in instance on a fresh catalogue with its own scratch folder. settings and
    // folder are declared first, so both exist before the constructor body opens the host.
    struct PreviewHost
    {
        PreviewHost (float sampleRate = 44100.0f, int blockSize = 512) : rate (sampleRate), left (blockSize), right (blockSize)
        {
            settings.useFreshCatalogue();
            host = std::make_unique<VstHost>();
            host->open();
            host->prepare (sampleRate, blockSize);
        }

        void restore (const fs::path& file, const std::string& extra = {})
        {
            host->setChunk (testhost::chunkFor ("velocity=\"0\" rootkey=\"60\" currentfileinthumb=\"" + testhost::escape (file.string()) + "\" " + extra));
            // The file is loaded on the plug-in's message thread; a host's idle call runs it.
            host->dispatch (effEditIdle);
        }

        // Renders blocks at about real speed, as a host would, and appends the left channel.
        std::vector<float> render (int numBlocks)
        {
            std::vector<float> out;

            for (int b = 0; b < numBlocks; ++b)
            {
                host->process (left, right);
                out.insert (out.end(), left.begin(), left.end());
                // Sleeps for one block's duration; 512 frames at 44100 Hz is about 11609 µs.
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * left.size() / rate)));
            }

            return out;
        }

        void note (int status, int key, int velocity) { host->sendMidi ({ { (unsigned char) status, (unsigned char) key, (unsigned char) velocity } }); }

        testhost::HostSettings settings;
        fs::path folder = testhost::makeScratchFolder();
        std::unique_ptr<VstHost> host;
        float rate;
        std::vector<float> left, right;
    };

    // Counts rising zero crossings, where a sample goes from below zero to zero or above, then
    // divides the crossings after the first by the span from the first to the last. A 441 Hz sine
    // at 44100 Hz crosses every 100 samples, so k crossings span 100k samples and give 441. Fewer
    // than two crossings give 0.
    double frequencyOf (const std::vector<float>& samples, double sampleRate)
    {
        int first = -1, last = -1, crossings = 0;

        for (size_t i = 1; i < samples.size(); ++i)
        {
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            {
                if (first < 0)
                    first = (int) i;
                else
                    ++crossings;

                last = (int) i;
            }
        }

        return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
    }

    float peak (const std::vector<float>& samples)
    {
        float p = 0;

        for (auto s : samples)
            p = std::max (p, std::abs (s));

        return p;
    }
}

TEST (PreviewHost, NotesTransposeTheFileAgainstTheRootKey)
{
    PreviewHost h;
    const auto sine = h.folder / "sine441.wav";
    writeWav (sine, fileRate * 4, [] (int i) { return 0.5f * (float) std::sin (2.0 * M_PI * 441.0 * i / fileRate); });
    h.restore (sine);

    // Each key is measured against the 441 Hz file and root key 60; an octave up doubles the pitch
    // to 882 Hz and an octave down halves it to 220.5 Hz.
    const std::pair<int, double> cases[] = { { 72, 882.0 }, { 48, 220.5 }, { 60, 441.0 } };

    for (auto& [key, expected] : cases)
    {
        h.note (0x90, key, 100);
        h.render (2); // let a fresh jump settle
        const auto played = h.render (40);
        // The tolerance is 1 %; 40 blocks of 512 hold about 0.46 s, around 200 periods at 441 Hz.
        EXPECT_NEAR (frequencyOf (played, h.rate), expected, expected * 0.01) << "note " << key;
        EXPECT_GT (peak (played), 0.4f) << "note " << key;

        h.note (0x80, key, 0);
        EXPECT_EQ (peak (h.render (1)), 0.0f) << "the block of the note-off is silent";
        EXPECT_EQ (peak (h.render (3)), 0.0f);
    }
}

TEST (PreviewHost, ANoteLoopsTheRegionUntilItsNoteOff)
{
    PreviewHost h;
    const auto ramp = h.folder / "ramp.wav";
    // Each sample's value is its position in seconds divided by four.
    writeWav (ramp, fileRate * 3, [] (int i) { return (float) i / fileRate / 4.0f; });
    // The loop from 1 s to 2 s holds values from 0.25 to 0.5, so every looped sample must stay in
    // that range, with 0.01 of slack.
    h.restore (ramp, "loopstart=\"1\" loopend=\"2\"");
    EXPECT_EQ (peak (h.render (20)), 0.0f) << "nothing plays before a note";

    h.note (0x90, 72, 100);
    auto played = h.render (1);
    played = h.render (200); // 2.3 s of output: about four passes at double speed

    int fallsBack = 0;

    for (size_t i = 0; i < played.size(); ++i)
    {
        ASSERT_GE (played[i], 0.25f - 0.01f) << i;
        ASSERT_LE (played[i], 0.5f + 0.01f) << i;

        // A drop of more than 0.2 between neighbours is a wrap from the loop end, near 0.5, back
        // to the loop start, near 0.25.
        if (i > 0 && played[i - 1] - played[i] > 0.2f)
            ++fallsBack;
    }

    EXPECT_GE (fallsBack, 3);

    // A note-off returns to the loop start: the next note starts there again.
    h.note (0x80, 72, 0);
    EXPECT_EQ (peak (h.render (2)), 0.0f);
    h.note (0x90, 60, 100);
    played = h.render (1);
    // At the root key the file plays at its own rate, so sample 100 reads 0.25 + 100 / 44100 / 4,
    // about 0.25057.
    EXPECT_NEAR (played[100], 0.25f + 100.0f / fileRate / 4.0f, 0.002f);
}

TEST (PreviewHost, ANoteAfterALongNoteStartsAtOnce)
{
    PreviewHost h;
    const auto ramp = h.folder / "longramp.wav";
    writeWav (ramp, fileRate * 6, [] (int i) { return (float) i / fileRate / 8.0f; });
    // Here each value is its position in seconds divided by eight, and the loop starts at 0.5 s
    // with no loop end given.
    h.restore (ramp, "loopstart=\"0.5\"");

    // Three seconds on: the loop start has left the read-ahead.
    h.note (0x90, 60, 100);
    // 260 blocks of 512 frames make 133120 frames, just over 3 s.
    h.render (260);
    h.note (0x80, 60, 0);
    h.render (4);

    h.note (0x90, 60, 100);
    const auto played = h.render (1);
    // The 10th and 100th samples must already follow on from the loop start, at about 0.06253 and
    // 0.06278, with no gap or delay.
    EXPECT_NEAR (played[10], (0.5f + 10.0f / fileRate) / 8.0f, 0.002f);
    EXPECT_NEAR (played[100], (0.5f + 100.0f / fileRate) / 8.0f, 0.002f);
}

TEST (PreviewHost, ANoteWithNothingLoadedStaysSilent)
{
    PreviewHost h;
    h.note (0x90, 60, 100);
    EXPECT_EQ (peak (h.render (10)), 0.0f);

    // A state naming a missing file loads nothing either.
    h.restore (h.folder / "missing.wav");
    h.note (0x90, 60, 100);
    EXPECT_EQ (peak (h.render (10)), 0.0f);
}

TEST (PreviewHost, RandomMidiAtEveryRateAndBlockSizeWritesOnlyFiniteNormalSamples)
{
    // The setups include 333, a block size that is not a power of two.
    const std::pair<float, int> setups[] = { { 44100.0f, 64 }, { 48000.0f, 1024 }, { 96000.0f, 256 }, { 48000.0f, 333 } };
    // Fixed seeds, 42 here and 1 for the file below, make each run send the same events and write
    // the same noise.
    std::mt19937 random (42);

    for (auto& [rate, block] : setups)
    {
        PreviewHost h (rate, block);
        const auto noise = h.folder / "noise.wav";
        std::mt19937 fileRandom (1);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        // The file is one second of noise in [-1, 1], except that the first 10 of every 5000
        // samples are 1e-39, a subnormal float.
        writeWav (noise, fileRate, [&] (int i) { return i % 5000 < 10 ? 1.0e-39f : value (fileRandom); });
        h.restore (noise, "loopstart=\"0.2\" loopend=\"0.4\"");

        for (int b = 0; b < 300; ++b)
        {
            std::vector<std::vector<unsigned char>> events;
            std::vector<int> offsets;

            for (int e = (int) (random() % 4); e > 0; --e)
            {
                // The statuses are note-on, note-off, control change and pitch bend on channel 1,
                // plus a note-on on channel 16; data bytes range from 0 to 127.
                const unsigned char statuses[] = { 0x90, 0x80, 0xb0, 0xe0, 0x9f };
                events.push_back ({ statuses[random() % 5], (unsigned char) (random() % 128), (unsigned char) (random() % 128) });
                offsets.push_back ((int) (random() % (unsigned) block));
            }

            // Offsets are sorted so the events reach the block in time order.
            std::sort (offsets.begin(), offsets.end());
            h.host->sendMidi (events, offsets);
            h.host->process (h.left, h.right);

            for (auto* channel : { &h.left, &h.right })
                for (auto s : *channel)
                    ASSERT_TRUE (std::isfinite (s) && std::fpclassify (s) != FP_SUBNORMAL) << rate << "/" << block;
        }
    }
}
