#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SablecordAudioProcessor;
class Preferences_Class;

// The Preferences window: the library folder, the catalogue database and the new-files dialog
// switch. Each change is applied and stored at once; "Close" only hides the dialog.
class PreferencesComponentClass : public juce::Component,
                                  public juce::Button::Listener
{
public:
    PreferencesComponentClass (SablecordAudioProcessor* processor, Preferences_Class* container);
    ~PreferencesComponentClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The choosers and the database's alerts run nested loops inside.
    void buttonClicked (juce::Button*) override;

    static constexpr int windowWidth = 500, windowHeight = 260;

    SablecordAudioProcessor* processor;
    Preferences_Class* container;

    juce::Component libraryPanel, databasePanel, dialogPanel;
    juce::Label libraryPathLabel, databasePathLabel, libraryCaption, databaseCaption;
    juce::TextButton librarySelectButton { "SELECT" }, databaseSelectButton { "SELECT" }, createNewButton { "CREATE NEW" };
    juce::Label dialogCaption;
    juce::TextButton dialogSwitch;
    juce::TextButton closeButton { "Close" };

private:
    void chooseLibraryFolder();
    // Either database chooser; nothing changes here when it took no database.
    void chooseDatabase (bool createNew);
    void switchNewFilesDialog();
    void showSwitch (bool on);
    static void showPath (juce::Label& label, const juce::String& path);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesComponentClass)
};
