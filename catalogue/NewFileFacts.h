#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The texts of the fixed catalogue columns of a new file, read from the file itself.
class NewFileFacts
{
public:
    // The columns written for every new file, in statement order.
    static const juce::StringArray& columnNames();

    // Reads the file's facts: file_name, full_path, file_size, type, addition_time, duration,
    // channels_count, bit_depth, sample_rate. A file no reader understands still gets a row
    // with empty audio facts and a type from the extension sets, as does anything but a regular
    // file and a file whose header values no real audio file has.
    static juce::StringArray read (const juce::String& path, juce::AudioFormatManager& formats,
                                   const juce::OwnedArray<juce::StringArray>& extensionSets, juce::Time now);

    static juce::String fullPathOf (const juce::String& path);
    static juce::String fileNameOf (const juce::String& fullPath);
    static juce::String extensionOf (const juce::String& fullPath);
    static juce::String fileSizeText (juce::int64 bytes);
    static juce::String additionTimeText (juce::Time time);
    static juce::String durationText (juce::int64 lengthInSamples, double sampleRate);
    static juce::String channelsText (int channels);
    static juce::String bitDepthText (int bits);
    static juce::String sampleRateText (double sampleRate);
    static juce::String typeWithReader (const juce::String& extension, const juce::String& formatName);
    static juce::String typeWithoutReader (const juce::String& extension,
                                           const juce::OwnedArray<juce::StringArray>& extensionSets);
    // Whether a name is, ignoring case, a type that typeWithReader writes or the seed set's type
    // for unreadable files: an extension set of that name would own those files.
    static bool isReaderType (const juce::String& name);
};
