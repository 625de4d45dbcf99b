/*
 * Checks byte strings as strict UTF-8 and turns them into text for messages. Both public functions
 * walk the bytes with validSequenceAt, which returns the length of one complete valid sequence or
 * 0. isValidUtf8 fails on the first bad sequence and also on a NUL byte. shownBytes copies valid
 * sequences unchanged and writes every other byte, NUL included, as \xNN.
 */
#include "platform/NameBytes.h"

namespace platform
{
    namespace
    {
        // The length of the valid UTF-8 sequence at p (p < end), or 0.
        size_t validSequenceAt (const unsigned char* p, const unsigned char* end) noexcept
        {
            const auto c = p[0];

            if (c < 0x80)
                return 1;

            size_t length = 0;
            // Lead bytes 0xC0, 0xC1 and 0xF5 and above fall to the last branch. The narrowed
            // second-byte ranges for E0, ED, F0 and F4 exclude overlong forms, surrogates and code
            // points above U+10FFFF.
            unsigned char low = 0x80, high = 0xbf;   // the range of the second byte

            if (c >= 0xc2 && c <= 0xdf)       length = 2;
            else if (c == 0xe0)               { length = 3; low = 0xa0; }
            else if (c == 0xed)               { length = 3; high = 0x9f; }   // no surrogates
            else if (c >= 0xe1 && c <= 0xef)  length = 3;
            else if (c == 0xf0)               { length = 4; low = 0x90; }
            else if (c >= 0xf1 && c <= 0xf3)  length = 4;
            else if (c == 0xf4)               { length = 4; high = 0x8f; }   // up to U+10FFFF
            else                              return 0;

            // A sequence cut short by the end of the data is invalid. For example, "\xe9." asks
            // for 3 bytes but '.' is 0x2E, which is below 0x80, so 0 is returned.
            if ((size_t) (end - p) < length || p[1] < low || p[1] > high)
                return 0;

            for (size_t i = 2; i < length; ++i)
                if ((p[i] & 0xc0) != 0x80)
                    return 0;

            return length;
        }
    }

    bool isValidUtf8 (const char* bytes, size_t size) noexcept
    {
        auto* p = reinterpret_cast<const unsigned char*> (bytes);
        auto* end = p + size;

        while (p < end)
        {
            auto length = validSequenceAt (p, end);

            // NUL is valid UTF-8 but is refused here as a name byte.
            if (length == 0 || (length == 1 && *p == 0))
                return false;

            p += length;
        }

        return true;
    }

    juce::String shownBytes (const std::string& bytes)
    {
        auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
        auto* end = p + bytes.size();
        std::string shown;

        while (p < end)
        {
            auto length = *p == 0 ? 0 : validSequenceAt (p, end);

            if (length == 0)
            {
                static const char hex[] = "0123456789ABCDEF";
                shown += "\\x";
                shown += hex[*p >> 4];
                shown += hex[*p & 15];
                // Only the one bad byte is consumed, so decoding restarts at the next byte.
                // "caf\xe9.wav" is shown as "caf\xE9.wav".
                ++p;
                continue;
            }

            shown.append (reinterpret_cast<const char*> (p), length);
            p += length;
        }

        return juce::String::fromUTF8 (shown.data(), (int) shown.size());
    }
}
