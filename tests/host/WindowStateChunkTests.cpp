// A host asks for the state chunk while the plug-in's window is open (or hidden, as some hosts
// do instead of closing it): the chunk holds what the window shows at that moment. The user is
// played through the X server's test extension, like a real mouse and keyboard.

#include <gtest/gtest.h>
#include "host/FontCheck.h"
#include "host/VstHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

using testhost::VstHost;
using testhost::fontInstalled;

namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // The key opcodes of VST 2.4, which the free header leaves unnamed.
    constexpr int effEditKeyDown = 59, effEditKeyUp = 60;

    // Points of the default 1100 x 700 window: the left panel 226 wide, the table from x 236 and
    // y 32 with a header 18 high and columns 100 wide, the bar below the table at y 519.
    constexpr int filtersTabX = 103, tabY = 17;
    // The opening arrow of the first folder the browser lists under "/".
    constexpr int firstFolderArrowX = 10, firstFolderY = 76;
    constexpr int panelBarX = 233;
    constexpr int tableX = 500, tableY = 300;
    constexpr int firstColumnEdgeX = 335, headerY = 41;
    constexpr int tableBarX = 500, tableBarY = 519;
    constexpr int searchFieldX = 600, searchFieldY = 16;
    // The notice about the missing font, over the middle of the window.
    constexpr int noticeButtonX = 549, noticeButtonY = 440;

    bool addRows (const fs::path& catalogue, int count)
    {
        sqlite3* db = nullptr;
        const auto sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string (count)
                       + ") INSERT INTO mainTable (file_name,full_path,type,comments) "
                         "SELECT 'Loop ' || i, '/nowhere/loop' || i || '.wav', 'Audio WAV file', '' FROM n";
        bool ok = sqlite3_open (catalogue.c_str(), &db) == SQLITE_OK
               && sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close (db);
        return ok;
    }

    struct OpenWindow
    {
        OpenWindow()
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            int event, error, major, minor;
            hasTestExtension = XTestQueryExtension (display, &event, &error, &major, &minor);

            catalogue = settings.useFreshCatalogue();
            addRows (catalogue, 300);

            // Made once its catalogue exists (without one, the plug-in asks for one first).
            plugin = std::make_unique<VstHost>();
            plugin->open();
            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
            XMapWindow (display, parent);
            XFlush (display);
            opened = plugin->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1;

            // The user reads the notice about the font first (shown inside the window). The window
            // raises it after its first painting, which takes seconds on a loaded machine under a
            // sanitizer: a click before it would go to the table and the notice would then take
            // the test's next click.
            if (opened && hasTestExtension && ! fontInstalled ("Arial Unicode MS"))
            {
                waitUntilPainted();
                idle (1000ms);
                click (noticeButtonX, noticeButtonY);
            }
            else
            {
                idle (1500ms);
            }
        }

        ~OpenWindow()
        {
            if (display == nullptr)
                return;

            if (opened)
                plugin->dispatch (effEditClose);

            XDestroyWindow (display, parent);
            XCloseDisplay (display);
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

        // The host's window is black until the plug-in first draws into it.
        void waitUntilPainted()
        {
            for (int i = 0; i < 300 && ! painted(); ++i)
                idle (100ms);
        }

        bool painted()
        {
            auto* image = XGetImage (display, parent, 0, 0, 1100, 700, AllPlanes, ZPixmap);

            if (image == nullptr)
                return false;

            bool found = false;

            for (int y = 0; y < image->height && ! found; y += 2)
                for (int x = 0; x < image->width && ! found; x += 2)
                    found = (XGetPixel (image, x, y) & 0xffffff) != 0;

            XDestroyImage (image);
            return found;
        }

        void moveTo (int x, int y)
        {
            XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
            XFlush (display);
            idle (30ms);
        }

        void button (unsigned int number, bool down)
        {
            XTestFakeButtonEvent (display, number, down ? True : False, CurrentTime);
            XFlush (display);
            idle (30ms);
        }

        void click (int x, int y)
        {
            moveTo (x, y);
            button (1, true);
            button (1, false);
            idle (200ms);
        }

        void drag (int x, int y, int dx, int dy)
        {
            moveTo (x, y);
            button (1, true);

            for (int step = 1; step <= 6; ++step)
                moveTo (x + dx * step / 6, y + dy * step / 6);

            button (1, false);
            idle (200ms);
        }

        void wheelDown (int x, int y, int notches)
        {
            moveTo (x, y);

            for (int i = 0; i < notches; ++i)
            {
                button (5, true);
                button (5, false);
            }

            idle (200ms);
        }

        // A key as a host in "grab keyboard" mode passes it on: first to the plug-in through
        // effEditKeyDown / effEditKeyUp, then as an X key event to the plug-in's window.
        void typeKey (KeySym symbol, int character)
        {
            const auto code = XKeysymToKeycode (display, symbol);
            plugin->dispatch (effEditKeyDown, character, 0, nullptr, 0.0f);
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XFlush (display);
            idle (20ms);
            plugin->dispatch (effEditKeyUp, character, 0, nullptr, 0.0f);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
            XFlush (display);
            idle (20ms);
        }

        std::string value (const char* name) { return testhost::attributeOf (plugin->getChunk(), name); }

        testhost::HostSettings settings;
        fs::path catalogue;
        Display* display = nullptr;
        Window parent = 0;
        bool hasTestExtension = false;
        bool opened = false;
        std::unique_ptr<VstHost> plugin;
    };

    // Every value of the chunk but the transport's position, which moves by itself.
    std::map<std::string, std::string> windowValues (const std::vector<unsigned char>& chunk)
    {
        std::map<std::string, std::string> values;

        for (auto* name : { "alldiscstates", "size", "table", "verscroll", "selectedrow", "selectedtab", "selectedfavfolder",
                            "selecteddisk", "logicalorand", "velocity", "isloop", "rootkey", "lock", "showkeys",
                            "currentfileinthumb", "selectfrombrowser", "selectedsearch", "searchstring", "fromsearch",
                            "searchcategory", "loopstart", "loopend", "isselected", "togglebtns", "filebrowser",
                            "propertypanel", "leftSizeBar", "midSizeBar", "rightSizeBar", "favSizeBar", "leftSizeBar2",
                            "midSizeBar2", "rightSizeBar2", "favSizeBar2" })
            values[name] = testhost::attributeOf (chunk, name);

        return values;
    }
}

TEST (HostWindowState, TheChunkHoldsWhatTheOpenWindowShowsAndTheClosedOneKeeps)
{
    OpenWindow window;

    if (window.display == nullptr || ! window.hasTestExtension)
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    struct Change
    {
        const char* what;
        std::vector<const char*> attributes;
        std::function<void()> act;
    };

    const std::vector<Change> changes {
        { "a folder opened in the browser", { "filebrowser", "alldiscstates" },
          [&] { window.click (firstFolderArrowX, firstFolderY); } },
        { "the FILTERS tab", { "selectedtab" }, [&] { window.click (filtersTabX, tabY); } },
        { "the table scrolled down", { "verscroll" }, [&] { window.wheelDown (tableX, tableY, 6); } },
        { "the left panel widened", { "leftSizeBar", "leftSizeBar2" }, [&] { window.drag (panelBarX, 400, 60, 0); } },
        { "the table made shorter", { "midSizeBar2", "midSizeBar" }, [&] { window.drag (tableBarX + 60, tableBarY, 0, -80); } },
        // The main panel moved 60 to the right with the wider left panel.
        { "a column widened", { "table" }, [&] { window.drag (firstColumnEdgeX + 60, headerY, 50, 0); } },
    };

    for (auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        const auto before = window.plugin->getChunk();
        change.act();
        auto after = window.plugin->getChunk();

        // The window takes the host's events in its own time (slowly under a sanitizer).
        auto unchanged = [&]
        {
            for (auto* attribute : change.attributes)
                if (testhost::attributeOf (after, attribute) == testhost::attributeOf (before, attribute))
                    return true;

            return false;
        };

        for (int i = 0; i < 50 && unchanged(); ++i)
        {
            window.idle (100ms);
            after = window.plugin->getChunk();
        }

        for (auto* attribute : change.attributes)
            EXPECT_NE (testhost::attributeOf (after, attribute), testhost::attributeOf (before, attribute)) << attribute;
    }

    EXPECT_EQ (window.value ("selectedtab"), "1");
    const auto open = windowValues (window.plugin->getChunk());

    // Hidden by the host instead of closed, then closed: nothing the chunk holds moves.
    XUnmapWindow (window.display, window.parent);
    XFlush (window.display);
    window.idle (300ms);
    EXPECT_EQ (windowValues (window.plugin->getChunk()), open);

    window.plugin->dispatch (effEditClose);
    window.opened = false;
    EXPECT_EQ (windowValues (window.plugin->getChunk()), open);
}

TEST (HostWindowState, KeysOfAHostThatGrabsTheKeyboardAreTypedOnce)
{
    OpenWindow window;

    if (window.display == nullptr || ! window.hasTestExtension)
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    window.click (searchFieldX, searchFieldY);

    window.typeKey (XK_s, 's');
    window.typeKey (XK_a, 'a');
    window.typeKey (XK_w, 'w');
    window.typeKey (XK_Return, 0);
    window.idle (300ms);

    EXPECT_EQ (window.value ("searchstring"), "saw");
    EXPECT_EQ (window.value ("fromsearch"), "1");
}
