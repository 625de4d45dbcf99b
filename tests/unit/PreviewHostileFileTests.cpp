/*
 * Feeds malformed, odd and randomly mutated audio files through every path the preview touches,
 * and checks the facts read, the stored row, the rendered samples and the waveform. SetUp builds a
 * processor with a player component attached. Helpers write fixture bytes into a temporary folder,
 * read what NewFileFacts gives and what the catalogue stores, render MIDI-driven blocks through
 * processBlock, and wait for the waveform before painting it. Framework readers are also run
 * directly on crafted WAV, AIFF and chained Ogg streams. Reads that might never return run under
 * std::async with a ten-second bound, so a stuck reader becomes a failure instead of a hung run.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/HostileAudioFiles.h"
#include "headless/AudioFixtures.h"
#include "core/PluginProcessor.h"
#include "core/AudioFileReader.h"
#include "catalogue/NewFileFacts.h"
#include "catalogue/SqlDatabase.h"
#include "mainwindow/PreviewPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <future>
#include <random>

using namespace std::chrono_literals;

namespace
{
    // What the preview may send to the host, whatever the file holds.
    constexpr float fullScale = 1.0f;

    // Runs the message loop for the given milliseconds so that messages posted to the message
    // thread are handled between checks.
    void pump (int ms = 10)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // Copies a fixture's bytes into a MemoryBlock, the form MemoryInputStream takes when it keeps
    // its own copy, which is the true passed alongside it below.
    juce::MemoryBlock bytesOf (const hostilefiles::Bytes& bytes) { return { bytes.data(), bytes.size() }; }

    struct PreviewHostileFiles : ::testing::Test
    {
        // Prepares the processor for 44.1 kHz in 512-sample blocks, the block size play() renders,
        // and gives it a player that shares its format manager and transport; the 600 by 100 size
        // gives the player bounds to lay out and paint.
        void SetUp() override
        {
            p = catalogue.makeProcessor();
            p->prepareToPlay (44100.0, 512);
            p->thumbnailComp = std::make_unique<myThumbnailComp> (p->formatManager, p->transportSource, p.get());
            player().setSize (600, 100);
        }

        // Drops the player while the processor it points to is still alive; the members are
        // destroyed afterwards in reverse order, with the processor first.
        void TearDown() override
        {
            p->thumbnailComp.reset();
        }

        myThumbnailComp& player() { return *p->thumbnailComp; }

        // Writes the bytes under the given name in the temporary folder, replacing any earlier
        // file; a failed write is recorded, but the file is still returned so the test goes on.
        juce::File write (const juce::String& name, const hostilefiles::Bytes& bytes)
        {
            auto file = folder.file (name);
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            return file;
        }

        // Encodes 22050 frames of 16-bit stereo FLAC, half a second at 44.1 kHz, and returns the
        // encoded bytes as a seed; valid.flac is overwritten on each call.
        hostilefiles::Bytes validFlac()
        {
            juce::FlacAudioFormat flac;
            const auto file = folder.file ("valid.flac");
            EXPECT_TRUE (audiofixtures::write (flac, file, 44100, 2, 16, 22050));
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            return { static_cast<const char*> (data.getData()), data.getSize() };
        }

        // Does the same for Ogg Vorbis at the given rate, channel count and length; all calls
        // share valid.ogg, so each result is read back before the next call writes over it.
        hostilefiles::Bytes validOgg (double rate, int channels, int frames)
        {
            juce::OggVorbisAudioFormat ogg;
            const auto file = folder.file ("valid.ogg");
            EXPECT_TRUE (audiofixtures::write (ogg, file, rate, channels, 16, frames, 4));
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            return { static_cast<const char*> (data.getData()), data.getSize() };
        }

        // Opens its own connection on every call; when no row matches, it returns an empty array,
        // so the size checks below fail instead of indexing out of range.
        juce::StringArray rowFor (const juce::File& file)
        {
            SqlConnection db (catalogue.databaseFile().getFullPathName());
            SqlStatement query (db, "SELECT * FROM mainTable WHERE full_path=?");
            query.bind (1, file.getFullPathName());
            return query.next() ? query.row() : juce::StringArray();
        }

        // Renders blocks after a note: returns the peak, and fails on a sample that is not
        // finite or beyond full scale.
        float play (int note, int numBlocks)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            float peak = 0.0f;

            for (int b = 0; b < numBlocks; ++b)
            {
                juce::MidiBuffer midi;

                // Only the first block carries the note-on, so the later blocks render the note as
                // it goes on sounding.
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

                p->processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                {
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                    {
                        const auto s = buffer.getSample (c, i);

                        // Written as a negation so that a NaN fails: every comparison with NaN is
                        // false, so a NaN would slip past a plain abs(s) > fullScale test.
                        if (! (std::isfinite (s) && std::abs (s) <= fullScale))
                        {
                            ADD_FAILURE() << "sample " << s << " after note " << note;
                            // Stops at the first bad sample, so a broken file reports one failure
                            // instead of one per sample.
                            return peak;
                        }

                        if (std::isfinite (s))
                            peak = juce::jmax (peak, std::abs (s));
                    }
                }
            }

            // One more block carries the note-off, so the note does not carry over into the next
            // call.
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            p->processBlock (buffer, off);
            return peak;
        }

        // Shows the file in the player, lets the waveform read it (bounded) and paints it whole
        // and zoomed in, where the levels are read on the message thread.
        void showWaveform (const juce::File& file, int maxWaitMs = 20000)
        {
            // The last argument is the duration text the player shows; the length checked below
            // comes from reading the file.
            player().loadFile (file, true, "00:00.000");
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) maxWaitMs;

            // A file with no length never loads, so it is not waited for; otherwise the loop pumps
            // in 5 ms steps until the waveform is read or the deadline passes.
            while (player().waveform.getTotalLength() > 0.0 && ! player().waveform.isFullyLoaded()
                   && juce::Time::getMillisecondCounter() < deadline)
                pump (5);

            const auto length = player().waveform.getTotalLength();
            player().setRange ({ 0.0, length });
            player().createComponentSnapshot (player().getLocalBounds());

            // Zoomed in at the start and in the middle: the reader seeks.
            for (auto start : { 0.0, 0.37 * length })
            {
                // Each window is a thousandth of the file: for a 2 s file, 0 to 0.002 s, then 0.74
                // to 0.742 s.
                player().setRange ({ start, start + length / 1000.0 });
                player().createComponentSnapshot (player().getLocalBounds());
            }
        }

        // The members are destroyed in reverse order, so the processor goes before the temporary
        // folder and the catalogue that made it.
        testsupport::ReadyCatalogue catalogue;
        testsupport::TempFolder folder;
        std::unique_ptr<SablecordAudioProcessor> p;
    };
}

TEST_F (PreviewHostileFiles, EachKindIsAddedPlayedAndDrawnWithTheFactsItHolds)
{
    // The FLAC seed lets hostilefiles::all build its cases around one real encoded stream.
    auto fixtures = hostilefiles::all (validFlac());

    // The Ogg cases get two seeds: one of 44.1 kHz stereo, and one of 8 kHz mono that is 2000
    // frames long.
    for (auto& ogg : hostilefiles::ogg (validOgg (44100, 2, 22050), validOgg (8000, 1, 2000)))
        fixtures.push_back (ogg);

    for (auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.name);
        const auto file = write (fixture.fileName, fixture.bytes);
        // A fixture with an empty expected rate is one that no reader decodes; the checks below
        // then expect nothing to play or draw.
        const bool readable = fixture.rate.size() > 0;
        const juce::String duration (fixture.duration), channels (fixture.channels), bits (fixture.bits), rate (fixture.rate);

        // The facts of every add path.
        const auto facts = NewFileFacts::read (file.getFullPathName(), p->formatManager, {}, juce::Time());
        // Facts 5 to 8 hold the duration, channel count, bit depth and rate as text, and are
        // compared with the fixture's expected strings.
        EXPECT_EQ (facts[5], duration);
        EXPECT_EQ (facts[6], channels);
        EXPECT_EQ (facts[7], bits);
        EXPECT_EQ (facts[8], rate);

        // The add itself stores them.
        ASSERT_TRUE (p->addFileToDatabase ({ file.getFullPathName() }));
        // The stored row runs one column ahead of the facts: columns 6 to 9 of its 11 hold the
        // same four values.
        const auto row = rowFor (file);
        ASSERT_EQ (row.size(), 11);
        EXPECT_EQ (row[6], duration);
        EXPECT_EQ (row[7], channels);
        EXPECT_EQ (row[8], bits);
        EXPECT_EQ (row[9], rate);

        // The preview plays it at the file's pitch and transposed, or has nothing to play.
        p->loadPreviewFile (file);
        // The transport has a source only when a reader opened the file.
        EXPECT_EQ (p->transportSource.hasSource(), readable);

        // From the start and from a loop start in the middle, where the reader seeks.
        for (auto start : { 0.0, 0.37 * p->transportSource.getLengthInSeconds() })
        {
            // For an unreadable file the length is 0, so both passes start at 0.
            p->loopStart = start;

            // 84 lies above 60 and 31 below it, so the preview plays each file both higher and
            // lower than the note at 60.
            for (int note : { 60, 84, 31 })
                play (note, 6);
        }

        showWaveform (file);
        // A readable file whose duration is zero draws no waveform either.
        EXPECT_EQ (player().waveform.getTotalLength() > 0.0, readable && duration != "00:00.000");

        if (readable)
        {
            // The waveform and the transport must agree on the length to within a nanosecond.
            EXPECT_NEAR (player().waveform.getTotalLength(), p->transportSource.getLengthInSeconds(), 1e-9);
        }

        // Cleared so that the next fixture starts from an empty player.
        player().clear();
    }
}

TEST_F (PreviewHostileFiles, APathThatBecameAFifoGetsARowWithoutAudioFacts)
{
    // The FIFO has a .wav name, so the add treats it as a candidate audio file.
    const auto fifo = folder.file ("became-a-fifo.wav");
    // mkfifo returns 0 on success; mode 0600 gives only the owner read and write access.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A blocked add is let go by opening the FIFO's other end, so the test can fail.
    auto added = std::async (std::launch::async, [&] { return p->addFileToDatabase ({ fifo.getFullPathName() }); });

    // If the add has not returned within ten seconds, the write end is opened and closed at once,
    // so that a read blocked in open can return and get() below does not hang.
    if (added.wait_for (10s) != std::future_status::ready)
    {
        ADD_FAILURE() << "the FIFO was opened";
        ::close (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
    }

    // The add still succeeds and leaves a row for the path.
    EXPECT_TRUE (added.get());
    const auto row = rowFor (fifo);
    ASSERT_EQ (row.size(), 11);

    // Columns 6 to 9, the audio facts, stay empty.
    for (int column : { 6, 7, 8, 9 })
        EXPECT_EQ (row[column], "") << column;

    // The application's reader also refuses the FIFO.
    EXPECT_EQ (AudioFileReader::open (fifo, p->formatManager), nullptr);
}

TEST_F (PreviewHostileFiles, TheWaveformReadsAFileOnlyWithTheReaderOfItsType)
{
    // A 64-bit float WAV, which no reader here decodes, whose data happen to hold MP3 frames.
    const auto mp3 = folder.file ("frames.mp3");
    // The MP3 bytes become the payload of the WAV's data chunk.
    ASSERT_TRUE (audiofixtures::writeMp3 (mp3));
    juce::MemoryBlock frames;
    ASSERT_TRUE (mp3.loadFileAsData (frames));

    using namespace hostilefiles;
    // Read in the WAV fmt field order, 3 is the IEEE float tag, with 2 channels at 44100 Hz;
    // 44100*16 and 16 are the byte rate and block align of two 8-byte samples, and 64 is the bits
    // per sample.
    const auto file = write ("double.wav", wav (fmt (3, 2, 44100, 44100 * 16, 16, 64)
                                                + riffChunk ("data", Bytes (static_cast<const char*> (frames.getData()), frames.getSize()))));

    const auto facts = NewFileFacts::read (file.getFullPathName(), p->formatManager, {}, juce::Time());
    // An empty rate means that no reader took the file.
    EXPECT_EQ (facts[8], "");

    p->loadPreviewFile (file);
    // The empty transport shows the preview did not fall back to a reader that would decode the
    // MP3 frames in the data.
    EXPECT_FALSE (p->transportSource.hasSource());

    showWaveform (file);
    // The waveform stays empty as well.
    EXPECT_EQ (player().waveform.getTotalLength(), 0.0);
}

TEST_F (PreviewHostileFiles, FrameworkReadersOfFramesLargerThanTheirBufferEnd)
{
    using namespace hostilefiles;
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;

    // Each case hands crafted header and data bytes straight to a framework reader, without going
    // through the application's reader.
    const std::pair<juce::AudioFormat*, Bytes> cases[] = {
        { &wavFormat, wav (pcmFmt (2881, 44100, 16) + riffChunk ("data", pcm16 (2881, 3))) },
        { &aiffFormat, aiff (comm (2, 4, 29712) + ssnd (Bytes (4 * 2 * 3714, '\x11'))) },
    };

    for (auto& [format, bytes] : cases)
    {
        SCOPED_TRACE (format->getFormatName());
        std::unique_ptr<juce::AudioFormatReader> reader (
            format->createReaderFor (new juce::MemoryInputStream (bytesOf (bytes), true), true));
        // The header must be accepted, since the test is about what the reader does when it reads.
        ASSERT_NE (reader, nullptr);

        // Reads three frames into a 2-channel buffer on another thread, so a reader that loops
        // forever is caught by the timeout.
        auto read = std::async (std::launch::async, [&reader]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            return reader->read (&buffer, 0, 3, 0, true, true);
        });

        // A reader stuck in its loop cannot be stopped: leave it to the process's end.
        if (read.wait_for (10s) != std::future_status::ready)
        {
            ADD_FAILURE() << "the read never ends";
            // A future from std::async blocks in its destructor until its task ends, so it is
            // moved into a heap object that is never freed; the reader is released too, because
            // the stuck thread still uses it.
            new std::future<bool> (std::move (read));
            reader.release();
            // The remaining cases are skipped once a thread has been left running.
            return;
        }

        EXPECT_TRUE (read.get());
    }
}

TEST_F (PreviewHostileFiles, TheFrameworkOggReaderGivesTheChannelsALinkLacksAsSilence)
{
    const auto stereo = validOgg (44100, 2, 22050);
    // Appending two complete Ogg streams makes a chained file: a stereo link, then a mono link,
    // each 22050 frames long.
    const auto chained = stereo + validOgg (44100, 1, 22050);

    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatReader> reader (
        ogg.createReaderFor (new juce::MemoryInputStream (bytesOf (chained), true), true));
    ASSERT_NE (reader, nullptr);
    // The reader reports the first link's two channels and the two links' combined length, 22050 +
    // 22050 = 44100.
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, 44100);

    juce::AudioBuffer<float> buffer (2, 44100);
    ASSERT_TRUE (reader->read (&buffer, 0, 44100, 0, true, true));

    // The first link fills both channels, the mono link only the first.
    EXPECT_GT (buffer.getMagnitude (0, 0, 22050), 0.01f);
    EXPECT_GT (buffer.getMagnitude (1, 0, 22050), 0.01f);
    // The checks after the join skip its first 4096 samples and cover the rest of the mono link;
    // the right channel there must be exactly zero.
    EXPECT_GT (buffer.getMagnitude (0, 22050 + 4096, 22050 - 4096), 0.01f);
    EXPECT_EQ (buffer.getMagnitude (1, 22050 + 4096, 22050 - 4096), 0.0f);
}

TEST_F (PreviewHostileFiles, SeededMutantsOfEveryFormatAreReadSafely)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::WavAudioFormat wav;

    // made records whether each source was written; it is asserted inside the loop, so a failed
    // encoder is reported under its source name.
    struct Source { const char* name; juce::File file; bool made; };
    Source sources[] = {
        { "wav", folder.file ("source.wav"), audiofixtures::write (wav, folder.file ("source.wav"), 44100, 2, 16, 8820) },
        { "float wav", folder.file ("float.wav"), audiofixtures::write (wav, folder.file ("float.wav"), 44100, 2, 32, 8820) },
        { "aiff", folder.file ("source.aif"), audiofixtures::write (aiff, folder.file ("source.aif"), 44100, 2, 16, 8820) },
        { "flac", folder.file ("source.flac"), audiofixtures::write (flac, folder.file ("source.flac"), 44100, 2, 16, 8820) },
        { "ogg", folder.file ("source.ogg"), audiofixtures::write (ogg, folder.file ("source.ogg"), 44100, 2, 16, 8820, 4) },
        { "mp3", folder.file ("source.mp3"), audiofixtures::writeMp3 (folder.file ("source.mp3")) },
    };

    // 200 mutants per source make 50 of each of the four kinds, which are picked by m % 4.
    constexpr int mutantsPerFormat = 200;
    // A fixed seed builds the same mutants on every run, so a failure named by source and mutant
    // number can be replayed.
    std::mt19937 random (20261213);
    // Boundary values of a 32-bit field, written over header bytes by the extreme-value kind.
    const juce::uint32 extremes[] = { 0, 0xffffffffu, 0x7fffffffu, 0x80000000u, 0xfffffff0u, 1 };

    for (auto& source : sources)
    {
        SCOPED_TRACE (source.name);
        ASSERT_TRUE (source.made);
        juce::MemoryBlock original;
        ASSERT_TRUE (source.file.loadFileAsData (original));
        const auto size = (int) original.getSize();
        const bool isOgg = source.file.hasFileExtension ("ogg");
        const hostilefiles::Bytes originalBytes (static_cast<const char*> (original.getData()), original.getSize());

        // Ogg pages carry checksums that a decoder checks: most Ogg mutants change the three
        // header pages and get their checksums made right again.
        const int headerEnd = isOgg ? (int) hostilefiles::oggHeaderPagesEnd (originalBytes) : 128;
        // Outside Ogg, the first 128 bytes stand for the header.
        ASSERT_GT (headerEnd, 0);

        for (int m = 0; m < mutantsPerFormat; ++m)
        {
            auto mutant = original;
            auto* bytes = static_cast<unsigned char*> (mutant.getData());
            // Returns a value from 0 to limit-1; the limit is raised to at least 1 so the modulo
            // never divides by zero.
            auto at = [&random] (int limit) { return (int) (random() % (juce::uint32) juce::jmax (1, limit)); };

            switch (m % 4)
            {
                // 1 to 3 bytes in the header range each get a random value, which may happen to
                // equal the old one.
                case 0: // a few bytes of the header
                    for (int n = 1 + at (3); --n >= 0;)
                        bytes[at (juce::jmin (size, headerEnd))] = (unsigned char) random();
                    break;
                // 1 to 4 bytes, anywhere in the file.
                case 1: // a few bytes anywhere
                    for (int n = 1 + at (4); --n >= 0;)
                        bytes[at (size)] = (unsigned char) random();
                    break;
                case 2: // a header field set to an extreme
                {
                    // The range is cut by four so the 32-bit write stays inside it: outside Ogg,
                    // min(size, 96) - 4 = 92 gives offsets 0 to 91, and the last byte written is
                    // at most 94.
                    const auto offset = at (juce::jmin (size, isOgg ? headerEnd : 96) - 4);
                    const auto value = extremes[at ((int) std::size (extremes))];
                    std::memcpy (bytes + offset, &value, 4);
                    break;
                }
                default: // truncated, after a changed byte
                    // XOR with a value from 1 to 255 always changes the byte, and the new size
                    // from at(size) is 0 to size-1, so the file is always cut short.
                    bytes[at (juce::jmin (size, isOgg ? headerEnd : 64))] ^= (unsigned char) (1 + at (255));
                    mutant.setSize ((size_t) at (size));
                    break;
            }

            // Checksums are recomputed after every kind of change, so the decoder gets past its
            // page checks to the changed content.
            if (isOgg)
            {
                const auto checked = hostilefiles::withOggChecksums ({ static_cast<const char*> (mutant.getData()), mutant.getSize() });
                mutant.replaceAll (checked.data(), checked.size());
            }

            SCOPED_TRACE ("mutant " + std::to_string (m));
            // All mutants of a source share one name, overwritten each time, and keep the source's
            // extension.
            const auto file = folder.file (juce::String ("mutant") + source.file.getFileExtension());
            ASSERT_TRUE (file.replaceWithData (mutant.getData(), mutant.getSize()));

            const auto facts = NewFileFacts::read (file.getFullPathName(), p->formatManager, {}, juce::Time());

            // When a reader took the mutant, its duration text must carry no exponent or sign, and
            // its channel count must lie between 1 and AudioFileReader::maxChannels.
            if (facts[8].isNotEmpty())
            {
                EXPECT_FALSE (facts[5].containsAnyOf ("e-+")) << facts[5];
                EXPECT_GE (facts[6].getIntValue(), 1) << facts[6];
                EXPECT_LE (facts[6].getIntValue(), (int) AudioFileReader::maxChannels) << facts[6];
            }

            // Every mutant, read or not, also goes through the preview at two pitches and through
            // the waveform, with the waveform wait cut to 2 s.
            p->loadPreviewFile (file);
            play (60, 2);
            play (96, 2);
            showWaveform (file, 2000);
            player().clear();
        }
    }
}
