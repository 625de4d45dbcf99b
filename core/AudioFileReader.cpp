#include "core/AudioFileReader.h"
#include "platform/RegularFile.h"

#include <cmath>

std::unique_ptr<juce::AudioFormatReader> AudioFileReader::open (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (! platform::isRegularFile (file))
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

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
