#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SablecordAudioProcessor;

// The preview player: waveform, transport, loop region, volume and root note.
class myThumbnailComp : public juce::Component
{
public:
    explicit myThumbnailComp (SablecordAudioProcessor& p) : processor (&p) {}

    SablecordAudioProcessor* processor;
};
