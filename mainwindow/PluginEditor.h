#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SablecordAudioProcessor;

class SablecordProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit SablecordProcessorEditor (SablecordAudioProcessor&);
    ~SablecordProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    SablecordAudioProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SablecordProcessorEditor)
};
