#include <gtest/gtest.h>
#include "core/PreviewTransport.h"

#include <random>
#include <vector>

namespace
{
    // Frame f holds f on the left and -f on the right, so every copied frame tells where it came from.
    class RampReader : public juce::AudioFormatReader
    {
    public:
        explicit RampReader (juce::int64 length) : juce::AudioFormatReader (nullptr, "Ramp")
        {
            sampleRate = 44100.0;
            bitsPerSample = 32;
            lengthInSamples = length;
            numChannels = 2;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                if (destChannels[ch] == nullptr)
                    continue;

                auto* out = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto frame = startSampleInFile + i;
                    const auto value = frame < lengthInSamples ? (float) frame : 0.0f;
                    out[i] = ch == 0 ? value : -value;
                }
            }

            return true;
        }
    };
}

// The audio thread copies while the read-ahead fills, overwrites and restarts the ring, as in a
// host: what a copy hands out is always the frame asked for or silence, and its count says how
// much was audio. Run under the thread sanitizer, this is also the check that the two never
// touch the same samples at once.
TEST (PreviewSource, CopiesGiveOnlyTheFramesAskedForWhileTheReadAheadRuns)
{
    struct Case { juce::int64 length; bool wholeFile; const char* what; } cases[] = {
        { PreviewSource::wholeFileFrames + 100000, false, "a ring that overwrites what lies behind the play position" },
        { 300000, true, "a short file kept whole" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        PreviewSource source (std::make_unique<RampReader> (c.length), 8192);
        ASSERT_EQ (source.holdsWholeFile(), c.wholeFile);

        juce::TimeSliceThread readAhead ("read-ahead");
        readAhead.addTimeSliceClient (&source);
        readAhead.startThread();

        std::mt19937 random (17);
        std::vector<float> left (1024), right (1024);
        juce::int64 position = 1;
        int wrongFrames = 0, wrongCounts = 0, readsWithAudio = 0;
        constexpr int reads = 12000;

        for (int n = 0; n < reads; ++n)
        {
            if (n % 400 == 0)
            {
                // A seek: far from what is buffered, so the ring starts over there.
                position = 1 + (juce::int64) (random() % (std::uint32_t) (c.length - 2000));
                source.setWantedPosition (position);
                readAhead.notify();
                source.waitUntilBuffered (1024, 2000);
            }
            else if (n % 29 == 0)
            {
                // A loop restart a little behind: the oldest frames the ring still holds.
                position = juce::jmax ((juce::int64) 1, position - 3500);
            }

            const int count = 64 + (int) (random() % 900);

            if (position + count >= c.length)
                position = 1;

            const auto copied = source.read (position, left.data(), right.data(), count);
            int withAudio = 0;

            for (int i = 0; i < count; ++i)
            {
                const auto frame = (float) (position + i);

                if (left[(size_t) i] == frame && right[(size_t) i] == -frame)
                    ++withAudio;
                else if (left[(size_t) i] != 0.0f || right[(size_t) i] != 0.0f)
                    ++wrongFrames;
            }

            wrongCounts += copied != withAudio ? 1 : 0;
            readsWithAudio += withAudio > 0 ? 1 : 0;

            position += count / 4;
            source.setWantedPosition (position);
            readAhead.notify();
        }

        readAhead.removeTimeSliceClient (&source);

        EXPECT_EQ (wrongFrames, 0);
        EXPECT_EQ (wrongCounts, 0);
        EXPECT_GT (readsWithAudio, reads / 10);
    }
}
