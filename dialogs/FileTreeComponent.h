#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class myFileTreeClass;

// The file browser's tree. Up and Down move the selection and preview the entry; every other
// key is left to others (no opening or closing of folders by keys, no Home or End).
class myFileTreeComponent : public juce::FileTreeComponent
{
public:
    myFileTreeComponent (juce::DirectoryContentsList& list, myFileTreeClass* owner);
    ~myFileTreeComponent() override;

    bool keyPressed (const juce::KeyPress&) override;

    // Files from other applications are the catalogue's wherever they are dropped, and none of
    // the tree's entries takes them: they go on to the window, as over the rest of the panel.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }

    myFileTreeClass* owner;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myFileTreeComponent)
};
