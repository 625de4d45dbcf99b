/*
 * Gives tests a scratch folder, a settings store redirected through XDG_CONFIG_HOME, a catalogue
 * database made in that same folder, and helpers to write audio, render a block, run SQL, load the
 * catalogue views, pump messages and save screenshots. ScopedSettingsHome owns a TempFolder and
 * points the variable at it. ReadyCatalogue creates its database inside that folder and records
 * its path under "databasepath", so a processor made while it lives finds the database. Each SQL
 * helper opens its own connection for the one call.
 */
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

#include <cstdlib>

namespace testsupport
{
    // The name ends in a random 64-bit number in hex, so two objects, or two runs, are unlikely to
    // share a folder.
    TempFolder::TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("lark-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }

    // Removes the folder with everything tests wrote into it, catalogue and settings files
    // included.
    TempFolder::~TempFolder() { folder.deleteRecursively(); }

    ScopedSettingsHome::ScopedSettingsHome()
    {
        // The old value is kept so the destructor can put it back; hadPrevious separates "was
        // unset" from any value it had.
        if (auto* old = std::getenv ("XDG_CONFIG_HOME"))
        {
            previous = old;
            hadPrevious = true;
        }

        setenv ("XDG_CONFIG_HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    }

    // Restores the old value, or unsets the variable when there was none, rather than leaving it
    // set to an empty string.
    ScopedSettingsHome::~ScopedSettingsHome()
    {
        if (hadPrevious)
            setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }

    // setValue, value and hasValue all go through this fixed two-level folder under the scratch
    // home.
    juce::File ScopedSettingsHome::settingsFolder() const
    {
        return home.folder.getChildFile ("Fenwrightloom").getChildFile ("Larkspindleton");
    }

    void ScopedSettingsHome::setValue (const juce::String& name, const juce::String& value) const
    {
        // A fresh scratch home has no such folder yet; each setting is then one file named after
        // it, holding the text as written, with no Unicode header.
        settingsFolder().createDirectory();
        settingsFolder().getChildFile (name).replaceWithText (value, false, false, nullptr);
    }

    juce::String ScopedSettingsHome::value (const juce::String& name) const
    {
        // A missing file reads as an empty string, so only hasValue tells a missing setting from
        // an empty one.
        return settingsFolder().getChildFile (name).loadFileAsString();
    }

    bool ScopedSettingsHome::hasValue (const juce::String& name) const
    {
        return settingsFolder().getChildFile (name).existsAsFile();
    }

    // The settings member is built first, so the environment already points at the scratch home
    // when the body creates the database there.
    ReadyCatalogue::ReadyCatalogue()
    {
        createCatalogue (databaseFile());
        settings.setValue ("databasepath", databaseFile().getFullPathName());
    }

    std::unique_ptr<SablecordAudioProcessor> ReadyCatalogue::makeProcessor() const
    {
        // Made while this object lives, so the processor reads the settings that name
        // databaseFile().
        auto processor = std::make_unique<SablecordAudioProcessor>();
        // The notice about a missing font would cover every window test's editor; the tests of
        // notices ask for it themselves.
        processor->fontAlertPending = false;
        return processor;
    }

    bool createCatalogue (const juce::File& file)
    {
        SqlConnection db (file.getFullPathName());
        return CatalogueSchema::create (db);
    }

    juce::File writeSineWav (const juce::File& file, double seconds, double sampleRate)
    {
        juce::WavAudioFormat wav;
        // FileOutputStream writes on at the end of an existing file, so an old file would be kept
        // in front of the new WAV.
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 1, 16, {}, 0));
        // The sample count is truncated: 0.5 s at 44100 Hz gives 22050 samples.
        juce::AudioBuffer<float> buffer (1, (int) (seconds * sampleRate));

        // At 441 Hz and 44100 Hz one cycle is exactly 100 samples; 0.5 is half of full scale.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / sampleRate));

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

        return file;
    }

    float renderBlock (SablecordAudioProcessor& processor, std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (auto& m : messages)
            midi.addEvent (m, 0);

        processor.processBlock (buffer, midi);
        // The peak of channel 0 only, over the whole block.
        return buffer.getMagnitude (0, 0, buffer.getNumSamples());
    }

    juce::StringArray texts (std::initializer_list<juce::String> items)
    {
        juce::StringArray list;

        for (auto& item : items)
            list.add (item);

        return list;
    }

    bool runSql (const juce::File& file, const juce::String& sql)
    {
        SqlConnection db (file.getFullPathName());
        return db.execute (sql);
    }

    juce::StringArray querySingleColumn (const juce::File& file, const juce::String& sql)
    {
        juce::StringArray values;
        SqlConnection db (file.getFullPathName());
        SqlStatement query (db, sql);

        // Only the first column of each row, read as text; a query with no rows gives an empty
        // array.
        while (query.next())
            values.add (query.text (0));

        return values;
    }

    bool insertCatalogueRow (const juce::File& catalogue, const juce::StringArray& texts)
    {
        SqlConnection db (catalogue.getFullPathName());
        SqlStatement insert (db, "INSERT INTO mainTable (file_name,full_path,file_size,type,addition_time,duration,"
                                 "channels_count,bit_depth,sample_rate,comments) VALUES (?,?,?,?,?,?,?,?,?,?)");

        // StringArray gives an empty string for an index past its end, so a shorter list binds
        // empty texts to the remaining columns.
        for (int i = 0; i < 10; ++i)
            insert.bind (i + 1, texts[i]);

        return insert.run();
    }

    void loadCatalogueViews (SablecordAudioProcessor& processor)
    {
        processor.loadAttributes();
        processor.mirrorFilterSelections();
        processor.loadMainTableColumns();
        processor.loadCatalogueRows();
        processor.buildFilterValueIndex();
        processor.buildSearchValueIndex();
        processor.rebuildVisibleRows();
        processor.collectComboValues();
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::Image writeScreenshot (juce::Component& component, const juce::String& name)
    {
        auto shot = component.createComponentSnapshot (component.getLocalBounds());
        auto file = juce::File (LARK_TEST_BINARY_DIR).getChildFile (name);
        // Deleted first, as in writeSineWav, because the stream would write after any old content.
        file.deleteFile();
        juce::FileOutputStream out (file);

        // An invalid image tells the caller that opening the file or encoding the PNG failed.
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (shot, out))
            return {};

        return shot;
    }

    void dismissAlerts()
    {
        // Pumping first lets alerts shown by asynchronous messages become modal before the scan.
        pumpMessages (20);
        auto* modal = juce::ModalComponentManager::getInstance();

        // Counting down keeps the indices still to visit valid if ending one alert's modal state
        // takes it out of the manager's list.
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
                alert->exitModalState (0);

        // Dismissed alerts are deleted by messages the loop still has to deliver.
        pumpMessages (20);
    }
}
