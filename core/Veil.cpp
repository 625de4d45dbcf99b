/*
 * Implements the veil's hold on the keys and the host's queue of waiting functions. takeKeys notes
 * what had the keys (the window's focused component, the one its peer gives back, or what had them
 * when a menu opened) and grabs focus. The FocusGuard pulls focus back whenever it lands behind
 * the veil in the same parent. end() hands the keys back only while the veil still has them.
 * Hiding or destroying a veil, or closing a menu from showMenu, makes the host run its queued
 * functions asynchronously, in order, while no veil or menu is up.
 */
#include "core/Veil.h"

Veil::Veil()
{
    setWantsKeyboardFocus (true);
    // The guard stays registered for the veil's whole life; globalFocusChanged itself ignores
    // changes while the veil is hidden, disabled or has no parent.
    juce::Desktop::getInstance().addFocusChangeListener (&guard);
}

Veil::~Veil()
{
    juce::Desktop::getInstance().removeFocusChangeListener (&guard);

    // A veil destroyed while still parented counts as an ending, so functions waiting on that
    // window get another chance to run.
    if (auto* host = getParentComponent() != nullptr ? hostOf (*getParentComponent()) : nullptr)
        host->somethingEnded();
}

Veil::Host* Veil::hostOf (juce::Component& inside)
{
    // The component itself is tried first, then each parent in turn, so the innermost Host wins.
    for (auto* c = &inside; c != nullptr; c = c->getParentComponent())
        if (auto* host = dynamic_cast<Host*> (c))
            return host;

    return nullptr;
}

juce::Component* Veil::keysIn (juce::Component& window)
{
    auto inWindow = [&window] (juce::Component* c) { return c != nullptr && (c == &window || window.isParentOf (c)); };

    if (auto* focused = getCurrentlyFocusedComponent(); inWindow (focused))
        return focused;

    // While the window has lost the focus, its peer remembers the last focused subcomponent; the
    // window itself, and one that no longer wants focus, are passed over.
    if (auto* peer = window.getPeer())
        if (auto* last = peer->getLastFocusedSubcomponent(); last != &window && inWindow (last) && last->getWantsKeyboardFocus())
            return last;

    return nullptr;
}

void Veil::takeKeys (juce::Component* keysBefore)
{
    // A new focusBefore is noted only when the veil does not hold the keys yet, so calling
    // takeKeys again keeps the first one.
    if (! hasKeyboardFocus (true))
    {
        auto* host = getParentComponent() != nullptr ? hostOf (*getParentComponent()) : nullptr;
        auto* before = keysBefore;

        if (before == nullptr)
            before = host != nullptr ? keysIn (host->window) : getCurrentlyFocusedComponent();

        // Opened from a pop-up menu: nothing has the keys while a menu is up.
        if (before == nullptr && host != nullptr)
            before = host->keysBeforeMenu.getComponent();

        // Neither the veil nor anything in it is noted: end() would otherwise hand the keys to a
        // hidden veil.
        if (before != nullptr && before != this && ! isParentOf (before))
            focusBefore = before;
    }

    // focusBefore is noted even while the veil is hidden; the grab itself only happens once it
    // shows.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

juce::Component* Veil::keysToGiveBack() const
{
    auto* focused = getCurrentlyFocusedComponent();
    bool hasKeys = focused == this || isParentOf (focused);

    // Nothing is focused anywhere while a menu is up or the window has lost the focus to another.
    if (focused == nullptr && getParentComponent() != nullptr)
    {
        if (auto* host = hostOf (*getParentComponent()))
        {
            // A menu opened inside the veil has them meanwhile.
            hasKeys = host->menusUp > 0 && isParentOf (host->keysBeforeMenu.getComponent());

            // The window lost the focus while the veil had them (to a host that keeps it): a click
            // on the veil, which brings the window's focus back, still finds them the veil's.
            if (auto* keys = keysIn (host->window); ! hasKeys && (keys == this || isParentOf (keys)))
                if (auto* peer = host->window.getPeer())
                    hasKeys = peer->isFocused();
        }
    }

    return hasKeys ? focusBefore.getComponent() : nullptr;
}

void Veil::end()
{
    // Only keys the veil has go back: a job ending while the user is in another window takes
    // nothing from it.
    juce::Component::SafePointer<juce::Component> back (keysToGiveBack());

    // Hidden before the keys go back: the guard ignores a veil that is not showing, so it does not
    // pull back the focus that back grabs next.
    setVisible (false);
    setEnabled (false);

    if (back != nullptr && back->isShowing() && ! back->hasKeyboardFocus (false))
        back->grabKeyboardFocus();

    // Forgotten so that a later end() cannot restore it.
    focusBefore = nullptr;
}

void Veil::visibilityChanged()
{
    if (! isVisible() && getParentComponent() != nullptr)
        if (auto* host = hostOf (*getParentComponent()))
            host->somethingEnded();
}

void Veil::FocusGuard::globalFocusChanged (juce::Component* focused)
{
    auto* parent = veil.getParentComponent();

    if (focused == nullptr || parent == nullptr || ! veil.isShowing() || ! veil.isEnabled())
        return;

    if (focused == &veil || veil.isParentOf (focused) || (focused != parent && ! parent->isParentOf (focused)))
        return;

    // A window stacked above this one (a message, another dialog) keeps its focus.
    if (focused != parent)
    {
        // Climbs to the parent's direct child holding the focus. Children with a higher index lie
        // in front: with the veil at index 2, a dialog at index 3 keeps the focus, while a button
        // at index 0 loses it to the veil.
        auto* child = focused;

        while (child->getParentComponent() != parent)
            child = child->getParentComponent();

        if (parent->getIndexOfChildComponent (child) > parent->getIndexOfChildComponent (&veil))
            return;
    }

    veil.grabKeyboardFocus();
}

//==============================================================================
Veil::Host::Host (juce::Component& w) : window (w) {}

bool Veil::Host::anythingUp() const
{
    if (menusUp > 0)
        return true;

    for (auto* child : window.getChildren())
        if (dynamic_cast<Veil*> (child) != nullptr && child->isVisible())
            return true;

    return false;
}

void Veil::Host::somethingEnded()
{
    // Looked at once what the ending started (an answer, a job's next step) has had its turn.
    juce::MessageManager::callAsync ([w = juce::Component::SafePointer<juce::Component> (&window)]
    {
        // The window went first: nothing runs.
        if (auto* host = dynamic_cast<Host*> (w.getComponent()))
        {
            // Cleared only once no menu remains open.
            if (host->menusUp == 0)
                host->keysBeforeMenu = nullptr;

            host->runWaiting();
        }
    });
}

void Veil::Host::runWaiting()
{
    juce::Component::SafePointer<juce::Component> alive (&window);

    // anythingUp is checked again after each function: with [A, B] waiting and A showing a
    // message, B waits until that message ends.
    while (alive != nullptr && ! waiting.empty() && ! anythingUp())
    {
        // Popped before it runs, so a function that queues another puts it behind the rest.
        auto next = std::move (waiting.front());
        waiting.pop_front();
        next();
    }
}

//==============================================================================
void Veil::showMenu (juce::Component& from, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> chosen)
{
    juce::Component::SafePointer<juce::Component> window;

    if (auto* host = hostOf (from))
    {
        window = &host->window;
        ++host->menusUp;

        // Noted before the menu opens, as nothing has the keys once it is up.
        if (auto* keys = keysIn (host->window))
            host->keysBeforeMenu = keys;
    }

    menu.showMenuAsync (options, [window, chosen = std::move (chosen)] (int result)
    {
        // chosen runs while the menu still counts as up: what it queues waits, and keysBeforeMenu
        // is still there for a veil it opens.
        if (chosen)
            chosen (result);

        if (auto* host = dynamic_cast<Host*> (window.getComponent()))
        {
            --host->menusUp;
            host->somethingEnded();
        }
    });
}

bool Veil::isAnythingUpOver (juce::Component& inside)
{
    auto* host = hostOf (inside);
    return host != nullptr && host->anythingUp();
}

void Veil::whenNothingIsUp (juce::Component& inside, std::function<void()> function)
{
    auto* host = hostOf (inside);

    // Without a host the function runs at once, inside the caller.
    if (host == nullptr)
    {
        function();
        return;
    }

    host->waiting.push_back (std::move (function));
    // Even with nothing up, the function runs later from the message loop, never inside the
    // caller.
    host->somethingEnded();
}
