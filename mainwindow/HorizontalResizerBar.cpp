/*
 * Moves its layout item by dragging: the press records the item's position, and each drag moves
 * the item by the mouse's vertical offset from the press, then lays out the parent again.
 */
#include "mainwindow/HorizontalResizerBar.h"
#include "mainwindow/LookAndFeel.h"

myStretchableLayoutResizerBar::myStretchableLayoutResizerBar (juce::StretchableLayoutManager* l)
    : layout (l)
{
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void myStretchableLayoutResizerBar::mouseDown (const juce::MouseEvent&)
{
    mouseDownPos = layout->getItemCurrentPosition (itemIndex);
}

void myStretchableLayoutResizerBar::mouseDrag (const juce::MouseEvent& e)
{
    // Sub-pixel mouse positions round to the nearest pixel.
    const int desiredPos = juce::roundToInt ((float) mouseDownPos + e.position.y - e.mouseDownPosition.y);

    // A drag that lands on the current position changes nothing. Example: pressed at 200 and moved
    // 12.4 pixels down, the item goes to 212.
    if (layout->getItemCurrentPosition (itemIndex) == desiredPos)
        return;

    layout->setItemPosition (itemIndex, desiredPos);

    if (auto* parent = getParentComponent())
        parent->resized();
}

void myStretchableLayoutResizerBar::paint (juce::Graphics& g)
{
    g.fillAll (isMouseOverOrDragging() ? myLookAndFeelClass::lightgreyAt (0x33) : juce::Colours::black);
}
