#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// The decoder trusts the three Vorbis headers of each logical stream: a codebook of dimension 0
// makes it divide by zero, and a chained file whose links differ in layout makes the framework's
// reader copy channels a link does not have. So a stream is read through here, page by page as
// the decoder's own page layer would, before any decoder sees it.
class OggVorbisCheck
{
public:
    // True when every Vorbis stream in the file has headers the format allows, all with the
    // channels and rate of the first, and at least one is there. Reads from the stream's
    // position to its end; the caller puts the position back.
    static bool isDecodable (juce::InputStream& in);

    // The setup header (the third header packet) of a stream of the given channels.
    static bool isSetupValid (const uint8_t* packet, size_t size, int channels);

    // The checksum of an Ogg page whose checksum field reads as zero.
    static uint32_t pageChecksum (const uint8_t* page, size_t size);

    // Setup headers beyond this are refused: encoders write a few kilobytes.
    static constexpr size_t maxSetupBytes = 1 << 24;
};
