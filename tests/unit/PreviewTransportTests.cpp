#include <gtest/gtest.h>
#include "core/PreviewTransport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // A stereo float file whose frame f holds valueOf (f) on the left and its negation on the right.
    class FunctionReader : public juce::AudioFormatReader
    {
    public:
        FunctionReader (juce::int64 length, std::function<float (juce::int64)> valueOfFrame)
            : juce::AudioFormatReader (nullptr, "Function"), valueOf (std::move (valueOfFrame))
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
                    const auto value = frame < lengthInSamples ? valueOf (frame) : 0.0f;
                    out[i] = ch == 0 ? value : -value;
                }
            }

            return true;
        }

    private:
        const std::function<float (juce::int64)> valueOf;
    };

    // Frame f holds f, so every copied frame tells where it came from.
    std::unique_ptr<juce::AudioFormatReader> rampReader (juce::int64 length)
    {
        return std::make_unique<FunctionReader> (length, [] (juce::int64 frame) { return (float) frame; });
    }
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

        PreviewSource source (rampReader (c.length), 8192);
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

namespace
{
    // Renders the whole file through the transport as the audio callback does, block by block.
    std::vector<float> renderWhole (std::vector<float> values, double pitchRatio, std::vector<float>& right)
    {
        juce::TimeSliceThread readAhead ("read-ahead");
        readAhead.startThread();

        PreviewTransport transport;
        transport.prepareToPlay (512, 44100.0);
        const auto length = (juce::int64) values.size();
        auto reader = std::make_unique<FunctionReader> (length, [v = std::move (values)] (juce::int64 frame) { return v[(size_t) frame]; });
        transport.setSource (std::make_unique<PreviewSource> (std::move (reader)), &readAhead);
        transport.waitUntilBuffered (1 << 20, 5000);
        transport.start();

        std::vector<float> left;
        right.clear();
        juce::AudioBuffer<float> block (2, 512);

        while (transport.render (block, pitchRatio, 1.0f))
        {
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + block.getNumSamples());
        }

        transport.setSource (nullptr, nullptr);
        return left;
    }
}

// A broken file (16-bit data tagged as float, a damaged MP3 frame) hands NaN, infinities and
// huge values to the transport: the host hears silence for what is not a number and full
// scale for what lies beyond it, while every sample within full scale is passed on exactly.
TEST (PreviewTransport, OutputIsFiniteAndWithinFullScaleWhateverTheFileHolds)
{
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 3.2e38f, -1.25e9f, 4.2f, 1.0000001f,
                             -std::numeric_limits<float>::max() };

    std::vector<float> values;

    for (int i = 0; i < 6000; ++i)
    {
        // Valid audio up to full scale (both signs of zero, exactly +-1, a full-scale square
        // whose resampling overshoots), with a broken sample every 37 frames.
        auto v = i < 2000 ? 0.9f * std::sin ((float) i * 0.07f)
               : i < 4000 ? ((i / 3) % 2 == 0 ? 1.0f : -1.0f)
                          : (i % 4 == 0 ? -0.0f : (i % 4 == 1 ? 1.0f : (i % 4 == 2 ? -1.0f : 1.0e-40f)));

        if (i % 37 == 5)
            v = broken[(size_t) (i / 37) % std::size (broken)];

        values.push_back (v);
    }

    auto expectedOf = [] (float v)
    {
        return std::isnan (v) || std::isinf (v) ? 0.0f : juce::jlimit (-1.0f, 1.0f, v);
    };

    struct Case { double pitchRatio; const char* what; } cases[] = {
        { 1.0, "plain" },
        { std::pow (2.0, 7.0 / 12.0), "a fifth up" },
        { std::pow (2.0, -13.0 / 12.0), "an octave and a semitone down" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        std::vector<float> right;
        const auto left = renderWhole (values, c.pitchRatio, right);
        ASSERT_GT (left.size(), values.size() / 2 / (size_t) std::ceil (c.pitchRatio));

        int outOfBounds = 0, audible = 0;

        for (size_t i = 0; i < left.size(); ++i)
        {
            for (auto s : { left[i], right[i] })
                outOfBounds += std::isfinite (s) && std::abs (s) <= 1.0f ? 0 : 1;

            audible += left[i] != 0.0f ? 1 : 0;
        }

        EXPECT_EQ (outOfBounds, 0);
        EXPECT_GT (audible, (int) left.size() / 2);

        if (c.pitchRatio == 1.0)
        {
            // The resampler passes samples through unchanged, behind its latency.
            const auto latency = (size_t) juce::LagrangeInterpolator::getBaseLatency();
            ASSERT_GE (left.size(), values.size() + latency);
            int changed = 0;

            for (size_t i = 0; i < values.size(); ++i)
                changed += left[i + latency] == expectedOf (values[i]) && right[i + latency] == expectedOf (-values[i]) ? 0 : 1;

            EXPECT_EQ (changed, 0);
        }
    }
}
