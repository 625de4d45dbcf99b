#include "catalogue/ComposedText.h"

#include <utf8proc.h>

namespace composedtext
{
    bool composeInto (const char* utf8, size_t bytes, std::vector<int32_t>& codePoints)
    {
        constexpr auto options = (utf8proc_option_t) (UTF8PROC_STABLE | UTF8PROC_COMPOSE);
        auto* text = reinterpret_cast<const utf8proc_uint8_t*> (utf8);

        // Decomposing never yields fewer code points than bytes / 4; one pass usually does.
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
