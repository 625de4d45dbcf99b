/*
 * Checks PreviewMidiRule, which reduces a block's MIDI to a preview action. decide looks only at
 * the first two events and returns whether to stop and which note to play, or -1 for none.
 * firstTwo picks those two events from host MIDI and on-screen keyboard events in sample order.
 */
#include <gtest/gtest.h>
#include "core/PreviewMidiRule.h"

#include <vector>

namespace
{
    using Event = PreviewMidiRule::Event;

    // Builds raw three-byte events at sample 0; a channel from 1 to 16 goes into the low nibble of
    // the status byte, so a note-on on channel 10 gives 0x99.
    Event on (int note, int velocity = 100, int channel = 1) { return { { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8) note, (juce::uint8) velocity }, 3, 0 }; }
    Event off (int note, int channel = 1) { return { { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) note, 0 }, 3, 0 }; }
    // Controller 7 on channel 1, an event that is neither a note-on nor a note-off.
    Event controller() { return { { 0xb0, 7, 100 }, 3, 0 }; }

    struct Case
    {
        const char* name;
        std::vector<Event> events;
        PreviewMidiAction expected;
    };
}

TEST (PreviewMidiRule, FirstEventStopsSecondOrFirstPlays)
{
    // As the cases show, a first event that is a note-off, or a note-on with velocity 0, sets
    // stop. A note-on in either slot is played, and the second wins over the first. A note-off in
    // the second slot, and anything after the second event, are ignored.
    const Case cases[] = {
        { "empty block", {}, { false, -1 } },
        { "[on]", { on (64) }, { false, 64 } },
        { "[off]", { off (64) }, { true, -1 } },
        { "[off, on] stops then plays", { off (60), on (67) }, { true, 67 } },
        { "[on, off] plays", { on (62), off (62) }, { false, 62 } },
        { "[on 72, on 60] plays the second", { on (72), on (60) }, { false, 60 } },
        { "[on, controller]", { on (55), controller() }, { false, 55 } },
        { "[controller, on]", { controller(), on (57) }, { false, 57 } },
        { "[controller]", { controller() }, { false, -1 } },
        { "velocity 0 stops", { on (60, 0) }, { true, -1 } },
        { "[on vel 0, on] stops then plays", { on (60, 0), on (48) }, { true, 48 } },
        { "[on, on, off]: events after the second are ignored", { on (50), on (51), off (51) }, { false, 51 } },
        { "[controller, off]: a second note-off is ignored", { controller(), off (60) }, { false, -1 } },
        { "any channel", { off (60, 16), on (61, 10) }, { true, 61 } },
    };

    for (auto& c : cases)
    {
        // Events that are missing are passed as null.
        const Event* first = c.events.size() > 0 ? &c.events[0] : nullptr;
        const Event* second = c.events.size() > 1 ? &c.events[1] : nullptr;
        EXPECT_EQ (PreviewMidiRule::decide (first, second), c.expected) << c.name;
    }
}

TEST (PreviewMidiRule, OnScreenNotesMergeByPositionAfterHostNotesAtTheSameSample)
{
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 90), 10);
    host.addEvent (juce::MidiMessage::noteOff (1, 70), 50);

    // The screen events at samples 0 and 10 are set against host events at samples 10 and 50.
    Event screen[] = { on (40), on (41) };
    screen[0].samplePosition = 0;
    screen[1].samplePosition = 10;

    Event out[2];
    // Only two of the four events fit: the screen note at sample 0, then the host note at sample
    // 10, which goes ahead of screen events at the same sample.
    ASSERT_EQ (PreviewMidiRule::firstTwo (host, screen, 2, out), 2);
    EXPECT_EQ (out[0].bytes[1], 40);
    EXPECT_EQ (out[1].bytes[1], 70); // the host's note at sample 10 comes before the screen's

    juce::MidiBuffer empty;
    EXPECT_EQ (PreviewMidiRule::firstTwo (empty, nullptr, 0, out), 0);
    // With host events only, out holds the note-on at sample 10 and the note-off at sample 50.
    EXPECT_EQ (PreviewMidiRule::firstTwo (host, nullptr, 0, out), 2);
    EXPECT_TRUE (PreviewMidiRule::isNoteOff (out[1]));
}
