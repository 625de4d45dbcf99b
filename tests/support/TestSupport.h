#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <initializer_list>
#include <ostream>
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

    // Adds a catalogue row; the texts fill file_name, full_path, file_size, type, addition_time,
    // duration, channels_count, bit_depth, sample_rate and comments in that order.
    bool insertCatalogueRow (const juce::File& catalogue, const juce::StringArray& texts);

    // Loads the catalogue into the processor's tables as the filter panel does when a window
    // opens: attributes, columns, rows, value indexes, shown rows and combo lists.
    void loadCatalogueViews (SablecordAudioProcessor& processor);

    // Runs the message loop for a while (timers and asynchronous messages get their turn).
    void pumpMessages (int milliseconds);

    // A snapshot of the component, written as a PNG file of this name into the test build
    // folder to look at; an invalid image when the file could not be written.
    juce::Image writeScreenshot (juce::Component& component, const juce::String& name);

    // Closes every alert window (the start-up notice about fonts), so a window test that puts
    // an editor on screen leaves no modal alert behind.
    void dismissAlerts();

    // Runs a statement directly on a catalogue file (fixtures only).
    bool runSql (const juce::File& file, const juce::String& sql);
    juce::StringArray querySingleColumn (const juce::File& file, const juce::String& sql);
}

namespace juce
{
    // Readable lists in test failures.
    inline void PrintTo (const StringArray& list, std::ostream* os) { *os << "[" << list.joinIntoString (", ") << "]"; }
}
