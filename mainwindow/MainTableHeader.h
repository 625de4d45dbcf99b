#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main table's header: the framework's header without its right-click column menu.
class myMainTableHeaderClass : public juce::TableHeaderComponent
{
public:
    explicit myMainTableHeaderClass (juce::TableListBox& table) : owner (table) {}

    void addMenuItems (juce::PopupMenu&, int) override {}
    void reactToMenuItem (int, int) override {}

    juce::TableListBox& owner;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myMainTableHeaderClass)
};
