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
