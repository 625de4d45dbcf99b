#include "dialogs/VeiledDialogContainer.h"

VeiledDialogContainer::VeiledDialogContainer (int width, int height)
    : innerWidth (width), innerHeight (height)
{
    closeButton.setButtonText ({});
    addChildComponent (closeButton);
    closeButton.addListener (this);

    // Tab moves between the dialog's own controls only.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

VeiledDialogContainer::~VeiledDialogContainer()
{
    closeButton.removeListener (this);
}

void VeiledDialogContainer::holdInnerWindow (juce::Component& window)
{
    innerWindow = &window;
    addAndMakeVisible (window);
    resized();
}

void VeiledDialogContainer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (veilAlpha));
}

void VeiledDialogContainer::resized()
{
    if (innerWindow != nullptr)
        innerWindow->setBounds (getLocalBounds().withSizeKeepingCentre (innerWidth, innerHeight));
}

void VeiledDialogContainer::buttonClicked (juce::Button* button)
{
    if (button != &closeButton)
        return;

    // The keys go back to what had them before the dialog opened (the table, a dialog below).
    end();
}

bool VeiledDialogContainer::keyPressed (const juce::KeyPress& key)
{
    // Tab still moves between the dialog's own controls (the window would do it only for a
    // key nobody used).
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        const bool forwards = ! key.getModifiers().isShiftDown();
        auto* focused = getCurrentlyFocusedComponent();

        if (focused != nullptr && focused != this && isParentOf (focused))
            focused->moveKeyboardFocusToSibling (forwards);
        else if (auto traverser = createKeyboardFocusTraverser())
            if (auto* first = traverser->getDefaultComponent (this))
                first->grabKeyboardFocus();
    }

    return true;
}

void VeiledDialogContainer::visibilityChanged()
{
    Veil::visibilityChanged();
    takeFocusWhenShown();
}

void VeiledDialogContainer::parentHierarchyChanged()
{
    takeFocusWhenShown();
}

void VeiledDialogContainer::takeFocusWhenShown()
{
    // Whatever had the focus behind the veil (the table, the search field) loses it, so
    // its keys cannot act while the dialog is open.
    if (isShowing() && isEnabled() && ! hasKeyboardFocus (true))
        takeKeys();
}
