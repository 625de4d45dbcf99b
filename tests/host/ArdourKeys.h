#pragma once

// Keys as Ardour passes them on to a plug-in's editor with its keyboard-focus button on: every key
// through effEditKeyDown / effEditKeyUp on the host's GUI thread (not the thread that idles the
// editor); Shift and Control as keys of their own (virtual keys 54 and 55, opt 0) before the key
// they change, which comes with opt 0 too; a character as its X keysym, other keys as their VST
// virtual key. Ardour does not use the answer itself: a key the plug-in answers 0 for is sent to
// the plug-in's window as a synthetic X key event (XSendEvent), with the modifiers held. A modifier
// is the user's key on the X server's keyboard (the test extension's), down while it is passed down;
// the X focus is on the host's window, so the server's key events go there, not to the editor.

#include "host/VstHost.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace testhost
{
    // A host's own copy of a key, sent to the editor's window as a synthetic X key event with
    // these modifiers held.
    inline void sendSyntheticKey (Display* display, Window window, KeySym symbol, bool down, unsigned int state = 0)
    {
        XKeyEvent event {};
        event.type = down ? KeyPress : KeyRelease;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow (display);
        event.time = CurrentTime;
        event.x = event.y = event.x_root = event.y_root = 1;
        event.state = state;
        event.keycode = XKeysymToKeycode (display, symbol);
        event.same_screen = True;

        if (window == None || event.keycode == 0)
            return;

        XSendEvent (display, window, False, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*> (&event));
        XFlush (display);
    }

    struct ArdourKey
    {
        KeySym symbol;        // the key as Ardour has it from its toolkit
        int virtualKey = 0;   // the VST virtual key passed instead of a character, or 0
    };

    inline ArdourKey character (KeySym symbol) { return { symbol, 0 }; }

    // VST 2.4's virtual keys for the keys these tests pass that are no characters.
    namespace vk
    {
        constexpr int back = 1, ret = 4, escape = 6, end = 9, home = 10, left = 11, right = 13, f5 = 44,
                      shift = 54, control = 55;
    }

    inline const ArdourKey shiftKey { XK_Shift_L, vk::shift }, controlKey { XK_Control_L, vk::control },
                           returnKey { XK_Return, vk::ret }, escapeKey { XK_Escape, vk::escape },
                           backSpaceKey { XK_BackSpace, vk::back }, leftKey { XK_Left, vk::left },
                           endKey { XK_End, vk::end }, f5Key { XK_F5, vk::f5 };

    inline std::vector<ArdourKey> characters (const std::vector<KeySym>& symbols)
    {
        std::vector<ArdourKey> keys;

        for (auto s : symbols)
            keys.push_back (character (s));

        return keys;
    }

    class ArdourKeyboard
    {
    public:
        // elsewhere: a window outside the one that holds the editor (the host's main window), or
        // None for the root.
        ArdourKeyboard (VstHost& p, Display* d, std::function<Window()> editorWindowToUse, Window elsewhereToUse = None)
            : plugin (p), display (d), editorWindow (std::move (editorWindowToUse)),
              elsewhere (elsewhereToUse != None ? elsewhereToUse : DefaultRootWindow (d)) {}

        ArdourKeyboard (const ArdourKeyboard&) = delete;
        ArdourKeyboard& operator= (const ArdourKeyboard&) = delete;

        // No modifier stays down on the X server after the test.
        ~ArdourKeyboard()
        {
            for (auto modifier : { shiftKey, controlKey })
                if ((held & maskOf (modifier)) != 0)
                    userKey (modifier, false);
        }

        // effEditKeyDown; a key answered 0 goes to the editor's window as an X event.
        t_fstPtrInt press (const ArdourKey& key)
        {
            userKey (key, true);
            const auto answer = pass (effEditKeyDownOpcode, key);

            if (answer == 0)
                send (key, true);

            held |= maskOf (key);
            sent += answer == 0 ? 1 : 0;
            return answer;
        }

        t_fstPtrInt release (const ArdourKey& key)
        {
            const auto answer = pass (effEditKeyUpOpcode, key);

            if (answer == 0)
                send (key, false);

            held &= ~maskOf (key);
            userKey (key, false);
            return answer;
        }

        // A modifier let go while another window had the keys (Ctrl+click on the host's main window,
        // Alt+Tab away and back): the X focus goes there, the modifier is up on the X server, its
        // key-up is never passed on, and the focus comes back.
        void releaseElsewhere (const ArdourKey& modifier)
        {
            Window back = None;
            int revertTo = RevertToParent;
            XGetInputFocus (display, &back, &revertTo);
            focus (elsewhere);
            held &= ~maskOf (modifier);
            userKey (modifier, false);
            focus (back);
        }

        // The user presses the modifier and the key and lets both go while the host is busy; it
        // passes them all on, in order, only when it is free again. The answer to the key's key-down.
        t_fstPtrInt pressedWhileTheHostWasBusy (const ArdourKey& modifier, const ArdourKey& key, std::chrono::milliseconds busy)
        {
            serverKey (modifier.symbol, true);
            serverKey (key.symbol, true);
            serverKey (key.symbol, false);
            serverKey (modifier.symbol, false);
            std::this_thread::sleep_for (busy);

            pass (effEditKeyDownOpcode, modifier);
            const auto answer = pass (effEditKeyDownOpcode, key);
            pass (effEditKeyUpOpcode, key);
            pass (effEditKeyUpOpcode, modifier);
            return answer;
        }

        // Down and up; the answer to the key-down.
        t_fstPtrInt tap (const ArdourKey& key)
        {
            const auto answer = press (key);
            release (key);
            return answer;
        }

        unsigned int held = 0;   // the X modifier masks of the modifiers down
        int sent = 0;            // key-downs sent to the window

    private:
        static constexpr int effEditKeyDownOpcode = 59, effEditKeyUpOpcode = 60;

        static unsigned int maskOf (const ArdourKey& key)
        {
            return key.virtualKey == vk::shift ? ShiftMask : key.virtualKey == vk::control ? ControlMask : 0u;
        }

        t_fstPtrInt pass (int opcode, const ArdourKey& key)
        {
            const int index = key.virtualKey != 0 ? 0 : (int) key.symbol;
            return plugin.dispatch (opcode, index, key.virtualKey, nullptr, 0.0f);
        }

        void send (const ArdourKey& key, bool down)
        {
            sendSyntheticKey (display, editorWindow(), key.symbol, down, held);
        }

        // The user's own modifier key on the X server; the host has the X focus, so it goes there.
        void userKey (const ArdourKey& key, bool down)
        {
            if (maskOf (key) != 0)
                serverKey (key.symbol, down);
        }

        void focus (Window window)
        {
            XSetInputFocus (display, window, RevertToParent, CurrentTime);
            XSync (display, False);
        }

        void serverKey (KeySym symbol, bool down)
        {
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, symbol), down ? True : False, CurrentTime);
            XSync (display, False);
        }

        VstHost& plugin;
        Display* display;
        std::function<Window()> editorWindow;
        Window elsewhere;
    };
}
