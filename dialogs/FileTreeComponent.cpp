/*
 * Builds the browser's tree over a directory list with its root item hidden, and turns unmodified
 * Up and Down into a one-row move of the selection followed by a preview of the newly selected
 * file.
 */
#include "dialogs/FileTreeComponent.h"
#include "dialogs/FileBrowser.h"
#include "core/PluginProcessor.h"

myFileTreeComponent::myFileTreeComponent (juce::DirectoryContentsList& list, myFileTreeClass* o)
    : juce::FileTreeComponent (list), owner (o)
{
    setRootItemVisible (false);
    refresh();
}

myFileTreeComponent::~myFileTreeComponent()
{
    deleteRootItem();
}

bool myFileTreeComponent::keyPressed (const juce::KeyPress& key)
{
    const bool up = key.isKeyCode (juce::KeyPress::upKey);
    const bool down = key.isKeyCode (juce::KeyPress::downKey);

    // Arrows with any modifier held return false as well, so those shortcuts reach the components
    // that handle them.
    if ((! up && ! down) || key.getModifiers().isAnyModifierKeyDown())
        return false;

    moveSelectedRow (up ? -1 : 1);

    // While the processor has the current file locked, the selection still moves but the player
    // keeps its file.
    if (! owner->processor->lockCurrentFile)
        owner->previewFile (getSelectedFile (0));

    return true;
}
