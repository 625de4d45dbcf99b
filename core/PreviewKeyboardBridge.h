#pragma once

#include "core/PreviewMidiRule.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

// Carries notes between the on-screen keyboard's state (message thread) and the audio callback
// without a lock: keys played on screen reach the callback through one lock-free queue, host
// notes and the note-off reset reach the keyboard's state through another, applied by a timer.
class PreviewKeyboardBridge : private juce::MidiKeyboardState::Listener,
                              private juce::Timer
{
public:
    explicit PreviewKeyboardBridge (juce::MidiKeyboardState& state);
    ~PreviewKeyboardBridge() override;

    // Audio thread: takes the on-screen notes queued since the last block, spread over
    // numSamples; returns how many were written (at most maxEvents; the rest stay queued).
    int takeOnScreenNotes (PreviewMidiRule::Event* dest, int maxEvents, int numSamples) noexcept;

    // Audio thread: shows a host note on the on-screen keyboard.
    void showHostEvent (const juce::uint8* data, int size) noexcept;

    // Audio thread: every key up and pending on-screen notes dropped.
    void resetKeys() noexcept;

    // Message thread: applies what the audio thread queued (also done by the timer).
    void applyPending();

private:
    struct Note { juce::uint8 bytes[3]; };
    static constexpr int capacity = 256;

    struct Queue
    {
        juce::AbstractFifo fifo { capacity };
        std::array<Note, capacity> items {};

        bool push (const Note& n) noexcept;
        bool pop (Note& n) noexcept;
        int available() const noexcept { return fifo.getNumReady(); }
    };

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void timerCallback() override { applyPending(); }

    juce::MidiKeyboardState& state;
    Queue onScreen, toKeyboard;
    bool applying = false; // message thread only
};
