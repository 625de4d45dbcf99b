#include "mainwindow/LeftTabs.h"
#include "core/PluginProcessor.h"
#include "dialogs/FileBrowser.h"
#include "mainwindow/FilterPanel.h"
#include "mainwindow/LookAndFeel.h"

myTabbedComponent::myTabbedComponent (SablecordAudioProcessor* p)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), processor (p)
{
    // Read first: adding the first tab makes it the current one, which is stored at once.
    const int storedTab = processor->selectedTab.load();

    // With the outline of 1 the bar sits at the top edge and the content at y 26, borderless.
    setIndent (-1);

    addTab ("BROWSER", juce::Colours::transparentBlack, new myFileTreeClass (processor), true, 0);
    addTab ("FILTERS", juce::Colours::transparentBlack, new myFilterAttributesClass (processor), true, 1);

    setCurrentTabIndex (tabToOpen (storedTab, getNumTabs()));
    processor->selectedTab = getCurrentTabIndex();
    setTabBarDepth (27);
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, myLookAndFeelClass::lightgreyAt (0));
}

myTabbedComponent::~myTabbedComponent() = default;

void myTabbedComponent::currentTabChanged (int newIndex, const juce::String&)
{
    // A host may save its project at any time, with the window open or hidden.
    processor->selectedTab = newIndex;
}

int myTabbedComponent::tabToOpen (int storedIndex, int numTabs) noexcept
{
    return storedIndex >= 0 && storedIndex < numTabs ? storedIndex : 0;
}

void myTabbedComponent::paint (juce::Graphics& g)
{
    // Transparent: the editor's background shows between and behind the tabs.
    g.fillAll (myLookAndFeelClass::lightgreyAt (0));
}
