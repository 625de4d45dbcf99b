#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The one way a file on disk becomes an audio reader: the facts of a new file, the preview and
// the waveform all read a file through this, so they agree about what it is.
class AudioFileReader
{
public:
    // A reader of the format its extension names, or nullptr for anything but a regular file
    // (a FIFO or a device would block the open for ever), for a file no format reads, and for
    // a header whose values no real audio file has, and for an Ogg Vorbis stream the decoder
    // must not be given (see OggVorbisCheck).
    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file, juce::AudioFormatManager& formats);

    // Channels, rate, bit depth and length within what real audio files have.
    static bool isPlausible (const juce::AudioFormatReader& reader);

    static constexpr unsigned int maxChannels = 256;
    static constexpr unsigned int maxBitsPerSample = 32;
    static constexpr double maxSampleRate = 10000000.0;
    static constexpr double maxSeconds = 7.0 * 24 * 3600;
    // Samples of all channels together: a lying length of a compressed file would otherwise
    // make the waveform allocate and read what no file holds.
    static constexpr juce::int64 maxTotalSamples = (juce::int64) 1 << 36;
};
