/*
 * Checks that OggVorbisCheck::isDecodable accepts valid Ogg Vorbis streams and refuses broken or
 * mismatched ones, and that every stream it accepts really opens in the JUCE Ogg reader. The
 * streams are written by the JUCE Ogg format into a temporary folder, read back as bytes, then
 * altered with the hostilefiles helpers.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/HostileAudioFiles.h"
#include "headless/AudioFixtures.h"
#include "core/OggVorbisCheck.h"

namespace
{
    using hostilefiles::Bytes;

    // Each call writes over source.ogg in the folder and returns its whole contents, 16-bit, at
    // the given rate, channel count and length.
    Bytes oggOf (const testsupport::TempFolder& folder, double rate, int channels, int frames)
    {
        juce::OggVorbisAudioFormat ogg;
        const auto file = folder.file ("source.ogg");
        EXPECT_TRUE (audiofixtures::write (ogg, file, rate, channels, 16, frames, 4));
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return { static_cast<const char*> (data.getData()), data.getSize() };
    }

    bool isDecodable (const Bytes& bytes)
    {
        // Reads the bytes in place without copying; the bytes outlive the stream.
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        return OggVorbisCheck::isDecodable (in);
    }

    // The file without the page that starts at 'at'.
    Bytes withoutPage (Bytes b, size_t at)
    {
        return b.erase (at, hostilefiles::oggPageSize (b, at));
    }
}

TEST (OggVorbisCheck, StreamsTheDecoderMayBeGiven)
{
    testsupport::TempFolder folder;
    const auto stereo = oggOf (folder, 44100, 2, 22050);
    const auto mono = oggOf (folder, 8000, 1, 2000);
    const auto mono44 = oggOf (folder, 44100, 1, 22050);
    const auto eight = oggOf (folder, 48000, 8, 4800);
    // The header pages must be found, since one case cuts the stream near their end.
    ASSERT_GT (hostilefiles::oggHeaderPagesEnd (stereo), 0u);

    const struct { const char* name; Bytes bytes; bool decodable; } cases[] = {
        { "stereo", stereo, true },
        { "mono", mono, true },
        { "eight channels", eight, true },
        { "two links alike", stereo + hostilefiles::withOggSerial (stereo, 0x5eed), true },

        { "links of other channels", stereo + mono44, false },
        { "links of other rates", mono + mono44, false },
        { "more channels in the second link", mono + stereo, false },
        { "a residue book of dimension 0", hostilefiles::withResidueBookOfDimensionZero (stereo), false },
        { "codeword lengths of no prefix code", hostilefiles::withCodewordLengthsOfNoPrefixCode (stereo), false },
        { "the setup's pages lost", withoutPage (stereo, hostilefiles::oggPageSize (stereo, 0)), false },
        { "cut within the headers", stereo.substr (0, hostilefiles::oggHeaderPagesEnd (stereo) - 10), false },
        { "no Vorbis stream", Bytes (4096, 'O'), false },
        { "empty", {}, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isDecodable (c.bytes), c.decodable);

        // What the check lets through, the decoder opens.
        if (c.decodable)
        {
            juce::OggVorbisAudioFormat ogg;
            std::unique_ptr<juce::AudioFormatReader> reader (
                ogg.createReaderFor (new juce::MemoryInputStream (c.bytes.data(), c.bytes.size(), true), true));
            EXPECT_NE (reader, nullptr);
        }
    }
}
