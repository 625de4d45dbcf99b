#include "mainwindow/PluginEditor.h"
#include "core/PluginProcessor.h"

SablecordProcessorEditor::SablecordProcessorEditor (SablecordAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (1100, 700);
}

SablecordProcessorEditor::~SablecordProcessorEditor() = default;

void SablecordProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void SablecordProcessorEditor::resized() {}
