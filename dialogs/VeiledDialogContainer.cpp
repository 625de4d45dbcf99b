#include "dialogs/VeiledDialogContainer.h"

VeiledDialogContainer::VeiledDialogContainer (int width, int height)
    : innerWidth (width), innerHeight (height)
{
    closeButton.setButtonText ({});
    addChildComponent (closeButton);
    closeButton.addListener (this);

    setWantsKeyboardFocus (true);
    // Tab moves between the dialog's own controls only.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

VeiledDialogContainer::~VeiledDialogContainer()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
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

    setVisible (false);
    setEnabled (false);

    // The keys go back to what had them before the dialog opened (the table, a dialog below).
    if (focusBefore != nullptr && focusBefore->isShowing() && ! focusBefore->hasKeyboardFocus (false))
        focusBefore->grabKeyboardFocus();

    focusBefore = nullptr;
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

bool VeiledDialogContainer::keyStateChanged (bool)
{
    return true;
}

void VeiledDialogContainer::visibilityChanged()
{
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
    {
        if (auto* focused = getCurrentlyFocusedComponent(); focused != nullptr && focused != this && ! isParentOf (focused))
            focusBefore = focused;

        grabKeyboardFocus();
    }
}

void VeiledDialogContainer::globalFocusChanged (juce::Component* focused)
{
    auto* parent = getParentComponent();

    if (focused == nullptr || parent == nullptr || ! isShowing() || ! isEnabled())
        return;

    if (focused == this || isParentOf (focused) || (focused != parent && ! parent->isParentOf (focused)))
        return;

    // A window stacked above this one (a message, another dialog) keeps its focus.
    if (focused != parent)
    {
        auto* child = focused;

        while (child->getParentComponent() != parent)
            child = child->getParentComponent();

        if (parent->getIndexOfChildComponent (child) > parent->getIndexOfChildComponent (this))
            return;
    }

    grabKeyboardFocus();
}
