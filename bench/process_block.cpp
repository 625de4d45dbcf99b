// Times the audio callback over a stream of notes at 48 kHz, block by block in real time, and
// prints the median and worst block as a fraction of the block's duration. The floor beside it
// is the same resampled rendering from a source that is already in memory. Note-on blocks are
// reported apart: they must cost about what an ordinary block costs.

#include "bench/BenchSupport.h"
#include "core/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    // The fixture is written at 44.1 kHz and the host runs at 48 kHz, so every block resamples.
    constexpr double hostRate = 48000.0;
    constexpr double fileRate = 44100.0;

    // Both figures are fractions of one block's duration, not seconds.
    struct Figures { double median = 0, worst = 0; };

    // Takes the costs by value and sorts them. The median is the upper middle and the worst is the
    // last. A cost of 0.000267 s in a 512-sample block (10.667 ms) gives 0.025.
    Figures figures (std::vector<double> costs, double blockSeconds)
    {
        if (costs.empty())
            return {};

        std::sort (costs.begin(), costs.end());
        return { costs[costs.size() / 2] / blockSeconds, costs.back() / blockSeconds };
    }

    // Writes 20 s of stereo 24-bit audio, with a 220 Hz sine on the left and 330 Hz on the right,
    // at amplitude 0.3.
    juce::File writeFixture (const juce::File& folder)
    {
        auto file = folder.getChildFile ("bench.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), fileRate, 2, 24, {}, 0));
        // 44100 × 20 gives 882000 samples per channel.
        juce::AudioBuffer<float> buffer (2, (int) fileRate * 20);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110 * ch) * i / fileRate));

        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }

    // Renders 4 s of audio in blocks: 3000 blocks of 64 samples (1.333 ms each) or 375 blocks of
    // 512 samples (10.667 ms each). The floor loop then runs the same number of blocks.
    void run (SablecordAudioProcessor& processor, int blockSize, const juce::AudioBuffer<float>& inMemory)
    {
        const double blockSeconds = blockSize / hostRate;
        const int numBlocks = (int) (4.0 / blockSeconds);
        processor.prepareToPlay (hostRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        // A fixed seed makes the same notes play on every run.
        std::mt19937 random (1);
        std::vector<double> ordinary, noteOns, floor;

        auto next = Clock::now();

        for (int b = 0; b < numBlocks; ++b)
        {
            midi.clear();
            // Every 50th block starts a random note from 48 to 72. Blocks 40, 90 and so on send a
            // note-off for note 60.
            const bool noteOn = b % 50 == 0;

            if (noteOn)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (int) (random() % 25), (juce::uint8) 100), 0);
            else if (b % 50 == 40)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

            // Only processBlock is timed; building the MIDI buffer and sleeping are left out.
            const auto start = Clock::now();
            processor.processBlock (buffer, midi);
            const double cost = std::chrono::duration<double> (Clock::now() - start).count();
            (noteOn ? noteOns : ordinary).push_back (cost);

            // Each deadline is set from the previous one, not from now, so the pacing does not
            // drift. A block that overruns makes sleep_until return at once.
            next += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
            std::this_thread::sleep_until (next);
        }

        // Floor: the same rendering from audio that is already in memory.
        juce::LagrangeInterpolator interpolators[2];
        // 44100 / 48000 × 2^(7/12) ≈ 0.91875 × 1.4983 ≈ 1.377 input samples per output sample.
        // That is the rate change plus a rise of seven semitones.
        const double ratio = fileRate / hostRate * std::pow (2.0, 7.0 / 12.0);
        int position = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto start = Clock::now();

            // Wraps to the start while at least four blocks of input remain. At about 1.38 input
            // samples per output sample, one block reads under 1.4 blocks' worth, so the read
            // never runs past the end.
            if (position + blockSize * 4 >= inMemory.getNumSamples())
                position = 0;

            int used = 0;

            // Both channels use the same ratio, so the count from the second channel stands for
            // both.
            for (int ch = 0; ch < 2; ++ch)
                used = interpolators[ch].process (ratio, inMemory.getReadPointer (ch, position), buffer.getWritePointer (ch), blockSize);

            buffer.applyGain (0.5f);
            position += used;
            floor.push_back (std::chrono::duration<double> (Clock::now() - start).count());
        }

        const auto o = figures (ordinary, blockSeconds);
        const auto n = figures (noteOns, blockSeconds);
        const auto f = figures (floor, blockSeconds);

        std::printf ("block %4d samples at 48 kHz (%.3f ms), %d blocks:\n", blockSize, blockSeconds * 1000.0, numBlocks);
        std::printf ("  processBlock, ordinary blocks:  median %.5f  worst %.5f  of the block's duration\n", o.median, o.worst);
        std::printf ("  processBlock, note-on blocks:   median %.5f  worst %.5f\n", n.median, n.worst);
        std::printf ("  floor, buffered source:         median %.5f  worst %.5f\n", f.median, f.worst);
    }
}

int main()
{
    auto home = bench::scratchFolder ("lark-bench-block-");

    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        const auto fixture = writeFixture (home);

        juce::AudioBuffer<float> inMemory;
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            // The whole fixture is read into memory, so the floor never touches the disk.
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (fixture));
            inMemory.setSize (2, (int) reader->lengthInSamples);
            reader->read (&inMemory, 0, inMemory.getNumSamples(), 0, true, true);
        }

        SablecordAudioProcessor processor;
        processor.loadPreviewFile (fixture);
        processor.loopStart = 1.0;
        processor.loopEnd = 3.0;

        // Each block size re-prepares the processor at 48 kHz before its run.
        for (int blockSize : { 64, 512 })
            run (processor, blockSize, inMemory);
    }

    home.deleteRecursively();
    return 0;
}
