#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/WalkResults.h"
#include "mainwindow/LookAndFeel.h"

#include <memory>

class SablecordAudioProcessor;

// The SETTINGS button of the main panel and its menu: the two managers, the library scan and
// the preferences.
class settingsPopUpClass : public juce::Component,
                           public juce::Button::Listener
{
public:
    explicit settingsPopUpClass (SablecordAudioProcessor* processor);
    ~settingsPopUpClass() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Shows the menu under the button and returns; the choice is acted on once it closes.
    void buttonClicked (juce::Button*) override;

    enum MenuItem
    {
        attributesManagerItem = 1,
        extensionsManagerItem = 2,
        preferencesItem = 4,
        scanLibraryItem = 11
    };

    juce::PopupMenu buildMenu();

    // Acts on a menu choice (0: dismissed, nothing happens).
    void menuItemChosen (int itemId);

    // Offers the files created in the library folder since the last scan for adding. Starts the
    // walk's job and returns; nothing is offered or stored when the editor closes meanwhile.
    void scanLibraryFolder();

    static constexpr const char* scanningTitle = "Scanning Library Folder, please wait...";

    SablecordAudioProcessor* processor;
    std::unique_ptr<juce::DrawableButton> settingsButton;
    myLookAndFeelClass menuLookAndFeel;

private:
    // The end of a scan whose window is still open: the dialog, a notice, the time stored.
    void offerScannedFiles (const juce::StringArray& found, const WalkResults::Notice& notice, juce::int64 scanStart);

    bool menuShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (settingsPopUpClass)
};
