/*
 * Turns a path into the texts of the fixed catalogue columns for a newly added file. read resolves
 * the full path and tries to open an audio reader. On success it fills the audio facts from the
 * reader; otherwise it fills only a type taken from the extension and the extension sets. The
 * texts come back in the order columnNames gives, so the two lists must change together.
 */
#include "catalogue/NewFileFacts.h"
#include "core/AudioFileReader.h"
#include "mainwindow/DurationText.h"

const juce::StringArray& NewFileFacts::columnNames()
{
    static const juce::StringArray names { "file_name", "full_path", "file_size", "type", "addition_time",
                                           "duration", "channels_count", "bit_depth", "sample_rate" };
    return names;
}

juce::String NewFileFacts::fullPathOf (const juce::String& path)
{
    return path.isEmpty() ? juce::String() : juce::File (path).getFullPathName();
}

juce::String NewFileFacts::fileNameOf (const juce::String& fullPath)
{
    // "/music/song.wav" gives start 7 and dot 11, so "song". "/a.b/c" has its dot before start, so
    // "c".
    auto start = fullPath.lastIndexOfChar ('/') + 1;
    auto dot = fullPath.lastIndexOfChar ('.');

    // A dot in a folder name, no dot, or a name that begins with its only dot: the whole name.
    return dot > start ? fullPath.substring (start, dot) : fullPath.substring (start);
}

juce::String NewFileFacts::extensionOf (const juce::String& fullPath)
{
    auto dot = fullPath.lastIndexOfChar ('.');
    // The dot stays in the result, so "/x/song.wav" gives ".wav". A dot that appears only in a
    // folder name gives empty text.
    return dot > fullPath.lastIndexOfChar ('/') ? fullPath.substring (dot) : juce::String();
}

juce::String NewFileFacts::fileSizeText (juce::int64 bytes)
{
    return juce::String (bytes) + " bytes (" + juce::File::descriptionOfSizeInBytes (bytes) + ")";
}

juce::String NewFileFacts::additionTimeText (juce::Time time)
{
    // The T between date and time becomes two spaces. Everything from the first dot on is cut,
    // which drops the fractional seconds and any zone text after them.
    return time.toISO8601 (true).replace ("T", "  ").upToFirstOccurrenceOf (".", false, false);
}

juce::String NewFileFacts::durationText (juce::int64 lengthInSamples, double sampleRate)
{
    // Returns empty text for a rate of zero or less, which also avoids dividing by zero. As an
    // example, 441000 samples at 44100 Hz give 10 seconds.
    if (sampleRate <= 0.0 || lengthInSamples < 0)
        return {};

    // The same text the player shows for a time.
    return formatDuration ((double) lengthInSamples / sampleRate);
}

juce::String NewFileFacts::channelsText (int channels)
{
    if (channels == 1) return "1(mono)";
    if (channels == 2) return "2(stereo)";
    return juce::String (channels);
}

juce::String NewFileFacts::bitDepthText (int bits)
{
    return juce::String (bits) + " bits";
}

juce::String NewFileFacts::sampleRateText (double sampleRate)
{
    return juce::String (sampleRate) + " Hz";
}

juce::String NewFileFacts::typeWithReader (const juce::String& extension, const juce::String& formatName)
{
    // Only the all-lower and all-upper spellings get the fixed MP3 name. Any other type is "Audio
    // " plus the reader's format name, so "WAV file" gives "Audio WAV file".
    if (extension == ".mp3" || extension == ".MP3")
        return "Audio MP3 File";

    return "Audio " + formatName;
}

bool NewFileFacts::isReaderType (const juce::String& name)
{
    static const juce::StringArray types { "Audio WAV file", "Audio AIFF file", "Audio FLAC file", "Audio Ogg-Vorbis file",
                                           "Audio MP3 File", "Audio MP3 file", "audio Unknown Format" };
    return types.contains (name, true);
}

juce::String NewFileFacts::typeWithoutReader (const juce::String& extension,
                                              const juce::OwnedArray<juce::StringArray>& extensionSets)
{
    // With no sets at all, the type is a blank followed by the extension, dot included.
    if (extensionSets.isEmpty())
        return " " + extension;

    auto bare = extension.substring (1);
    juce::String type;

    if (bare.isEmpty())
        return type;

    // Whole items only: "wa" is not "wav".
    for (auto* set : extensionSets)
    {
        auto items = juce::StringArray::fromTokens ((*set)[2], ",", {});

        if (items.contains (bare, true))
            type = (*set)[1] == "Audio" ? juce::String ("audio Unknown Format") : (*set)[1];
    }

    return type;
}

juce::StringArray NewFileFacts::read (const juce::String& path, juce::AudioFormatManager& formats,
                                      const juce::OwnedArray<juce::StringArray>& extensionSets, juce::Time now)
{
    auto fullPath = fullPathOf (path);
    auto extension = extensionOf (fullPath);
    juce::File file (fullPath);

    juce::String type, duration, channels, bits, rate;

    if (auto reader = AudioFileReader::open (file, formats))
    {
        bits = bitDepthText ((int) reader->bitsPerSample);
        rate = sampleRateText (reader->sampleRate);
        channels = channelsText ((int) reader->numChannels);
        duration = durationText (reader->lengthInSamples, reader->sampleRate);
        type = typeWithReader (extension, reader->getFormatName());
    }
    else
    {
        type = typeWithoutReader (extension, extensionSets);
    }

    // An empty path gives size 0 without asking the file system.
    return { fileNameOf (fullPath), fullPath, fileSizeText (fullPath.isNotEmpty() ? file.getSize() : 0), type,
             additionTimeText (now), duration, channels, bits, rate };
}
