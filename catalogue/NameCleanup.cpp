#include "core/PluginProcessor.h"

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
    // Semicolons and blanks part extensions as commas do; dots and other marks just vanish.
    juce::String separated;
    separated.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
        separated += (c == ';' || juce::CharacterFunctions::isWhitespace (c)) ? juce::juce_wchar (',') : c;

    auto list = separated.retainCharacters (",QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm1234567890");

    while (list.endsWithChar (','))
        list = list.dropLastCharacters (1);

    while (list.contains (",,"))
        list = list.replace (",,", ",");

    while (list.startsWithChar (','))
        list = list.substring (1);

    return list;
}
