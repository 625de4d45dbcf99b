#include "core/PluginProcessor.h"

#include <string>

namespace
{
    constexpr int maxNameLength = 64;

    juce::String limited (const juce::String& text)
    {
        return text.length() > maxNameLength ? text.substring (0, maxNameLength) : text;
    }
}

juce::String SablecordAudioProcessor::sanitizeName (const juce::String& text)
{
    return limited (text.trim());
}

juce::String SablecordAudioProcessor::sanitizeFileName (const juce::String& text)
{
    return limited (juce::File::createLegalFileName (text.trim().removeCharacters ("\\")));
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
