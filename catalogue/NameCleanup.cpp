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
    // Separators the user may type (dots, blanks, semicolons) vanish without becoming commas.
    auto list = text.trim().retainCharacters (",QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm1234567890");

    while (list.endsWithChar (','))
        list = list.dropLastCharacters (1);

    while (list.contains (",,"))
        list = list.replace (",,", ",");

    while (list.startsWithChar (','))
        list = list.substring (1);

    return list;
}
