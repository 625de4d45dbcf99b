#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/Veil.h"

#include <memory>

// A dialog inside the editor: covers the whole editor with a dark veil and shows one inner
// window of a fixed size in its centre. While it is shown it takes the mouse and the keys,
// so nothing behind it can be clicked or typed into.
//
// The inner window closes the dialog through buttonClicked with the hidden closeButton:
// the container hides and disables itself and stays where it is until its owner deletes it.
class VeiledDialogContainer : public Veil,
                              public juce::Button::Listener
{
public:
    VeiledDialogContainer (int innerWidth, int innerHeight);
    ~VeiledDialogContainer() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Keys that nothing inside used end here instead of reaching the editor behind.
    bool keyPressed (const juce::KeyPress&) override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    static constexpr juce::uint8 veilAlpha = 0xb3;

    // Never shown: the inner window "clicks" it to close the dialog.
    juce::TextButton closeButton;

    const int innerWidth, innerHeight;

protected:
    // Called by each container's constructor once its inner window exists.
    void holdInnerWindow (juce::Component& window);

private:
    void takeFocusWhenShown();

    juce::Component* innerWindow = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeiledDialogContainer)
};

// Opens a dialog of one kind: deletes the earlier window of that kind (open or closed),
// builds a new one, stores it in the processor's member and shows it over the active
// editor. Message thread only. Gives the new window.
template <class Container, class Processor>
Container* openVeiledDialog (Processor& processor, std::unique_ptr<Container>& member, const juce::String& title)
{
    JUCE_ASSERT_MESSAGE_THREAD

    member.reset();
    member = std::make_unique<Container> (title, &processor);
    auto* window = member.get();

    if (auto* editor = processor.getActiveEditor())
    {
        editor->addChildComponent (*window);
        window->setBounds (editor->getLocalBounds());
    }

    window->setEnabled (true);
    window->setVisible (true);
    return window;
}
