#pragma once

// A file drag from the desktop's file manager, as GTK's drag source (GNOME's, Xfce's, MATE's file
// managers) makes it: the target is the top-level client window under the pointer (the one with
// WM_STATE, else the root's child there), or the window its XdndProxy names; every message names
// that top-level, and an answer that names another window is not the target's.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testhost
{
    inline ::Window windowProperty (Display* display, ::Window window, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        ::Window value = None;

        if (XGetWindowProperty (display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) == Success
            && type == XA_WINDOW && format == 32 && count == 1)
            value = (::Window) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return value;
    }

    // The XDND version a window takes, or -1.
    inline long xdndVersion (Display* display, ::Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        long version = -1;

        if (XGetWindowProperty (display, window, XInternAtom (display, "XdndAware", False), 0, 1, False, XA_ATOM,
                                &type, &format, &count, &left, &data) == Success
            && type == XA_ATOM && format == 32 && count == 1)
            version = (long) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return version;
    }

    inline bool hasProperty (Display* display, ::Window window, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty (display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &left, &data);

        if (data != nullptr)
            XFree (data);

        return type != None;
    }

    class XdndSource
    {
    public:
        // What the target said about one position, or about the drop.
        struct Answer
        {
            bool answered = false;
            bool accepted = false;
            ::Window named = None;   // the window the answer says it comes from
        };

        // idle runs the host's loop (the plug-in answers from there) while the source waits.
        XdndSource (Display* d, std::function<void()> idleHost) : display (d), idle (std::move (idleHost))
        {
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
            wmState = XInternAtom (display, "WM_STATE", False);
            xdndProxy = XInternAtom (display, "XdndProxy", False);
            uriList = XInternAtom (display, "text/uri-list", False);
            selection = XInternAtom (display, "XdndSelection", False);
        }

        ~XdndSource() { XDestroyWindow (display, window); XFlush (display); }

        // The window under the point that gets the messages, as GTK finds it; false when none
        // takes drops.
        bool enter (int x, int y, const std::vector<std::string>& uris)
        {
            topLevel = clientWindowAt (x, y);

            if (topLevel == None)
                return false;

            auto proxy = windowProperty (display, topLevel, xdndProxy);

            // A proxy counts only when it names itself.
            if (proxy != None && windowProperty (display, proxy, xdndProxy) != proxy)
                proxy = None;

            target = proxy != None ? proxy : topLevel;

            // GTK speaks the target's version, up to its own 5.
            const auto version = xdndVersion (display, target);

            if (version < 3)
                return false;

            data.clear();

            for (auto& uri : uris)
                data += uri + "\r\n";

            // The first three types go in the message; more, as GTK offers for files, in the
            // source's XdndTypeList, which the message then points to.
            std::vector<long> typeAtoms;

            for (auto& type : types)
                typeAtoms.push_back ((long) XInternAtom (display, type.c_str(), False));

            const bool listed = typeAtoms.size() > 3;

            if (listed)
                XChangeProperty (display, window, XInternAtom (display, "XdndTypeList", False), XA_ATOM, 32, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (typeAtoms.data()), (int) typeAtoms.size());

            typeAtoms.resize (std::max<size_t> (typeAtoms.size(), 3), None);
            XSetSelectionOwner (display, selection, window, CurrentTime);
            send ("XdndEnter", (std::min (version, 5L) << 24) | (listed ? 1 : 0), typeAtoms[0], typeAtoms[1], typeAtoms[2]);
            return true;
        }

        // The target's answer for the point. Like GTK, the source sends the next position only
        // once the last one was answered.
        Answer moveTo (int x, int y)
        {
            sendPosition (x, y);
            return waitFor ("XdndStatus");
        }

        Answer drop()
        {
            sendDrop();
            return waitFor ("XdndFinished");
        }

        // The messages alone, for a source that does not wait for the answers.
        void sendPosition (int x, int y)
        {
            send ("XdndPosition", 0, ((long) x << 16) | y, CurrentTime, (long) XInternAtom (display, "XdndActionCopy", False));
        }

        void sendDrop() { send ("XdndDrop", 0, CurrentTime, 0); }

        // The target's next answer of the type ("XdndStatus", "XdndFinished"); the dragged list
        // is served meanwhile. Gives up after a long while (the answer then says so).
        Answer waitFor (const char* type)
        {
            const auto wanted = XInternAtom (display, type, False);
            Answer answer;
            pump ([&] (const XEvent& e)
            {
                if (e.type != ClientMessage || e.xclient.message_type != wanted)
                    return false;

                answer = { true, (e.xclient.data.l[1] & 1) != 0, (::Window) e.xclient.data.l[0] };
                return true;
            });
            return answer;
        }

        // Waits until the target asks for the dragged list; false when it does not.
        bool waitForDataRequest()
        {
            return pump ([] (const XEvent& e) { return e.type == SelectionRequest; });
        }

        void leave() { send ("XdndLeave", 0, 0, 0); }

        // A drag made in one go, as a quick hand or a tool that drives drops makes it: one
        // position, then the drop if the first answer took it, else the leave.
        struct QuickDrop
        {
            Answer status, finished;
        };

        QuickDrop dropAt (int x, int y)
        {
            QuickDrop result;
            result.status = moveTo (x, y);

            if (result.status.accepted)
                result.finished = drop();
            else
                leave();

            return result;
        }

        ::Window sourceWindow() const { return window; }

        // The types offered, text/uri-list first.
        std::vector<std::string> types { "text/uri-list" };
        // While set, the target's requests for the dragged list go unanswered, as with a source
        // that is slow to give it.
        bool holdsData = false;
        ::Window topLevel = None, target = None;

    private:
        // As GTK looks: from the root's child under the point down to a window with WM_STATE.
        ::Window clientWindowAt (int x, int y)
        {
            const auto root = DefaultRootWindow (display);
            ::Window top = None, child = None;
            int lx, ly;
            XTranslateCoordinates (display, root, root, x, y, &lx, &ly, &top);

            for (auto w = top; w != None; w = child)
            {
                if (hasProperty (display, w, wmState))
                    return w;

                XTranslateCoordinates (display, root, w, x, y, &lx, &ly, &child);
            }

            return top;
        }

        void send (const char* type, long l1, long l2, long l3, long l4 = 0)
        {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = topLevel;
            e.xclient.message_type = XInternAtom (display, type, False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long) window;
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            XSendEvent (display, target, False, NoEventMask, &e);
            XFlush (display);
        }

        // Reads the source's events until one is the awaited, serving the dragged list meanwhile
        // (unless it is held); false when none came for a long while.
        bool pump (const std::function<bool (const XEvent&)>& awaited)
        {
            for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20); std::chrono::steady_clock::now() < end;)
            {
                while (XPending (display) > 0)
                {
                    XEvent e;
                    XNextEvent (display, &e);

                    if (e.type == SelectionRequest && ! holdsData)
                        serve (e.xselectionrequest);

                    if (awaited (e))
                        return true;
                }

                idle();
            }

            return false;
        }

        void serve (const XSelectionRequestEvent& request)
        {
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;

            if (request.target == uriList)
            {
                XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (data.data()), (int) data.size());
                reply.xselection.property = request.property;
            }

            XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            XFlush (display);
        }

        Display* display;
        std::function<void()> idle;
        ::Window window = None;
        Atom wmState, xdndProxy, uriList, selection;
        std::string data;
    };
}
