#include "catalogue/ComposedText.h"

#include <utf8proc.h>

namespace composedtext
{
    namespace
    {
        constexpr auto composing = (utf8proc_option_t) (UTF8PROC_STABLE | UTF8PROC_COMPOSE);

        // One bit per code point that composing may change or that may change the one before
        // it, read once out of utf8proc's own data (a few milliseconds): marks (a combining
        // class), the Hangul vowels and final consonants, the last part of every canonical
        // decomposition, and characters that do not compose back to themselves (singletons such
        // as the Kelvin sign, exclusions). Nothing below U+0300 is among them.
        class Unstable
        {
        public:
            Unstable() : bits ((size_t) 0x110000 / 64)
            {
                for (utf8proc_int32_t c = 0x300; c < 0x110000; ++c)
                {
                    auto* property = utf8proc_get_property (c);

                    if (property->combining_class != 0 || property->boundclass == UTF8PROC_BOUNDCLASS_V
                         || property->boundclass == UTF8PROC_BOUNDCLASS_T)
                        mark (c);

                    utf8proc_int32_t parts[8];
                    int boundary = 0;
                    const auto count = utf8proc_decompose_char (c, parts, 8, UTF8PROC_DECOMPOSE, &boundary);

                    if (count >= 2 && count <= 8)
                    {
                        mark (parts[count - 1]);

                        if (utf8proc_normalize_utf32 (parts, count, composing) != 1 || parts[0] != c)
                            mark (c);
                    }
                    else if (count == 1 && parts[0] != c)
                    {
                        mark (c);
                    }
                }
            }

            bool contains (uint32_t c) const noexcept
            {
                return c < 0x110000 && ((bits[c >> 6] >> (c & 63)) & 1) != 0;
            }

        private:
            void mark (utf8proc_int32_t c) { bits[(size_t) c >> 6] |= uint64_t (1) << (c & 63); }

            std::vector<uint64_t> bits;
        };

        const Unstable& unstable()
        {
            static const Unstable table;
            return table;
        }
    }

    bool mayChange (const char* utf8)
    {
        const Unstable* table = nullptr;

        // Only a lead byte from 0xCC on starts a code point from U+0300 on.
        for (auto* p = reinterpret_cast<const unsigned char*> (utf8); *p != 0; ++p)
        {
            if (*p < 0xcc)
                continue;

            const int extra = *p >= 0xf0 ? 3 : *p >= 0xe0 ? 2 : 1;
            uint32_t c = *p & (0x3fu >> extra);

            for (int i = 1; i <= extra; ++i)
            {
                if ((p[i] & 0xc0) != 0x80)
                    return true; // not UTF-8: let composing say so

                c = (c << 6) | (p[i] & 0x3fu);
            }

            if (table == nullptr)
                table = &unstable();

            if (table->contains (c))
                return true;

            p += extra;
        }

        return false;
    }

    bool composeInto (const char* utf8, size_t bytes, std::vector<int32_t>& codePoints)
    {
        constexpr auto options = composing;
        auto* text = reinterpret_cast<const utf8proc_uint8_t*> (utf8);

        // Room for as many code points as bytes: one pass unless decomposing lengthens a lot.
        if (codePoints.size() < bytes)
            codePoints.resize (bytes);

        auto count = utf8proc_decompose (text, (utf8proc_ssize_t) bytes, codePoints.data(),
                                         (utf8proc_ssize_t) codePoints.size(), options);

        if (count > (utf8proc_ssize_t) codePoints.size())
        {
            codePoints.resize ((size_t) count);
            count = utf8proc_decompose (text, (utf8proc_ssize_t) bytes, codePoints.data(), count, options);
        }

        if (count < 0)
            return false;

        count = utf8proc_normalize_utf32 (codePoints.data(), count, options);

        if (count < 0)
            return false;

        codePoints.resize ((size_t) count);
        return true;
    }

    juce::String composed (const juce::String& text)
    {
        auto* bytes = text.toRawUTF8();

        if (! mayChange (bytes))
            return text;

        std::vector<int32_t> codePoints;

        if (! composeInto (bytes, text.getNumBytesAsUTF8(), codePoints))
            return text;

        std::vector<juce::juce_wchar> characters (codePoints.begin(), codePoints.end());
        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }
}
