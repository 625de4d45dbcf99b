#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "core/PreviewKeyboardBridge.h"

using testsupport::renderBlock;

namespace
{
    struct PreviewEngine : ::testing::Test
    {
        // A processor playing a sine file of the given length at the given host rate.
        void load (double hostRate, double seconds)
        {
            p->prepareToPlay (hostRate, 512);
            p->loadPreviewFile (testsupport::writeSineWav (folder.file ("tone.wav"), seconds));
        }

        testsupport::ReadyCatalogue catalogue;
        testsupport::TempFolder folder;
        std::unique_ptr<SablecordAudioProcessor> p = catalogue.makeProcessor();
    };
}

TEST_F (PreviewEngine, OnScreenKeysCountLikeHostNotesAndHostNotesShowOnTheKeys)
{
    load (44100.0, 1.0);
    p->playerHandlesLoopEnd = 1;

    // A key clicked on screen plays the file like a host note.
    p->keyboardState.noteOn (1, 72, 0.8f);
    renderBlock (*p);
    EXPECT_EQ (p->currentNote.load(), 72);
    EXPECT_DOUBLE_EQ (p->speedRatio.load(), 2.0);
    EXPECT_TRUE (p->transportSource.isPlaying());
    EXPECT_GT (renderBlock (*p), 0.1f);

    // Its release stops, and the keys are reset once the message thread catches up.
    p->keyboardState.noteOff (1, 72, 0.0f);
    renderBlock (*p);
    EXPECT_FALSE (p->transportSource.isPlaying());
    EXPECT_EQ (renderBlock (*p), 0.0f);

    renderBlock (*p, { juce::MidiMessage::noteOn (3, 65, (juce::uint8) 90) });
    p->previewKeys->applyPending();
    EXPECT_TRUE (p->keyboardState.isNoteOn (3, 65));
    EXPECT_EQ (p->currentNote.load(), 65);

    renderBlock (*p, { juce::MidiMessage::noteOff (3, 65) });
    p->previewKeys->applyPending();
    EXPECT_FALSE (p->keyboardState.isNoteOnForChannels (0xffff, 65));

    // Keys shown for host notes are not played back as on-screen notes.
    EXPECT_EQ (renderBlock (*p), 0.0f);
    EXPECT_FALSE (p->transportSource.isPlaying());
}

TEST_F (PreviewEngine, NoteOffReturnsToWhereTheLastNoteStartedAndReleaseKeepsTheFile)
{
    load (48000.0, 1.0);
    p->loopStart = 0.3;
    p->loopEnd = 0.6;

    renderBlock (*p, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

    for (int i = 0; i < 20; ++i)
        renderBlock (*p);

    const auto position = p->transportSource.getCurrentPosition();
    EXPECT_GE (position, 0.3);
    EXPECT_LT (position, 0.6 + 512 / 48000.0);

    renderBlock (*p, { juce::MidiMessage::noteOff (1, 60) });
    EXPECT_NEAR (p->transportSource.getCurrentPosition(), 0.3, 1e-4);
    EXPECT_EQ (p->currentNote.load(), p->rootKey.load());
    EXPECT_TRUE (p->midiControlsTransport);

    p->releaseResources();
    EXPECT_TRUE (p->transportSource.hasSource());

    // Without a reader nothing changes the last rate, and notes find nothing to play.
    p->loadPreviewFile (folder.file ("missing.wav"));
    EXPECT_EQ (p->previewFileSampleRate.load(), 44100.0);
    EXPECT_EQ (renderBlock (*p, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }), 0.0f);
    EXPECT_FALSE (p->transportSource.isPlaying());
}

TEST_F (PreviewEngine, ANoteRestartingFarBehindThePlayPositionStartsWithAudio)
{
    load (44100.0, 10.0);
    p->loopStart = 0.0;
    p->loopEnd = 0.0; // the whole file

    // A sample of this length is read whole in the background and kept.
    ASSERT_TRUE (p->transportSource.waitUntilBuffered (10 * 44100, 10000));

    renderBlock (*p, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

    // Bounded: a transport that stopped moving fails here instead of hanging.
    for (int block = 0; block < 2000 && p->transportSource.getCurrentPosition() < 8.0; ++block)
        renderBlock (*p);

    ASSERT_GE (p->transportSource.getCurrentPosition(), 8.0);

    // A new note goes back to the loop start, eight seconds behind: its first block sounds.
    EXPECT_GT (renderBlock (*p, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }), 0.1f);
}

// 16-bit samples in a file whose header says 32-bit float: read as floats, pairs of them make
// NaN, infinities and values up to 3.4e38. Notes at the file's pitch and transposed send the
// host only finite samples within full scale.
TEST_F (PreviewEngine, AFileOfBrokenFloatsReachesTheHostFiniteAndWithinFullScale)
{
    juce::MemoryOutputStream data;
    int nonFinite = 0;

    for (int i = 0; i < 44100; ++i)
    {
        const auto low = (juce::int16) (32767.0 * std::sin (i * 0.013));
        const auto high = (juce::int16) (32767.0 * std::sin (i * 0.031 + 1.0));
        data.writeShort (low);
        data.writeShort (high);

        const auto bits = (juce::uint32) (juce::uint16) low | ((juce::uint32) (juce::uint16) high << 16);
        nonFinite += (bits & 0x7f800000u) == 0x7f800000u ? 1 : 0;
    }

    ASSERT_GT (nonFinite, 100);

    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt (36 + (int) data.getDataSize());
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (3);          // IEEE float
    wav.writeShort (1);
    wav.writeInt (44100);
    wav.writeInt (44100 * 4);
    wav.writeShort (4);
    wav.writeShort (32);
    wav.write ("data", 4);
    wav.writeInt ((int) data.getDataSize());
    wav << data.getMemoryBlock();

    const auto file = folder.file ("broken-float.wav");
    ASSERT_TRUE (file.replaceWithData (wav.getData(), wav.getDataSize()));

    p->prepareToPlay (44100.0, 512);
    p->loadPreviewFile (file);
    ASSERT_TRUE (p->transportSource.hasSource());
    p->loopStart = 0.0;
    p->loopEnd = 0.0;

    // Read whole in the background first, so every note has the file's samples to send.
    ASSERT_TRUE (p->transportSource.waitUntilBuffered (44100, 10000));

    for (int note : { 60, 67, 41 })
    {
        SCOPED_TRACE (note);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        int outOfBounds = 0, audible = 0;

        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            p->processBlock (buffer, midi);
            midi.clear();

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto s = buffer.getSample (ch, i);
                    outOfBounds += std::isfinite (s) && std::abs (s) <= 1.0f ? 0 : 1;
                    audible += s != 0.0f ? 1 : 0;
                }
            }
        }

        EXPECT_EQ (outOfBounds, 0);
        EXPECT_GT (audible, 1000);
    }
}
