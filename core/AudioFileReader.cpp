#include "core/AudioFileReader.h"
#include "core/OggVorbisCheck.h"
#include "platform/RegularFile.h"

#include <cmath>

std::unique_ptr<juce::AudioFormatReader> AudioFileReader::open (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (! platform::isRegularFile (file))
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader;

    // As the manager would, but an Ogg stream is checked first, and from the same open file as
    // its reader then reads: a file replaced in between cannot slip past the check.
    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto in = file.createInputStream();

        if (in == nullptr)
            continue;

        if (dynamic_cast<juce::OggVorbisAudioFormat*> (format) != nullptr
            && ! (OggVorbisCheck::isDecodable (*in) && in->setPosition (0)))
            continue;

        reader.reset (format->createReaderFor (in.release(), true));
    }

    if (reader == nullptr || ! isPlausible (*reader))
        return {};

    return reader;
}

bool AudioFileReader::isPlausible (const juce::AudioFormatReader& reader)
{
    const auto rate = reader.sampleRate;

    return reader.numChannels >= 1 && reader.numChannels <= maxChannels
        && reader.bitsPerSample >= 1 && reader.bitsPerSample <= maxBitsPerSample
        && std::isfinite (rate) && rate >= 1.0 && rate <= maxSampleRate
        && reader.lengthInSamples >= 0 && (double) reader.lengthInSamples <= maxSeconds * rate
        && reader.lengthInSamples <= maxTotalSamples / reader.numChannels;
}
