#include "mainwindow/LeftTabs.h"
#include "core/PluginProcessor.h"
#include "dialogs/FileBrowser.h"
#include "mainwindow/FilterPanel.h"
#include "mainwindow/LookAndFeel.h"

myTabbedComponent::myTabbedComponent (SablecordAudioProcessor* p)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), processor (p)
{
    // With the outline of 1 the bar sits at the top edge and the content at y 26, borderless.
    setIndent (-1);

    addTab ("BROWSER", juce::Colours::transparentBlack, new myFileTreeClass (processor), true, 0);
    addTab ("FILTERS", juce::Colours::transparentBlack, new myFilterAttributesClass (processor), true, 1);

    setCurrentTabIndex (tabToOpen (processor->selectedTab.load(), getNumTabs()));
    setTabBarDepth (27);
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, myLookAndFeelClass::lightgreyAt (0));
}

myTabbedComponent::~myTabbedComponent()
{
    processor->selectedTab = getCurrentTabIndex();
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
