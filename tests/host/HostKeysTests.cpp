// Keys inside a host's window. A host that keeps the X focus on a window of its own passes each key
// on through effEditKeyDown / effEditKeyUp; some hosts also send it to the plug-in's window as an X
// event. Keys the X server types come as what they are, whatever locale the host runs in, and
// the host's locale is never switched. The user is played through the X server's test extension.
// Hosts idle the editor on the thread that passes the keys, or (as Ardour does) on an event-loop
// thread of their own.

#include <gtest/gtest.h>
#include "host/ArdourKeys.h"
#include "host/FontCheck.h"
#include "host/VstHost.h"
#include "host/EventLoopHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"
#include "host/HostWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <elf.h>

using testhost::VstHost;
using testhost::fontInstalled;

// Every setlocale call of this process, the plug-in's included (the build exports this one, so it
// takes the plug-in's calls too); each is passed on.
static std::atomic<int> setlocaleCalls { 0 };

extern "C" char* setlocale (int category, const char* locale) noexcept
{
    ++setlocaleCalls;
    using Setlocale = char* (*) (int, const char*);
    static const auto next = reinterpret_cast<Setlocale> (dlsym (RTLD_NEXT, "setlocale"));
    return next (category, locale);
}

namespace
{
    using namespace std::chrono_literals;

    // The key opcodes of VST 2.4, its virtual keys and modifier bits, which the free header leaves unnamed.
    constexpr int effEditKeyDown = 59, effEditKeyUp = 60;
    constexpr int vkBack = 1, vkReturn = 4, vkEscape = 6, vkEnd = 9, vkHome = 10, vkLeft = 11, vkUp = 12,
                  vkRight = 13, vkDown = 14, vkDelete = 22, vkF5 = 44, vkShift = 54;
    constexpr int shiftKey = 1;

    // Points of the default 1100 x 700 window: the search field, the table, and its first row (the
    // table from y 32, its header and rows 18 high).
    constexpr int searchFieldX = 600, searchFieldY = 16;
    constexpr int tableX = 500, tableY = 300, firstRowY = 59;
    // The status bar at the bottom, which takes the keyboard focus from the field when clicked.
    constexpr int statusBarX = 500, statusBarY = 686;
    // The notice about the missing font, over the middle of the window.
    constexpr int noticeButtonX = 549, noticeButtonY = 440;
    // The SETTINGS button and the left of its menu's items; the table's File Name heading; the
    // player's empty area; the Mood value of the attribute panel while several rows are selected.
    constexpr int settingsX = 906, settingsY = 16, menuItemX = 945;
    constexpr int fileNameHeaderX = 267, headerY = 40;
    constexpr int playerX = 551, playerY = 559;
    constexpr int moodX = 1014, moodY = 59;

    // The rows a search finds among 300 loops, as the chunk holds a selection of one (its catalogue
    // id and a comma).
    const std::string sawLead = "301,", sawBass = "302,";


    // The rows a search finds are files that exist (the catalogue itself) and are no audio: selecting
    // one shows neither a player nor the missing-file dialog.
    bool addRows (const std::filesystem::path& catalogue)
    {
        sqlite3* db = nullptr;
        const auto path = catalogue.string();
        const auto sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                         "INSERT INTO mainTable (file_name,full_path,type,comments) "
                         "SELECT 'Loop ' || i, '/nowhere/loop' || i || '.wav', 'Audio WAV file', '' FROM n;"
                         "INSERT INTO mainTable (file_name,full_path,type,comments) VALUES "
                         "('Saw lead', '" + path + "', 'Document', ''),"
                         "('Saw bass', '" + path + "', 'Document', '');"
                         // A value list shown in the attribute panel only, to type a value for many rows.
                         "ALTER TABLE mainTable ADD att_Mood TEXT;"
                         "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                         "VALUES ('att_Mood','Mood','combo','0','0','1','0');";
        bool ok = sqlite3_open (catalogue.c_str(), &db) == SQLITE_OK
               && sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close (db);
        return ok;
    }

    struct HostKey
    {
        int character = 0, virtualKey = 0, modifiers = 0;
    };

    std::vector<HostKey> typed (const std::string& utf8)
    {
        std::vector<HostKey> keys;

        for (size_t i = 0; i < utf8.size(); ++i)
        {
            auto c = (unsigned char) utf8[i];
            int code = c;

            if (c >= 0xc0 && i + 1 < utf8.size())   // two-byte characters are all these tests type
                code = ((c & 0x1f) << 6) | ((unsigned char) utf8[++i] & 0x3f);

            keys.push_back ({ code, 0, 0 });
        }

        return keys;
    }

    std::vector<HostKey> operator+ (std::vector<HostKey> a, const std::vector<HostKey>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    std::vector<HostKey> key (int virtualKey, int modifiers = 0) { return { { 0, virtualKey, modifiers } }; }

    // Where a host makes its editor calls: effEditOpen, effEditIdle and effEditClose on the thread
    // that passes the keys, or on an event-loop thread of the host's own.
    enum class EditorThread { keys, eventLoop };

    // Where the X focus stays after a click into the editor: with the editor, or (Ardour with its
    // keyboard-focus switch on) back on the host's top-level, which passes the keys on.
    enum class HostFocus { followsClicks, keptByTheHost };

    // The plug-in's editor in a host window, with a second window of the host's beside it.
    struct EditorWindow
    {
        explicit EditorWindow (EditorThread editorThread = EditorThread::keys, HostFocus focus = HostFocus::followsClicks)
            : hostKeepsTheFocus (focus == HostFocus::keptByTheHost)
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            int event, error, major, minor;
            hasTestExtension = XTestQueryExtension (display, &event, &error, &major, &minor);

            addRows (settings.useFreshCatalogue());
            plugin = std::make_unique<VstHost>();
            plugin->open();

            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
            hostsOther = XCreateSimpleWindow (display, DefaultRootWindow (display), 1250, 0, 200, 200, 0, 0, 0);
            // The toolkit's focus window inside its top-level, off the window's area (GTK's): the
            // X focus given to the top-level goes there, and the keys go to it wherever the pointer is.
            XSetWindowAttributes none {};
            focusProxy = XCreateWindow (display, parent, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &none);
            XMapWindow (display, focusProxy);
            XMapWindow (display, parent);
            XMapWindow (display, hostsOther);
            XSync (display, False);

            if (hostKeepsTheFocus)
            {
                XSetInputFocus (display, focusProxy, RevertToParent, CurrentTime);
                XSync (display, False);
            }

            if (editorThread == EditorThread::eventLoop)
            {
                eventLoop = std::make_unique<testhost::EditorEventLoop> (*plugin);
                opened = eventLoop->openEditor (parent);
            }
            else
            {
                opened = plugin->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1;
            }

            // The notice about the font is read first; it is raised after the window's first painting.
            if (opened && hasTestExtension && ! fontInstalled ("Arial Unicode MS"))
            {
                for (int i = 0; i < 300 && ! painted(); ++i)
                    idle (100ms);

                idle (1000ms);
                click (noticeButtonX, noticeButtonY);
            }
            else
            {
                idle (1500ms);
            }
        }

        ~EditorWindow()
        {
            if (display == nullptr)
                return;

            closeEditor();
            eventLoop.reset();
            XDestroyWindow (display, hostsOther);
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }

        bool usable() const { return display != nullptr && hasTestExtension; }

        void closeEditor()
        {
            if (! opened)
                return;

            if (eventLoop != nullptr)
                eventLoop->closeEditor();
            else
                plugin->dispatch (effEditClose);

            opened = false;
        }

        // The host's event loop: idle calls, as its window thread makes them (or the time the
        // host's own event-loop thread takes for them).
        void idle (std::chrono::milliseconds time)
        {
            if (eventLoop != nullptr)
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

        ::Window focusWindow()
        {
            ::Window focus = None;
            int revert = 0;
            XGetInputFocus (display, &focus, &revert);
            return focus;
        }

        bool focusIsInEditor() { return focusIsWithin (parent); }

        // The X focus is on the editor's own window, not on the host's around it.
        bool editorHoldsTheFocus() { return focusIsWithin (editorWindow()); }

        bool focusIsWithin (::Window window)
        {
            for (auto w = focusWindow(); w != None && w != PointerRoot;)
            {
                if (w == window)
                    return true;

                ::Window root, itsParent, *children = nullptr;
                unsigned int count = 0;

                if (XQueryTree (display, w, &root, &itsParent, &children, &count) == 0)
                    return false;

                if (children != nullptr)
                    XFree (children);

                w = itsParent;
            }

            return false;
        }

        // A click into the editor; it has been taken once the editor holds the X focus. A host that
        // keeps the focus takes it back then.
        void click (int x, int y)
        {
            XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);

            for (int i = 0; i < 100 && ! (hostKeepsTheFocus ? editorHoldsTheFocus() : focusIsInEditor()); ++i)
                idle (50ms);

            idle (200ms);
            takeTheFocusBackAfterAClick();
        }

        // A click on an item of the plug-in's pop-up menu, a top-level of its own. The pointer
        // rests on the item first, which the menu then shows as the one a click chooses.
        void clickMenuItem (int x, int y)
        {
            XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
            XSync (display, False);
            idle (300ms);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
            idle (300ms);
            takeTheFocusBackAfterAClick();
        }

        // A host that keeps the focus takes it back after a click, but not from a menu the click
        // opened: a framework menu closes as soon as its process loses the focus.
        void takeTheFocusBackAfterAClick()
        {
            if (hostKeepsTheFocus && ! aMenuIsUp())
                takeTheFocusBack();
        }

        bool aMenuIsUp()
        {
            for (auto& w : testhost::topLevelWindows (display))
                if (w.mapped && w.window != parent && w.window != hostsOther)
                    return true;

            return false;
        }

        // The host puts the X focus back on its top-level that holds the editor.
        void takeTheFocusBack()
        {
            XSetInputFocus (display, focusProxy, RevertToParent, CurrentTime);
            XSync (display, False);
            idle (200ms);
        }

        void wheelDown (int x, int y, int notches)
        {
            XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);

            for (int i = 0; i < notches; ++i)
            {
                XTestFakeButtonEvent (display, 5, True, CurrentTime);
                XTestFakeButtonEvent (display, 5, False, CurrentTime);
            }

            XFlush (display);
            idle (200ms);
        }

        // Idles until the condition holds (the window takes events and runs its timers in its own
        // time, slowly under a sanitizer); false when it never does.
        template <typename Condition>
        bool waitFor (Condition condition)
        {
            for (int i = 0; i < 100; ++i)
            {
                if (condition())
                    return true;

                idle (100ms);
            }

            return condition();
        }

        // The user goes to the host's other window (Alt+Tab, a click on a title bar), or the host
        // keeps the focus on the top-level window that holds the editor: the editor loses the X focus.
        void focusTheHost (bool itsTopLevel = false)
        {
            XSetInputFocus (display, itsTopLevel ? focusProxy : hostsOther, RevertToParent, CurrentTime);
            XSync (display, False);
            idle (500ms);
        }

        // The editor's own window, the child of the host's.
        ::Window editorWindow()
        {
            ::Window root, itsParent, *children = nullptr, child = None;
            unsigned int count = 0;

            if (XQueryTree (display, parent, &root, &itsParent, &children, &count) != 0 && children != nullptr)
            {
                if (count > 0)
                    child = children[count - 1];

                XFree (children);
            }

            return child;
        }

        // The user comes back to the editor without a click (Alt+Tab): the window manager gives its
        // window the X focus.
        void focusTheEditor()
        {
            XSetInputFocus (display, editorWindow(), RevertToParent, CurrentTime);
            XSync (display, False);

            for (int i = 0; i < 100 && ! focusIsInEditor(); ++i)
                idle (50ms);

            idle (300ms);
        }

        // Down and up through the plug-in interface; false when either answer is not the one given.
        bool passOn (const std::vector<HostKey>& keys, t_fstPtrInt answer = 1)
        {
            bool asExpected = true;

            for (auto& k : keys)
            {
                asExpected &= plugin->dispatch (effEditKeyDown, k.character, k.virtualKey, nullptr, (float) k.modifiers) == answer;
                idle (20ms);
                asExpected &= plugin->dispatch (effEditKeyUp, k.character, k.virtualKey, nullptr, (float) k.modifiers) == answer;
            }

            idle (200ms);
            return asExpected;
        }

        void xKey (KeySym symbol, bool down)
        {
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, symbol), down ? True : False, CurrentTime);
            XFlush (display);
        }

        void xKeys (const std::vector<KeySym>& symbols)
        {
            for (auto symbol : symbols)
            {
                xKey (symbol, true);
                xKey (symbol, false);
                idle (30ms);
            }

            idle (300ms);
        }

        // The host's own copy of a key, sent to the editor's window (a synthetic event).
        void sendKey (KeySym symbol, bool down)
        {
            testhost::sendSyntheticKey (display, editorWindow(), symbol, down);
        }

        std::string value (const char* name) { return testhost::attributeOf (plugin->getChunk(), name); }

        // Keys from the test's thread as Ardour passes them on (answered 0, sent to the window).
        testhost::ArdourKeyboard ardourKeyboard()
        {
            return { *plugin, display, [this] { return editorWindow(); }, hostsOther };
        }

        testhost::HostSettings settings;
        const bool hostKeepsTheFocus;
        Display* display = nullptr;
        ::Window parent = 0, hostsOther = 0, focusProxy = 0;
        bool hasTestExtension = false;
        bool opened = false;
        std::unique_ptr<VstHost> plugin;
        std::unique_ptr<testhost::EditorEventLoop> eventLoop;   // destroyed first: it calls the plug-in
    };

    // Gives each keysym a keycode of its own that nothing uses (a US keyboard has neither é nor Б);
    // the mapping is put back at the end.
    struct ExtraKeysyms
    {
        ExtraKeysyms (Display* d, std::vector<KeySym> symbols) : display (d)
        {
            int first = 0, last = 0, perCode = 0;
            XDisplayKeycodes (display, &first, &last);
            auto* map = XGetKeyboardMapping (display, (KeyCode) first, last - first + 1, &perCode);

            for (int code = last; code >= first && codes.size() < symbols.size(); --code)
            {
                bool unused = true;

                for (int i = 0; i < perCode; ++i)
                    unused &= map[(code - first) * perCode + i] == NoSymbol;

                if (unused)
                    codes.push_back (code);
            }

            XFree (map);

            for (size_t i = 0; i < codes.size(); ++i)
            {
                KeySym both[2] = { symbols[i], symbols[i] };
                XChangeKeyboardMapping (display, codes[i], 2, both, 1);
            }

            XSync (display, False);
        }

        ~ExtraKeysyms()
        {
            for (auto code : codes)
            {
                KeySym none[2] = { NoSymbol, NoSymbol };
                XChangeKeyboardMapping (display, code, 2, none, 1);
            }

            XSync (display, False);
        }

        Display* display;
        std::vector<int> codes;
    };
}

// The keys a host passes on, whichever thread idles the editor.
class HostKeysPassed : public ::testing::TestWithParam<EditorThread> {};

INSTANTIATE_TEST_SUITE_P (Hosts, HostKeysPassed, ::testing::Values (EditorThread::keys, EditorThread::eventLoop),
                          [] (const ::testing::TestParamInfo<EditorThread>& info)
                          {
                              return info.param == EditorThread::keys ? "IdledOnTheKeysThread" : "IdledOnAnEventLoopThread";
                          });

TEST_P (HostKeysPassed, AreTypedIntoTheFocusedSearchField)
{
    EditorWindow window (GetParam());

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    struct Case
    {
        const char* what;
        std::vector<HostKey> keys;
        std::string searched;
    };

    const std::vector<Case> cases {
        { "letters and Return", typed ("saw") + key (vkReturn), "saw" },
        { "a letter beyond ASCII", typed ("é") + key (vkReturn), "é" },
        { "Backspace", typed ("sax") + key (vkBack) + typed ("w") + key (vkReturn), "saw" },
        { "Left and Right", typed ("sw") + key (vkLeft) + typed ("a") + key (vkRight) + typed ("x") + key (vkReturn), "sawx" },
        { "Home, End and Delete", typed ("xaw") + key (vkHome) + key (vkDelete) + typed ("s") + key (vkEnd) + typed ("n") + key (vkReturn), "sawn" },
        { "Shift with an arrow selects", typed ("sawn") + key (vkLeft, shiftKey) + key (vkBack) + key (vkReturn), "saw" },
        // Return passed as a character, as some hosts do.
        { "Return as a character", typed ("lead") + std::vector<HostKey> { { 13, 0, 0 } }, "lead" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A click into the field from elsewhere selects what it holds.
        window.click (statusBarX, statusBarY);
        window.click (searchFieldX, searchFieldY);
        window.focusTheHost();
        ASSERT_FALSE (window.focusIsInEditor());

        EXPECT_TRUE (window.passOn (c.keys)) << "every key is answered as used";
        EXPECT_EQ (window.value ("searchstring"), c.searched);
        EXPECT_EQ (window.value ("fromsearch"), "1");
    }
}

TEST_P (HostKeysPassed, ArrowsMoveThroughTheRowsTheSearchShows)
{
    EditorWindow window (GetParam());

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    // Scrolled down first: the table's refresh after the search brings it back to the top, which
    // the chunk shows (the refresh runs on the plug-in's timers).
    window.wheelDown (tableX, tableY, 6);
    ASSERT_TRUE (window.waitFor ([&] { return window.value ("verscroll") != "0"; }));

    window.click (searchFieldX, searchFieldY);
    window.focusTheHost();
    ASSERT_TRUE (window.passOn (typed ("saw") + key (vkReturn)));
    ASSERT_EQ (window.value ("searchstring"), "saw");
    ASSERT_TRUE (window.waitFor ([&] { return window.value ("verscroll") == "0"; }));

    // The table shows the two saw rows: the first one clicked, then the arrows from the host.
    window.click (tableX, firstRowY);
    const auto first = window.value ("selectedrow");
    ASSERT_TRUE (first == sawLead || first == sawBass) << first;
    const auto second = first == sawLead ? sawBass : sawLead;
    window.focusTheHost (true);

    struct Step { int virtualKey; std::string selected; };

    for (auto& step : { Step { vkDown, second }, Step { vkDown, second }, Step { vkUp, first } })
    {
        SCOPED_TRACE (step.virtualKey == vkDown ? "Down" : "Up");
        EXPECT_TRUE (window.passOn (key (step.virtualKey)));
        EXPECT_EQ (window.value ("selectedrow"), step.selected);
    }
}

TEST_P (HostKeysPassed, KeysTheEditorDoesNotUseAreLeftToTheHost)
{
    EditorWindow window (GetParam());

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    window.click (searchFieldX, searchFieldY);
    window.focusTheHost();

    struct Case { const char* what; HostKey key; };

    for (auto& c : { Case { "F5", { 0, vkF5, 0 } }, Case { "Shift alone", { 0, vkShift, shiftKey } },
                     Case { "Control with a letter", { 'q', 0, 4 } }, Case { "no key at all", { 0, 0, 0 } } })
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (window.passOn ({ c.key }, 0));
    }

    // Escape in the field is the field's; the text typed before stays.
    EXPECT_TRUE (window.passOn (typed ("pad") + key (vkEscape) + key (vkReturn)));
    EXPECT_EQ (window.value ("searchstring"), "pad");

    // With the editor closed, nothing takes a key.
    window.closeEditor();
    EXPECT_TRUE (window.passOn (typed ("s") + key (vkReturn), 0));
}

// Keys the host passed on without X events are not waited for: what the user types later, back in
// the editor without a click (Alt+Tab), is typed whole.
TEST_P (HostKeysPassed, WithoutXEventsLeaveTheUsersLaterTypingWhole)
{
    EditorWindow window (GetParam());

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    window.click (searchFieldX, searchFieldY);
    window.focusTheHost();
    ASSERT_TRUE (window.passOn (typed ("saw") + key (vkReturn)));
    ASSERT_EQ (window.value ("searchstring"), "saw");

    // The field takes the focus back with its text and caret; the user types on after it.
    window.focusTheEditor();
    ASSERT_TRUE (window.focusIsInEditor());
    window.xKeys ({ XK_s, XK_a, XK_w, XK_n, XK_Return });
    EXPECT_EQ (window.value ("searchstring"), "sawsawn");
}

// A host that passes some keys without an X event and sends others both ways: each key is typed
// once, whichever copy comes first.
TEST_P (HostKeysPassed, AKeySentBothWaysAfterKeysPassedAloneIsTypedOnce)
{
    EditorWindow window (GetParam());

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    for (bool passedFirst : { true, false })
    {
        SCOPED_TRACE (passedFirst ? "passed on first" : "the X event first");
        window.click (statusBarX, statusBarY);
        window.click (searchFieldX, searchFieldY);
        window.focusTheHost();
        ASSERT_TRUE (window.passOn (typed ("abc")));
        EXPECT_TRUE (window.passOn (key (vkF5), 0));

        auto passOn = [&] (int opcode) { return window.plugin->dispatch (opcode, 'd', 0, nullptr, 0.0f); };

        if (passedFirst)
        {
            EXPECT_EQ (passOn (effEditKeyDown), 1);
            window.sendKey (XK_d, true);
        }
        else
        {
            window.sendKey (XK_d, true);
            window.idle (30ms);
            EXPECT_EQ (passOn (effEditKeyDown), 1);
        }

        window.idle (20ms);
        EXPECT_EQ (passOn (effEditKeyUp), 1);
        window.sendKey (XK_d, false);
        window.idle (300ms);

        ASSERT_TRUE (window.passOn (key (vkReturn)));
        EXPECT_EQ (window.value ("searchstring"), "abcd");
    }
}

// The host's GUI thread passes keys while its event-loop thread is busy elsewhere: each call is
// answered without waiting for the editor's thread, and the keys are typed once that thread idles
// the editor again.
TEST (HostKeys, KeysPassedWhileTheEditorsEventLoopIsBusyAreAnsweredAtOnceAndTypedAfter)
{
    EditorWindow window (EditorThread::eventLoop);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    window.click (searchFieldX, searchFieldY);
    window.focusTheHost();

    std::promise<void> keysPassed;
    auto passed = keysPassed.get_future();
    std::atomic<bool> busy { false }, waitedInVain { false };

    std::thread hostsLoop ([&]
    {
        window.eventLoop->call ([&]
        {
            busy = true;
            waitedInVain = passed.wait_for (20s) == std::future_status::timeout;
            return 0;
        });
    });

    while (! busy)
        std::this_thread::sleep_for (1ms);

    bool answeredUsed = true;

    for (auto& k : typed ("saw") + key (vkReturn))
    {
        answeredUsed &= window.plugin->dispatch (effEditKeyDown, k.character, k.virtualKey, nullptr, 0.0f) == 1;
        answeredUsed &= window.plugin->dispatch (effEditKeyUp, k.character, k.virtualKey, nullptr, 0.0f) == 1;
    }

    keysPassed.set_value();
    hostsLoop.join();

    EXPECT_FALSE (waitedInVain) << "a key call waited for the editor's thread";
    EXPECT_TRUE (answeredUsed);
    EXPECT_TRUE (window.waitFor ([&] { return window.value ("searchstring") == "saw"; })) << window.value ("searchstring");
}

TEST (HostKeys, AKeyTheHostPassesOnAndSendsToTheWindowIsTypedOnce)
{
    EditorWindow window;

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    window.click (searchFieldX, searchFieldY);
    ASSERT_TRUE (window.focusIsInEditor());

    struct Both { KeySym symbol; HostKey key; };
    const std::vector<Both> keys { { XK_s, { 's' } }, { XK_a, { 'a' } }, { XK_x, { 'x' } }, { XK_BackSpace, { 0, vkBack } },
                                   { XK_w, { 'w' } }, { XK_Left, { 0, vkLeft } }, { XK_Delete, { 0, vkDelete } },
                                   { XK_n, { 'n' } }, { XK_Return, { 0, vkReturn } } };

    // Through the interface first, then as an X event to the window, as such a host does.
    for (auto& k : keys)
    {
        EXPECT_EQ (window.plugin->dispatch (effEditKeyDown, k.key.character, k.key.virtualKey, nullptr, 0.0f), 1);
        window.xKey (k.symbol, true);
        window.idle (20ms);
        EXPECT_EQ (window.plugin->dispatch (effEditKeyUp, k.key.character, k.key.virtualKey, nullptr, 0.0f), 1);
        window.xKey (k.symbol, false);
        window.idle (20ms);
    }

    window.idle (300ms);
    EXPECT_EQ (window.value ("searchstring"), "san");
}

TEST (HostKeys, LettersBeyondAsciiAreTypedWhateverTheLocaleAndItIsNeverSwitched)
{
    EditorWindow window;

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    ExtraKeysyms extra (window.display, { XK_eacute, XK_Cyrillic_BE });
    ASSERT_EQ (extra.codes.size(), 2u);

    testhost::ScopedEnvironment noLcAll ("LC_ALL", nullptr), noLcCtype ("LC_CTYPE", nullptr);

    // LANG as hosts are started with it: unset, "C", and a Latin-1 locale.
    for (auto* lang : { (const char*) nullptr, "C", "en_US.ISO-8859-1" })
    {
        SCOPED_TRACE (lang == nullptr ? "LANG unset" : lang);
        testhost::ScopedEnvironment language ("LANG", lang);

        // A click into the field from elsewhere selects what it holds.
        window.click (statusBarX, statusBarY);
        window.click (searchFieldX, searchFieldY);
        ASSERT_TRUE (window.focusIsInEditor());
        const int callsBefore = setlocaleCalls;

        for (auto code : extra.codes)
        {
            XTestFakeKeyEvent (window.display, (unsigned int) code, True, CurrentTime);
            XTestFakeKeyEvent (window.display, (unsigned int) code, False, CurrentTime);
            XFlush (window.display);
            window.idle (50ms);
        }

        window.xKey (XK_Return, true);
        window.xKey (XK_Return, false);
        window.idle (300ms);
        EXPECT_EQ (window.value ("searchstring"), "éБ");

        // And keys passed on by the host, at the caret.
        window.focusTheHost();
        EXPECT_TRUE (window.passOn (typed ("é") + key (vkReturn)));
        EXPECT_EQ (window.value ("searchstring"), "éБé");

        EXPECT_EQ (setlocaleCalls - callsBefore, 0) << "the process locale was set while keys were typed";
    }
}

// No code of the plug-in can switch the host's locale: the shared object does not even import
// setlocale (what the typing test counts is one path; this covers every other).
TEST (HostLocale, ThePlugInImportsNoSetlocale)
{
    std::ifstream file (LARK_VST_PATH, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    ASSERT_GT (bytes.size(), sizeof (Elf64_Ehdr));

    auto at = [&bytes] (size_t offset, size_t size) { return offset <= bytes.size() && size <= bytes.size() - offset; };
    Elf64_Ehdr header;
    std::memcpy (&header, bytes.data(), sizeof (header));
    ASSERT_EQ (std::memcmp (header.e_ident, ELFMAG, SELFMAG), 0);
    ASSERT_EQ (header.e_ident[EI_CLASS], ELFCLASS64);
    ASSERT_TRUE (at (header.e_shoff, (size_t) header.e_shnum * sizeof (Elf64_Shdr)));

    std::vector<Elf64_Shdr> sections (header.e_shnum);
    std::memcpy (sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof (Elf64_Shdr));
    std::vector<std::string> imported;

    for (auto& section : sections)
    {
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size())
            continue;

        const auto& names = sections[section.sh_link];
        ASSERT_TRUE (at (section.sh_offset, section.sh_size) && at (names.sh_offset, names.sh_size));

        for (size_t i = 0; i < section.sh_size / sizeof (Elf64_Sym); ++i)
        {
            Elf64_Sym symbol;
            std::memcpy (&symbol, bytes.data() + section.sh_offset + i * sizeof (Elf64_Sym), sizeof (symbol));

            if (symbol.st_shndx == SHN_UNDEF && symbol.st_name < names.sh_size)
                imported.emplace_back (bytes.data() + names.sh_offset + symbol.st_name);
        }
    }

    auto imports = [&imported] (const char* name) { return std::find (imported.begin(), imported.end(), name) != imported.end(); };
    ASSERT_TRUE (imports ("dlopen")) << "the table of imports was read";
    EXPECT_FALSE (imports ("setlocale"));
}

// Keys as Ardour passes them on (host/ArdourKeys.h): the editor idled on an event-loop thread of
// the host's, the keys passed from its GUI thread (the test's), modifiers as keys of their own,
// characters as X keysyms, and a key answered 0 sent to the editor's window as an X event.
namespace
{
    using namespace testhost;

    // One step of the user's: a key down and up (its key-down answered as given), a modifier down
    // or up (the host may use it: answered 0), a modifier let go in another window (its key-up not
    // passed on), or a pause (over the time that ends a field's undo step).
    struct Step
    {
        enum Kind { tap, down, up, upElsewhere, whileBusy, pause } kind;
        ArdourKey key;
        t_fstPtrInt answer;
        ArdourKey modifier {};
    };

    Step tap (ArdourKey k, t_fstPtrInt answer = 1) { return { Step::tap, k, answer }; }
    Step tap (KeySym symbol, t_fstPtrInt answer = 1) { return tap (character (symbol), answer); }
    Step down (ArdourKey modifier) { return { Step::down, modifier, 0 }; }
    Step up (ArdourKey modifier) { return { Step::up, modifier, 0 }; }
    Step upElsewhere (ArdourKey modifier) { return { Step::upElsewhere, modifier, 0 }; }
    // The modifier and the key pressed and let go while the host was busy: all passed on later.
    Step whileBusy (ArdourKey modifier, KeySym symbol) { return { Step::whileBusy, character (symbol), 1, modifier }; }
    const Step lull { Step::pause, {}, 0 };

    // The steps played; false when an answer is not the one given.
    bool play (EditorWindow& window, ArdourKeyboard& keyboard, const std::vector<Step>& steps)
    {
        bool asExpected = true;

        for (auto& step : steps)
        {
            switch (step.kind)
            {
                case Step::tap:   asExpected &= keyboard.tap (step.key) == step.answer; break;
                case Step::down:  asExpected &= keyboard.press (step.key) == step.answer; break;
                case Step::up:    asExpected &= keyboard.release (step.key) == step.answer; break;
                case Step::upElsewhere:
                    keyboard.releaseElsewhere (step.key);
                    window.idle (300ms);   // the user's way there and back
                    break;
                case Step::whileBusy:
                    asExpected &= keyboard.pressedWhileTheHostWasBusy (step.modifier, step.key, 250ms) == step.answer;
                    break;
                case Step::pause: window.idle (600ms); break;
            }

            window.idle (30ms);
        }

        window.idle (300ms);
        return asExpected;
    }

    std::vector<Step> taps (const std::vector<KeySym>& symbols)
    {
        std::vector<Step> steps;

        for (auto s : symbols)
            steps.push_back (tap (s));

        return steps;
    }

    std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

// What the user typed into the field before the host took the focus (Alt+Tab, a click on the
// host's toolbar above the editor) stays: the keys passed after it go in at the caret.
TEST (HostKeysAsArdour, PassedKeysGoInAtTheCaretAfterTheHostTookTheFocus)
{
    EditorWindow window (EditorThread::eventLoop);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    struct Case { const char* what; bool hostsTopLevel; };

    for (auto& c : { Case { "Alt+Tab to another window of the host's", false },
                     Case { "a click on the host's toolbar above the editor", true } })
    {
        SCOPED_TRACE (c.what);
        window.click (statusBarX, statusBarY);
        window.click (searchFieldX, searchFieldY);   // from elsewhere: selects what the field holds
        window.xKeys ({ XK_k });
        window.focusTheHost (c.hostsTopLevel);

        auto keyboard = window.ardourKeyboard();
        EXPECT_TRUE (play (window, keyboard, taps ({ XK_i, XK_c, XK_k }) + std::vector<Step> { tap (returnKey) }));
        EXPECT_EQ (window.value ("searchstring"), "kick");
    }
}

// Shift and Control passed before the key they change hold until their key-up is passed: the
// shortcuts work as from the keyboard, however late the host passes them, and a Ctrl+key the editor
// does not use is left to the host. One whose key-up went to another window (Ctrl+click on the
// host's main window, Alt+Tab away) is up once the X focus left the host's window.
TEST (HostKeysAsArdour, AModifierPassedAsAKeyHoldsWhileItIsDown)
{
    EditorWindow window (EditorThread::eventLoop);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    struct Case { const char* what; std::vector<Step> steps; std::string searched; };

    const std::vector<Case> cases {
        { "Ctrl+A selects all", { down (controlKey), tap (XK_a), up (controlKey), tap (XK_x) }, "x" },
        { "Ctrl+A passed after the user let go of both", { whileBusy (controlKey, XK_a), tap (XK_x) }, "x" },
        { "Ctrl+X cuts, Ctrl+V pastes",
          { down (controlKey), tap (XK_a), tap (XK_x), up (controlKey), tap (XK_b), down (controlKey), tap (XK_v), up (controlKey) },
          "bsaw" },
        { "Ctrl+C copies", { down (controlKey), tap (XK_a), tap (XK_c), up (controlKey), tap (endKey), down (controlKey), tap (XK_v), up (controlKey) },
          "sawsaw" },
        { "Ctrl+Z undoes", { lull, tap (XK_n), lull, down (controlKey), tap (XK_z), up (controlKey) }, "saw" },
        { "Shift with an arrow selects", { tap (XK_n), down (testhost::shiftKey), tap (leftKey), up (testhost::shiftKey), tap (backSpaceKey) }, "saw" },
        { "Shift with a letter", { down (testhost::shiftKey), tap (XK_N), up (testhost::shiftKey) }, "sawN" },
        { "a Ctrl+key the editor does not use is the host's", { down (controlKey), tap (XK_q, 0), up (controlKey) }, "saw" },
        { "Control let go in another window", { down (controlKey), upElsewhere (controlKey), tap (XK_a), tap (XK_b), tap (XK_c) }, "sawabc" },
        { "Shift let go in another window",
          { down (testhost::shiftKey), upElsewhere (testhost::shiftKey), tap (leftKey), tap (leftKey), tap (XK_X) }, "sXaw" },
        { "Control pressed again after one let go in another window",
          { down (controlKey), upElsewhere (controlKey), down (controlKey), tap (XK_a), up (controlKey), tap (XK_x) }, "x" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window.click (statusBarX, statusBarY);
        window.click (searchFieldX, searchFieldY);
        window.focusTheHost (true);
        auto keyboard = window.ardourKeyboard();
        ASSERT_TRUE (play (window, keyboard, taps ({ XK_s, XK_a, XK_w })));

        EXPECT_TRUE (play (window, keyboard, c.steps)) << "a key was not answered as expected";
        EXPECT_TRUE (play (window, keyboard, { tap (returnKey) }));
        EXPECT_EQ (window.value ("searchstring"), c.searched);
    }
}

// The host's call answers without asking the X server anything: another client holding the server
// (a screenshot tool's grab, say) does not hold the host's GUI thread.
TEST (HostKeysAsArdour, AKeyWithAModifierPassedWhileAnotherClientHoldsTheServerIsAnsweredAtOnce)
{
    EditorWindow window (EditorThread::eventLoop);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    window.click (statusBarX, statusBarY);
    window.click (searchFieldX, searchFieldY);
    window.focusTheHost (true);
    auto keyboard = window.ardourKeyboard();
    ASSERT_TRUE (play (window, keyboard, taps ({ XK_s, XK_a, XK_w })));

    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    XGrabServer (other);
    XSync (other, False);

    auto passed = std::async (std::launch::async, [&window]
    {
        constexpr int vkControl = 55;
        auto& plugin = *window.plugin;
        plugin.dispatch (effEditKeyDown, 0, vkControl, nullptr, 0.0f);
        const auto answer = plugin.dispatch (effEditKeyDown, XK_a, 0, nullptr, 0.0f);
        plugin.dispatch (effEditKeyUp, XK_a, 0, nullptr, 0.0f);
        plugin.dispatch (effEditKeyUp, 0, vkControl, nullptr, 0.0f);
        return answer;
    });

    // Far longer than any answer takes; a call that waits for the server waits until the grab ends.
    const bool answeredWhileHeld = passed.wait_for (10s) == std::future_status::ready;
    XUngrabServer (other);
    XCloseDisplay (other);

    EXPECT_TRUE (answeredWhileHeld) << "a key call waited for the X server";
    EXPECT_EQ (passed.get(), 1);
    window.idle (300ms);
    EXPECT_TRUE (play (window, keyboard, { tap (XK_x), tap (returnKey) }));
    EXPECT_EQ (window.value ("searchstring"), "x") << "Ctrl+A did not select the field's text";
}

// A character comes as the X keysym Ardour has for it, or (from other hosts) as its code point:
// each is typed as the letter it stands for.
TEST (HostKeysAsArdour, ACharacterPassedAsAKeysymIsTypedAsWhatItStandsFor)
{
    EditorWindow window (EditorThread::eventLoop);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    struct Case { const char* what; std::vector<Step> steps; std::string searched; };

    for (auto& c : { Case { "Cyrillic keysym", { tap (XK_Cyrillic_be) }, "б" }, Case { "Greek keysym", { tap (XK_Greek_alpha) }, "α" },
                     Case { "Latin-1, keysym and code point alike", { tap (XK_eacute) }, "é" },
                     Case { "Unicode keysym", { tap (0x1000431) }, "б" },
                     Case { "a code point that is no keysym", { tap (0x431) }, "б" }, Case { "Greek code point", { tap (0x3b1) }, "α" },
                     Case { "a function key's keysym types nothing", { tap (XK_x), tap (XK_F1, 0) }, "x" } })
    {
        SCOPED_TRACE (c.what);
        window.click (statusBarX, statusBarY);
        window.click (searchFieldX, searchFieldY);
        window.focusTheHost();
        auto keyboard = window.ardourKeyboard();
        EXPECT_TRUE (play (window, keyboard, c.steps + std::vector<Step> { tap (returnKey) }));
        EXPECT_EQ (window.value ("searchstring"), c.searched);
    }
}

// Ardour answers on its own thread from what had the focus when it asked; the editor's event loop
// may not yet have taken a click into the field. The keys it was told of as unused come as the
// host's X events after the click, and each is typed once.
TEST (HostKeysAsArdour, AKeyAnsweredNoughtIsTypedOnceFromTheHostsXEvent)
{
    EditorWindow window (EditorThread::eventLoop);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);

    // The status bar has the keys: it types no letters.
    window.click (statusBarX, statusBarY);
    window.focusTheHost();

    std::promise<void> keysPassed;
    auto passed = keysPassed.get_future();
    std::atomic<bool> busy { false };

    std::thread hostsLoop ([&]
    {
        window.eventLoop->call ([&]
        {
            busy = true;
            passed.wait_for (20s);
            return 0;
        });
    });

    for (int i = 0; i < 20000 && ! busy; ++i)
        std::this_thread::sleep_for (1ms);

    // A loop held by the plug-in keeps the host's thread, which nothing can then join.
    if (! busy)
    {
        std::fprintf (stderr, "The plug-in holds the editor's event loop; the test program ends here.\n");
        std::fflush (stderr);
        std::_Exit (1);
    }

    // The user clicks into the field and types on; the editor's loop takes neither yet.
    XTestFakeMotionEvent (window.display, DefaultScreen (window.display), searchFieldX, searchFieldY, CurrentTime);
    XTestFakeButtonEvent (window.display, 1, True, CurrentTime);
    XTestFakeButtonEvent (window.display, 1, False, CurrentTime);
    XSync (window.display, False);

    auto keyboard = window.ardourKeyboard();
    bool answeredUnused = true;

    for (auto symbol : { XK_s, XK_a, XK_w })
        answeredUnused &= keyboard.tap (character (symbol)) == 0;

    keysPassed.set_value();
    hostsLoop.join();
    window.idle (500ms);

    EXPECT_TRUE (answeredUnused) << "the status bar's focus was not what the keys were answered from";
    EXPECT_EQ (keyboard.sent, 3);
    EXPECT_TRUE (play (window, keyboard, { tap (returnKey) }));
    EXPECT_EQ (window.value ("searchstring"), "saw");
}

// Ardour with its keyboard-focus switch on keeps the X focus on its own window: a click into the
// editor has it only for a moment, and the keys come as the host passes them on. What was put up
// over the window gives them back as it ends, as in a window of its own.
namespace
{
    const ArdourKey downKey { XK_Down, vkDown }, upKey { XK_Up, vkUp }, homeKey { XK_Home, vkHome };

    int countOfRowsIn (const std::string& selection)
    {
        return (int) std::count (selection.begin(), selection.end(), ',');
    }

    // The rows the search "saw" finds shown, the first of them clicked: the table has the keys.
    // Scrolled down first: the search's refresh brings the table back to the top, which the chunk
    // shows.
    void showTheSawRows (EditorWindow& window, ArdourKeyboard& keyboard)
    {
        window.wheelDown (tableX, tableY, 6);
        ASSERT_TRUE (window.waitFor ([&] { return window.value ("verscroll") != "0"; }));
        window.click (searchFieldX, searchFieldY);
        ASSERT_TRUE (play (window, keyboard, taps ({ XK_s, XK_a, XK_w }) + std::vector<Step> { tap (returnKey) }));
        ASSERT_TRUE (window.waitFor ([&] { return window.value ("verscroll") == "0"; }));
        window.click (tableX, firstRowY);
        const auto first = window.value ("selectedrow");
        ASSERT_TRUE (first == sawLead || first == sawBass) << first;
    }
}

// The font notice at the start, answered by the window's first click: the keys are the table's
// (Down in a list without a selection selects its second row).
TEST (HostKeysAsArdour, AfterTheFontNoticeAPassedDownMovesTheSelection)
{
    if (fontInstalled ("Arial Unicode MS"))
        GTEST_SKIP() << "the font is installed: no notice comes";

    EditorWindow window (EditorThread::eventLoop, HostFocus::keptByTheHost);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    ASSERT_FALSE (window.editorHoldsTheFocus());
    ASSERT_EQ (window.value ("selectedrow"), "");

    auto keyboard = window.ardourKeyboard();
    EXPECT_TRUE (play (window, keyboard, { tap (downKey) }));
    EXPECT_EQ (window.value ("selectedrow"), "2,");
}

// What the settings menu opened, ended again: the passed keys go back to what had them as the menu
// opened, the table (Down and Up move its selection) or the search field, which keeps its text
// and caret ("ab", a dialog or a notice, "cd" searches "abcd").
TEST (HostKeysAsArdour, AfterWhatTheSettingsMenuOpenedEndsThePassedKeysGoBack)
{
    EditorWindow window (EditorThread::eventLoop, HostFocus::keptByTheHost);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    auto keyboard = window.ardourKeyboard();
    showTheSawRows (window, keyboard);
    const auto first = window.value ("selectedrow");
    const auto second = first == sawLead ? sawBass : sawLead;

    // The menu item, and the button that ends what it opened.
    struct Case { const char* what; int itemY, endX, endY; };

    auto openAndEnd = [&window] (const Case& c)
    {
        window.click (settingsX, settingsY);
        ASSERT_TRUE (window.aMenuIsUp());
        window.clickMenuItem (menuItemX, c.itemY);
        ASSERT_FALSE (window.aMenuIsUp());
        window.click (c.endX, c.endY);
        ASSERT_FALSE (window.editorHoldsTheFocus());
    };

    const Case attributesManager { "the Attributes Manager", 40, 636, 555 };
    // Its Ok takes no keys itself.
    const Case scanNotice { "the notice of a library scan without a library folder", 91, 550, 404 };

    struct Move { Case dialog; ArdourKey key; std::string selected; };

    for (auto& move : { Move { attributesManager, downKey, second },
                        Move { { "the Extensions Manager", 61, 636, 520 }, upKey, first },
                        Move { { "Preferences", 121, 550, 450 }, downKey, second } })
    {
        SCOPED_TRACE (move.dialog.what);
        openAndEnd (move.dialog);
        EXPECT_TRUE (play (window, keyboard, { tap (move.key) }));
        EXPECT_EQ (window.value ("selectedrow"), move.selected);
    }

    for (auto& c : { attributesManager, scanNotice })
    {
        SCOPED_TRACE (c.what);
        // A click into the field from elsewhere selects what it holds. A click on the player's
        // empty area leaves the keys where they are: once the host has taken the focus back,
        // nothing in the window has them, and the field is what the window gives them back to.
        window.click (statusBarX, statusBarY);
        window.click (searchFieldX, searchFieldY);
        ASSERT_TRUE (play (window, keyboard, taps ({ XK_a, XK_b })));
        window.click (playerX, playerY);
        openAndEnd (c);
        EXPECT_TRUE (play (window, keyboard, taps ({ XK_c, XK_d }) + std::vector<Step> { tap (returnKey) }));
        EXPECT_EQ (window.value ("searchstring"), "abcd");
    }
}

// A value typed for many rows is stored by a job under its overlay. The value list's editor has
// closed by then, so nothing had the keys before it: when it ends they are the table's, never
// the search field's, where a letter typed next would replace the search. (The list's editor
// keeps the X focus while it is typed into: a framework label closes its editor as its window
// loses the focus.)
TEST (HostKeysAsArdour, AfterTheOverlayOfAnEditOfManyRowsThePassedKeysAreTheTables)
{
    EditorWindow window (EditorThread::eventLoop);

    if (! window.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (window.opened);
    auto keyboard = window.ardourKeyboard();

    // The rows by name from Z to A, which puts the saw rows (files there are) first; from the first,
    // Shift+End selects them all.
    window.click (fileNameHeaderX, headerY);
    window.click (fileNameHeaderX, headerY);
    window.focusTheHost (true);
    ASSERT_TRUE (play (window, keyboard, { tap (homeKey) }));
    ASSERT_EQ (window.value ("selectedrow"), sawLead);
    ASSERT_TRUE (window.passOn (key (vkEnd, 1 /* Shift */)));
    const auto rows = countOfRowsIn (window.value ("selectedrow"));
    ASSERT_EQ (rows, 302);

    auto storedWarm = [&window]
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        int count = -1;

        if (sqlite3_open ((window.settings.home / "catalogue.db").c_str(), &db) == SQLITE_OK
            && sqlite3_prepare_v2 (db, "SELECT count(*) FROM mainTable WHERE att_Mood='warm'", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step (statement) == SQLITE_ROW)
            count = sqlite3_column_int (statement, 0);

        sqlite3_finalize (statement);
        sqlite3_close (db);
        return count;
    };

    // The value typed into the Mood list and Return, as passed on; then the host takes the focus.
    window.click (moodX, moodY);
    EXPECT_TRUE (play (window, keyboard, taps ({ XK_w, XK_a, XK_r, XK_m }) + std::vector<Step> { tap (returnKey) }));
    ASSERT_TRUE (window.waitFor ([&] { return storedWarm() == rows; })) << storedWarm();
    window.focusTheHost (true);

    // A letter is not the table's to use, and Down moves its selection.
    EXPECT_TRUE (play (window, keyboard, { tap (XK_q, 0), tap (downKey) }));
    EXPECT_EQ (countOfRowsIn (window.value ("selectedrow")), 1);
}
