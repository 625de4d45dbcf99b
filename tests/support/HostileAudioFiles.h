#pragma once

// Small audio files with lying or absurd headers, one of each kind that once crashed, hung or
// blew up the plug-in, written as bytes so that tests in and out of the plug-in's process can
// use them. Each says what a file's facts must be: empty texts where no reader may accept it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace hostilefiles
{
    using Bytes = std::string;

    inline void le16 (Bytes& b, uint32_t v) { b += (char) (v & 0xff); b += (char) ((v >> 8) & 0xff); }
    inline void le32 (Bytes& b, uint32_t v) { le16 (b, v & 0xffff); le16 (b, v >> 16); }
    inline void le64 (Bytes& b, uint64_t v) { le32 (b, (uint32_t) v); le32 (b, (uint32_t) (v >> 32)); }
    inline void be16 (Bytes& b, uint32_t v) { b += (char) ((v >> 8) & 0xff); b += (char) (v & 0xff); }
    inline void be32 (Bytes& b, uint32_t v) { be16 (b, v >> 16); be16 (b, v & 0xffff); }

    // A RIFF chunk whose length field says claimedLength, whatever the body holds.
    inline Bytes riffChunk (const char* id, uint32_t claimedLength, const Bytes& body)
    {
        Bytes b (id, 4);
        le32 (b, claimedLength);
        return b + body;
    }

    inline Bytes riffChunk (const char* id, const Bytes& body) { return riffChunk (id, (uint32_t) body.size(), body); }

    inline Bytes wav (const Bytes& chunks, const char* magic = "RIFF")
    {
        Bytes b (magic, 4);
        le32 (b, std::string (magic) == "RF64" ? 0xffffffffu : (uint32_t) (4 + chunks.size()));
        return b + "WAVE" + chunks;
    }

    inline Bytes fmt (uint16_t format, uint32_t channels, uint32_t rate, uint32_t byteRate, uint32_t blockAlign, uint32_t bits)
    {
        Bytes body;
        le16 (body, format); le16 (body, channels); le32 (body, rate); le32 (body, byteRate); le16 (body, blockAlign); le16 (body, bits);
        return riffChunk ("fmt ", body);
    }

    inline Bytes pcmFmt (uint32_t channels, uint32_t rate, uint32_t bits)
    {
        return fmt (1, channels, rate, rate * channels * bits / 8, channels * bits / 8, bits);
    }

    // numFrames of a quiet square wave, 16-bit little-endian, all channels alike.
    inline Bytes pcm16 (uint32_t channels, uint32_t numFrames)
    {
        Bytes b;

        for (uint32_t i = 0; i < numFrames; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                le16 (b, (i / 50) % 2 == 0 ? 0x1000 : 0xf000);

        return b;
    }

    inline Bytes aiffChunk (const char* id, uint32_t claimedLength, const Bytes& body)
    {
        Bytes b (id, 4);
        be32 (b, claimedLength);
        return b + body;
    }

    inline Bytes aiffChunk (const char* id, const Bytes& body) { return aiffChunk (id, (uint32_t) body.size(), body); }

    inline Bytes aiff (const Bytes& chunks)
    {
        Bytes b ("FORM", 4);
        be32 (b, (uint32_t) (4 + chunks.size()));
        return b + "AIFF" + chunks;
    }

    // COMM at 44100 Hz (as an 80-bit extended number).
    inline Bytes comm (uint32_t channels, uint32_t numFrames, uint32_t bits)
    {
        Bytes body;
        be16 (body, channels); be32 (body, numFrames); be16 (body, bits);
        body += Bytes ("\x40\x0e\xac\x44\0\0\0\0\0\0", 10);
        return aiffChunk ("COMM", body);
    }

    inline Bytes ssnd (const Bytes& data)
    {
        Bytes body;
        be32 (body, 0); be32 (body, 0);
        return aiffChunk ("SSND", body + data);
    }

    struct Fixture
    {
        std::string name, fileName;
        Bytes bytes;
        // The facts a file keeps; all empty where no reader may accept it.
        std::string duration, channels, bits, rate;
    };

    inline Fixture refused (const std::string& name, const std::string& fileName, const Bytes& bytes)
    {
        return { name, fileName, bytes, {}, {}, {}, {} };
    }

    // Two bytes of a valid FLAC file's STREAMINFO changed: 3 channels and 19 bits, while every
    // frame holds 2 channels of 16 bits.
    inline Bytes flacWithLyingStreamInfo (Bytes flac)
    {
        // After "fLaC" and the block header: 10 bytes of block and frame sizes, then 20 bits of
        // rate, 3 of channels - 1, 5 of bits - 1 and 36 of length.
        if (flac.size() > 21)
        {
            flac[20] = (char) ((flac[20] & 0xf0) | (2 << 1) | 1); // channels 3, bits 1xxxx
            flac[21] = (char) ((flac[21] & 0x0f) | (0x2 << 4));   // bits 10010 + 1 = 19
        }

        return flac;
    }

    //==============================================================================
    // Lengths that compressed files claim beyond what their bytes can hold.

    // A 44.1 kHz mono MPEG-1 layer III frame of silence (side information and data all zero)
    // at a bit rate of the layer's table, optionally carrying a Xing tag that counts frames.
    inline Bytes mp3Frame (int bitrateIndex, const Bytes& tag = {})
    {
        static const int kbps[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
        Bytes frame ("\xff\xfb", 2);
        frame += (char) (bitrateIndex << 4);
        frame += '\xc0'; // single channel
        frame += Bytes (17, '\0') + tag;
        frame.resize ((size_t) (144000 * kbps[bitrateIndex] / 44100), '\0');
        return frame;
    }

    // A VBR stream of 40 frames (one of 320 kbit/s, then 39 of 32) behind a Xing frame whose
    // count is the given one: 46080 samples. The first frame's size says nothing of the others.
    inline Bytes vbrMp3 (uint32_t taggedFrames)
    {
        Bytes tag ("Xing", 4);
        be32 (tag, 1); // the count only
        be32 (tag, taggedFrames);

        auto bytes = mp3Frame (9, tag) + mp3Frame (14);

        for (int i = 0; i < 39; ++i)
            bytes += mp3Frame (1);

        return bytes;
    }

    // The metadata of a FLAC stream: "fLaC" and STREAMINFO alone, 44.1 kHz stereo 16-bit in
    // blocks of 4096, claiming the given total.
    inline Bytes flacStreamInfo (uint64_t totalSamples)
    {
        Bytes b ("fLaC", 4);
        be32 (b, 0x80000000u | 34); // the last block: STREAMINFO of 34 bytes
        be16 (b, 4096); be16 (b, 4096);
        b += Bytes (6, '\0'); // frame sizes unknown
        // 20 bits of rate, 3 of channels - 1, 5 of bits - 1, 36 of total.
        const uint64_t packed = ((uint64_t) 44100 << 44) | ((uint64_t) 1 << 41) | ((uint64_t) 15 << 36) | (totalSamples & 0xfffffffffull);
        be32 (b, (uint32_t) (packed >> 32)); be32 (b, (uint32_t) packed);
        return b + Bytes (16, '\0'); // no MD5
    }

    // The frames of a FLAC file: what follows its last metadata block.
    inline Bytes flacFrames (const Bytes& flac)
    {
        size_t at = 4;

        while (at + 4 <= flac.size())
        {
            const auto header = (unsigned char) flac[at];
            at += 4 + (((size_t) (unsigned char) flac[at + 1] << 16) | ((size_t) (unsigned char) flac[at + 2] << 8) | (unsigned char) flac[at + 3]);

            if ((header & 0x80) != 0)
                return at < flac.size() ? flac.substr (at) : Bytes();
        }

        return {};
    }

    inline void addLyingLengths (std::vector<Fixture>& f, const Bytes& flac)
    {
        // A count the bytes cannot hold (frames take at least 104 bytes here) is ignored: the
        // frames are counted, 40 of 1152 samples. One they can hold is kept.
        for (uint32_t count : { 20000000u, 0xffffffffu, 0x80000000u, 0x7fffffffu })
            f.push_back ({ "Xing tag counting " + std::to_string (count) + " frames in 5517 bytes",
                           "count" + std::to_string (count) + ".mp3", vbrMp3 (count), "00:01.044", "1(mono)", "32 bits", "44100 Hz" });

        f.push_back ({ "Xing tag counting 20 of 40 frames", "short.mp3", vbrMp3 (20), "00:00.522", "1(mono)", "32 bits", "44100 Hz" });

        // No frame takes less than 10 bytes nor holds more than the stream's 4096 samples.
        f.push_back ({ "STREAMINFO claiming six days, no frames", "days.flac", flacStreamInfo (6ull * 24 * 3600 * 44100),
                       "00:00.000", "2(stereo)", "16 bits", "44100 Hz" });
        f.push_back ({ "STREAMINFO claiming 27 h over 1000 bytes of frames", "hours.flac",
                       flacStreamInfo (27ull * 3600 * 44100) + flacFrames (flac).substr (0, 1000),
                       "00:09.287", "2(stereo)", "16 bits", "44100 Hz" });
    }

    //==============================================================================
    // The kinds of file that must be read safely; flac is a valid 44.1 kHz stereo 16-bit FLAC.
    inline std::vector<Fixture> all (const Bytes& flac)
    {
        std::vector<Fixture> f;

        // The byte rate over the rate read as -1: INT_MIN / -1.
        f.push_back (refused ("rate -1, byte rate INT_MIN", "divide.wav",
                              wav (fmt (1, 1, 0xffffffffu, 0x80000000u, 0, 65) + riffChunk ("data", {}))));

        // Frames larger than the readers' buffers.
        f.push_back (refused ("2881 channels", "wide.wav", wav (pcmFmt (2881, 44100, 16) + riffChunk ("data", pcm16 (2881, 3)))));
        f.push_back (refused ("29712 bits a sample", "deep.aif", aiff (comm (2, 4, 29712) + ssnd (Bytes (4 * 2 * 3714, '\x11')))));

        f.push_back ({ "STREAMINFO of 3 channels and 19 bits over stereo frames", "lying.flac", flacWithLyingStreamInfo (flac),
                       "00:00.500", "3", "19 bits", "44100 Hz" });

        // Metadata chunks claiming about 2 GB in files of a few dozen bytes.
        {
            Bytes smpl (36, '\0');
            smpl[28] = smpl[29] = smpl[30] = '\xff'; smpl[31] = '\x7f'; // loops
            f.push_back ({ "smpl claiming 2 GB of loops", "smpl.wav", wav (pcmFmt (1, 44100, 16) + riffChunk ("smpl", 0x7ffffff0u, smpl)),
                           "00:00.000", "1(mono)", "16 bits", "44100 Hz" });

            Bytes cue;
            le32 (cue, 0x7fffffffu); // points
            f.push_back ({ "cue claiming 2 GB of points", "cue.wav", wav (pcmFmt (1, 44100, 16) + riffChunk ("cue ", 0x7ffffff0u, cue)),
                           "00:00.000", "1(mono)", "16 bits", "44100 Hz" });

            f.push_back ({ "bext claiming 2 GB", "bext.wav",
                           wav (pcmFmt (1, 44100, 16) + riffChunk ("data", pcm16 (1, 441)) + riffChunk ("bext", 0x7ffffff0u, Bytes (64, 'x'))),
                           "00:00.010", "1(mono)", "16 bits", "44100 Hz" });

            f.push_back ({ "INST of length 0xFFFFFFF0", "inst.aif",
                           aiff (comm (1, 441, 16) + ssnd (pcm16 (1, 441)) + aiffChunk ("INST", 0xfffffff0u, Bytes (20, '\0'))),
                           "00:00.010", "1(mono)", "16 bits", "44100 Hz" });
        }

        // Header values no real audio file has.
        f.push_back (refused ("65535 channels", "channels.wav", wav (pcmFmt (0xffff, 44100, 16) + riffChunk ("data", pcm16 (1, 64)))));
        f.push_back (refused ("a rate of 2147483647 Hz", "rate.wav", wav (pcmFmt (1, 0x7fffffffu, 16) + riffChunk ("data", pcm16 (1, 64)))));
        {
            // A valid FLAC header claiming 2^36 - 1 samples at 1 Hz.
            auto absurd = flac;

            if (absurd.size() > 25)
            {
                absurd[18] = 0; absurd[19] = 0;
                absurd[20] = (char) (0x10 | (absurd[20] & 0x0f));
                absurd[21] = (char) (absurd[21] | 0x0f);
                absurd[22] = absurd[23] = absurd[24] = absurd[25] = '\xff';
            }

            f.push_back (refused ("2^36 samples at 1 Hz", "length.flac", absurd));
        }

        // Lengths beyond the bytes the file holds.
        f.push_back ({ "data claiming 6 h 45 min in 8.8 KB", "long.wav",
                       wav (pcmFmt (2, 44100, 16) + riffChunk ("data", 0xfffffff0u, pcm16 (2, 2205))),
                       "00:00.050", "2(stereo)", "16 bits", "44100 Hz" });
        {
            Bytes ds64;
            le64 (ds64, 0xffffffffull); le64 (ds64, 0x7fffffffffffffffull); le64 (ds64, 0); le32 (ds64, 0);
            f.push_back ({ "RF64 claiming 2^63 bytes of data", "huge.wav",
                           wav (riffChunk ("ds64", ds64) + pcmFmt (1, 1, 16) + riffChunk ("data", 0xffffffffu, pcm16 (1, 100)), "RF64"),
                           "01:40.000", "1(mono)", "16 bits", "1 Hz" });
        }

        addLyingLengths (f, flac);
        return f;
    }

    //==============================================================================
    // Ogg Vorbis: pages whose checksums the tests make right again after a change, and chained
    // streams.

    // The checksum of the page at 'at' of 'size' bytes, its own checksum field read as zero.
    inline uint32_t oggChecksum (const Bytes& b, size_t at, size_t size)
    {
        uint32_t crc = 0;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= (uint32_t) (i >= 22 && i < 26 ? 0 : (uint8_t) b[at + i]) << 24;

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }

        return crc;
    }

    // The size of a whole page at 'at', or 0.
    inline size_t oggPageSize (const Bytes& b, size_t at)
    {
        if (at + 27 > b.size() || b.compare (at, 4, "OggS") != 0 || at + 27 + (uint8_t) b[at + 26] > b.size())
            return 0;

        size_t size = 27 + (uint8_t) b[at + 26];

        for (size_t i = 0; i < (uint8_t) b[at + 26]; ++i)
            size += (uint8_t) b[at + 27 + i];

        return at + size <= b.size() ? size : 0;
    }

    // Makes the checksum of every whole page right, as a tool that edits pages would.
    inline Bytes withOggChecksums (Bytes b)
    {
        for (size_t at = 0; at < b.size();)
        {
            if (const auto size = oggPageSize (b, at); size != 0)
            {
                const auto crc = oggChecksum (b, at, size);
                b.replace (at + 22, 4, Bytes { (char) crc, (char) (crc >> 8), (char) (crc >> 16), (char) (crc >> 24) });
                at += size;
            }
            else
            {
                ++at;
            }
        }

        return b;
    }

    // The same stream under another serial number, as a second recording would have.
    inline Bytes withOggSerial (Bytes b, uint32_t serial)
    {
        for (size_t at = 0, size; (size = oggPageSize (b, at)) != 0; at += size)
        {
            Bytes field;
            le32 (field, serial);
            b.replace (at + 14, 4, field);
        }

        return withOggChecksums (b);
    }

    // Where each byte of the first stream's packet number 'index' lies in the file.
    inline std::vector<size_t> oggPacketBytes (const Bytes& b, int index)
    {
        std::vector<size_t> at;
        int packet = 0;

        for (size_t page = 0, size; (size = oggPageSize (b, page)) != 0; page += size)
        {
            const size_t numSegments = (uint8_t) b[page + 26];
            auto body = page + 27 + numSegments;

            for (size_t i = 0; i < numSegments; ++i)
            {
                const size_t lacing = (uint8_t) b[page + 27 + i];

                for (size_t k = 0; k < lacing && packet == index; ++k)
                    at.push_back (body + k);

                body += lacing;

                if (lacing < 255 && packet++ == index)
                    return at;
            }
        }

        return at;
    }

    // The end of the pages that hold the three header packets.
    inline size_t oggHeaderPagesEnd (const Bytes& b)
    {
        const auto setup = oggPacketBytes (b, 2);

        for (size_t page = 0, size; (size = oggPageSize (b, page)) != 0; page += size)
            if (! setup.empty() && setup.back() < page + size)
                return page + size;

        return 0;
    }

    // Where the fields of a stream's setup header lie, as bit positions within its packet.
    struct OggSetupLayout
    {
        std::vector<size_t> packetAt;       // the file offset of each byte of the packet
        std::vector<size_t> dimensionAt;    // of each codebook
        std::vector<size_t> firstLengthAt;  // of each codebook that lists every entry's length, else 0
        std::vector<uint32_t> classBooks;   // of the residues
        std::set<uint32_t> otherUses;       // books the floors and the residue stages use

        // Sets 'count' bits at 'bit' to 'value', in place in the file.
        void set (Bytes& b, size_t bit, int count, uint32_t value) const
        {
            for (int i = 0; i < count; ++i, ++bit)
            {
                auto& byte = b[packetAt[bit >> 3]];
                const auto mask = 1u << (bit & 7);
                byte = (char) (((value >> i) & 1) != 0 ? ((uint8_t) byte | mask) : ((uint8_t) byte & ~mask));
            }
        }
    };

    inline OggSetupLayout oggSetupLayout (const Bytes& b)
    {
        OggSetupLayout layout;
        const auto& at = layout.packetAt = oggPacketBytes (b, 2);
        size_t pos = 7 * 8;

        const auto read = [&] (int n)
        {
            uint32_t v = 0;

            for (int i = 0; i < n; ++i, ++pos)
                if ((pos >> 3) < at.size())
                    v |= (uint32_t) (((uint8_t) b[at[pos >> 3]] >> (pos & 7)) & 1) << i;

            return v;
        };

        const auto ilog = [] (uint32_t v) { int n = 0; for (; v != 0; v >>= 1) ++n; return n; };

        for (auto n = read (8) + 1; n-- > 0 && (pos >> 3) < at.size();)
        {
            read (24);
            layout.dimensionAt.push_back (pos);
            const auto dimensions = read (16), entries = read (24);
            layout.firstLengthAt.push_back (0);

            if (read (1) != 0)
            {
                for (uint32_t e = 0, length = read (5) + 1; e < entries && length <= 32; ++length)
                    e += read (ilog (entries - e));
            }
            else
            {
                const bool sparse = read (1) != 0;

                if (! sparse)
                    layout.firstLengthAt.back() = pos;

                for (uint32_t e = 0; e < entries; ++e)
                    if (! sparse || read (1) != 0)
                        read (5);
            }

            if (const auto lookup = read (4); lookup != 0)
            {
                read (32); read (32);
                const auto bits = read (4) + 1;
                read (1);
                uint64_t values = (uint64_t) entries * dimensions;

                if (lookup == 1)
                {
                    const auto fits = [&] (uint64_t r) { uint64_t p = 1; for (uint32_t d = 0; d < dimensions && p <= entries; ++d) p *= r; return p <= entries; };
                    values = 0;

                    while (fits (values + 1))
                        ++values;
                }

                pos += (size_t) (values * bits);
            }
        }

        for (auto n = read (6) + 1; n-- > 0;)
            read (16);

        for (auto n = read (6) + 1; n-- > 0;)
        {
            if (read (16) != 1)
                return layout; // encoders here write only the second kind of floor

            uint32_t classOf[32] {}, classDimensions[16] {};
            const auto partitions = read (5);
            uint32_t maxClass = 0;

            for (uint32_t p = 0; p < partitions; ++p)
                maxClass = std::max (maxClass, classOf[p] = read (4));

            for (uint32_t c = 0; c <= maxClass; ++c)
            {
                classDimensions[c] = read (3) + 1;
                const auto subclasses = read (2);

                if (subclasses != 0)
                    layout.otherUses.insert (read (8));

                for (int s = 0; s < (1 << subclasses); ++s)
                    if (const auto book = read (8); book != 0)
                        layout.otherUses.insert (book - 1);
            }

            read (2);
            const auto rangeBits = (int) read (4);

            for (uint32_t p = 0; p < partitions; ++p)
                for (uint32_t d = 0; d < classDimensions[classOf[p]]; ++d)
                    read (rangeBits);
        }

        for (auto n = read (6) + 1; n-- > 0;)
        {
            read (16); read (24); read (24); read (24);
            const auto classifications = read (6) + 1;
            layout.classBooks.push_back (read (8));
            uint32_t cascade[64] {};

            for (uint32_t c = 0; c < classifications; ++c)
            {
                const auto low = read (3);
                cascade[c] = (read (1) != 0 ? read (5) << 3 : 0) | low;
            }

            for (uint32_t c = 0; c < classifications; ++c)
                for (int stage = 0; stage < 8; ++stage)
                    if ((cascade[c] >> stage) & 1)
                        layout.otherUses.insert (read (8));
        }

        return layout;
    }

    // A valid stream whose first residue class book that serves nothing else gets dimension 0,
    // the checksums made right.
    inline Bytes withResidueBookOfDimensionZero (Bytes b)
    {
        const auto layout = oggSetupLayout (b);

        for (auto book : layout.classBooks)
        {
            if (layout.otherUses.count (book) == 0 && book < layout.dimensionAt.size())
            {
                layout.set (b, layout.dimensionAt[book], 16, 0);
                break;
            }
        }

        return withOggChecksums (b);
    }

    // A valid stream whose first codebook listing every entry's length has its first length
    // one bit off, so that the lengths make no prefix code; the checksums made right. The
    // decoder builds no such book and then decodes with books of dimension 0.
    inline Bytes withCodewordLengthsOfNoPrefixCode (Bytes b)
    {
        const auto layout = oggSetupLayout (b);

        for (auto at : layout.firstLengthAt)
        {
            if (at != 0)
            {
                const auto byte = (uint8_t) b[layout.packetAt[at >> 3]];
                layout.set (b, at, 1, ((byte >> (at & 7)) & 1) ^ 1);
                break;
            }
        }

        return withOggChecksums (b);
    }

    // The Ogg Vorbis files that must be read safely; stereo is a valid half-second 44.1 kHz
    // stereo Ogg Vorbis file, mono a valid 8 kHz mono one.
    inline std::vector<Fixture> ogg (const Bytes& stereo, const Bytes& mono)
    {
        const auto secondStereo = withOggSerial (stereo, 0x5eed);
        std::vector<Fixture> f;

        // Files joined end to end: links of another layout are refused, as no one reading can
        // honour both; links alike are one longer file.
        f.push_back (refused ("a stereo 44.1 kHz link, then a mono 8 kHz one", "chained.ogg", stereo + mono));
        f.push_back (refused ("a mono 8 kHz link, then a stereo 44.1 kHz one", "widening.ogg", mono + stereo));
        f.push_back ({ "two stereo 44.1 kHz links", "twice.ogg", stereo + secondStereo, "00:01.000", "2(stereo)", "16 bits", "44100 Hz" });

        // Setup headers one change away from valid ones.
        f.push_back (refused ("a residue book of dimension 0", "dimension.ogg", withResidueBookOfDimensionZero (stereo)));
        f.push_back (refused ("codeword lengths of no prefix code", "lengths.ogg", withCodewordLengthsOfNoPrefixCode (stereo)));

        return f;
    }
}
