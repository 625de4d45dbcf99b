#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What one audio block's MIDI asks of the preview: only the first two events count.
struct PreviewMidiAction
{
    bool stop = false;   // the first event is a note-off (or a note-on with velocity 0)
    int noteOn = -1;     // note number to play, or -1

    bool operator== (const PreviewMidiAction& o) const noexcept { return stop == o.stop && noteOn == o.noteOn; }
};

namespace PreviewMidiRule
{
    // A short MIDI message as raw bytes; size 0 means "no event".
    struct Event
    {
        juce::uint8 bytes[3] {};
        int size = 0;
        int samplePosition = 0;
    };

    bool isNoteOff (const Event&) noexcept;
    bool isNoteOn (const Event&) noexcept;

    // The stop test looks at the first event; the note-on is the second event when that is a
    // note-on, else the first when that is one. So [on, off] still plays.
    PreviewMidiAction decide (const Event* first, const Event* second) noexcept;

    // The first two events, in time order, of the host's block merged with extra events
    // (notes from the on-screen keyboard); at equal positions the host's come first.
    int firstTwo (const juce::MidiBuffer& host, const Event* extra, int numExtra, Event out[2]) noexcept;
}
