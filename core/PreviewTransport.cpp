#include "core/PreviewTransport.h"

#include <cmath>

namespace
{
    // Whatever a file holds, the host gets finite samples within full scale: a broken file's
    // NaN or infinity becomes silence and a sample beyond full scale is clipped; samples within
    // full scale stay exactly as they are.
    void boundToFullScale (float* samples, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto s = samples[i];

            if (! (s >= -1.0f && s <= 1.0f))
                samples[i] = std::isfinite (s) ? (s > 0.0f ? 1.0f : -1.0f) : 0.0f;
        }
    }
}

//==============================================================================
PreviewSource::PreviewSource (std::unique_ptr<juce::AudioFormatReader> r, int capacityFrames)
    : reader (std::move (r)),
      sampleRate (reader != nullptr ? reader->sampleRate : 0.0),
      totalLength (reader != nullptr ? juce::jmax ((juce::int64) 0, reader->lengthInSamples) : 0),
      capacity (totalLength <= wholeFileFrames ? juce::jmax (8192, capacityFrames, (int) totalLength)
                                               : juce::jmax (8192, capacityFrames)),
      ring (2, capacity),
      samples { ring.getReadPointer (0), ring.getReadPointer (1) }
{
    ring.clear();
}

PreviewSource::~PreviewSource() = default;

int PreviewSource::read (juce::int64 start, float* left, float* right, int numFrames) noexcept
{
    const auto end = start + numFrames;
    auto lo = start, hi = start;

    // Announced before the range is looked at: either the preview thread sees the copy and waits
    // for its end before writing, or this sees the range it shrank before writing.
    copying.store (true);

    const auto gen = generation.load();
    const auto vs = validStart.load();
    const auto ve = validEnd.load();

    // A restart between these loads would pair the range of one position with another's.
    if ((gen & 1) == 0 && generation.load() == gen)
    {
        lo = juce::jlimit (start, end, vs);
        hi = juce::jlimit (lo, end, ve);
    }

    for (auto from = lo; from < hi;)
    {
        const auto slot = (int) (from % capacity);
        const auto run = (int) juce::jmin (hi - from, (juce::int64) (capacity - slot));
        const auto offset = from - start;
        std::memcpy (left + offset, samples[0] + slot, sizeof (float) * (size_t) run);
        std::memcpy (right + offset, samples[1] + slot, sizeof (float) * (size_t) run);
        from += run;
    }

    copying.store (false, std::memory_order_release);

    auto zero = [] (float* l, float* r, juce::int64 count)
    {
        if (count > 0)
        {
            juce::FloatVectorOperations::clear (l, (int) count);
            juce::FloatVectorOperations::clear (r, (int) count);
        }
    };

    zero (left, right, lo - start);
    zero (left + (hi - start), right + (hi - start), end - hi);

    return (int) (hi - lo);
}

bool PreviewSource::waitUntilBuffered (int numFrames, int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        const auto want = juce::jlimit ((juce::int64) 0, totalLength, wanted.load());
        const auto needed = juce::jmin (totalLength, want + numFrames);

        if ((generation.load() & 1) == 0 && validStart.load() <= want && validEnd.load() >= needed)
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (2);
    }
}

void PreviewSource::readIntoRing (juce::int64 firstFrame, int numFrames)
{
    while (numFrames > 0)
    {
        const auto slot = (int) (firstFrame % capacity);
        const auto run = juce::jmin (numFrames, capacity - slot);
        reader->read (&ring, slot, run, firstFrame, true, true);
        firstFrame += run;
        numFrames -= run;
    }
}

int PreviewSource::useTimeSlice()
{
    if (reader == nullptr)
        return 50;

    const auto want = juce::jlimit ((juce::int64) 0, totalLength, wanted.load());
    auto vs = validStart.load (std::memory_order_relaxed);
    auto ve = validEnd.load (std::memory_order_relaxed);

    if (want < vs || want > ve)
    {
        // A jump outside what is buffered: start over at the new position.
        generation.fetch_add (1);
        validStart.store (want);
        validEnd.store (want);
        generation.fetch_add (1);
        vs = ve = want;
    }

    const auto target = holdsWholeFile() ? totalLength : juce::jmin (totalLength, want + capacity / 2);

    if (ve >= target)
        return 5;

    const auto count = (int) juce::jmin ((juce::int64) 4096, target - ve);

    // Frames about to be overwritten leave the valid range before their slots are written.
    if (const auto newStart = ve + count - capacity; newStart > vs)
        validStart.store (newStart);

    // A copy in progress may have looked at the range before that: write once it is over.
    if (copying.load())
        return 1;

    readIntoRing (ve, count);
    validEnd.store (ve + count, std::memory_order_release);

    return ve + count < target ? 0 : 5;
}

//==============================================================================
PreviewTransport::PreviewTransport()
{
    const auto scratchFrames = (size_t) (chunkFrames * maxReadRatio) + 16;

    for (auto& s : scratch)
        s.allocate (scratchFrames, true);
}

PreviewTransport::~PreviewTransport()
{
    setSource (nullptr, nullptr);
}

void PreviewTransport::setSource (std::unique_ptr<PreviewSource> newSource, juce::TimeSliceThread* readAheadThread)
{
    if (newSource != nullptr && readAheadThread != nullptr)
        readAheadThread->addTimeSliceClient (newSource.get());

    std::unique_ptr<PreviewSource> old;
    juce::TimeSliceThread* oldThread = nullptr;

    {
        const juce::ScopedLock sl (swapLock);
        old = std::move (source);
        oldThread = thread;
        source = std::move (newSource);
        thread = source != nullptr ? readAheadThread : nullptr;

        playing.store (false);
        streamFinished.store (false);
        positionFrames.store (0);
        seekCount.fetch_add (1);
        sourceRate.store (source != nullptr ? source->getSampleRate() : 0.0);
        sourceLength.store (source != nullptr ? source->getTotalLength() : -1);
    }

    // Waits for a slice in progress, so the reader is never deleted mid-read.
    if (old != nullptr && oldThread != nullptr)
        oldThread->removeTimeSliceClient (old.get());
}

bool PreviewTransport::waitUntilBuffered (int numFrames, int timeoutMs)
{
    // Only the message thread swaps sources, so no lock is needed (and the callback keeps running).
    return source != nullptr && source->waitUntilBuffered (numFrames, timeoutMs);
}

void PreviewTransport::prepareToPlay (int, double hostSampleRate)
{
    if (hostSampleRate > 0)
        hostRate.store (hostSampleRate);
}

void PreviewTransport::start() noexcept
{
    if (hasSource())
    {
        streamFinished.store (false);
        playing.store (true);
    }
}

void PreviewTransport::setPosition (double fileSeconds) noexcept
{
    const auto rate = sourceRate.load();
    const auto length = sourceLength.load();

    if (rate <= 0 || length < 0)
        return;

    const auto frame = juce::jlimit ((juce::int64) 0, length, (juce::int64) std::llround (juce::jmax (0.0, fileSeconds) * rate));
    positionFrames.store (frame);
    seekCount.fetch_add (1);
    streamFinished.store (false);
}

double PreviewTransport::getCurrentPosition() const noexcept
{
    const auto rate = sourceRate.load();
    return rate > 0 ? (double) positionFrames.load() / rate : 0.0;
}

double PreviewTransport::getLengthInSeconds() const noexcept
{
    const auto rate = sourceRate.load();
    const auto length = sourceLength.load();
    return rate > 0 && length > 0 ? (double) length / rate : 0.0;
}

bool PreviewTransport::render (juce::AudioBuffer<float>& buffer, double pitchRatio, float gain,
                               double wrapStart, double wrapEnd) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    const juce::ScopedTryLock tl (swapLock);

    if (! tl.isLocked() || source == nullptr)
        return false;

    if (numChannels == 0 || numSamples == 0 || ! playing.load())
    {
        // Stopped: keep the read-ahead at the position the player or a note-off chose.
        source->setWantedPosition (positionFrames.load());
        return false;
    }

    const auto fileRate = source->getSampleRate();
    const auto length = source->getTotalLength();
    const auto ratio = juce::jlimit (1.0 / 64.0, maxReadRatio, fileRate / hostRate.load() * pitchRatio);

    juce::int64 loopFrom = -1, loopTo = -1;

    if (wrapEnd > wrapStart)
    {
        loopFrom = juce::jlimit ((juce::int64) 0, length, (juce::int64) std::llround (wrapStart * fileRate));
        loopTo = juce::jlimit ((juce::int64) 0, length, (juce::int64) std::llround (wrapEnd * fileRate));

        if (loopTo <= loopFrom)
            loopFrom = loopTo = -1;
    }

    const auto seeksBefore = seekCount.load();
    const auto startFrame = positionFrames.load();
    auto pos = startFrame;

    if (seeksBefore != lastSeek || lastSource != source.get())
    {
        lastSeek = seeksBefore;
        lastSource = source.get();

        for (auto& i : interpolators)
            i.reset();
    }

    auto* outL = buffer.getWritePointer (0);
    auto* outR = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    bool finished = false;
    int done = 0;

    while (done < numSamples)
    {
        // The interpolators keep their history across the jump: a reset would fade in from zero.
        if (loopTo >= 0 && pos >= loopTo)
            pos = loopFrom;

        if (pos >= length)
        {
            finished = true;
            break;
        }

        const int count = juce::jmin (chunkFrames, numSamples - done);
        const int needed = (int) std::ceil (count * ratio) + 4;

        source->read (pos, scratch[0].get(), scratch[1].get(), needed);

        // Bounded before resampling too, so a broken sample never spreads into its neighbours.
        boundToFullScale (scratch[0].get(), needed);
        boundToFullScale (scratch[1].get(), needed);

        const int used = interpolators[0].process (ratio, scratch[0].get(), outL + done, count);

        if (outR != nullptr)
            interpolators[1].process (ratio, scratch[1].get(), outR + done, count);

        pos += used;
        done += count;
    }

    if (pos >= length && loopTo < 0)
        finished = true;

    if (done < numSamples)
    {
        juce::FloatVectorOperations::clear (outL + done, numSamples - done);

        if (outR != nullptr)
            juce::FloatVectorOperations::clear (outR + done, numSamples - done);
    }

    for (int ch = 2; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    // A gain change glides over the block instead of stepping.
    const auto startGain = lastGain >= 0.0f ? lastGain : gain;
    lastGain = gain;

    if (startGain != 1.0f || gain != 1.0f)
        for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
            buffer.applyGainRamp (ch, 0, numSamples, startGain, gain);

    // Resampling a full-scale file overshoots a little: what goes to the host is bounded last.
    boundToFullScale (outL, numSamples);

    if (outR != nullptr)
        boundToFullScale (outR, numSamples);

    // A position set by another thread meanwhile wins over ours.
    auto expected = startFrame;

    if (seekCount.load() == seeksBefore)
        positionFrames.compare_exchange_strong (expected, juce::jmin (pos, length));

    source->setWantedPosition (positionFrames.load());

    if (finished)
    {
        playing.store (false);
        streamFinished.store (true);
    }

    return true;
}
