/*
 * Drives the preview player component and its processor together: loading and clearing files,
 * transport buttons, MIDI notes, the end-of-file timer, volume and root note, state restore from
 * another thread, painting and hover. Each test builds its own PlayerFixture, a processor prepared
 * at 44.1 kHz with the player attached. Tests step it by clicking buttons, pumping the message
 * loop, rendering blocks and calling timerCallback directly, so timer-driven changes are checked
 * at known points. Test audio is sine WAVs written into a temporary folder.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "mainwindow/PreviewPlayer.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/StatusTooltip.h"
#include "headless/AudioFixtures.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    void pump (int ms = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // triggerClick delivers the click through the message queue, so the pump lets it take effect
    // before the checks.
    void click (juce::Button& b)
    {
        b.triggerClick();
        pump();
    }

    // A plain struct rather than a gtest fixture, so a test can build several, as the
    // replaced-file test does once per case.
    struct PlayerFixture
    {
        PlayerFixture()
        {
            p = catalogue.makeProcessor();
            p->prepareToPlay (44100.0, 512);
            p->thumbnailComp = std::make_unique<myThumbnailComp> (p->formatManager, p->transportSource, p.get());
            player().setSize (600, 100);
        }

        myThumbnailComp& player() { return *p->thumbnailComp; }

        // The processor loads the preview first, then the player shows the file with the given
        // duration text.
        void show (const juce::File& file, const juce::String& duration = "00:02.000")
        {
            p->loadPreviewFile (file);
            player().loadFile (file, true, duration);
        }

        void block (std::initializer_list<juce::MidiMessage> messages = {})
        {
            testsupport::renderBlock (*p, messages);
        }

        testsupport::ReadyCatalogue catalogue;
        testsupport::TempFolder folder;
        std::unique_ptr<SablecordAudioProcessor> p;
    };
}

TEST (PreviewPlayer, ShowsAFileKeepingTheFirstLoopRegionThenResetsIt)
{
    PlayerFixture f;
    auto& player = f.player();
    const auto file = testsupport::writeSineWav (f.folder.file ("sine.wav"), 2.0);

    // A fresh player has its timer off and Stop lit, with C3 in the root note box.
    EXPECT_FALSE (player.isTimerRunning());
    EXPECT_TRUE (player.stopButton->getToggleState());
    EXPECT_EQ (player.rootNoteBox.comboBox.getText(), "C3");
    EXPECT_EQ (player.rootNoteBox.comboBox.getName(), "name_RootCombo");
    ASSERT_NE (f.p->keyboardToggleButton, nullptr);
    EXPECT_EQ (f.p->keyboardToggleButton->getParentComponent(), &player);
    EXPECT_EQ (f.p->keyboardToggleButton->getTooltip(), "Show/Hide keyboard");

    // The first file after start keeps the (restored) region; an end of 0 becomes the length.
    f.p->loopStart = 0.5;
    f.show (file);

    EXPECT_EQ (f.p->currentFileInThumb, file.getFullPathName());
    EXPECT_EQ (f.p->currentFileDuration, "00:02.000");
    EXPECT_EQ (openPreviewFilesByInstance()[f.p->instanceId], file.getFullPathName());
    EXPECT_EQ (player.fileNameLabel.getText(), "sine.wav");
    EXPECT_EQ (player.fileNameLabel.getTooltip(), "Fullpath: " + file.getFullPathName());
    EXPECT_EQ (player.durationLabel.getTooltip(), "Duration: 00:02.000");
    EXPECT_NEAR (player.fileLength, 2.0, 1e-9);
    // The start of 0.5 survives the first load, and the end of 0 is replaced by the 2 s length.
    EXPECT_EQ (f.p->loopStart.load(), 0.5);
    EXPECT_NEAR (f.p->loopEnd.load(), 2.0, 1e-9);
    EXPECT_NEAR (f.p->transportSource.getCurrentPosition(), 0.5, 1e-4);
    // The first load uses up keepLoopOnNextLoad, which is why the second show resets the region.
    EXPECT_FALSE (f.p->keepLoopOnNextLoad);
    EXPECT_TRUE (player.isTimerRunning());
    EXPECT_FALSE (f.p->transportSource.isPlaying()) << "Stop is on: a new file waits";

    // The next file resets the region.
    f.show (file);
    // The second load puts the loop start back to 0 and deselects.
    EXPECT_EQ (f.p->loopStart.load(), 0.0);
    EXPECT_FALSE (f.p->isSelected);

    // A folder or a load flag of false changes nothing.
    player.loadFile (f.folder.folder, true, "x");
    player.loadFile (file, false, "x");
    // The duration text is unchanged, so neither call loaded anything.
    EXPECT_EQ (f.p->currentFileDuration, "00:02.000");

    // clear empties the label, drops the transport's source and zeroes the loop end, while the
    // timer keeps running.
    player.clear();
    EXPECT_TRUE (player.fileNameLabel.getText().isEmpty());
    EXPECT_FALSE (f.p->transportSource.hasSource());
    EXPECT_EQ (f.p->loopEnd.load(), 0.0);
    EXPECT_TRUE (player.isTimerRunning());
    // Painting with no file hides the play cursor.
    auto snapshot = player.createComponentSnapshot (player.getLocalBounds());
    EXPECT_FALSE (player.playCursor.isVisible());
}

TEST (PreviewPlayer, ButtonsAndMidiNotesHandTheTransportToEachOther)
{
    PlayerFixture f;
    auto& player = f.player();
    const auto file = testsupport::writeSineWav (f.folder.file ("sine.wav"), 2.0);
    f.show (file);
    // The loop start is set after the show, so the load does not reset it.
    f.p->loopStart = 0.25;

    click (*player.playButton);
    EXPECT_TRUE (player.playButton->getToggleState());
    EXPECT_FALSE (player.stopButton->getToggleState());
    EXPECT_TRUE (f.p->transportSource.isPlaying());
    EXPECT_NEAR (f.p->transportSource.getCurrentPosition(), 0.25, 1e-4);
    EXPECT_TRUE (f.p->playAtFilePitch);
    EXPECT_FALSE (f.p->midiControlsTransport);

    // A note takes over at its pitch; Stop lights at the next tick.
    f.block ({ juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100) });
    EXPECT_TRUE (f.p->midiControlsTransport);
    EXPECT_FALSE (f.p->playAtFilePitch);
    EXPECT_EQ (f.p->playerHandlesLoopEnd.load(), 0);
    // C3 is note 60, since 84 shows as C5 below, and 72 is an octave above it: 2^((72-60)/12) =
    // 2.0.
    EXPECT_DOUBLE_EQ (f.p->speedRatio.load(), 2.0);
    EXPECT_EQ (f.p->currentNote.load(), 72);
    // The buttons follow the transport only on a timer tick, so the tick is called directly.
    player.timerCallback();
    EXPECT_TRUE (player.stopButton->getToggleState());
    EXPECT_FALSE (player.playButton->getToggleState());

    // Play takes it back at the file's pitch from the loop start.
    click (*player.playButton);
    EXPECT_TRUE (f.p->playAtFilePitch);
    EXPECT_FALSE (f.p->midiControlsTransport);
    EXPECT_DOUBLE_EQ (f.p->speedRatio.load(), 1.0);
    EXPECT_EQ (f.p->playerHandlesLoopEnd.load(), 0) << "only a note-off or a load gives the loop end back";
    EXPECT_NEAR (f.p->transportSource.getCurrentPosition(), 0.25, 1e-4);

    // Pause then Play resumes; Pause, Stop, Play starts at the loop start.
    f.p->transportSource.setPosition (1.0);
    click (*player.pauseButton);
    EXPECT_FALSE (f.p->transportSource.isPlaying());
    EXPECT_TRUE (player.resumeFromPause);
    click (*player.playButton);
    EXPECT_NEAR (f.p->transportSource.getCurrentPosition(), 1.0, 1e-4);
    click (*player.pauseButton);
    // Stop after Pause clears the resume flag and moves back to 0.25.
    click (*player.stopButton);
    EXPECT_FALSE (player.resumeFromPause);
    EXPECT_NEAR (f.p->transportSource.getCurrentPosition(), 0.25, 1e-4);

    // Note-off: the loop end goes back to the player.
    f.block ({ juce::MidiMessage::noteOff (1, 72) });
    // The note-off also sets the current note back to the root, 60.
    EXPECT_EQ (f.p->playerHandlesLoopEnd.load(), 1);
    EXPECT_EQ (f.p->currentNote.load(), 60);

    // The flags are compared with their starting values, so the test holds whichever way they
    // start.
    const bool loop = f.p->isLoop, lock = f.p->lockCurrentFile;
    click (*player.loopButton);
    click (*player.lockButton);
    EXPECT_NE (f.p->isLoop, loop);
    EXPECT_NE (f.p->lockCurrentFile, lock);
    // setToggleState without a notification moves only the button.
    player.lockButton->setToggleState (! player.lockButton->getToggleState(), juce::dontSendNotification);
    EXPECT_NE (f.p->lockCurrentFile, lock) << "a silent switch leaves the flag to its caller";
}

TEST (PreviewPlayer, TheTimerLoopsOrStopsAtTheEnd)
{
    PlayerFixture f;
    auto& player = f.player();
    f.show (testsupport::writeSineWav (f.folder.file ("sine.wav"), 1.0));

    // Both branches run on the same fixture, and the loop start is set again on each pass.
    for (const bool loop : { true, false })
    {
        f.p->isLoop = loop;
        f.p->loopStart = 0.2;
        click (*player.playButton);
        // 0.99 s of a 1 s file leaves 0.01 s, 441 samples, to play; up to ten blocks are rendered
        // until the stream reports that it has finished.
        f.p->transportSource.setPosition (0.99);

        for (int i = 0; i < 10 && ! f.p->transportSource.hasStreamFinished(); ++i)
            f.block();

        ASSERT_TRUE (f.p->transportSource.hasStreamFinished());
        // The tick is what reacts to the end of the stream.
        player.timerCallback();

        // No region shown: a loop restarts at 0; without loop Stop returns to the loop start.
        EXPECT_EQ (f.p->transportSource.isPlaying(), loop);
        EXPECT_NEAR (f.p->transportSource.getCurrentPosition(), loop ? 0.0 : 0.2, 1e-4);
        EXPECT_EQ (player.stopButton->getToggleState(), ! loop);
    }
}

TEST (PreviewPlayer, VolumeAndRootNote)
{
    PlayerFixture f;
    auto& player = f.player();

    // value is the slider's dB setting, gain the linear factor expected, and stored the value
    // expected in volumeDb.
    struct Case { double value; double gain; const char* tip; double stored; };
    // -32 is the floor, with a gain of 0.00001 and a "-inf" tip; -6.4 gives a linear 10^(-6.4/20)
    // ≈ 0.479, while the tip and the stored value round to -6.
    const Case cases[] = {
        { -32.0, 0.00001, "Velocity -inf. db", -32.0 },
        { -6.4, std::pow (10.0, -6.4 / 20.0), "Velocity -6 db", -6.0 },
        { 0.0, 1.0, "Velocity 0 db", 0.0 },
    };

    for (auto& c : cases)
    {
        player.volumeSlider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (f.p->previewGain.load(), c.gain, 1e-12) << c.value;
        EXPECT_EQ (player.volumeSlider.getTooltip(), c.tip);
        EXPECT_EQ (f.p->volumeDb, c.stored);
    }

    // Combo ids are MIDI note numbers; 84 shows as C5.
    player.rootNoteBox.comboBox.setSelectedId (84, juce::sendNotificationSync);
    EXPECT_EQ (f.p->rootKey.load(), 84);
    EXPECT_EQ (player.rootNoteBox.comboBox.getTooltip(), "Root note: C5");

    // A saved root key off the list leaves the box empty.
    f.p->rootKey = 61;
    // A new player reads rootKey when it is built; 61 is not among the listed notes, so nothing is
    // selected and the tooltip ends empty.
    myThumbnailComp second (f.p->formatManager, f.p->transportSource, f.p.get());
    EXPECT_TRUE (second.rootNoteBox.comboBox.getText().isEmpty());
    EXPECT_EQ (second.rootNoteBox.comboBox.getTooltip(), "Root note: ");
}

TEST (PreviewPlayer, LoadsClearsRestoresAndEditorsNeverDisturbTheAudioThread)
{
    PlayerFixture f;
    const auto a = testsupport::writeSineWav (f.folder.file ("a.wav"), 1.0);
    // b has a different rate and length, so alternating loads change the format of the transport's
    // source.
    const auto b = testsupport::writeSineWav (f.folder.file ("b.wav"), 0.5, 48000.0);

    // Previewed from the browser: a window that opens without a selected row keeps it.
    juce::MemoryBlock state;
    // The state is saved with b shown and selectFromBrowser set, so every restore below brings b
    // back.
    f.p->currentFileInThumb = b.getFullPathName();
    f.p->selectFromBrowser = true;
    f.p->getStateInformation (state);

    std::atomic<bool> running { true };
    std::atomic<bool> badSample { false };
    std::atomic<int> blocks { 0 };

    // Stands in for the host's audio thread: it calls processBlock until told to stop, while the
    // message thread loads, plays, clears and restores.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Space is reserved before the loop, so adding at most one event per block does not grow
        // the buffer.
        midi.ensureSize (64);
        juce::Random random (3);

        while (running)
        {
            midi.clear();

            // Random(3) gives the same pattern on every run: about one block in four gets a
            // note-on from 40 to 79, and one in six of the rest gets a note-off for 60.
            if (random.nextInt (4) == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + random.nextInt (40), (juce::uint8) 100), 0);
            else if (random.nextInt (6) == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

            f.p->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        badSample = true;

            ++blocks;
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        f.show (round % 2 == 0 ? a : b);
        click (*f.player().playButton);
        f.player().clear();
        // The preview thread is stopped before each restore.
        f.p->stopPreviewThread();
        f.p->setStateInformation (state.getData(), (int) state.getSize());

        // The editor, when the processor offers one, is built and destroyed within the round.
        if (f.p->hasEditor())
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (f.p->createEditor());
            pump (10);
        }
    }

    running = false;
    audio.join();

    EXPECT_FALSE (badSample);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (f.p->currentFileInThumb, b.getFullPathName());
}

TEST (PreviewPlayer, ARestoreFromAHostThreadRebuildsThePlayerOnTheMessageThreadInPlace)
{
    PlayerFixture f;
    const auto file = testsupport::writeSineWav (f.folder.file ("restored.wav"), 1.0);

    // A parent panel, so the test can check that the rebuilt player takes the old one's place and
    // bounds.
    juce::Component panel;
    panel.setSize (800, 300);
    panel.addAndMakeVisible (f.player());
    f.player().setBounds (10, 150, 780, 100);
    // The SafePointer turns null when the old player is deleted, which marks the rebuild.
    juce::Component::SafePointer<myThumbnailComp> oldPlayer (&f.player());

    juce::MemoryBlock state;
    f.p->currentFileInThumb = file.getFullPathName();
    f.p->currentFileDuration = "00:01.000";
    f.p->loopStart = 0.25;
    f.p->getStateInformation (state);

    std::atomic<bool> done { false };
    // A plain thread stands in for the host calling setStateInformation.
    std::thread host ([&]
    {
        f.p->setStateInformation (state.getData(), (int) state.getSize());
        done = true;
    });

    // The host thread never waits for the message thread: its values are in place when it returns.
    host.join();
    ASSERT_TRUE (done);
    EXPECT_EQ (f.p->loopStart.load(), 0.25);
    EXPECT_EQ (f.p->currentFileInThumb, file.getFullPathName());

    // The player is rebuilt when the message thread runs.
    for (int i = 0; i < 500 && oldPlayer != nullptr; ++i)
        pump (10);

    // The rebuild is waited for with up to 500 pumps of 10 ms.
    ASSERT_NE (f.p->thumbnailComp, nullptr);
    EXPECT_EQ (oldPlayer, nullptr);
    EXPECT_EQ (f.p->thumbnailComp->getParentComponent(), &panel);
    EXPECT_EQ (f.p->thumbnailComp->getBounds(), juce::Rectangle<int> (10, 150, 780, 100));
    // One child means the old player was removed, not left beside the new one.
    EXPECT_EQ (panel.getNumChildComponents(), 1);
    EXPECT_EQ (f.p->thumbnailComp->fileNameLabel.getText(), "restored.wav");
    EXPECT_EQ (f.p->loopStart.load(), 0.25) << "the saved region wins over the load";
    EXPECT_TRUE (f.p->transportSource.hasSource());
}

TEST (PreviewPlayer, SnapshotShowsWaveformRulerAndBottomBar)
{
    PlayerFixture f;
    auto& player = f.player();
    // The processor's LookAndFeel supplies the colours checked below; it is unset at the end so
    // the player keeps no pointer to it.
    player.setLookAndFeel (f.p->lookAndFeel.get());
    player.setSize (800, 120);
    f.show (testsupport::writeSineWav (f.folder.file ("a tone.wav"), 2.0));

    for (int i = 0; i < 100 && ! player.waveform.isFullyLoaded(); ++i)
        pump (10);

    // A tick runs before the screenshot, after which the play cursor must be visible.
    player.timerCallback();
    auto image = testsupport::writeScreenshot (player, "preview_player.png");
    ASSERT_TRUE (image.isValid());

    // Bottom bar black, waveform drawn in the dim grey somewhere in the middle band.
    EXPECT_EQ (image.getPixelAt (300, 119).getARGB(), 0xff000000u);
    // The scanned row is 11 + (120 - 39) / 2 = 51 in integer arithmetic; the scan stops at the
    // first column with the grey.
    bool waveformSeen = false;

    for (int x = 0; x < 800 && ! waveformSeen; ++x)
        waveformSeen = image.getPixelAt (x, 11 + (120 - 39) / 2).getARGB() == 0xff969696u;

    EXPECT_TRUE (waveformSeen);
    EXPECT_TRUE (player.playCursor.isVisible());
    player.setLookAndFeel (nullptr);
}

TEST (PreviewPlayer, HoverShowsTheTimecodeInTheStatusBar)
{
    PlayerFixture f;
    auto& player = f.player();
    player.setSize (400, 100);

    juce::TextEditor statusBar;
    // The tooltip writes into a TextEditor that stands in for the status bar; it is unhooked at
    // the end, before it goes out of scope.
    myTooltip tooltip (&statusBar);
    f.p->statusTooltip = &tooltip;

    auto hover = [&] (float x)
    {
        // The event is placed at (x, 40) in the player's own coordinates and passed straight to
        // mouseMove.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, 40.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &player, &player, juce::Time::getCurrentTime(), { x, 40.0f }, juce::Time::getCurrentTime(), 0, false);
        player.mouseMove (e);
    };

    hover (100.0f);
    EXPECT_TRUE (statusBar.getText().isEmpty()) << "no file shown: no timecode";

    f.show (testsupport::writeSineWav (f.folder.file ("hover.wav"), 2.0));
    // With a 400 px width and a 2 s file, x = 100 is expected to read 100 / 400 * 2 = 0.5 s.
    player.resized();
    hover (100.0f);
    EXPECT_EQ (statusBar.getText(), "timecode: 00:00.500");

    // Unhooked before the tooltip is destroyed.
    f.p->statusTooltip = nullptr;
}

// A sample exported again under its name: the waveform is the new file's, whether its size or
// only its modification time tells it apart (the times are set, so the test does not depend on
// the clock's granularity). 1 s of stereo and 2 s of mono 16-bit WAV have the same size.
TEST (PreviewPlayer, AFileReplacedAtItsPathShowsTheNewWaveform)
{
    struct Version { double seconds; int channels; juce::int64 modifiedMs; };
    // In the same-size case, 1 s of stereo is 44100 * 2 * 2 = 176400 bytes of data, and 2 s of
    // mono is 88200 * 2 = 176400.
    struct Case { const char* name; Version before, after; bool sameSize; } cases[] = {
        { "other size, later time", { 1.0, 2, 1700000000000 }, { 5.0, 1, 1700000060000 }, false },
        { "same size, later time", { 1.0, 2, 1700000000000 }, { 2.0, 1, 1700000060000 }, true },
        { "other size, same time", { 1.0, 2, 1700000000000 }, { 5.0, 1, 1700000000000 }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh fixture for each case, so no case sees another's cached waveform.
        PlayerFixture f;
        auto& player = f.player();
        const auto file = f.folder.file ("export.wav");
        juce::WavAudioFormat wav;

        // Writes the version, stamps its modification time, shows it and waits for the waveform.
        auto replaceAndShow = [&] (const Version& v)
        {
            ASSERT_TRUE (audiofixtures::write (wav, file, 44100, v.channels, 16, (juce::int64) (v.seconds * 44100)));
            ASSERT_TRUE (file.setLastModificationTime (juce::Time (v.modifiedMs)));
            f.show (file);

            // Bounded: the cache's thread reads the waveform.
            for (int i = 0; i < 2000 && ! player.waveform.isFullyLoaded(); ++i)
                pump (10);

            // 2000 pumps of 10 ms bound the wait at about 20 s.
            ASSERT_TRUE (player.waveform.isFullyLoaded());
            EXPECT_NEAR (player.waveform.getTotalLength(), v.seconds, 1e-9);
            EXPECT_EQ (player.waveform.getNumChannels(), v.channels);
            EXPECT_NEAR (player.fileLength, v.seconds, 1e-9);
        };

        replaceAndShow (c.before);
        const auto sizeBefore = file.getSize();
        replaceAndShow (c.after);
        // Confirms that each case has the size relation its name claims.
        EXPECT_EQ (file.getSize() == sizeBefore, c.sameSize);
    }
}
