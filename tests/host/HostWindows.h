#pragma once

// The plug-in's top-level windows as the host's X server sees them (no window manager: they are
// children of the root window).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace testhost
{
    // Marks a top-level of the host's as a window manager's own (WM_STATE), which drag sources
    // and the plug-in look for where no window manager runs.
    inline void markManaged (Display* display, Window topLevel)
    {
        const auto wmState = XInternAtom (display, "WM_STATE", False);
        const long state[2] = { NormalState, None };
        XChangeProperty (display, topLevel, wmState, wmState, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (state), 2);
    }

    struct TopLevelWindow
    {
        Window window;
        std::string title;
        bool mapped;
    };

    inline std::vector<TopLevelWindow> topLevelWindows (Display* display)
    {
        std::vector<TopLevelWindow> result;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return result;

        for (unsigned int i = 0; i < count; ++i)
        {
            TopLevelWindow w { children[i], {}, false };
            XTextProperty name {};

            if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                w.title.assign (reinterpret_cast<const char*> (name.value), name.nitems);
                XFree (name.value);
            }

            XWindowAttributes attributes;

            if (XGetWindowAttributes (display, children[i], &attributes) != 0)
                w.mapped = attributes.map_state == IsViewable;

            result.push_back (w);
        }

        if (children != nullptr)
            XFree (children);

        return result;
    }

    inline int countShownWindows (Display* display, const std::string& titleStart)
    {
        int n = 0;

        for (auto& w : topLevelWindows (display))
            if (w.mapped && w.title.rfind (titleStart, 0) == 0)
                ++n;

        return n;
    }

    // Asks each shown window whose title starts so to close, as a window manager's close button does.
    inline void closeWindows (Display* display, const std::string& titleStart)
    {
        const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
        const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

        for (auto& w : topLevelWindows (display))
        {
            if (! w.mapped || w.title.rfind (titleStart, 0) != 0)
                continue;

            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = w.window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteWindow;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, w.window, False, NoEventMask, &event);
        }

        XFlush (display);
    }
}
