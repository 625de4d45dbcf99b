/*
 * Decides what one block's MIDI does to the preview from its first two events only. firstTwo
 * merges the host's buffer with the on-screen events by sample position. decide then turns those
 * events into a stop flag and an optional note to play. isNoteOff and isNoteOn classify the raw
 * bytes, counting a velocity-0 note-on as an off.
 */
#include "core/PreviewMidiRule.h"

namespace PreviewMidiRule
{
    bool isNoteOff (const Event& e) noexcept
    {
        if (e.size < 1)
            return false;

        const auto status = e.bytes[0] & 0xf0;
        // The velocity byte is read only when present; a 0x90 event shorter than 3 bytes is
        // neither off nor on.
        return status == 0x80 || (status == 0x90 && e.size >= 3 && e.bytes[2] == 0);
    }

    bool isNoteOn (const Event& e) noexcept
    {
        return e.size >= 3 && (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0;
    }

    PreviewMidiAction decide (const Event* first, const Event* second) noexcept
    {
        PreviewMidiAction action;

        if (first == nullptr)
            return action;

        action.stop = isNoteOff (*first);

        if (second != nullptr && isNoteOn (*second))
            action.noteOn = second->bytes[1] & 0x7f;
        else if (isNoteOn (*first))
            action.noteOn = first->bytes[1] & 0x7f;

        return action;
    }

    int firstTwo (const juce::MidiBuffer& host, const Event* extra, int numExtra, Event out[2]) noexcept
    {
        int found = 0;
        int nextExtra = 0;
        auto it = host.cbegin();
        const auto end = host.cend();

        while (found < 2)
        {
            const bool hostLeft = it != end;
            const bool extraLeft = nextExtra < numExtra;

            if (! hostLeft && ! extraLeft)
                break;

            // At equal positions the host's event is taken first. For example, a host note-off and
            // an on-screen note-on both at 0 give [off, on].
            if (hostLeft && (! extraLeft || (*it).samplePosition <= extra[nextExtra].samplePosition))
            {
                const auto meta = *it;
                Event e;
                e.size = juce::jmin (3, meta.numBytes);
                e.samplePosition = meta.samplePosition;

                for (int i = 0; i < e.size; ++i)
                    e.bytes[i] = meta.data[i];

                out[found++] = e;
                ++it;
            }
            else
            {
                out[found++] = extra[nextExtra++];
            }
        }

        return found;
    }
}
