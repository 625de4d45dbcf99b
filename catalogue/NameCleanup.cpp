#include "core/PluginProcessor.h"

#include <string>

namespace
{
    constexpr int maxNameLength = 64;

    // A file name is at most 255 bytes on the file systems we meet, however few its characters.
    constexpr size_t maxFileNameBytes = 255;

    juce::String limited (const juce::String& text)
    {
        return text.length() > maxNameLength ? text.substring (0, maxNameLength) : text;
    }

    // The longest start of text whose UTF-8 fits in room bytes, ending after a whole character.
    juce::String withinBytes (const juce::String& text, size_t room)
    {
        if (text.getNumBytesAsUTF8() <= room)
            return text;

        const auto start = text.getCharPointer();
        auto end = start;

        for (size_t used = 0;;)
        {
            auto next = end;
            next.getAndAdvance();
            used += (size_t) (next.getAddress() - end.getAddress());

            if (used > room)
                return juce::String (start, end);

            end = next;
        }
    }
}

juce::String SablecordAudioProcessor::sanitizeName (const juce::String& text)
{
    return limited (text.trim());
}

juce::String SablecordAudioProcessor::sanitizeFileName (const juce::String& text, const juce::String& extension)
{
    const auto room = maxFileNameBytes - juce::jmin (maxFileNameBytes, extension.getNumBytesAsUTF8());
    return withinBytes (limited (juce::File::createLegalFileName (text.trim().removeCharacters ("\\"))), room);
}

juce::String SablecordAudioProcessor::normaliseExtensionList (const juce::String& text)
{
    // Letters and digits, runs of separators as one comma between them, none at either end:
    // semicolons and blanks part extensions as commas do; dots and other marks just vanish.
    // One pass over the UTF-8 bytes (a pasted list may hold a great many extensions): every
    // kept character is ASCII, and no byte of another character is.
    std::string list;
    bool commaPending = false;

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (c == ',' || c == ';' || c == ' ' || (c >= '\t' && c <= '\r'))
        {
            commaPending = ! list.empty();
        }
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        {
            if (commaPending)
                list += ',';

            commaPending = false;
            list += c;
        }
    }

    return juce::String (list);
}
