#include "platform/FileUri.h"

#include <cstring>

namespace platform
{
    juce::String percentEncodedPath (const juce::String& path)
    {
        static const char* const hex = "0123456789ABCDEF";
        juce::MemoryOutputStream out;

        for (auto* p = path.toRawUTF8(); *p != 0; ++p)
        {
            auto byte = (unsigned char) *p;
            auto kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                        || (byte != 0 && std::strchr ("/-_.!~*'()", byte) != nullptr);

            if (kept)
            {
                out.writeByte ((char) byte);
            }
            else
            {
                out.writeByte ('%');
                // High nibble first: a space (32) gives "%20".
                out.writeByte (hex[byte >> 4]);
                out.writeByte (hex[byte & 15]);
            }
        }

        return out.toString();
    }

    juce::String fileUri (const juce::File& file)
    {
        return "file://" + percentEncodedPath (file.getFullPathName());
    }
}
