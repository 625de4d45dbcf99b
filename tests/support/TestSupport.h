#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <initializer_list>
#include <memory>

class SablecordAudioProcessor;

namespace testsupport
{
    // A scratch folder removed with the object.
    struct TempFolder
    {
        TempFolder();
        ~TempFolder();
        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
        juce::File folder;
    };

    // Points the settings store at a scratch folder for the life of the object.
    struct ScopedSettingsHome
    {
        ScopedSettingsHome();
        ~ScopedSettingsHome();

        juce::File settingsFolder() const;
        void setValue (const juce::String& name, const juce::String& value) const;
        juce::String value (const juce::String& name) const;
        bool hasValue (const juce::String& name) const;

        TempFolder home;
        juce::String previous;
        bool hadPrevious = false;
    };

    // A settings store naming a freshly created catalogue, so a processor starts with a
    // database ready and never asks the start-up question.
    struct ReadyCatalogue
    {
        ReadyCatalogue();
        juce::File databaseFile() const { return settings.home.file ("catalogue.db"); }
        std::unique_ptr<SablecordAudioProcessor> makeProcessor() const;

        ScopedSettingsHome settings;
    };

    // Creates a catalogue file with the schema and seed rows at the given path.
    bool createCatalogue (const juce::File& file);

    // A row of texts, written inline.
    juce::StringArray texts (std::initializer_list<juce::String> items);

    // Writes a mono 16-bit WAV of a half-scale 441 Hz sine; gives the file back.
    juce::File writeSineWav (const juce::File& file, double seconds, double sampleRate = 44100.0);

    // Processes one stereo block of 512 samples with the messages at its start; gives its peak.
    float renderBlock (SablecordAudioProcessor& processor, std::initializer_list<juce::MidiMessage> messages = {});

    // Runs a statement directly on a catalogue file (fixtures only).
    bool runSql (const juce::File& file, const juce::String& sql);
    juce::StringArray querySingleColumn (const juce::File& file, const juce::String& sql);
}
