/*
 * Checks whether an input stream is an Ogg file whose Vorbis streams a decoder could open, by
 * reading no more than the pages and header packets that decide it. Checker scans the bytes for
 * page headers, keeps only pages whose checksum pageChecksum confirms, and rebuilds the first
 * three packets of each logical stream from the segment lacing. packet then checks the
 * identification header, makes every Vorbis stream match the first one's channels and rate, checks
 * the comment header's signature, and hands the setup header to isSetupValid, whose Setup reads
 * codebooks, floors, residues, mappings and modes in that order through a Bits reader. A beginning
 * page after other pages closes a link through endOfLink, and the end of input closes the last
 * one.
 */
#include "core/OggVorbisCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // The CRC table is built once, in a function-local static that C++ initialises only once even
    // across threads; it is the non-reflected form that shifts the most significant bit first.
    const std::array<uint32_t, 256>& crcTable()
    {
        static const auto table = []
        {
            std::array<uint32_t, 256> t {};

            for (uint32_t i = 0; i < 256; ++i)
            {
                // Because the CRC shifts left, the index byte starts in the top eight bits; each
                // of the eight steps shifts out the top bit and XORs in the polynomial when that
                // bit was set.
                auto r = i << 24;

                for (int bit = 0; bit < 8; ++bit)
                    r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;

                t[i] = r;
            }

            return t;
        }();

        return table;
    }

    // The number of significant bits: 0 gives 0, 1 gives 1, 7 gives 3, 8 gives 4.
    int ilog (uint32_t v)
    {
        int n = 0;

        for (; v != 0; v >>= 1)
            ++n;

        return n;
    }

    // Little-endian; the caller must make sure four bytes are readable at p.
    uint32_t le32 (const uint8_t* p)
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    // Vorbis packs its fields from the least significant bit of each byte. A read past the end
    // gives 0 and marks the packet as short, which the caller checks where it matters.
    struct Bits
    {
        const uint8_t* data;
        uint64_t numBits;
        uint64_t pos = 0;
        bool overrun = false;

        uint32_t read (int n)
        {
            uint32_t v = 0;

            for (int i = 0; i < n; ++i, ++pos)
            {
                // The bits already gathered are dropped, and pos stays at the end, so every later
                // read also overruns.
                if (pos >= numBits)
                {
                    overrun = true;
                    return 0;
                }

                // Bit pos of the packet becomes bit i of the result: from byte 0xB4 at pos 0, read
                // (3) takes bits 0, 0 and 1 and returns 4.
                v |= (uint32_t) ((data[pos >> 3] >> (pos & 7)) & 1) << i;
            }

            return v;
        }

        bool skip (uint64_t n)
        {
            // pos never passes numBits, so the subtraction cannot wrap; a skip past the end leaves
            // pos where it was.
            if (n > numBits - pos)
                overrun = true;
            else
                pos += n;

            return ! overrun;
        }
    };

    struct Codebook
    {
        uint32_t dimensions = 0, entries = 0, lookupType = 0;
    };

    // The largest r whose dimensions-th power is at most entries.
    uint64_t lookup1Values (uint32_t entries, uint32_t dimensions)
    {
        const auto fits = [&] (uint64_t r)
        {
            uint64_t power = 1;

            for (uint32_t i = 0; i < dimensions; ++i)
                if ((power *= r) > entries)
                    return false;

            return true;
        };

        // The floating estimate can be off by one either way; the two loops correct it with exact
        // integer powers. With 8 entries and 3 dimensions, a floor of 1 is raised to 2, because 2
        // cubed is 8 but 3 cubed is 27.
        auto r = (uint64_t) std::floor (std::pow ((double) entries, 1.0 / dimensions));

        while (r > 0 && ! fits (r))
            --r;

        while (fits (r + 1))
            ++r;

        return r;
    }

    bool readCodebook (Bits& b, Codebook& book)
    {
        // Every codebook starts with this 24-bit sync pattern; anything else means the packet is
        // misread.
        if (b.read (24) != 0x564342)
            return false;

        book.dimensions = b.read (16);
        book.entries = b.read (24);

        // The decoder steps through a partition by the dimension.
        if (book.dimensions == 0)
            return false;

        // The codeword lengths must make a whole prefix code (one used entry may stand alone):
        // the decoder refuses to build other books, yet decodes on with them left empty and
        // divides by their dimension of 0.
        uint64_t used = 0, codeSpace = 0;
        // Each used entry of length L fills 2 to the power 32 - L of the code space, and a whole
        // prefix code fills exactly 2 to the 32: lengths 1, 2 and 2 give 2^31 + 2^30 + 2^30.
        const auto use = [&] (uint32_t length, uint64_t count)
        {
            used += count;
            codeSpace += count << (32 - length);
        };

        if (b.read (1) != 0) // lengths in ascending runs
        {
            uint32_t entry = 0;

            // Ordered lengths come as runs, one count for each length, starting from the length
            // read here. Each count takes as many bits as ilog gives for the entries still left,
            // so with 5 entries the first count is read with 3 bits.
            for (uint32_t length = b.read (5) + 1; entry < book.entries && ! b.overrun; ++length)
            {
                const auto count = b.read (ilog (book.entries - entry));

                // Checking the length here keeps the shift in use at zero or more.
                if (count > book.entries - entry || length > 32)
                    return false;

                use (length, count);
                entry += count;
            }
        }
        else
        {
            // In a sparse book each entry first says whether it is used; unused entries take no
            // code space.
            const bool sparse = b.read (1) != 0;

            for (uint32_t e = 0; e < book.entries && ! b.overrun; ++e)
                if (! sparse || b.read (1) != 0)
                    use (b.read (5) + 1, 1);
        }

        if (used > 1 && codeSpace != (uint64_t) 1 << 32)
            return false;

        book.lookupType = b.read (4);

        if (book.lookupType > 2)
            return false;

        // The two 32-bit floats and the sequence flag are skipped; only how far the value table
        // reaches matters. A type 1 book of 8 entries in 3 dimensions holds 2 values, while type 2
        // holds entries times dimensions.
        if (book.lookupType != 0)
        {
            b.read (32); // minimum
            b.read (32); // delta
            const auto valueBits = b.read (4) + 1;
            b.read (1);
            const auto values = book.lookupType == 1 ? lookup1Values (book.entries, book.dimensions)
                                                     : (uint64_t) book.entries * book.dimensions;
            // A skip past the end only sets overrun, which the return below reports.
            b.skip (values * valueBits);
        }

        return ! b.overrun;
    }

    // The reader starts after the 7-byte packet header. channels comes from the identification
    // header, and the counts let the mappings and modes check their indices against what was read
    // before them.
    struct Setup
    {
        Bits b;
        int channels;
        std::vector<Codebook> books;
        uint32_t numFloors = 0, numResidues = 0, numMappings = 0;

        bool isBook (uint32_t i) const { return i < books.size(); }

        // Floor 0 and the residues read vectors: their books need values.
        bool isVectorBook (uint32_t i) const { return isBook (i) && books[i].lookupType != 0; }

        bool readFloor()
        {
            // Floor 0 needs a nonzero order, rate and bark map size. Its 6-bit and 8-bit fields
            // are read past unchecked, and each of its 1 to 16 books must hold values.
            const auto type = b.read (16);

            if (type == 0)
            {
                const auto order = b.read (8), rate = b.read (16), barkMapSize = b.read (16);
                b.read (6);
                b.read (8);

                if (order == 0 || rate == 0 || barkMapSize == 0)
                    return false;

                for (auto n = b.read (4) + 1; n-- > 0;)
                    if (! isVectorBook (b.read (8)))
                        return false;

                return ! b.overrun;
            }

            if (type != 1)
                return false;

            // A 5-bit partition count allows at most 31 partitions and a 4-bit class allows at
            // most 16 classes, which sizes both arrays. With no partitions maxClass stays at -1
            // and no class is read.
            uint32_t classOf[31] {};
            const auto numPartitions = b.read (5);
            int maxClass = -1;

            for (uint32_t p = 0; p < numPartitions; ++p)
                maxClass = std::max (maxClass, (int) (classOf[p] = b.read (4)));

            uint32_t classDimensions[16] {};

            for (int c = 0; c <= maxClass; ++c)
            {
                classDimensions[c] = b.read (3) + 1;
                const auto subclasses = b.read (2);

                if (subclasses != 0 && ! isBook (b.read (8)))
                    return false;

                // A subclass book is stored plus one, so 0 means none.
                for (int s = 0; s < (1 << subclasses); ++s)
                    if (const auto book = b.read (8); book != 0 && ! isBook (book - 1))
                        return false;
            }

            b.read (2); // multiplier
            const auto rangeBits = b.read (4);
            // The two end points are 0 and 2 to the rangeBits, and each partition adds as many x
            // values as its class has dimensions. With rangeBits 4 the ends are 0 and 16, so a
            // point read as 0 repeats the start and is refused.
            std::vector<uint32_t> xs { 0, 1u << rangeBits };

            for (uint32_t p = 0; p < numPartitions; ++p)
                for (uint32_t d = 0; d < classDimensions[classOf[p]]; ++d)
                    xs.push_back (b.read ((int) rangeBits));

            // The floor is drawn between neighbouring points: two at one place would divide by
            // their distance.
            std::sort (xs.begin(), xs.end());
            return xs.size() <= 65 && std::adjacent_find (xs.begin(), xs.end()) == xs.end() && ! b.overrun;
        }

        bool readResidue()
        {
            // Residue types 0 to 2 are accepted; begin, end and partition size are not checked.
            if (b.read (16) > 2)
                return false;

            b.read (24); // begin
            b.read (24); // end
            b.read (24); // partition size - 1
            const auto classifications = b.read (6) + 1;
            const auto classBook = b.read (8);

            if (! isBook (classBook))
                return false;

            // One entry of the class book holds as many classifications as its dimension.
            uint64_t combinations = 1;

            for (uint32_t d = 0; d < books[classBook].dimensions; ++d)
                if ((combinations *= classifications) > books[classBook].entries)
                    return false;

            uint32_t cascade[64] {};

            for (uint32_t c = 0; c < classifications; ++c)
            {
                // Each classification's cascade has 3 low bits and, when a flag is set, 5 high
                // bits. Every set bit among the 8 stages names a book, read next, that must hold
                // values.
                const auto low = b.read (3);
                cascade[c] = (b.read (1) != 0 ? b.read (5) << 3 : 0) | low;
            }

            for (uint32_t c = 0; c < classifications; ++c)
                for (int stage = 0; stage < 8; ++stage)
                    if ((cascade[c] >> stage) & 1)
                        if (! isVectorBook (b.read (8)))
                            return false;

            return ! b.overrun;
        }

        bool readMapping()
        {
            // Only mapping type 0 is accepted.
            if (b.read (16) != 0)
                return false;

            const auto submaps = b.read (1) != 0 ? b.read (4) + 1 : 1;

            if (b.read (1) != 0)
            {
                // Coupling channels are numbered in ilog (channels - 1) bits. With one channel
                // that is 0 bits, so magnitude and angle both read 0 and are refused as equal;
                // with two channels each takes 1 bit.
                const auto bits = ilog ((uint32_t) channels - 1);

                for (auto steps = b.read (8) + 1; steps-- > 0;)
                {
                    const auto magnitude = b.read (bits), angle = b.read (bits);

                    if (magnitude == angle || magnitude >= (uint32_t) channels || angle >= (uint32_t) channels)
                        return false;
                }
            }

            // These two reserved bits must be 0.
            if (b.read (2) != 0)
                return false;

            // A channel's submap number is present only when there is more than one submap.
            if (submaps > 1)
                for (int c = 0; c < channels; ++c)
                    if (b.read (4) >= submaps)
                        return false;

            // The first 8 bits of each submap are skipped. Its floor and residue must already have
            // been read, which is why those sections come before the mappings.
            for (uint32_t s = 0; s < submaps; ++s)
            {
                b.read (8);
                const auto floor = b.read (8), residue = b.read (8);

                if (floor >= numFloors || residue >= numResidues)
                    return false;
            }

            return ! b.overrun;
        }

        bool read()
        {
            // 1 to 256 codebooks, then 1 to 64 time-domain entries that must all be 0.
            books.resize (b.read (8) + 1);

            for (auto& book : books)
                if (! readCodebook (b, book))
                    return false;

            for (auto n = b.read (6) + 1; n-- > 0;)
                if (b.read (16) != 0)
                    return false;

            numFloors = b.read (6) + 1;

            for (uint32_t i = 0; i < numFloors; ++i)
                if (! readFloor())
                    return false;

            numResidues = b.read (6) + 1;

            for (uint32_t i = 0; i < numResidues; ++i)
                if (! readResidue())
                    return false;

            numMappings = b.read (6) + 1;

            for (uint32_t i = 0; i < numMappings; ++i)
                if (! readMapping())
                    return false;

            // Each mode needs window and transform 0 and an existing mapping; the packet must end
            // with a framing bit of 1.
            for (auto n = b.read (6) + 1; n-- > 0;)
            {
                b.read (1); // block flag
                const auto window = b.read (16), transform = b.read (16), mapping = b.read (8);

                if (window != 0 || transform != 0 || mapping >= numMappings)
                    return false;
            }

            return b.read (1) == 1 && ! b.overrun;
        }
    };

    // A header packet is its type byte followed by the six-byte signature.
    bool isHeader (const std::vector<uint8_t>& packet, uint8_t type)
    {
        return packet.size() >= 7 && packet[0] == type && std::memcmp (packet.data() + 1, "vorbis", 6) == 0;
    }

    struct Layout
    {
        uint32_t channels = 0, rate = 0;
        bool operator!= (const Layout& o) const { return channels != o.channels || rate != o.rate; }
    };

    // The version at byte 7 must be 0, channels are at 11 and the rate is at 12. Byte 28 holds two
    // block size exponents, the small one in the low nibble, and byte 29 must carry the framing
    // bit: 0xB8 gives 8 and 11, so blocks of 256 and 2048 samples, which passes the 6 to 13 range.
    bool readIdentification (const std::vector<uint8_t>& p, Layout& layout)
    {
        if (! isHeader (p, 1) || p.size() < 30)
            return false;

        layout = { p[11], le32 (p.data() + 12) };
        const int small = p[28] & 15, large = p[28] >> 4;

        return le32 (p.data() + 7) == 0 && layout.channels > 0 && layout.rate > 0
            && small >= 6 && small <= large && large <= 13 && (p[29] & 1) != 0;
    }

    // The header packets of one logical stream, put together from its pages.
    struct Stream
    {
        // nextSequence is the page sequence number expected next. packetSize counts every byte of
        // the open packet, even those packet does not keep.
        uint32_t serial = 0, nextSequence = 0;
        int numPackets = 0;           // header packets complete so far
        bool vorbis = true;           // until its first packet says otherwise
        bool inPacket = false;
        size_t packetSize = 0;
        std::vector<uint8_t> packet;  // kept for the identification and setup headers only

        bool wantsPages() const { return vorbis && numPackets < 3; }
    };

    // Bounds the streams of one link; a beginning page beyond it is refused.
    constexpr size_t maxStreamsPerLink = 64;

    class Checker
    {
    public:
        explicit Checker (juce::InputStream& s) : in (s) {}

        bool run()
        {
            // A page header is at least 27 bytes; memchr jumps to the next possible capital O, and
            // when there is none the buffered rest is dropped.
            while (fill (27))
            {
                const auto* found = static_cast<const uint8_t*> (std::memchr (buf.data() + pos, 'O', end - pos));

                if (found == nullptr)
                {
                    pos = end;
                    continue;
                }

                pos = (size_t) (found - buf.data());

                // A match near the end of the buffer may have fewer than 27 bytes after it until
                // more is read.
                if (! fill (27))
                    break;

                const size_t size = pageSizeAt();

                if (size != 0)
                {
                    if (! page (buf.data() + pos))
                        return false;

                    // The decoder finds pages by searching wherever it seeks to, so a page
                    // inside another page's body counts too.
                    pos += 4;
                }
                else
                {
                    ++pos;
                }

                // Overlapping candidate headers can make the checksum work far larger than the
                // file. For 10 MiB read, up to 21 MiB of checksummed bytes are allowed.
                if (crcBytes > 2 * bytesRead + (1 << 20))
                    return false; // a file of page headers that are no pages
            }

            // The end of input closes the last link the same way a new beginning page would.
            return endOfLink() && first.channels != 0;
        }

    private:
        // The size of a complete page with a right checksum at pos, or 0.
        size_t pageSizeAt()
        {
            const auto* p = buf.data() + pos;

            // The version byte must be 0 and the segment table complete; byte 26 is the segment
            // count. The largest page is 27 + 255 + 255 × 255 = 65307 bytes.
            if (std::memcmp (p, "OggS", 4) != 0 || p[4] != 0 || ! fill (27 + (size_t) p[26]))
                return 0;

            // fill can move the buffer contents, so p is taken again after each call.
            p = buf.data() + pos;
            size_t size = 27 + (size_t) p[26];

            for (int i = 0; i < p[26]; ++i)
                size += p[27 + i];

            if (! fill (size))
                return 0;

            p = buf.data() + pos;
            crcBytes += size;
            // The page's own checksum is stored at byte 22.
            return OggVorbisCheck::pageChecksum (p, size) == le32 (p + 22) ? size : 0;
        }

        bool page (const uint8_t* p)
        {
            // Byte 5 flags a page that continues a packet (bit 0) and one that begins a stream
            // (bit 1); the serial is at 14 and the sequence number at 18.
            const bool continued = (p[5] & 1) != 0, beginning = (p[5] & 2) != 0;
            const auto serial = le32 (p + 14), sequence = le32 (p + 18);

            if (beginning)
            {
                // Streams begin together; one beginning after other pages starts the next link.
                if (pagesSinceBeginning && ! endOfLink())
                    return false;

                pagesSinceBeginning = false;

                // Real files multiplex a few streams; thousands would make each page a long search.
                if (continued || findStream (serial) != nullptr || streams.size() >= maxStreamsPerLink)
                    return false;

                streams.push_back ({});
                streams.back().serial = serial;
                // A stream's first sequence number is taken as it comes; only the ones after it
                // are checked.
                streams.back().nextSequence = sequence;
            }
            else
            {
                // pagesSinceBeginning is set only once a stream exists, so earlier stray pages
                // never close a link.
                if (streams.empty())
                    return true; // before any stream began: no decoder reads it

                pagesSinceBeginning = true;
            }

            auto* stream = findStream (serial);

            // Pages of other codecs and of streams whose headers are complete are not looked at.
            if (stream == nullptr || ! stream->wantsPages())
                return true;

            // A lost page or a packet cut short within the headers: the decoder refuses them, and
            // so do we, rather than guess what it would put together.
            if (sequence != stream->nextSequence++ || continued != stream->inPacket)
                return false;

            const int numSegments = p[26];
            const auto* body = p + 27 + numSegments;

            for (int i = 0; i < numSegments && stream->wantsPages(); ++i)
            {
                const int lacing = p[27 + i];

                // The comment header is kept only until it holds 7 bytes, a segment at a time,
                // which is enough for isHeader; the other headers are kept whole up to
                // maxSetupBytes.
                if (stream->numPackets != 1 || stream->packetSize < 7)
                {
                    if (stream->packetSize + (size_t) lacing > OggVorbisCheck::maxSetupBytes)
                        return false;

                    stream->packet.insert (stream->packet.end(), body, body + lacing);
                }

                stream->packetSize += (size_t) lacing;
                body += lacing;
                // A lacing of 255 means the packet goes on into the next segment, so a 255-byte
                // packet ends with a segment of 0.
                stream->inPacket = lacing == 255;

                if (! stream->inPacket && ! packet (*stream))
                    return false;
            }

            return true;
        }

        bool packet (Stream& stream)
        {
            const auto& p = stream.packet;

            if (stream.numPackets == 0)
            {
                // A stream whose first packet is not a Vorbis identification header is marked
                // non-Vorbis, and its later pages are ignored.
                if (! isHeader (p, 1))
                {
                    stream.vorbis = false;
                    return true;
                }

                Layout layout;

                if (! readIdentification (p, layout))
                    return false;

                // The first Vorbis stream fixes the layout; every later one, in any link, must
                // match it.
                if (first.channels == 0)
                    first = layout;
                else if (layout != first)
                    return false;
            }
            else if (! isHeader (p, stream.numPackets == 1 ? 3 : 5))
            {
                return false;
            }
            else if (stream.numPackets == 2 && ! OggVorbisCheck::isSetupValid (p.data(), p.size(), (int) first.channels))
            {
                return false;
            }

            // Clearing the packet lets the next header build from empty.
            ++stream.numPackets;
            stream.packet.clear();
            stream.packetSize = 0;
            return true;
        }

        // Every Vorbis stream of the link has its three headers, and there is one.
        bool endOfLink()
        {
            bool any = false;

            for (auto& s : streams)
            {
                // A stream that has begun a header packet but not finished all three makes the
                // link fail; one that has begun nothing passes.
                if (s.vorbis && s.numPackets < 3 && (s.numPackets > 0 || s.packetSize > 0))
                    return false;

                any = any || (s.vorbis && s.numPackets == 3);
            }

            // The streams are cleared only when the link is accepted, so serials may be reused in
            // the next link.
            streams.clear();
            return any;
        }

        Stream* findStream (uint32_t serial)
        {
            for (auto& s : streams)
                if (s.serial == serial)
                    return &s;

            return nullptr;
        }

        // At least n bytes from pos in the buffer, unless the stream ends first.
        bool fill (size_t n)
        {
            // The buffer of 2^18 bytes always has room for the largest page, so any n asked for
            // here fits.
            if (end - pos >= n)
                return true;

            if (exhausted)
                return false;

            // Unread bytes move to the front before reading more, so pos is 0 afterwards and
            // earlier pointers into the buffer no longer hold.
            std::memmove (buf.data(), buf.data() + pos, end - pos);
            end -= pos;
            pos = 0;

            while (end < n && ! exhausted)
            {
                const auto got = in.read (buf.data() + end, (int) (buf.size() - end));

                if (got <= 0)
                    exhausted = true;
                else
                    end += (size_t) got, bytesRead += (size_t) got;
            }

            return end >= n;
        }

        juce::InputStream& in;
        std::vector<uint8_t> buf = std::vector<uint8_t> (1 << 18); // more than a page of 65307 bytes
        size_t pos = 0, end = 0, bytesRead = 0, crcBytes = 0;
        bool exhausted = false;

        std::vector<Stream> streams; // of the current link
        bool pagesSinceBeginning = false;
        Layout first; // of the first Vorbis stream: every other must have it
    };
}

uint32_t OggVorbisCheck::pageChecksum (const uint8_t* page, size_t size)
{
    const auto& table = crcTable();
    uint32_t crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        // The stored checksum at bytes 22 to 25 counts as zeros, so a page can be checked against
        // its own field; the CRC starts at 0 and is not inverted at the end.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }

    return crc;
}

bool OggVorbisCheck::isSetupValid (const uint8_t* packet, size_t size, int channels)
{
    if (size < 7 || packet[0] != 5 || std::memcmp (packet + 1, "vorbis", 6) != 0 || channels < 1)
        return false;

    // Bits counts from the byte after the 7-byte header, so its length is the rest of the packet
    // in bits.
    Setup setup { { packet + 7, (uint64_t) (size - 7) * 8 }, channels, {} };
    return setup.read();
}

bool OggVorbisCheck::isDecodable (juce::InputStream& in)
{
    // Reads the stream forward once and leaves it wherever the check stopped.
    return Checker (in).run();
}
