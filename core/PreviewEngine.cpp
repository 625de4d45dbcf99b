#include "core/PluginProcessor.h"
#include "core/PreviewKeyboardBridge.h"
#include "core/PreviewMidiRule.h"
#include "core/AudioFileReader.h"

#include <cmath>

namespace
{
    constexpr int readAheadFrames = 1 << 17;
    constexpr int threadStopTimeoutMs = 5000;
}

double SablecordAudioProcessor::noteSpeedRatio (int note, int root) noexcept
{
    return std::pow (2.0, (double) (note - root) / 12.0);
}

void SablecordAudioProcessor::startPreviewThread()
{
    if (! previewThread.isThreadRunning())
        previewThread.startThread (juce::Thread::Priority::low);
}

void SablecordAudioProcessor::stopPreviewThread()
{
    // The source leaves the thread first (after any read in progress), so the thread is idle
    // when asked to stop and never killed mid-read.
    transportSource.stop();
    transportSource.setSource (nullptr, nullptr);
    previewThread.stopThread (threadStopTimeoutMs);
}

void SablecordAudioProcessor::loadPreviewFile (const juce::File& file)
{
    transportSource.stop();
    transportSource.setSource (nullptr, nullptr);
    noteStartPosition = 0.0;

    auto reader = AudioFileReader::open (file, formatManager);

    if (reader == nullptr)
        return;

    previewFileSampleRate = reader->sampleRate;

    startPreviewThread();
    transportSource.setSource (std::make_unique<PreviewSource> (std::move (reader), readAheadFrames), &previewThread);
    transportSource.setPosition (0.0);

    // A first note should find audio at once; the wait is bounded and off the audio thread.
    transportSource.waitUntilBuffered (8192, 250);

    playerHandlesLoopEnd = 1;
}

void SablecordAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    transportSource.prepareToPlay (samplesPerBlock, sampleRate);
}

void SablecordAudioProcessor::releaseResources()
{
    transportSource.releaseResources();
}

void SablecordAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    buffer.clear();

    // On-screen keys count like the host's notes.
    constexpr int maxOnScreen = 32;
    PreviewMidiRule::Event onScreen[maxOnScreen];
    const int numOnScreen = previewKeys != nullptr ? previewKeys->takeOnScreenNotes (onScreen, maxOnScreen, numSamples) : 0;

    if (previewKeys != nullptr)
        for (const auto meta : midi)
            previewKeys->showHostEvent (meta.data, meta.numBytes);

    PreviewMidiRule::Event firstTwo[2];
    const int numEvents = PreviewMidiRule::firstTwo (midi, onScreen, numOnScreen, firstTwo);
    const auto action = PreviewMidiRule::decide (numEvents > 0 ? &firstTwo[0] : nullptr,
                                                 numEvents > 1 ? &firstTwo[1] : nullptr);

    if (action.stop)
    {
        playerHandlesLoopEnd = 1;

        if (previewKeys != nullptr)
            previewKeys->resetKeys();

        transportSource.stop();
        currentNote = rootKey.load();
        transportSource.setPosition (noteStartPosition);
        midiControlsTransport = true;
    }

    if (action.noteOn >= 0 && previewFileSampleRate.load() != 0.0)
    {
        playAtFilePitch = false;
        playerHandlesLoopEnd = 0;
        speedRatio = noteSpeedRatio (action.noteOn, rootKey);
        // The source keeps running at the file's rate: the note only changes the resampling
        // ratio, and positions stay in file seconds.
        noteStartPosition = loopStart.load();
        transportSource.setPosition (noteStartPosition);
        midiControlsTransport = true;
        transportSource.start();
        currentNote = action.noteOn;
    }

    // A stopped transport renders nothing, but still moves the read-ahead to where the next
    // start plays from (the loop start after a note-off or Stop).
    if (! transportSource.hasSource())
        return;

    const double ratio = playAtFilePitch ? 1.0 : noteSpeedRatio (currentNote, rootKey);
    const double length = transportSource.getLengthInSeconds();
    const double end = loopEnd > 0.0 ? juce::jmin ((double) loopEnd, length) : length; // 0: no end set yet
    const auto gain = (float) previewGain.load();

    if (playerHandlesLoopEnd == 0)
    {
        // Playback started by a note loops by itself until a note-off.
        transportSource.render (buffer, ratio, gain, noteStartPosition, end);
    }
    else if (transportSource.getCurrentPosition() < end)
    {
        transportSource.render (buffer, ratio, gain);
    }
    // Otherwise the player's timer handles the loop end.
}
