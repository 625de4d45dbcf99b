// Files dragged from the desktop's file manager onto the editor inside a host. The host here
// keeps the editor two levels below its top-level window, which has WM_STATE as a window manager
// sets it; the drag source finds its target as GTK's does (XdndSource.h). The user's clicks go
// through the X server's test extension, like a real mouse.

#include <gtest/gtest.h>
#include "host/FontCheck.h"
#include "host/VstHost.h"
#include "host/HostFixtures.h"
#include "host/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <thread>

using testhost::VstHost;
using testhost::fontInstalled;
using testhost::XdndSource;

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

    void writeWav (const fs::path& file)
    {
        std::ofstream out (file, std::ios::binary);
        auto u32 = [&out] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
        auto u16 = [&out] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
        const int frames = 4410;
        out.write ("RIFF", 4); u32 (36 + frames * 2); out.write ("WAVE", 4);
        out.write ("fmt ", 4); u32 (16); u16 (1); u16 (1); u32 (44100); u32 (88200); u16 (2); u16 (16);
        out.write ("data", 4); u32 (frames * 2);

        for (int i = 0; i < frames; ++i)
            u16 ((uint16_t) (int16_t) (8000.0 * std::sin (0.05 * i)));
    }

    std::vector<std::string> cataloguedPaths (const fs::path& catalogue)
    {
        std::vector<std::string> paths;
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;

        if (sqlite3_open (catalogue.c_str(), &db) == SQLITE_OK
            && sqlite3_prepare_v2 (db, "SELECT full_path FROM mainTable ORDER BY full_path", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step (statement) == SQLITE_ROW)
                paths.emplace_back (reinterpret_cast<const char*> (sqlite3_column_text (statement, 0)));

        sqlite3_finalize (statement);
        sqlite3_close (db);
        return paths;
    }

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

            const auto wmState = XInternAtom (display, "WM_STATE", False);
            const long state[2] = { NormalState, None };
            XChangeProperty (display, topLevel, wmState, wmState, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (state), 2);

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

    struct EditorInHost
    {
        EditorInHost()
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            int event, error, major, minor;
            hasTestExtension = XTestQueryExtension (display, &event, &error, &major, &minor);
            catalogue = settings.useFreshCatalogue();

            // Made once its catalogue exists (without one, the plug-in asks for one first).
            plugin = std::make_unique<VstHost>();
            plugin->open();
        }

        ~EditorInHost()
        {
            if (display == nullptr)
                return;

            close();
            hosts.clear();
            plugin.reset();
            XCloseDisplay (display);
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
            opened = plugin->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.socket)) == 1;

            for (int i = 0; opened && i < 300 && ! painted (host); ++i)
                idle (100ms);

            return opened && painted (host);
        }

        void close()
        {
            if (opened)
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

        // The host's event loop: idle calls, as the window thread makes them.
        void idle (std::chrono::milliseconds time)
        {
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

        void clickEditor (const HostWindow& host, int x, int y)
        {
            const auto [rootX, rootY] = onScreen (host, x, y);
            movePointer (rootX, rootY);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XFlush (display);
            idle (30ms);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XFlush (display);
            idle (200ms);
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
        std::vector<std::unique_ptr<HostWindow>> hosts;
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

// A host whose top-level takes drops itself keeps them: nothing is set on it or taken off it.
TEST (HostFileDrop, ATopLevelThatTakesDropsItselfIsLeftAlone)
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
        bool aware;        // the top-level is XdndAware itself
        bool proxied;      // it proxies drops to a window of the host's
    };

    const Case cases[] = {
        { "XdndAware itself", true, false },
        { "proxying to a window of its own", false, true },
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
        EXPECT_EQ (editor.proxyOf (host.topLevel), proxyBefore);
        EXPECT_EQ (editor.proxyOf (editor.editorWindow (host)), (::Window) None);

        editor.close();
        EXPECT_EQ (editor.proxyOf (host.topLevel), proxyBefore);
        EXPECT_EQ (testhost::hasProperty (display, host.topLevel, xdndAware), c.aware);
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
