#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SablecordAudioProcessor;

// The editor's left panel: the "BROWSER" and "FILTERS" tabs. It opens on the tab the
// processor remembers and stores the current tab back whenever it changes.
class myTabbedComponent : public juce::TabbedComponent,
                          public juce::ChangeListener
{
public:
    explicit myTabbedComponent (SablecordAudioProcessor* processor);
    ~myTabbedComponent() override;

    void paint (juce::Graphics&) override;
    void currentTabChanged (int newIndex, const juce::String&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // The tab to open for a stored index: one that does not exist opens the first tab.
    static int tabToOpen (int storedIndex, int numTabs) noexcept;

    SablecordAudioProcessor* processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myTabbedComponent)
};
