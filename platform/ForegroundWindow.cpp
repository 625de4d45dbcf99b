// The framework's X11 declarations are only visible with its X headers switched on.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/ForegroundWindow.h"

#include <unistd.h>

namespace
{
    // One 32-bit-format item of a window property (a window id or a cardinal), if present.
    bool readProperty (::Display* display, ::Window window, Atom property, Atom type, unsigned long& value)
    {
        // The returned buffer belongs to Xlib and is released below with xFree, whether or not its
        // value is used.
        auto* x = juce::X11Symbols::getInstance();
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // Asks for one 32-bit item at offset 0 without deleting the property. The checks that
        // follow reject a property of any other type, format or item count.
        const auto status = x->xGetWindowProperty (display, window, property, 0, 1, False, type,
                                                   &actualType, &actualFormat, &count, &remaining, &data);

        const bool found = status == Success && data != nullptr && actualType == type
                           && actualFormat == 32 && count == 1;

        // Xlib hands back format 32 data as one C long per item, so the value is read as an
        // unsigned long even where long is 64 bits.
        if (found)
            value = *reinterpret_cast<unsigned long*> (data);   // format 32 arrives as longs

        if (data != nullptr)
            x->xFree (data);

        return found;
    }
}

namespace platform
{
    FrontWindowOwner frontWindowOwner (unsigned long rootWindow)
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();

        if (windowSystem == nullptr || ! windowSystem->isX11Available())
            return FrontWindowOwner::none;

        auto* display = windowSystem->getDisplay();

        if (display == nullptr)
            return FrontWindowOwner::none;

        auto* x = juce::X11Symbols::getInstance();
        // The X lock is held for every X call below and is released on each return.
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        // Only atoms that already exist: a window manager that uses them has made them.
        const auto activeAtom = x->xInternAtom (display, "_NET_ACTIVE_WINDOW", True);
        const auto pidAtom = x->xInternAtom (display, "_NET_WM_PID", True);

        // Without the active-window atom no window manager has published an active window, so the
        // owner is unknown. The missing PID atom is only checked later, once an active window has
        // been found.
        if (activeAtom == None)
            return FrontWindowOwner::unknown;

        // A rootWindow of 0 falls back to the root of the display's default screen.
        const ::Window root = rootWindow != 0 ? (::Window) rootWindow
                                              : x->xRootWindow (display, x->xDefaultScreen (display));

        unsigned long active = 0;
        if (! readProperty (display, root, activeAtom, XA_WINDOW, active))
            return FrontWindowOwner::unknown;

        // A property that is present but set to 0 means no window is active, which reads as none
        // rather than unknown.
        if (active == 0)
            return FrontWindowOwner::none;

        unsigned long pid = 0;
        if (pidAtom == None || ! readProperty (display, (::Window) active, pidAtom, XA_CARDINAL, pid))
            return FrontWindowOwner::unknown;

        // The owner is compared by process id only.
        return pid == (unsigned long) ::getpid() ? FrontWindowOwner::thisProcess
                                                 : FrontWindowOwner::otherProcess;
    }

    bool anotherProcessWindowInFront()
    {
        // Both none and unknown give false, so this is true only when another process is reported
        // as owning the window.
        return frontWindowOwner() == FrontWindowOwner::otherProcess;
    }
}
