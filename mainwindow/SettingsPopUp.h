#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

    // Runs the menu (a nested loop) and acts on the choice.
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

    // Offers the files created in the library folder since the last scan for adding. Runs a
    // job (a nested loop); nothing is offered or stored when the editor closes meanwhile.
    void scanLibraryFolder();

    static constexpr const char* scanningTitle = "Scanning Library Folder, please wait...";

    SablecordAudioProcessor* processor;
    std::unique_ptr<juce::DrawableButton> settingsButton;
    myLookAndFeelClass menuLookAndFeel;

private:
    bool menuShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (settingsPopUpClass)
};
