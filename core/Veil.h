#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

// What is put up over the window and must be ended before the window behind is used again:
// a job's overlay, a message, a dialog, the folder chooser. While it is up it has the keys
// (nothing typed reaches the window behind, and focus moved behind it comes back); when it
// ends, they go back to what had them before it, or before the pop-up menu that opened it.
class Veil : public juce::Component
{
public:
    Veil();
    ~Veil() override;

    // Takes the keys, noting what had them, or taking over what a veil it replaces noted
    // (message thread, or with its lock held).
    void takeKeys (juce::Component* keysBefore = nullptr);
    // What gets the keys back when this ends, while it has them.
    juce::Component* keysToGiveBack() const;
    // Hides and disables the veil; the keys go back if it had them.
    void end();

    bool keyPressed (const juce::KeyPress&) override { return true; }
    bool keyStateChanged (bool) override { return true; }
    void visibilityChanged() override;

    // The window veils and menus are shown over (the editor): what had the keys when a menu
    // opened, and what waits for nothing to be up.
    class Host
    {
    public:
        explicit Host (juce::Component& window);
        virtual ~Host() = default;

    private:
        friend class Veil;

        bool anythingUp() const;
        void somethingEnded();
        void runWaiting();

        juce::Component& window;
        juce::Component::SafePointer<juce::Component> keysBeforeMenu;
        int menusUp = 0;
        std::deque<std::function<void()>> waiting;
    };

    // Shows the menu from a component inside a window: while it is up nothing has the keys,
    // so the window notes what had them for what the choice opens. chosen gets 0 when the
    // menu was dismissed.
    static void showMenu (juce::Component& from, juce::PopupMenu menu,
                          const juce::PopupMenu::Options& options, std::function<void (int)> chosen);

    // Whether a veil or a menu is up over the window holding this component.
    static bool isAnythingUpOver (juce::Component& inside);
    // Runs later, once nothing is up over the window holding this component, in the order
    // given; not at all when that window goes first.
    static void whenNothingIsUp (juce::Component& inside, std::function<void()> function);

private:
    static Host* hostOf (juce::Component& inside);

    // What has the keys in this window: the focused component, or, while the window has lost the
    // focus (to a menu, or to a host that keeps it and passes the keys on), the one the window
    // gives them back to.
    static juce::Component* keysIn (juce::Component& window);

    // Focus that moves behind the veil while it is up (a timer, the window regaining the focus)
    // comes back to it.
    struct FocusGuard : juce::FocusChangeListener
    {
        explicit FocusGuard (Veil& v) : veil (v) {}
        void globalFocusChanged (juce::Component* focused) override;
        Veil& veil;
    };

    FocusGuard guard { *this };
    juce::Component::SafePointer<juce::Component> focusBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Veil)
};
