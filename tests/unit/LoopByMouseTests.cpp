/*
 * Checks how the waveform preview player turns mouse gestures into a play point or a loop region.
 * The LoopPlayer fixture loads a 10 s sine file into both the processor and its player and can
 * build synthetic mouse events. Its gesture helper replays a press, drags and a release against
 * the player. The tests read the results from the processor's loop fields, its selection fields,
 * the transport position and the visibility of the loop band and markers. They cover presses,
 * drags shorter or longer than the threshold, drags past either end of the file, right clicks,
 * drags during playback and a double click on Stop.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "mainwindow/PreviewPlayer.h"
#include "support/TestSupport.h"

#include <optional>

using namespace testsupport;

namespace
{
    // A 10 s file in a player 600 pixels wide: 60 pixels per second.
    struct LoopPlayer
    {
        // Builds a processor at 44.1 kHz with 512-sample blocks and attaches a waveform player to
        // it. The player is 600 px wide, so each case maps pixels to seconds at 60 px per second,
        // and x = 300 is 5 s.
        LoopPlayer()
        {
            p = catalogue.makeProcessor();
            p->prepareToPlay (44100.0, 512);
            p->thumbnailComp = std::make_unique<myThumbnailComp> (p->formatManager, p->transportSource, p.get());
            player().setSize (600, 100);

            const auto file = writeSineWav (folder.file ("ten.wav"), 10.0);
            // Set before loadPreviewFile, which follows, so that load is not asked to keep a loop.
            p->keepLoopOnNextLoad = false;
            p->loadPreviewFile (file);
            // The same file goes into the player, with its duration text, so the player's pixel
            // mapping covers the full 10 s.
            player().loadFile (file, true, "00:10.000");
        }

        myThumbnailComp& player() { return *p->thumbnailComp; }

        // Builds an event at x whose press position is downX; y is fixed at 50, the middle of the
        // 100-high player. The last argument marks the event as dragged whenever x differs from
        // downX. The from argument aims the event at another component, such as the Stop button,
        // as both event and originating component.
        juce::MouseEvent event (float x, float downX, juce::ModifierKeys mods, juce::Component* from = nullptr)
        {
            // The cast gives both branches of the conditional the same Component& type.
            auto& target = from != nullptr ? *from : (juce::Component&) player();
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), { x, 50.0f }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &target, &target, now, { downX, 50.0f }, now, 1, x != downX };
        }

        // Press at x0, drag through the points, release at the last.
        void gesture (float x0, std::initializer_list<float> path, bool right = false)
        {
            // The same button modifier is used for the press, every drag and the release.
            const juce::ModifierKeys mods (right ? juce::ModifierKeys::rightButtonModifier
                                                 : juce::ModifierKeys::leftButtonModifier);
            player().mouseDown (event (x0, x0, mods));
            float last = x0;

            for (auto x : path)
            {
                // Each drag keeps x0 as the press position, so the player measures distance from
                // the press and not from the previous drag point.
                player().mouseDrag (event (x, x0, mods));
                last = x;
            }

            // With an empty path the release lands on x0, which turns the gesture into a plain
            // click.
            player().mouseUp (event (last, x0, mods));
        }

        void play()
        {
            // Messages are pumped so the button's work reaches the transport before the assertion
            // checks that it is playing.
            player().playButton->triggerClick();
            pumpMessages (30);
            ASSERT_TRUE (p->transportSource.isPlaying());
        }

        ReadyCatalogue catalogue;
        TempFolder folder;
        std::unique_ptr<SablecordAudioProcessor> p;
    };
}

TEST (LoopByMouse, ClicksSetThePlayPointAndDragsOfElevenPixelsOrMoreARegion)
{
    // The loop fields are expected in low-to-high order. The selection fields keep the drag's
    // direction, so a leftward drag has a negative length.
    struct Case
    {
        const char* what;
        float down;
        std::initializer_list<float> path;
        bool right;
        double loopStart, loopEnd;
        bool selected;
        double selectionStart, selectionLength, selectionEnd;
        std::optional<double> position;
    };

    // Worked cases: a drag from 300 to 311 is 11 px, so it ends the loop at 311/60 ≈ 5.183 s with
    // a length of 11/60. A drag from 480 to 180 starts at 8 s and goes 5 s left, so the loop
    // becomes 3 to 8. A drag to 700 would reach 11.67 s, but the end is held at 10 while the
    // length stays 400/60. A drag from 120 to -60 gives a length of -3 with the start held at 0. A
    // right click has no position to check.
    const Case cases[] = {
        { "click at 5 s", 300, {}, false, 5, 10, false, 5, 0, 0, 5.0 },
        { "10 px is a click", 300, { 305, 310 }, false, 5, 10, false, 5, 0, 0, 5.0 },
        { "11 px to the right", 300, { 311 }, false, 5, 311 / 60.0, true, 5, 11 / 60.0, 311 / 60.0, 5.0 },
        { "8 s to 3 s leftwards", 480, { 400, 180 }, false, 3, 8, true, 8, -5, 3, 3.0 },
        { "11 px to the left", 300, { 289 }, false, 289 / 60.0, 5, true, 5, -11 / 60.0, 289 / 60.0, 289 / 60.0 },
        { "beyond the end", 300, { 700 }, false, 5, 10, true, 5, 400 / 60.0, 10, 5.0 },
        { "beyond the start", 120, { -60 }, false, 0, 2, true, 2, -3, 0, 0.0 },
        { "a right click clears the region", 300, {}, true, 0, 10, false, 0, 0, 0, std::nullopt },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a fresh fixture, so no player state carries over between cases.
        LoopPlayer f;
        auto& p = *f.p;

        // Start from an active region somewhere else.
        f.gesture (60, { 120 });
        ASSERT_TRUE (p.isSelected.load());

        // The region from 1 s to 2 s made just above is what the case then changes or clears.
        f.gesture (c.down, c.path, c.right);

        // After a right click the loop start is expected to stay at 1 s, from the earlier region,
        // while the end returns to 10 s; the case's own loopStart field is not used.
        EXPECT_NEAR (p.loopStart.load(), c.right ? 1.0 : c.loopStart, 1e-9);
        EXPECT_NEAR (p.loopEnd.load(), c.loopEnd, 1e-9);
        EXPECT_EQ (p.isSelected.load(), c.selected);
        EXPECT_NEAR (p.selectionStart, c.selectionStart, 1e-9);
        EXPECT_NEAR (p.selectionLength, c.selectionLength, 1e-9);
        EXPECT_NEAR (p.selectionEnd, c.selectionEnd, 1e-9);
        // The band and both markers show exactly when a region is selected.
        EXPECT_EQ (f.player().loopBand.isVisible(), c.selected);
        EXPECT_EQ (f.player().loopEndMarker.isVisible(), c.selected);
        EXPECT_EQ (f.player().loopStartMarker.isVisible(), c.selected);

        if (c.position.has_value())
        {
            EXPECT_NEAR (p.transportSource.getCurrentPosition(), *c.position, 0.01);
        }
    }
}

TEST (LoopByMouse, ADragWhilePlayingPausesAndResumesWhereItPaused)
{
    // A press at 120 is 2 s, and the drag to 240 reaches 4 s, which matches the loop checked at
    // the end.
    LoopPlayer f;
    auto& player = f.player();
    auto& p = *f.p;
    f.play();

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    player.mouseDown (f.event (120, 120, left));
    EXPECT_TRUE (p.transportSource.isPlaying()); // a click goes on playing from the new point

    // 5 px from the press is under the drag threshold, so playback continues.
    player.mouseDrag (f.event (125, 120, left));
    EXPECT_TRUE (p.transportSource.isPlaying()); // not yet a drag

    player.mouseDrag (f.event (240, 120, left));
    EXPECT_FALSE (p.transportSource.isPlaying());
    EXPECT_TRUE (player.pauseButton->getToggleState());
    EXPECT_TRUE (player.resumeAfterDrag);
    // Recorded while paused so the release can be checked against it.
    const auto paused = player.pausedPosition;

    player.mouseUp (f.event (240, 120, left));
    EXPECT_TRUE (p.transportSource.isPlaying());
    EXPECT_TRUE (player.playButton->getToggleState());
    EXPECT_FALSE (player.resumeAfterDrag);
    // Playback resumes from the paused point, within 50 ms, and not from the region's start.
    EXPECT_NEAR (p.transportSource.getCurrentPosition(), paused, 0.05);
    EXPECT_NEAR (p.loopStart.load(), 2.0, 1e-9);
    EXPECT_NEAR (p.loopEnd.load(), 4.0, 1e-9);
}

TEST (LoopByMouse, ADragThatPausedAndCameBackLeavesNothingForTheNextDrag)
{
    LoopPlayer f;
    auto& player = f.player();
    auto& p = *f.p;
    f.play();

    // Paused by the drag, released within 10 px of the start: stays paused.
    f.gesture (120, { 240, 125 });
    EXPECT_FALSE (p.transportSource.isPlaying());
    EXPECT_TRUE (player.pauseButton->getToggleState());
    EXPECT_FALSE (player.resumeAfterDrag);
    EXPECT_FALSE (p.isSelected.load());

    // A later drag from a stopped player does not start playback.
    player.stopButton->triggerClick();
    pumpMessages (30);
    // The drag from 5 s to 7 s makes a region. Because playback was stopped beforehand, the
    // leftover pause state from the earlier drag does not restart it.
    f.gesture (300, { 420 });
    EXPECT_TRUE (p.isSelected.load());
    EXPECT_FALSE (p.transportSource.isPlaying());
    EXPECT_TRUE (player.stopButton->getToggleState());
}

TEST (LoopByMouse, ADoubleClickOnStopResetsTheRegionToTheWholeFile)
{
    LoopPlayer f;
    auto& player = f.player();
    auto& p = *f.p;

    // This gesture makes the region from 3 s to 8 s that the double click later clears.
    f.gesture (480, { 180 });
    ASSERT_TRUE (p.isSelected.load());

    // The Stop button's own presses are not the waveform's.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // The events carry the Stop button as their component; a single press and release there must
    // leave the 3 s start alone.
    player.mouseDown (f.event (5, 5, left, player.stopButton.get()));
    player.mouseUp (f.event (5, 5, left, player.stopButton.get()));
    EXPECT_NEAR (p.loopStart.load(), 3.0, 1e-9);
    EXPECT_TRUE (p.isSelected.load());

    // A double click elsewhere does nothing.
    player.mouseDoubleClick (f.event (100, 100, left));
    EXPECT_TRUE (p.isSelected.load());

    // Only a double click aimed at the Stop button resets the loop to the whole file. It also
    // stops the transport at 0 and hides the band and both markers.
    player.mouseDoubleClick (f.event (5, 5, left, player.stopButton.get()));
    EXPECT_EQ (p.loopStart.load(), 0.0);
    EXPECT_NEAR (p.loopEnd.load(), 10.0, 1e-9);
    EXPECT_FALSE (p.isSelected.load());
    EXPECT_FALSE (p.transportSource.isPlaying());
    EXPECT_NEAR (p.transportSource.getCurrentPosition(), 0.0, 1e-9);
    EXPECT_FALSE (player.loopBand.isVisible());
    EXPECT_FALSE (player.loopStartMarker.isVisible());
    EXPECT_FALSE (player.loopEndMarker.isVisible());
}

TEST (LoopByMouse, WithoutAFileOnlyThePressSetsThePlayPoint)
{
    LoopPlayer f;
    auto& player = f.player();
    auto& p = *f.p;
    // Empties the player, so the checks below see how gestures behave without a file.
    player.clear();

    // These values are set by hand to detect whether later events write to them.
    p.loopStart = 4.0;
    p.loopEnd = 6.0;
    p.selectionLength = 2.0;
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    player.mouseDown (f.event (300, 300, left));
    // The press still moves the loop start to 300/60 = 5 s.
    EXPECT_NEAR (p.loopStart.load(), 5.0, 1e-9);
    // Restored after the press so the checks below see only what the drag and release change.
    p.loopEnd = 6.0;
    p.selectionLength = 2.0;

    player.mouseDrag (f.event (420, 300, left));
    player.mouseUp (f.event (420, 300, left));
    // The drag to 420 and the release leave the end, the length and the selection flag untouched.
    EXPECT_EQ (p.loopEnd.load(), 6.0);
    EXPECT_EQ (p.selectionLength, 2.0);
    EXPECT_FALSE (p.isSelected.load());
}
