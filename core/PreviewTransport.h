#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

// One previewed file: its reader and a read-ahead ring that the preview thread fills and the
// audio thread reads without locks. Frames live at (frame % capacity); the ring keeps half its
// length behind the play position so short jumps back (loop restarts) still find audio. A file
// short enough to fit in wholeFileFrames is read whole and kept, so a note restarting at the loop
// start always finds its audio, however far the previous note played.
//
// The two threads never touch the same samples at once: the preview thread takes frames out of
// the valid range before it writes over their slots, and leaves the ring alone while a copy is in
// progress that may have looked at the range before that.
class PreviewSource : public juce::TimeSliceClient
{
public:
    explicit PreviewSource (std::unique_ptr<juce::AudioFormatReader> reader, int capacityFrames = 1 << 17);

    // About 47 s at 44.1 kHz: 16 MB of stereo floats.
    static constexpr int wholeFileFrames = 1 << 21;

    bool holdsWholeFile() const noexcept { return capacity >= totalLength; }
    ~PreviewSource() override;

    double getSampleRate() const noexcept    { return sampleRate; }
    juce::int64 getTotalLength() const noexcept { return totalLength; }

    // Audio thread: copies frames [start, start + numFrames) into left/right where buffered,
    // zeros elsewhere; returns the number of buffered frames copied.
    int read (juce::int64 start, float* left, float* right, int numFrames) noexcept;

    // Where reading will continue; the preview thread buffers ahead of it.
    void setWantedPosition (juce::int64 frame) noexcept { wanted.store (frame); }

    // Message thread: waits up to the timeout until numFrames from the wanted position are buffered.
    bool waitUntilBuffered (int numFrames, int timeoutMs) const;

    int useTimeSlice() override;

private:
    void readIntoRing (juce::int64 firstFrame, int numFrames);

    std::unique_ptr<juce::AudioFormatReader> reader;
    const double sampleRate;
    const juce::int64 totalLength;
    const int capacity;
    juce::AudioBuffer<float> ring;
    const float* const samples[2]; // the ring's channels, read by the audio thread

    std::atomic<juce::int64> wanted { 0 };
    std::atomic<juce::int64> validStart { 0 }, validEnd { 0 };
    std::atomic<juce::uint32> generation { 0 }; // odd while the ring restarts at a new position
    std::atomic<bool> copying { false };        // the audio thread is reading the ring

    JUCE_DECLARE_NON_COPYABLE (PreviewSource)
};

// The preview transport shared by the player (message thread) and the audio callback. Play state,
// position and gain are atomics; the audio thread only try-locks the lock that guards a source
// swap, so a load, clear or restore never deletes what the audio thread is reading. The source
// always runs at the file's own rate: positions are file seconds, and a MIDI note changes only
// the resampling ratio of the next block.
class PreviewTransport
{
public:
    PreviewTransport();
    ~PreviewTransport();

    // Message thread. The new source is added to the read-ahead thread; the old one is taken
    // off it (after any slice in progress) and deleted. nullptr detaches.
    void setSource (std::unique_ptr<PreviewSource> newSource, juce::TimeSliceThread* readAheadThread);
    bool hasSource() const noexcept { return sourceLength.load() >= 0; }
    bool waitUntilBuffered (int numFrames, int timeoutMs); // message thread

    void prepareToPlay (int maximumBlockSize, double hostSampleRate);
    void releaseResources() {}

    // Any thread, lock-free.
    void start() noexcept;
    void stop() noexcept              { playing.store (false); }
    bool isPlaying() const noexcept   { return playing.load(); }
    void setPosition (double fileSeconds) noexcept;
    double getCurrentPosition() const noexcept;
    double getLengthInSeconds() const noexcept;
    bool hasStreamFinished() const noexcept { return streamFinished.load(); }

    // Audio thread: renders numSamples into the buffer (replacing) at pitchRatio times the
    // file's speed with the given gain. With wrapEnd > wrapStart (file seconds) playback jumps
    // back to wrapStart whenever it reaches wrapEnd. What it renders is always finite and within
    // full scale. Returns false when nothing was rendered (no source, a swap in progress, or stopped).
    bool render (juce::AudioBuffer<float>& buffer, double pitchRatio, float gain,
                 double wrapStart = 0, double wrapEnd = -1) noexcept;

    static constexpr double maxReadRatio = 16.0;

private:
    static constexpr int chunkFrames = 256;

    juce::CriticalSection swapLock;
    std::unique_ptr<PreviewSource> source;
    juce::TimeSliceThread* thread = nullptr;

    std::atomic<bool> playing { false }, streamFinished { false };
    std::atomic<juce::int64> positionFrames { 0 };
    std::atomic<juce::int64> sourceLength { -1 };
    std::atomic<double> sourceRate { 0 }, hostRate { 44100.0 };
    std::atomic<juce::uint32> seekCount { 0 };

    // Audio thread only.
    juce::uint32 lastSeek = 0;
    const PreviewSource* lastSource = nullptr;
    float lastGain = -1.0f;
    juce::LagrangeInterpolator interpolators[2];
    juce::HeapBlock<float> scratch[2];

    JUCE_DECLARE_NON_COPYABLE (PreviewTransport)
};
