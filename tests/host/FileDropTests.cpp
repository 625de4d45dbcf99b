// Files dragged from the desktop's file manager onto the editor inside a host. The host here
// keeps the editor two levels below its top-level window, which has WM_STATE as a window manager
// sets it; the drag source finds its target as GTK's does (XdndSource.h). The user's clicks go
// through the X server's test extension, like a real mouse. A host like Ardour makes its top-level
// take drops itself and calls the editor from an event-loop thread of its own.

#include <gtest/gtest.h>
#include "host/FontCheck.h"
#include "host/VstHost.h"
#include "host/HostFixtures.h"
#include "host/HostWindows.h"
#include "host/XdndSource.h"
#include "host/DroppedFiles.h"
#include "host/EventLoopHost.h"
#include "host/QuestionBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>

using testhost::VstHost;
using testhost::fontInstalled;
using testhost::XdndSource;
using testhost::cataloguedPaths;
using testhost::writeWav;

namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // Points of the default 1100 x 700 editor: the table, the attribute panel at its right, the
    // notice about the missing font (a box 450 wide in the middle, framed in grey) and its button,
    // and the Add button of the new-files dialog (600 x 500 in the middle of the editor).
    constexpr int editorWidth = 1100, editorHeight = 700;
    constexpr int tableX = 500, tableY = 300;
    constexpr int attributePanelX = 1000, attributePanelY = 300;
    constexpr int noticeFrameX = 325, noticeFrameY = 350;
    constexpr unsigned long noticeFrameColour = 0x808080;
    constexpr int noticeButtonX = 549, noticeButtonY = 440;
    constexpr int addButtonX = 425, addButtonY = 570;

    // A host's window for the editor: a top-level that a window manager has taken (WM_STATE), a
    // box in it and, in the box, the socket the editor is attached to.
    struct HostWindow
    {
        HostWindow (Display* d, int x, int y) : display (d)
        {
            const auto root = DefaultRootWindow (display);
            topLevel = XCreateSimpleWindow (display, root, x, y, 1200, 800, 0, 0, 0x404040);
            box = XCreateSimpleWindow (display, topLevel, 15, 40, editorWidth + 40, editorHeight + 30, 0, 0, 0x202020);
            socket = XCreateSimpleWindow (display, box, 10, 10, editorWidth, editorHeight, 0, 0, 0);

            testhost::markManaged (display, topLevel);

            XMapWindow (display, socket);
            XMapWindow (display, box);
            XMapWindow (display, topLevel);
            XSync (display, False);
        }

        ~HostWindow()
        {
            XDestroyWindow (display, topLevel);
            XSync (display, False);
        }

        Display* display;
        ::Window topLevel, box, socket;
    };

    // A host whose toolkit makes its top-level take drops itself (XdndAware, version 5), as
    // Ardour's does: it refuses them over the editor's area and takes them over a drop site of
    // its own, the strip above the box. It answers on an X connection and thread of its own, as
    // a host's GUI runs beside the plug-in's, and notes what it hears.
    struct HostThatTakesDrops
    {
        static constexpr int dropSiteHeight = 40;   // the strip above the box

        HostThatTakesDrops (int x, int y)
        {
            display = XOpenDisplay (nullptr);
            window = std::make_unique<HostWindow> (display, x, y);

            const unsigned long version = 5;
            XChangeProperty (display, window->topLevel, XInternAtom (display, "XdndAware", False), XA_ATOM, 32,
                             PropModeReplace, reinterpret_cast<const unsigned char*> (&version), 1);
            XSync (display, False);
            thread = std::thread ([this] { run(); });
        }

        ~HostThatTakesDrops()
        {
            stopping = true;
            thread.join();
            window.reset();
            XCloseDisplay (display);
        }

        struct Heard
        {
            std::vector<std::string> messages;    // "Enter", "Position", "Leave", "Drop", in order
            std::vector<std::string> types;       // offered with the last Enter
            std::vector<::Window> sources;        // as each message named it
            int drops = 0;                        // drops taken on the drop site
        };

        Heard heard()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return heardSoFar;
        }

        void forget()
        {
            std::lock_guard<std::mutex> lock (mutex);
            heardSoFar = {};
        }

        Display* display = nullptr;
        std::unique_ptr<HostWindow> window;

    private:
        void run()
        {
            pollfd readable { ConnectionNumber (display), POLLIN, 0 };

            while (! stopping)
            {
                while (XPending (display) > 0)
                {
                    XEvent e;
                    XNextEvent (display, &e);

                    if (e.type == ClientMessage && e.xclient.window == window->topLevel)
                        handle (e.xclient);
                }

                poll (&readable, 1, 10);
            }
        }

        void handle (const XClientMessageEvent& msg)
        {
            const auto name = atomName (msg.message_type);
            const auto source = (::Window) msg.data.l[0];

            if (name.rfind ("Xdnd", 0) != 0)
                return;

            std::lock_guard<std::mutex> lock (mutex);
            heardSoFar.messages.push_back (name.substr (4));
            heardSoFar.sources.push_back (source);

            if (name == "XdndEnter")
            {
                heardSoFar.types.clear();
                std::vector<Atom> types;

                if ((msg.data.l[1] & 1) != 0)
                    types = typeList (source);
                else
                    for (int i = 2; i < 5; ++i)
                        if (msg.data.l[i] != None)
                            types.push_back ((Atom) msg.data.l[i]);

                for (auto type : types)
                    heardSoFar.types.push_back (atomName (type));
            }
            else if (name == "XdndPosition")
            {
                int x = 0, y = 0;
                ::Window child;
                XTranslateCoordinates (display, DefaultRootWindow (display), window->topLevel,
                                       (int) ((msg.data.l[2] >> 16) & 0xffff), (int) (msg.data.l[2] & 0xffff), &x, &y, &child);
                overDropSite = x >= 0 && x < 1200 && y >= 0 && y < dropSiteHeight;
                answer (source, "XdndStatus", (overDropSite ? 1 : 0) | 2, overDropSite);
            }
            else if (name == "XdndDrop")
            {
                heardSoFar.drops += overDropSite ? 1 : 0;
                answer (source, "XdndFinished", overDropSite ? 1 : 0, overDropSite);
                overDropSite = false;
            }
            else if (name == "XdndLeave")
            {
                overDropSite = false;
            }
        }

        void answer (::Window source, const char* type, long flags, bool copies)
        {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = source;
            e.xclient.message_type = XInternAtom (display, type, False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long) window->topLevel;
            e.xclient.data.l[1] = flags;
            const auto action = copies ? (long) XInternAtom (display, "XdndActionCopy", False) : 0L;
            e.xclient.data.l[std::string (type) == "XdndStatus" ? 4 : 2] = action;
            XSendEvent (display, source, False, NoEventMask, &e);
            XFlush (display);
        }

        std::vector<Atom> typeList (::Window source)
        {
            std::vector<Atom> types;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, source, XInternAtom (display, "XdndTypeList", False), 0, 64, False, XA_ATOM,
                                    &type, &format, &count, &left, &data) == Success
                && type == XA_ATOM && format == 32)
                for (unsigned long i = 0; i < count; ++i)
                    types.push_back ((Atom) reinterpret_cast<unsigned long*> (data)[i]);

            if (data != nullptr)
                XFree (data);

            return types;
        }

        std::string atomName (Atom atom)
        {
            auto* text = XGetAtomName (display, atom);
            std::string name = text != nullptr ? text : "";

            if (text != nullptr)
                XFree (text);

            return name;
        }

        std::atomic<bool> stopping { false };
        std::mutex mutex;
        Heard heardSoFar;
        bool overDropSite = false;
        std::thread thread;
    };

    struct EditorInHost
    {
        struct Options
        {
            bool onEventLoop = false;      // the editor's calls come from an event-loop thread, as Ardour makes them
            bool newFilesDialog = true;    // a drop opens the new-files dialog first
            // Settings and rows made before the plug-in loads.
            std::function<void (testhost::HostSettings&, const fs::path& catalogue)> prepare;
        };

        EditorInHost() : EditorInHost (Options {}) {}

        explicit EditorInHost (Options options)
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            int event, error, major, minor;
            hasTestExtension = XTestQueryExtension (display, &event, &error, &major, &minor);
            catalogue = settings.useFreshCatalogue();

            if (! options.newFilesDialog)
                settings.setValue ("newfilesdialog", "0");

            if (options.prepare)
                options.prepare (settings, catalogue);

            // Made once its catalogue exists (without one, the plug-in asks for one first).
            plugin = std::make_unique<VstHost>();
            plugin->open();

            if (options.onEventLoop)
                loop = std::make_unique<testhost::EditorEventLoop> (*plugin);
        }

        ~EditorInHost()
        {
            if (display == nullptr)
                return;

            close();
            loop.reset();
            hosts.clear();
            dropTakingHosts.clear();
            plugin.reset();
            XCloseDisplay (display);
        }

        HostThatTakesDrops& makeHostThatTakesDrops (int x, int y)
        {
            dropTakingHosts.push_back (std::make_unique<HostThatTakesDrops> (x, y));
            return *dropTakingHosts.back();
        }

        bool usable() const { return display != nullptr && hasTestExtension; }

        HostWindow& makeHostWindow (int x, int y)
        {
            hosts.push_back (std::make_unique<HostWindow> (display, x, y));
            return *hosts.back();
        }

        // Attaches the editor and waits for its first painting.
        bool open (HostWindow& host)
        {
            opened = loop != nullptr ? loop->openEditor (host.socket)
                                     : plugin->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.socket)) == 1;

            for (int i = 0; opened && i < 300 && ! painted (host); ++i)
                idle (100ms);

            return opened && painted (host);
        }

        void close()
        {
            if (opened && loop != nullptr)
                loop->closeEditor();
            else if (opened)
                plugin->dispatch (effEditClose);

            opened = false;
        }

        // The user reads the notice about the missing font first (shown inside the editor, over
        // the table, with its first painting or soon after).
        void readFontNotice (HostWindow& host)
        {
            if (fontInstalled ("Arial Unicode MS"))
                return;

            auto shown = [&] { return pixel (host, noticeFrameX, noticeFrameY) == noticeFrameColour; };

            for (int i = 0; i < 200 && ! shown(); ++i)
                idle (50ms);

            for (int i = 0; i < 20 && shown(); ++i)
                clickEditor (host, noticeButtonX, noticeButtonY);
        }

        // The host's event loop: idle calls, as the window thread makes them (or the time passing,
        // when a thread of the host's own makes them).
        void idle (std::chrono::milliseconds time)
        {
            if (loop != nullptr)
            {
                std::this_thread::sleep_for (time);
                return;
            }

            for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;)
            {
                plugin->dispatch (effEditIdle);
                std::this_thread::sleep_for (10ms);
            }
        }

        ::Window editorWindow (const HostWindow& host)
        {
            ::Window root, parent, *children = nullptr;
            unsigned int count = 0;
            ::Window editor = None;

            if (XQueryTree (display, host.socket, &root, &parent, &children, &count) != 0 && count > 0)
                editor = children[0];

            if (children != nullptr)
                XFree (children);

            return editor;
        }

        // A point of the editor on the screen, wherever the host's window is now.
        std::pair<int, int> onScreen (const HostWindow& host, int x, int y)
        {
            int rootX = 0, rootY = 0;
            ::Window child;
            XTranslateCoordinates (display, host.socket, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
            return { rootX, rootY };
        }

        unsigned long pixel (const HostWindow& host, int x, int y)
        {
            auto* image = XGetImage (display, host.socket, x, y, 1, 1, AllPlanes, ZPixmap);
            const auto value = image != nullptr ? XGetPixel (image, 0, 0) & 0xffffff : 0;

            if (image != nullptr)
                XDestroyImage (image);

            return value;
        }

        // The socket is black until the editor first draws into it.
        bool painted (const HostWindow& host)
        {
            auto* image = XGetImage (display, host.socket, 0, 0, editorWidth, editorHeight, AllPlanes, ZPixmap);

            if (image == nullptr)
                return false;

            bool found = false;

            for (int y = 0; y < image->height && ! found; y += 2)
                for (int x = 0; x < image->width && ! found; x += 2)
                    found = (XGetPixel (image, x, y) & 0xffffff) != 0;

            XDestroyImage (image);
            return found;
        }

        // What the editor shows, as a PPM picture in the test build folder.
        void screenshot (const HostWindow& host, const char* name)
        {
            auto* image = XGetImage (display, host.socket, 0, 0, editorWidth, editorHeight, AllPlanes, ZPixmap);

            if (image == nullptr)
                return;

            std::ofstream out (fs::path (LARK_TEST_BINARY_DIR) / name, std::ios::binary);
            out << "P6\n" << editorWidth << " " << editorHeight << "\n255\n";

            for (int y = 0; y < editorHeight; ++y)
                for (int x = 0; x < editorWidth; ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    const char rgb[3] = { (char) (p >> 16), (char) (p >> 8), (char) p };
                    out.write (rgb, 3);
                }

            XDestroyImage (image);
        }

        void movePointer (int rootX, int rootY)
        {
            XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
            XFlush (display);
            idle (30ms);
        }

        void clickOnScreen (int rootX, int rootY, unsigned int button = 1, std::chrono::milliseconds settle = 200ms)
        {
            movePointer (rootX, rootY);
            XTestFakeButtonEvent (display, button, True, CurrentTime);
            XFlush (display);
            idle (30ms);
            XTestFakeButtonEvent (display, button, False, CurrentTime);
            XFlush (display);
            idle (settle);
        }

        void clickEditor (const HostWindow& host, int x, int y, unsigned int button = 1)
        {
            const auto [rootX, rootY] = onScreen (host, x, y);
            clickOnScreen (rootX, rootY, button);
        }

        // A pop-up menu: a small top-level of the plug-in's beside the host's.
        std::optional<XWindowAttributes> menuWindow()
        {
            for (auto& w : testhost::topLevelWindows (display))
            {
                XWindowAttributes a;

                if (w.mapped && XGetWindowAttributes (display, w.window, &a) != 0 && a.override_redirect && a.width > 20 && a.height > 20
                    && a.width < 400 && a.height < 400)
                    return a;
            }

            return std::nullopt;
        }

        // A box framed in grey in the middle of the editor: a question (450 wide), the job's
        // overlay (its frame found as a 370 wide box's) or the new-files dialog (600 x 500).
        std::optional<testhost::QuestionBox> boxShown (const HostWindow& host, int width, int leastHeight)
        {
            return testhost::findQuestionBox (display, host.socket, editorWidth, editorHeight, width, leastHeight);
        }

        // Idles until the look finds something, for at most the time.
        template <typename Look>
        auto waitFor (Look look, std::chrono::milliseconds time = 3000ms) -> decltype (look())
        {
            for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;)
            {
                if (auto found = look())
                    return found;

                idle (20ms);
            }

            return look();
        }

        ::Window proxyOf (::Window window)
        {
            return testhost::windowProperty (display, window, XInternAtom (display, "XdndProxy", False));
        }

        std::unique_ptr<XdndSource> dragSource()
        {
            return std::make_unique<XdndSource> (display, [this] { idle (10ms); });
        }

        testhost::HostSettings settings;
        fs::path catalogue;
        Display* display = nullptr;
        bool hasTestExtension = false;
        bool opened = false;
        std::unique_ptr<VstHost> plugin;
        std::unique_ptr<testhost::EditorEventLoop> loop;
        std::vector<std::unique_ptr<HostWindow>> hosts;
        std::vector<std::unique_ptr<HostThatTakesDrops>> dropTakingHosts;
    };
}

TEST (HostFileDrop, FilesDraggedFromAFileManagerOntoTheTableAreAddedThroughTheHostsTopLevel)
{
    EditorInHost editor;

    if (! editor.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    const auto kick = editor.settings.home / "kick.wav", snare = editor.settings.home / "snare.wav";
    writeWav (kick);
    writeWav (snare);
    const std::vector<std::string> uris { "file://" + kick.string(), "file://" + snare.string() };

    auto& host = editor.makeHostWindow (380, 190);
    ASSERT_TRUE (editor.open (host));
    editor.readFontNotice (host);

    // The user leaves the editor and moves the host's window by its frame (the editor hears
    // nothing of it), then drags the files from the file manager.
    editor.movePointer (1590, 990);   // below and right of the host's window
    XMoveWindow (editor.display, host.topLevel, 20, 20);
    XSync (editor.display, False);
    editor.idle (300ms);

    const auto editorWindow = editor.editorWindow (host);
    EXPECT_EQ (editor.proxyOf (host.topLevel), editorWindow);
    EXPECT_EQ (editor.proxyOf (editorWindow), editorWindow);

    // One drag across the host's window to the table: over the editor the drop is taken (its own
    // targets pick what they want, as without a host), over the host's part of its window it is
    // refused. Released over the table, it lists both files in the new-files dialog.
    struct Point
    {
        const char* where;
        int x, y;        // in the editor
        bool accepted;
    };

    const Point path[] = {
        { "the host's part above the editor", 300, -20, false },
        { "the attribute panel", attributePanelX, attributePanelY, true },
        { "the host's part right of the editor", editorWidth + 20, 300, false },
        { "the table", tableX, tableY, true },
    };

    auto source = editor.dragSource();
    const auto [startX, startY] = editor.onScreen (host, path[0].x, path[0].y);
    ASSERT_TRUE (source->enter (startX, startY, uris));
    EXPECT_EQ (source->topLevel, host.topLevel);
    EXPECT_EQ (source->target, editorWindow);

    for (auto& point : path)
    {
        SCOPED_TRACE (point.where);
        const auto [x, y] = editor.onScreen (host, point.x, point.y);
        const auto answer = source->moveTo (x, y);
        EXPECT_TRUE (answer.answered);
        EXPECT_EQ (answer.named, host.topLevel);
        EXPECT_EQ (answer.accepted, point.accepted);
    }

    const auto finished = source->drop();
    EXPECT_TRUE (finished.answered);
    EXPECT_EQ (finished.named, host.topLevel);

    const auto behindTheDialog = editor.pixel (host, addButtonX, addButtonY);

    for (int i = 0; i < 200 && editor.pixel (host, addButtonX, addButtonY) == behindTheDialog; ++i)
        editor.idle (50ms);

    editor.idle (300ms);
    editor.screenshot (host, "host-file-drop-dialog.ppm");
    editor.clickEditor (host, addButtonX, addButtonY);

    const std::vector<std::string> added { kick.string(), snare.string() };

    for (int i = 0; i < 200 && cataloguedPaths (editor.catalogue) != added; ++i)
        editor.idle (50ms);

    EXPECT_EQ (cataloguedPaths (editor.catalogue), added);

    // Closed, the editor leaves the host's window as it found it.
    editor.close();
    EXPECT_EQ (editor.proxyOf (host.topLevel), (::Window) None);
}

namespace
{
    // One point of a drag, in the editor's coordinates, and who should answer there.
    struct DragPoint
    {
        const char* where;
        int x, y;
        bool accepted;
    };

    // The host's drop site, the strip above the box (the box is 40 below the top-level's top,
    // the editor 10 into the box), and its part right of the editor.
    const DragPoint hostsDropSite { "the host's drop site", 300, -40, true };
    const DragPoint hostsPartRightOfTheEditor { "the host's part right of the editor", editorWidth + 20, 300, false };
    const DragPoint attributePanel { "the attribute panel", attributePanelX, attributePanelY, true };
    const DragPoint table { "the table", tableX, tableY, true };
}

// Ardour's top-level takes drops itself and refuses them over the editor. Dragged across it, a
// file manager's drag is the editor's over the editor and the host's elsewhere, each side hearing
// of it as if it were the only one: the host's own drop site keeps working, and a drop on the
// table adds the files.
TEST (HostFileDrop, InAHostWhoseTopLevelTakesDropsTheEditorTakesThemOverItselfAndTheHostElsewhere)
{
    EditorInHost editor ({ true, true });

    if (! editor.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    const auto kick = editor.settings.home / "kick.wav", snare = editor.settings.home / "snare.wav";
    writeWav (kick);
    writeWav (snare);
    const std::vector<std::string> uris { "file://" + kick.string(), "file://" + snare.string() };
    // As GTK offers files: more types than an XdndEnter holds, so they go in the source's list.
    const std::vector<std::string> types { "text/uri-list", "text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "STRING" };

    auto& host = editor.makeHostThatTakesDrops (20, 20);
    auto& window = *host.window;
    ASSERT_TRUE (editor.open (window));
    editor.readFontNotice (window);

    const auto editorWindow = editor.editorWindow (window);
    EXPECT_EQ (editor.proxyOf (window.topLevel), editorWindow);
    EXPECT_EQ (editor.proxyOf (editorWindow), editorWindow);

    struct Drag
    {
        const char* name;
        std::vector<DragPoint> path;                // the drop is over the last point
        std::vector<std::string> hostHears;
        int hostsDrops;
        std::vector<std::string> added;
    };

    const Drag drags[] = {
        { "ending on the host's drop site",
          { hostsDropSite, table, hostsPartRightOfTheEditor, hostsDropSite },
          { "Enter", "Position", "Leave", "Enter", "Position", "Position", "Drop" }, 1, {} },
        { "ending on the table",
          { hostsDropSite, attributePanel, hostsPartRightOfTheEditor, table },
          { "Enter", "Position", "Leave", "Enter", "Position", "Leave" }, 0, { kick.string(), snare.string() } },
    };

    for (auto& drag : drags)
    {
        SCOPED_TRACE (drag.name);
        host.forget();

        auto source = editor.dragSource();
        source->types = types;
        const auto [startX, startY] = editor.onScreen (window, drag.path[0].x, drag.path[0].y);
        ASSERT_TRUE (source->enter (startX, startY, uris));
        EXPECT_EQ (source->topLevel, window.topLevel);
        EXPECT_EQ (source->target, editorWindow);

        for (auto& point : drag.path)
        {
            SCOPED_TRACE (point.where);
            const auto [x, y] = editor.onScreen (window, point.x, point.y);
            const auto answer = source->moveTo (x, y);
            EXPECT_TRUE (answer.answered);
            EXPECT_EQ (answer.named, window.topLevel);
            EXPECT_EQ (answer.accepted, point.accepted);
        }

        const auto behindTheDialog = editor.pixel (window, addButtonX, addButtonY);
        const auto finished = source->drop();
        EXPECT_TRUE (finished.answered);
        EXPECT_EQ (finished.named, window.topLevel);

        // The host heard the source itself, with every type it offers.
        const auto heard = host.heard();
        EXPECT_EQ (heard.messages, drag.hostHears);
        EXPECT_EQ (heard.types, types);
        EXPECT_EQ (heard.sources, std::vector<::Window> (heard.messages.size(), source->sourceWindow()));
        EXPECT_EQ (heard.drops, drag.hostsDrops);

        if (drag.added.empty())
        {
            EXPECT_TRUE (finished.accepted);
            editor.idle (1000ms);
        }
        else
        {
            for (int i = 0; i < 200 && editor.pixel (window, addButtonX, addButtonY) == behindTheDialog; ++i)
                editor.idle (50ms);

            editor.idle (300ms);
            editor.clickEditor (window, addButtonX, addButtonY);

            for (int i = 0; i < 200 && cataloguedPaths (editor.catalogue) != drag.added; ++i)
                editor.idle (50ms);
        }

        EXPECT_EQ (cataloguedPaths (editor.catalogue), drag.added);
    }

    // Closed, the editor leaves the top-level as the host made it.
    editor.close();
    EXPECT_EQ (editor.proxyOf (window.topLevel), (::Window) None);
    EXPECT_EQ (testhost::xdndVersion (editor.display, window.topLevel), 5);
}

// The editor closed while a drag is over the host's part of its top-level: the host's own drag
// ends there, as the source would end it, rather than waiting for messages that no longer come
// through the editor.
TEST (HostFileDrop, ClosedDuringADragOverTheHostTheHostHearsItLeave)
{
    EditorInHost editor ({ true, true });

    if (! editor.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    auto& host = editor.makeHostThatTakesDrops (20, 20);
    auto& window = *host.window;
    ASSERT_TRUE (editor.open (window));

    auto source = editor.dragSource();
    const auto [x, y] = editor.onScreen (window, hostsDropSite.x, hostsDropSite.y);
    ASSERT_TRUE (source->enter (x, y, { "file:///tmp/kick.wav" }));
    EXPECT_TRUE (source->moveTo (x, y).accepted);

    editor.close();

    for (int i = 0; i < 100 && host.heard().messages.size() < 3; ++i)
        editor.idle (20ms);

    const auto heard = host.heard();
    EXPECT_EQ (heard.messages, (std::vector<std::string> { "Enter", "Position", "Leave" }));
    EXPECT_EQ (heard.sources, std::vector<::Window> (heard.messages.size(), source->sourceWindow()));
}

// A drag made in one go (one position, then the drop, as a quick hand or a tool makes it) is
// taken from its first position on, whichever way the host's top-level takes drops.
TEST (HostFileDrop, ADragWithOnePositionAddsItsFile)
{
    struct Case
    {
        const char* name;
        bool hostTakesDrops;
    };

    const Case cases[] = {
        { "a host whose top-level takes no drops", false },
        { "a host whose top-level takes drops itself", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorInHost editor ({ true, false });

        if (! editor.usable())
            GTEST_SKIP() << "needs a display with the test extension";

        const auto kick = editor.settings.home / "kick.wav";
        writeWav (kick);

        auto& window = c.hostTakesDrops ? *editor.makeHostThatTakesDrops (20, 20).window : editor.makeHostWindow (20, 20);
        ASSERT_TRUE (editor.open (window));
        editor.readFontNotice (window);

        auto source = editor.dragSource();
        const auto [x, y] = editor.onScreen (window, tableX, tableY);
        ASSERT_TRUE (source->enter (x, y, { "file://" + kick.string() }));

        const auto drop = source->dropAt (x, y);
        EXPECT_TRUE (drop.status.answered);
        EXPECT_TRUE (drop.status.accepted);
        EXPECT_TRUE (drop.finished.answered);

        for (int i = 0; i < 200 && cataloguedPaths (editor.catalogue).empty(); ++i)
            editor.idle (50ms);

        EXPECT_EQ (cataloguedPaths (editor.catalogue), std::vector<std::string> { kick.string() });
    }
}

// What a host set on its top-level stays: one that proxies its drops to a window of its own keeps
// doing so, one that takes drops itself (XdndAware) proxies to the editor only while it is open.
TEST (HostFileDrop, WhatTheHostSetOnItsTopLevelStays)
{
    EditorInHost editor;

    if (! editor.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    auto* display = editor.display;
    const auto xdndAware = XInternAtom (display, "XdndAware", False);
    const auto xdndProxy = XInternAtom (display, "XdndProxy", False);
    const unsigned long version = 5;

    auto setProperty = [display] (::Window window, Atom property, Atom type, unsigned long value)
    {
        XChangeProperty (display, window, property, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
    };

    struct Case
    {
        const char* name;
        bool aware;                 // the top-level is XdndAware itself
        bool proxied;               // it proxies drops to a window of the host's
        bool proxiesToTheEditor;    // while the editor is open
    };

    const Case cases[] = {
        { "XdndAware itself", true, false, true },
        { "proxying to a window of its own", false, true, false },
        { "XdndAware and proxying to a window of its own", true, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& host = editor.makeHostWindow (20, 20);
        const auto hostsOwn = XCreateSimpleWindow (display, host.topLevel, 0, 0, 10, 10, 0, 0, 0);

        if (c.aware)
            setProperty (host.topLevel, xdndAware, XA_ATOM, version);

        if (c.proxied)
        {
            setProperty (host.topLevel, xdndProxy, XA_WINDOW, hostsOwn);
            setProperty (hostsOwn, xdndProxy, XA_WINDOW, hostsOwn);
            setProperty (hostsOwn, xdndAware, XA_ATOM, version);
        }

        XSync (display, False);
        const auto proxyBefore = editor.proxyOf (host.topLevel);

        ASSERT_TRUE (editor.open (host));
        editor.idle (300ms);
        const auto editorWindow = editor.editorWindow (host);
        EXPECT_EQ (editor.proxyOf (host.topLevel), c.proxiesToTheEditor ? editorWindow : proxyBefore);
        EXPECT_EQ (editor.proxyOf (editorWindow), c.proxiesToTheEditor ? editorWindow : (::Window) None);

        editor.close();
        EXPECT_EQ (editor.proxyOf (host.topLevel), proxyBefore);
        EXPECT_EQ (testhost::xdndVersion (display, host.topLevel), c.aware ? 5 : -1);
        EXPECT_EQ (editor.proxyOf (hostsOwn), c.proxied ? hostsOwn : (::Window) None);
    }
}

// A host that moves the editor into another top-level (its own window moved there, or the
// editor's window itself): the proxy moves along, and the first top-level is left as it was.
TEST (HostFileDrop, MovedToAnotherTopLevelTheEditorTakesItsDropsFromThere)
{
    EditorInHost editor;

    if (! editor.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    auto* display = editor.display;

    struct Case
    {
        const char* name;
        bool movesEditorsWindow;
    };

    const Case cases[] = {
        { "the host moves its own window", false },
        { "the host moves the editor's window", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& first = editor.makeHostWindow (20, 20);
        auto& second = editor.makeHostWindow (380, 190);

        ASSERT_TRUE (editor.open (first));
        const auto editorWindow = editor.editorWindow (first);
        ASSERT_EQ (editor.proxyOf (first.topLevel), editorWindow);

        if (c.movesEditorsWindow)
            XReparentWindow (display, editorWindow, second.socket, 0, 0);
        else
            XReparentWindow (display, first.socket, second.box, 10, 10);

        XSync (display, False);

        for (int i = 0; i < 200 && editor.proxyOf (second.topLevel) != editorWindow; ++i)
            editor.idle (50ms);

        EXPECT_EQ (editor.proxyOf (second.topLevel), editorWindow);
        EXPECT_EQ (editor.proxyOf (editorWindow), editorWindow);
        EXPECT_EQ (editor.proxyOf (first.topLevel), (::Window) None);

        editor.close();
        EXPECT_EQ (editor.proxyOf (second.topLevel), (::Window) None);
    }
}

// A drop made while another drop's new-files dialog is open is taken, and offered once that
// dialog has ended, as if made then: its files are added, not lost behind the dialog.
TEST (HostFileDrop, ADropWhileTheNewFilesDialogIsOpenIsOfferedOnceThatHasEnded)
{
    EditorInHost editor;

    if (! editor.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    const auto kick = editor.settings.home / "kick.wav", snare = editor.settings.home / "snare.wav";
    writeWav (kick);
    writeWav (snare);

    auto& window = editor.makeHostWindow (20, 20);
    ASSERT_TRUE (editor.open (window));
    editor.readFontNotice (window);
    const auto [x, y] = editor.onScreen (window, tableX, tableY);

    auto dropOnTheTable = [&, x = x, y = y] (const fs::path& file)
    {
        auto source = editor.dragSource();
        ASSERT_TRUE (source->enter (x, y, { "file://" + file.string() }));
        const auto drop = source->dropAt (x, y);
        EXPECT_TRUE (drop.status.accepted);
        EXPECT_TRUE (drop.finished.answered);
    };

    const auto behindTheDialog = editor.pixel (window, addButtonX, addButtonY);
    auto dialogShown = [&] { return editor.pixel (window, addButtonX, addButtonY) != behindTheDialog; };

    dropOnTheTable (kick);

    for (int i = 0; i < 200 && ! dialogShown(); ++i)
        editor.idle (50ms);

    ASSERT_TRUE (dialogShown());
    editor.idle (300ms);
    dropOnTheTable (snare);
    editor.idle (300ms);

    const std::vector<std::vector<std::string>> afterEachAdd { { kick.string() }, { kick.string(), snare.string() } };

    for (auto& added : afterEachAdd)
    {
        for (int i = 0; i < 200 && ! dialogShown(); ++i)
            editor.idle (50ms);

        editor.idle (300ms);
        editor.clickEditor (window, addButtonX, addButtonY);

        for (int i = 0; i < 200 && cataloguedPaths (editor.catalogue) != added; ++i)
            editor.idle (50ms);

        EXPECT_EQ (cataloguedPaths (editor.catalogue), added);
    }
}

namespace
{
    // The table's first row, and the lines of its menu ("Show in Explorer", a separator, "Remove
    // from Database", "Delete"); the gear's settings menu and its "Scan Library Folder" line; the
    // question's buttons.
    constexpr int firstRowX = 300, firstRowY = 59;
    constexpr int removeLineY = 44;
    constexpr int settingsX = 905, settingsY = 17;
    constexpr int scanLibraryLineY = 62;
    const std::vector<std::string> confirmOrCancel { "Confirm", "Cancel" };

    // The file manager the user drags from: a window of its own, where the button goes down and
    // which has the pointer while the drag goes on, so the plug-in's windows hear nothing of the
    // drag but its XDND messages, as with a real one.
    struct FileManager
    {
        explicit FileManager (Display* d) : display (d)
        {
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 1400, 880, 150, 100, 0, 0, 0xe0e0e0);
            XSelectInput (display, window, ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
            testhost::markManaged (display, window);
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~FileManager()
        {
            XDestroyWindow (display, window);
            XSync (display, False);
        }

        struct Drop
        {
            XdndSource::Answer status, finished;
            bool upAtTheDrop = false;   // what the case puts up was still up as the drop was sent
        };

        // Drags the files from here to the point and drops them there; isUp is looked at once the
        // target has answered the position, just before the drop.
        Drop drag (EditorInHost& editor, int rootX, int rootY, const std::vector<std::string>& uris,
                   const std::function<bool()>& isUp)
        {
            Drop result;
            XTestFakeMotionEvent (display, DefaultScreen (display), 1475, 930, CurrentTime);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
            XSync (display, False);

            auto source = editor.dragSource();

            if (source->enter (rootX, rootY, uris))
            {
                result.status = source->moveTo (rootX, rootY);
                result.upAtTheDrop = isUp();

                if (result.status.accepted)
                    result.finished = source->drop();
                else
                    source->leave();
            }

            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
            return result;
        }

        Display* display;
        ::Window window;
    };

    void addRealRows (const fs::path& catalogue, const std::vector<fs::path>& files)
    {
        sqlite3* db = nullptr;
        sqlite3_open (catalogue.c_str(), &db);

        for (auto& file : files)
        {
            testhost::writeWav (file);
            const auto sql = "INSERT INTO mainTable (file_name,full_path,type) VALUES ('" + file.stem().string() + "','"
                           + file.string() + "','Audio WAV file')";
            sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr);
        }

        sqlite3_close (db);
    }
}

// Files dropped from a file manager while something is up over the editor: a job's overlay (the
// library scan's walk), a question ("Remove ... from Database?") or a pop-up menu (a row's, or the
// settings menu shown under its button). The source hears the drop taken, and it is not lost:
// once what was up has ended (the scan's own offer told, the question answered Cancel, the menu
// closed), the dropped files are offered and added, and nothing else changes.
TEST (HostFileDrop, ADropWhileAJobAQuestionOrAMenuIsUpIsAddedOnceThatHasEnded)
{
    // The scan finds three new files in the library, and the add job that its new-files dialog
    // starts waits for the catalogue, which the test holds locked until after the drop: the job
    // is surely up when the drop comes, however fast the machine.
    struct CatalogueLock
    {
        explicit CatalogueLock (const fs::path& catalogue)
        {
            if (sqlite3_open (catalogue.c_str(), &db) != SQLITE_OK
                || sqlite3_exec (db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
                release();
        }

        ~CatalogueLock() { release(); }

        void release()
        {
            if (db != nullptr)
                sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);

            sqlite3_close (db);
            db = nullptr;
        }

        bool held() const { return db != nullptr; }
        sqlite3* db = nullptr;
    };
    std::unique_ptr<CatalogueLock> lock;
    fs::path catalogueFile;

    struct Case
    {
        const char* name;
        bool scansTheLibrary;
        int droppedFiles;
        // Puts it up as the user does; false when it did not show.
        std::function<bool (EditorInHost&, HostWindow&)> putUp;
        std::function<bool (EditorInHost&, HostWindow&)> isUp;
        // Ends it as the user does (nothing where it ends by itself).
        std::function<void (EditorInHost&, HostWindow&)> end;
        int dropX = tableX, dropY = tableY;
    };

    // A job's overlay.
    auto jobUp = [] (EditorInHost& e, HostWindow& w) { return e.boxShown (w, 370, 140).has_value(); };
    auto questionUp = [] (EditorInHost& e, HostWindow& w) { return e.boxShown (w, testhost::questionBoxWidth, 120).has_value(); };
    auto menuUp = [] (EditorInHost& e, HostWindow&) { return e.menuWindow().has_value(); };

    auto openRowMenu = [] (EditorInHost& e, HostWindow& w)
    {
        e.clickEditor (w, firstRowX, firstRowY, 3);
        return e.waitFor ([&] { return e.menuWindow(); });
    };

    const Case cases[] = {
        { "the library scan's job", true, 3,
          [&lock, &catalogueFile, jobUp] (EditorInHost& e, HostWindow& w)
          {
              lock = std::make_unique<CatalogueLock> (catalogueFile);
              e.clickEditor (w, settingsX, settingsY);
              const auto menu = e.waitFor ([&] { return e.menuWindow(); });

              if (! lock->held() || ! menu)
                  return false;

              // The scan offers what it found in the new-files dialog; its Add starts the job.
              e.clickOnScreen (menu->x + 60, menu->y + scanLibraryLineY);

              if (! e.waitFor ([&] { return e.boxShown (w, 600, 480); }))
                  return false;

              e.idle (300ms);
              e.clickEditor (w, addButtonX, addButtonY);
              return e.waitFor ([&] { return jobUp (e, w) ? std::optional<bool> (true) : std::nullopt; }).has_value();
          },
          jobUp,
          [&lock] (EditorInHost&, HostWindow&) { lock.reset(); } },
        { "\"Remove ... from Database?\"", false, 1,
          [openRowMenu, questionUp] (EditorInHost& e, HostWindow& w)
          {
              const auto menu = openRowMenu (e, w);

              if (! menu)
                  return false;

              e.clickOnScreen (menu->x + 60, menu->y + removeLineY);
              return e.waitFor ([&] { return questionUp (e, w) ? std::optional<bool> (true) : std::nullopt; }).has_value();
          },
          questionUp,
          [] (EditorInHost& e, HostWindow& w)
          {
              if (const auto box = e.boxShown (w, testhost::questionBoxWidth, 120))
              {
                  const auto [x, y] = testhost::questionButtonCentre (*box, confirmOrCancel, 1);
                  e.clickEditor (w, x, y);
              }
          } },
        { "a row's menu", false, 3,
          [openRowMenu] (EditorInHost& e, HostWindow& w) { return openRowMenu (e, w).has_value(); },
          menuUp,
          // Closed by a click beside it, if the drop has not closed it.
          [] (EditorInHost& e, HostWindow& w)
          {
              if (e.menuWindow())
                  e.clickEditor (w, tableX, tableY + 150);
          } },
        // A menu shown under its button, the drop made on that button: the framework closes such
        // a menu only after the input that met it there has gone by.
        { "the settings menu, dropped on its button", false, 3,
          [] (EditorInHost& e, HostWindow& w)
          {
              e.clickEditor (w, settingsX, settingsY);
              return e.waitFor ([&] { return e.menuWindow(); }).has_value();
          },
          menuUp,
          [] (EditorInHost& e, HostWindow& w)
          {
              if (e.menuWindow())
                  e.clickEditor (w, tableX, tableY + 150);
          },
          settingsX, settingsY },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::string> kept, library;

        EditorInHost::Options options;
        options.prepare = [&] (testhost::HostSettings& settings, const fs::path& catalogue)
        {
            const auto file = settings.home / "row.wav";
            addRealRows (catalogue, { file });
            kept = { file.string() };

            if (c.scansTheLibrary)
            {
                const auto folder = settings.home / "library";
                fs::create_directories (folder);

                for (auto* name : { "lib0.wav", "lib1.wav", "lib2.wav" })
                {
                    writeWav (folder / name);
                    library.push_back ((folder / name).string());
                }

                settings.setValue ("libraryfolder", folder.string());
                settings.setValue ("liblastsearch", "0");
            }
        };

        EditorInHost editor (options);
        catalogueFile = editor.catalogue;

        if (! editor.usable())
            GTEST_SKIP() << "needs a display with the test extension";

        std::vector<std::string> uris, expected = kept;
        expected.insert (expected.end(), library.begin(), library.end());

        for (int i = 0; i < c.droppedFiles; ++i)
        {
            const auto file = editor.settings.home / ("dropped" + std::to_string (i) + ".wav");
            writeWav (file);
            uris.push_back ("file://" + file.string());
            expected.push_back (file.string());
        }

        std::sort (expected.begin(), expected.end());

        auto& window = editor.makeHostWindow (20, 20);
        ASSERT_TRUE (editor.open (window));
        editor.readFontNotice (window);
        ASSERT_EQ (cataloguedPaths (editor.catalogue), kept);

        FileManager fileManager (editor.display);
        ASSERT_TRUE (c.putUp (editor, window)) << "it did not show";
        const auto [x, y] = editor.onScreen (window, c.dropX, c.dropY);
        const auto drop = fileManager.drag (editor, x, y, uris, [&] { return c.isUp (editor, window); });

        EXPECT_TRUE (drop.status.answered);
        EXPECT_TRUE (drop.status.accepted);
        EXPECT_TRUE (drop.finished.answered);
        ASSERT_TRUE (drop.upAtTheDrop) << "it had ended before the drop";

        // Nothing is added behind what is up (where the test holds the catalogue, nothing can be).
        editor.idle (200ms);

        if (lock == nullptr)
            EXPECT_EQ (cataloguedPaths (editor.catalogue), kept) << "files were added while it was up";

        editor.screenshot (window, (std::string ("host-file-drop-while-up-") + std::to_string (&c - cases) + ".ppm").c_str());

        if (c.end)
            c.end (editor, window);

        // The dropped files are offered once it has ended: Add in the new-files dialog.
        for (auto end = std::chrono::steady_clock::now() + 30s;
             std::chrono::steady_clock::now() < end && cataloguedPaths (editor.catalogue) != expected;)
        {
            if (editor.boxShown (window, 600, 480))
            {
                editor.idle (300ms);
                editor.clickEditor (window, addButtonX, addButtonY);
            }

            editor.idle (50ms);
        }

        EXPECT_EQ (cataloguedPaths (editor.catalogue), expected);
        EXPECT_FALSE (editor.menuWindow().has_value()) << "the menu stayed";
        lock.reset();
    }
}

namespace
{
    // The BROWSER tab (the left panel, 210 wide, its content 26 below the editor's top): its "~"
    // button (the second root button, 30 wide, 18 high, in the first row) and its tree below the
    // two rows of buttons, 18 to an entry.
    constexpr int homeButtonX = 50, homeButtonY = 40;
    constexpr int treeLeft = 5, treeTop = 67, treeEntryHeight = 18;
    constexpr int treeFirstEntryX = 60, treeFirstEntryY = treeTop + treeEntryHeight / 2;
    constexpr int treeEmptyPartX = 110, treeEmptyPartY = 600;

    // The entry's name is drawn in light grey on the dark window.
    bool entryShown (EditorInHost& editor, const HostWindow& host, int row)
    {
        auto* image = XGetImage (editor.display, host.socket, treeLeft, treeTop + row * treeEntryHeight, 200, treeEntryHeight,
                                 AllPlanes, ZPixmap);

        if (image == nullptr)
            return false;

        bool found = false;

        for (int y = 0; y < image->height && ! found; ++y)
            for (int x = 0; x < image->width && ! found; ++x)
                found = ((XGetPixel (image, x, y) >> 8) & 0xff) > 0xa0;

        XDestroyImage (image);
        return found;
    }
}

// Files dragged from a file manager onto the BROWSER tab's tree, on one of its entries or on its
// empty part below them, are the catalogue's as anywhere else on the window: the source hears the
// drop taken, and the file is added, or offered in the new-files dialog first.
TEST (HostFileDrop, FilesDroppedOnTheBrowsersTreeAreAddedAsOnTheTable)
{
    struct Case
    {
        const char* name;
        int x, y;
        bool newFilesDialog;
    };

    const Case cases[] = {
        { "on an entry, added at once", treeFirstEntryX, treeFirstEntryY, false },
        { "on the empty part, added at once", treeEmptyPartX, treeEmptyPartY, false },
        { "on an entry, offered first", treeFirstEntryX, treeFirstEntryY, true },
        { "on the empty part, offered first", treeEmptyPartX, treeEmptyPartY, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The tree shows the home folder: a folder and a sound in it.
        const auto home = testhost::makeScratchFolder();
        testhost::ScopedEnvironment homeVariable ("HOME", home.c_str());
        fs::create_directories (home / "loops");
        writeWav (home / "pad.wav");

        EditorInHost::Options options;
        options.newFilesDialog = c.newFilesDialog;
        EditorInHost editor (options);

        if (! editor.usable())
            GTEST_SKIP() << "needs a display with the test extension";

        const auto kick = editor.settings.home / "kick.wav";
        writeWav (kick);

        auto& window = editor.makeHostWindow (20, 20);
        ASSERT_TRUE (editor.open (window));
        editor.readFontNotice (window);
        editor.clickEditor (window, homeButtonX, homeButtonY);
        ASSERT_TRUE (editor.waitFor ([&] { return entryShown (editor, window, 1); })) << "the home folder was not listed";
        editor.screenshot (window, "host-file-drop-browser-tree.ppm");

        auto source = editor.dragSource();
        const auto [x, y] = editor.onScreen (window, c.x, c.y);
        ASSERT_TRUE (source->enter (x, y, { "file://" + kick.string() }));
        const auto drop = source->dropAt (x, y);
        EXPECT_TRUE (drop.status.accepted);
        EXPECT_TRUE (drop.finished.answered);
        EXPECT_TRUE (drop.finished.accepted);

        const std::vector<std::string> added { kick.string() };

        for (auto end = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < end && cataloguedPaths (editor.catalogue) != added;)
        {
            if (c.newFilesDialog && editor.boxShown (window, 600, 480))
            {
                editor.idle (300ms);
                editor.clickEditor (window, addButtonX, addButtonY);
            }

            editor.idle (50ms);
        }

        EXPECT_EQ (cataloguedPaths (editor.catalogue), added);

        editor.close();
        std::error_code error;
        fs::remove_all (home, error);
    }
}

// Where nothing on the window takes files (before there is a catalogue, while the start-up
// question asks for one), a file manager's drag is refused: the source is not told "accepted",
// and a drop it makes anyway hears it was not taken.
TEST (HostFileDrop, WhereNothingTakesTheFilesTheSourceHearsThemRefused)
{
    EditorInHost::Options options;
    options.prepare = [] (testhost::HostSettings& settings, const fs::path&) { fs::remove (settings.store() / "databasepath"); };
    EditorInHost editor (options);

    if (! editor.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    const auto kick = editor.settings.home / "kick.wav";
    writeWav (kick);

    auto& window = editor.makeHostWindow (20, 20);
    ASSERT_TRUE (editor.open (window));
    ASSERT_TRUE (editor.waitFor ([&] { return editor.boxShown (window, testhost::questionBoxWidth, 120); }))
        << "the start-up question did not show";

    auto source = editor.dragSource();
    const auto [x, y] = editor.onScreen (window, tableX, tableY);
    ASSERT_TRUE (source->enter (x, y, { "file://" + kick.string() }));

    const auto status = source->moveTo (x, y);
    EXPECT_TRUE (status.answered);
    EXPECT_FALSE (status.accepted);

    const auto finished = source->drop();
    EXPECT_TRUE (finished.answered);
    EXPECT_FALSE (finished.accepted);
}

// The editor closed in the middle of a drop from a file manager: the source is told at once, as
// nothing will answer it later (it would wait for its own timeout). Moving, it hears the drag
// refused; having dropped, it hears the drop not taken.
TEST (HostFileDrop, ClosedInTheMiddleOfADropItsSourceIsToldAtOnce)
{
    struct Case
    {
        const char* name;
        // What the source has done when the editor closes.
        std::function<void (EditorInHost&, XdndSource&, int x, int y)> before;
        const char* told;   // the answer it then gets
    };

    const Case cases[] = {
        { "its position answered",
          [] (EditorInHost&, XdndSource& source, int x, int y) { EXPECT_TRUE (source.moveTo (x, y).accepted); },
          "XdndStatus" },
        { "its position waiting for the files",
          [] (EditorInHost&, XdndSource& source, int x, int y)
          {
              source.holdsData = true;
              source.sendPosition (x, y);
              EXPECT_TRUE (source.waitForDataRequest());
          },
          "XdndStatus" },
        { "dropped, the files awaited",
          [] (EditorInHost& editor, XdndSource& source, int x, int y)
          {
              // As a source that does not wait for the answer before it drops.
              source.holdsData = true;
              source.sendPosition (x, y);
              source.sendDrop();
              EXPECT_TRUE (source.waitForDataRequest());
              editor.idle (300ms);
          },
          "XdndFinished" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorInHost editor;

        if (! editor.usable())
            GTEST_SKIP() << "needs a display with the test extension";

        const auto kick = editor.settings.home / "kick.wav";
        writeWav (kick);

        auto& window = editor.makeHostWindow (20, 20);
        ASSERT_TRUE (editor.open (window));
        editor.readFontNotice (window);

        auto source = editor.dragSource();
        const auto [x, y] = editor.onScreen (window, tableX, tableY);
        ASSERT_TRUE (source->enter (x, y, { "file://" + kick.string() }));
        c.before (editor, *source, x, y);

        editor.close();

        const auto told = source->waitFor (c.told);
        EXPECT_TRUE (told.answered);
        EXPECT_FALSE (told.accepted);
        EXPECT_EQ (told.named, window.topLevel);
        EXPECT_TRUE (cataloguedPaths (editor.catalogue).empty());
    }
}
