/*
 * Moves note messages both ways between the on-screen keyboard's state and the audio callback
 * through two single-reader, single-writer queues of fixed capacity. Listener callbacks push
 * on-screen key presses, which the audio thread takes each block. The audio thread pushes host
 * notes and a reset marker, which the timer applies to the keyboard state on the message thread.
 * The applying flag stops notes replayed into the state from being queued back as on-screen notes.
 */
#include "core/PreviewKeyboardBridge.h"

bool PreviewKeyboardBridge::Queue::push (const Note& n) noexcept
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    // One item goes into the first block, unless that block is empty because the write wraps at
    // the ring's end; then it goes into the second.
    items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = n;
    return true;
}

bool PreviewKeyboardBridge::Queue::pop (Note& n) noexcept
{
    const auto scope = fifo.read (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    n = items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    return true;
}

PreviewKeyboardBridge::PreviewKeyboardBridge (juce::MidiKeyboardState& s) : state (s)
{
    state.addListener (this);
    startTimer (20);
}

PreviewKeyboardBridge::~PreviewKeyboardBridge()
{
    stopTimer();
    state.removeListener (this);
}

void PreviewKeyboardBridge::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (applying)
        return;

    // Maps velocity 0..1 to 1..127, so a key press never becomes a velocity-0 note-on, which the
    // rule would read as a note-off.
    const auto v = (juce::uint8) juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f));
    onScreen.push ({ { (juce::uint8) (0x90 | ((channel - 1) & 0x0f)), (juce::uint8) (note & 0x7f), v } });
}

void PreviewKeyboardBridge::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    if (applying)
        return;

    onScreen.push ({ { (juce::uint8) (0x80 | ((channel - 1) & 0x0f)), (juce::uint8) (note & 0x7f), 0 } });
}

int PreviewKeyboardBridge::takeOnScreenNotes (PreviewMidiRule::Event* dest, int maxEvents, int numSamples) noexcept
{
    const int count = juce::jmin (maxEvents, onScreen.available());

    for (int i = 0; i < count; ++i)
    {
        Note n;
        onScreen.pop (n);
        auto& e = dest[i];
        std::memcpy (e.bytes, n.bytes, 3);
        e.size = 3;
        // Spreads the notes evenly and in order across the block. For example, 3 notes in 512
        // samples land at 0, 255 and 511.
        e.samplePosition = count > 1 ? (int) ((juce::int64) i * (numSamples - 1) / (count - 1)) : 0;
    }

    return count;
}

void PreviewKeyboardBridge::showHostEvent (const juce::uint8* data, int size) noexcept
{
    if (size < 3)
        return;

    const auto status = data[0] & 0xf0;

    if (status == 0x80 || status == 0x90)
        toKeyboard.push ({ { data[0], data[1], data[2] } });
}

void PreviewKeyboardBridge::resetKeys() noexcept
{
    Note n;

    while (onScreen.pop (n)) {}

    // The status byte 0xff marks a reset here, and applyPending turns it into all notes off.
    toKeyboard.push ({ { 0xff, 0, 0 } });
}

void PreviewKeyboardBridge::applyPending()
{
    const juce::ScopedValueSetter<bool> guard (applying, true);
    Note n;

    while (toKeyboard.pop (n))
    {
        const auto status = n.bytes[0] & 0xf0;
        const int channel = (n.bytes[0] & 0x0f) + 1;

        if (n.bytes[0] == 0xff)
        {
            state.allNotesOff (1);
            state.reset();
        }
        else if (status == 0x90 && n.bytes[2] > 0)
        {
            state.noteOn (channel, n.bytes[1], n.bytes[2] / 127.0f);
        }
        else
        {
            state.noteOff (channel, n.bytes[1], 0.0f);
        }
    }
}
