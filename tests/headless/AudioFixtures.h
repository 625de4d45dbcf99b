/*
 * Produces audio files for headless tests. write streams a sine tone of amplitude 0.25, identical
 * on every channel, through any format's writer in blocks of 4096 samples. writeWav binds it to
 * WAV. writeMp3 writes a one-second stereo WAV beside the target, converts it with the external
 * lame program, then deletes that source. Each returns false when a step fails instead of
 * throwing.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace audiofixtures
{
    // Writes a quiet test tone through the framework's writer of the given format.
    inline bool write (juce::AudioFormat& format, const juce::File& file, double sampleRate, int channels,
                       int bits, juce::int64 samples, int quality = 0)
    {
        // A JUCE file output stream appends to an existing file, so the old file is removed first
        // and the result holds only this tone.
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, quality));

        if (writer == nullptr)
            return false;

        // The writer owns the stream once it has been created, so the stream is released only
        // after success; on failure the unique_ptr still deletes it.
        stream.release();

        juce::AudioBuffer<float> block (channels, 4096);

        for (juce::int64 done = 0; done < samples;)
        {
            // n is the block size capped by what remains: for 10000 samples the blocks are 4096,
            // 4096 and 1808.
            auto n = (int) juce::jmin ((juce::int64) block.getNumSamples(), samples - done);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, 0.25f * std::sin ((float) (done + i) * 0.05f));

            if (! writer->writeFromAudioSampleBuffer (block, 0, n))
                return false;

            done += n;
        }

        return true;
    }

    inline bool writeWav (const juce::File& file, double sampleRate, int channels, int bits, juce::int64 samples)
    {
        juce::WavAudioFormat wav;
        return write (wav, file, sampleRate, channels, bits, samples);
    }

    // An MP3 made by lame from a short WAV.
    inline bool writeMp3 (const juce::File& file)
    {
        auto source = file.getSiblingFile (file.getFileNameWithoutExtension() + "-source.wav");

        // 44100 samples at 44100 Hz is one second of 16-bit stereo.
        if (! writeWav (source, 44100, 2, 16, 44100))
            return false;

        juce::ChildProcess lame;

        if (! lame.start (juce::StringArray { "lame", "--silent", source.getFullPathName(), file.getFullPathName() }))
            return false;

        // Waits at most 30 seconds; success is then judged only by the MP3 having a non-zero size.
        lame.waitForProcessToFinish (30000);
        source.deleteFile();
        return file.getSize() > 0;
    }
}
