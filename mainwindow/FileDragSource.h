#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel whose drags may leave the plug-in as files (the file browser's tree, the main table).
//
// The editor is the window's one drag container: every drag inside it (tree entries onto the
// table, table rows) is the framework's internal drag. Only when the pointer has left every
// window of the plug-in does the editor ask the drag's source - the source component or the
// nearest of its parents that implements this - for its files, and the framework hands them
// to the application under the pointer as a copy. A drop inside the plug-in therefore arrives
// once, as an internal drop, never a second time as a file drop.
//
// A panel implements this, must not be a DragAndDropContainer itself (the container nearest
// to the dragged component would catch the drag), and starts its drags through the framework
// (a tree's or list's drag description, or startDragging on the container it finds).
class FileDragSource
{
public:
    virtual ~FileDragSource() = default;

    // Full paths of what is dragged, asked when the pointer leaves the plug-in; none: no drag out.
    virtual juce::StringArray filesForExternalDrag (const juce::DragAndDropTarget::SourceDetails&) = 0;

    // Told by the editor when a drag from this panel begins and when it has ended (dropped
    // inside, cancelled, or handed to another application).
    virtual void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) {}
    virtual void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) {}

    // The source of a drag: its component, or the nearest parent that is a FileDragSource.
    static FileDragSource* of (juce::Component* sourceComponent);

    // What other applications receive for the paths: percent-encoded file URIs, so spaces,
    // "#", "%" and non-ASCII names arrive intact (the framework would send them raw).
    static juce::StringArray externalDragList (const juce::StringArray& paths);
};
