// The start-up question inside a host like Carla: the host's GUI thread makes every call of the
// host's (effEditOpen, effEditIdle every few milliseconds, effEditClose, chunks) and needs each one
// back, or the host stops painting and answering. The catalogue's file chooser the question opens
// belongs to the host's window: a top-level of its own could fall behind it. The host here opens
// the editor straight into a top-level of its own, sized to the editor, as Carla does; the user
// is played through the X server's test extension.

#include <gtest/gtest.h>
#include "host/ArdourKeys.h"
#include "host/VstHost.h"
#include "host/EventLoopHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"
#include "host/HostWindows.h"
#include "host/QuestionBox.h"
#include "host/WindowShot.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using testhost::VstHost;

namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // A call the host counts as hung (many times what any call takes, even under a sanitizer).
    constexpr auto callLimit = 20s;

    const std::string createButton = "Create New Database", loadButton = "Load Existing Database";
    using Box = testhost::QuestionBox;

    class CarlaLikeHost
    {
    public:
        // The editor size, when given, comes with a chunk the host restores before opening it.
        explicit CarlaLikeHost (const char* editorSize = nullptr)
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            int event, error, major, minor;
            hasTestExtension = XTestQueryExtension (display, &event, &error, &major, &minor);

            plugin = std::make_unique<VstHost>();
            gui = std::make_unique<testhost::EditorEventLoop> (*plugin);
            // Opened and closed on the GUI thread too (not through VstHost::open, whose
            // destructor would close it from this thread).
            gui->dispatch (effOpen);

            if (editorSize != nullptr)
            {
                auto chunk = testhost::chunkFor (std::string ("size=\"") + editorSize + "\"");
                gui->call ([&] { plugin->setChunk (chunk); return 0; });
            }

            topLevel = XCreateSimpleWindow (display, DefaultRootWindow (display), 30, 30, 1100, 700, 0, 0, 0);
            XStoreName (display, topLevel, "Carla - Larkspindleton");
            testhost::markManaged (display, topLevel);
            XMapWindow (display, topLevel);
            XSync (display, False);
        }

        ~CarlaLikeHost()
        {
            if (display == nullptr)
                return;

            endIfHeld();

            if (opened)
                call (effEditClose);

            endIfHeld();

            if (! closed)
                call (effClose);

            endIfHeld();
            gui.reset();
            plugin.reset();
            XDestroyWindow (display, topLevel);
            XCloseDisplay (display);
        }

        // A call that never came back keeps the host's GUI thread, which nothing can then join.
        void endIfHeld()
        {
            if (release())
                return;

            std::fprintf (stderr, "The plug-in still holds the host's GUI thread; the test program ends here.\n");
            std::fflush (stderr);
            std::_Exit (1);
        }

        bool usable() const { return display != nullptr && hasTestExtension; }

        // One call on the host's GUI thread; nothing when it has not come back within the limit
        // (it is kept, for release() to end).
        std::optional<t_fstPtrInt> call (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr)
        {
            if (hung.valid())
                return std::nullopt;

            auto result = gui->dispatchLater (opcode, index, value, ptr);

            if (result.wait_for (callLimit) != std::future_status::ready)
            {
                hung = std::move (result);
                return std::nullopt;
            }

            return result.get();
        }

        // Carla's idle timer; false as soon as a call does not come back.
        bool idle (std::chrono::milliseconds time)
        {
            for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;)
            {
                if (! call (effEditIdle))
                    return false;

                std::this_thread::sleep_for (15ms);
            }

            return true;
        }

        // Opens the editor into the host's top-level and sizes that to the editor.
        bool openEditor()
        {
            const auto answer = call (effEditOpen, 0, 0, reinterpret_cast<void*> (topLevel));
            opened = answer.has_value() && *answer == 1;
            ERect* rect = nullptr;

            if (! opened || ! call (effEditGetRect, 0, 0, &rect) || rect == nullptr)
                return false;

            width = rect->right - rect->left;
            height = rect->bottom - rect->top;
            XResizeWindow (display, topLevel, (unsigned) width, (unsigned) height);
            XSync (display, False);
            return true;
        }

        // effClose from another thread of the host's than the one that drove the editor, as
        // Ardour closes a plug-in on its GUI thread while the editor ran on its event-loop thread
        // (which idles no closed editor). True when the call came back.
        bool closeFromAnotherThread()
        {
            closed = true;
            auto done = std::make_shared<std::promise<void>>();
            auto returned = done->get_future();
            std::thread ([p = plugin.get(), done] { p->dispatch (effClose); done->set_value(); }).detach();

            if (returned.wait_for (callLimit) == std::future_status::ready)
                return true;

            // Idling the editor's thread again lets the call go, so the test can end.
            for (int i = 0; i < 200 && returned.wait_for (0s) != std::future_status::ready; ++i)
                if (! idle (20ms))
                    break;

            if (returned.wait_for (callLimit) != std::future_status::ready)
            {
                std::fprintf (stderr, "effClose never came back; the test program ends here.\n");
                std::fflush (stderr);
                std::_Exit (1);
            }

            return false;
        }

        bool closeEditor()
        {
            opened = false;
            return call (effEditClose).has_value();
        }

        // The question's box as drawn into the host's window.
        std::optional<Box> questionBox() { return testhost::findQuestionBox (display, topLevel, width, height); }

        std::optional<Box> waitForQuestion()
        {
            for (int i = 0; i < 300; ++i)
            {
                if (auto box = questionBox())
                    return box;

                if (! idle (100ms))
                    return std::nullopt;
            }

            return questionBox();
        }

        // The user clicks a point of the editor; the press and release reach it as the host idles.
        void click (int x, int y)
        {
            int rootX = 0, rootY = 0;
            ::Window child;
            XTranslateCoordinates (display, topLevel, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
            XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
            XFlush (display);
            idle (50ms);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XFlush (display);
            idle (50ms);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XFlush (display);
        }

        // "Create New Database": the first of the question's two buttons.
        void clickCreate (const Box& box)
        {
            const auto [x, y] = testhost::questionButtonCentre (box, { createButton, loadButton }, 0);
            click (x, y);
        }

        // Typed through the X server's keyboard, as the user types, idling between the keys.
        bool type (const std::string& text)
        {
            for (char c : text)
                if (! key ((KeySym) (unsigned char) c))
                    return false;

            return true;
        }

        bool key (KeySym symbol)
        {
            const auto code = XKeysymToKeycode (display, symbol);

            if (code == 0)
                return false;

            const bool shifted = XkbKeycodeToKeysym (display, code, 0, 0) != symbol;
            const auto shift = XKeysymToKeycode (display, XK_Shift_L);

            if (shifted)
                XTestFakeKeyEvent (display, shift, True, CurrentTime);

            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);

            if (shifted)
                XTestFakeKeyEvent (display, shift, False, CurrentTime);

            XFlush (display);
            return idle (30ms);
        }

        // The editor's own window, the child of the host's top-level.
        ::Window editorWindow()
        {
            ::Window root, parent, *children = nullptr, child = None;
            unsigned int count = 0;

            if (XQueryTree (display, topLevel, &root, &parent, &children, &count) != 0 && children != nullptr)
            {
                if (count > 0)
                    child = children[count - 1];

                XFree (children);
            }

            return child;
        }

        // The host keeps the X focus on its own window (a click on its toolbar, or Ardour with its
        // keyboard-focus button on); keys reach the editor only as the host passes them on.
        void focusTheHost()
        {
            XSetInputFocus (display, topLevel, RevertToParent, CurrentTime);
            XSync (display, False);
            idle (500ms);
        }

        // Keys from the test's thread as Ardour passes them on, while the host's GUI thread idles
        // the editor.
        testhost::ArdourKeyboard ardourKeyboard()
        {
            return { *plugin, display, [this] { return editorWindow(); } };
        }

        std::vector<testhost::TopLevelWindow> shownTopLevels()
        {
            std::vector<testhost::TopLevelWindow> shown;

            for (auto& w : testhost::topLevelWindows (display))
                if (w.mapped && w.window != topLevel)
                    shown.push_back (w);

            return shown;
        }

        // Top-levels shown since `before` that do not stay with the host's window (no
        // WM_TRANSIENT_FOR naming it): what can fall behind it.
        std::vector<std::string> loneWindowsSince (const std::vector<testhost::TopLevelWindow>& before)
        {
            std::vector<std::string> lone;

            for (auto& w : shownTopLevels())
            {
                const bool old = std::any_of (before.begin(), before.end(), [&] (auto& b) { return b.window == w.window; });
                ::Window owner = None;

                if (! old && (XGetTransientForHint (display, w.window, &owner) == 0 || owner != topLevel))
                    lone.push_back ("\"" + w.title + "\"");
            }

            return lone;
        }

        // Windows the editor left inside the host's top-level.
        unsigned int childWindows()
        {
            ::Window root, parent, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, topLevel, &root, &parent, &children, &count) == 0)
                return 0;

            if (children != nullptr)
                XFree (children);

            return count;
        }

        bool screenshot (const char* name)
        {
            return testhost::writePng (testhost::readWindow (display, topLevel), std::string (LARK_TEST_BINARY_DIR "/") + name);
        }

        // Ends a call that never came back as the user would: Escape in each window of the
        // chooser, then a window manager's close button. False when it still holds on.
        bool release()
        {
            if (! hung.valid())
                return true;

            for (int attempt = 0; attempt < 2; ++attempt)
            {
                for (auto& w : shownTopLevels())
                {
                    if (attempt == 0)
                    {
                        XSetInputFocus (display, w.window, RevertToParent, CurrentTime);
                        XSync (display, False);
                        key (XK_Escape);
                    }
                    else
                    {
                        testhost::closeWindows (display, w.title);
                    }
                }

                if (hung.wait_for (callLimit / 2) == std::future_status::ready)
                {
                    hung = {};
                    return true;
                }
            }

            return false;
        }

        testhost::HostSettings settings;   // without a catalogue: the editor asks for one
        Display* display = nullptr;
        ::Window topLevel = 0;
        int width = 0, height = 0;
        bool hasTestExtension = false, opened = false, closed = false;
        std::unique_ptr<VstHost> plugin;
        std::unique_ptr<testhost::EditorEventLoop> gui;   // the host's GUI thread: every call is made there
        std::future<t_fstPtrInt> hung;
    };

    // Clicks "Create New Database" on the question shown and idles on. Every idle call must come
    // back, and the chooser must not come in a top-level that can fall behind the host's window.
    // Gives the top-levels shown before the click, or nothing when the chooser held the host (it
    // is closed again, so the test can end).
    std::optional<std::vector<testhost::TopLevelWindow>> openChooser (CarlaLikeHost& host, const Box& box,
                                                                      const char* screenshot)
    {
        const auto before = host.shownTopLevels();
        host.clickCreate (box);
        const bool returned = host.idle (2s);

        EXPECT_TRUE (returned) << "effEditIdle did not return while the chooser was open: the host's GUI thread was held";
        EXPECT_TRUE (host.loneWindowsSince (before).empty())
            << "the chooser came in a top-level of its own, not kept with the host's window: "
            << ::testing::PrintToString (host.loneWindowsSince (before));
        EXPECT_TRUE (host.screenshot (screenshot));

        if (returned)
            return before;

        EXPECT_TRUE (host.release()) << "the chooser could not be closed";
        return std::nullopt;
    }

    // The editor opened, the start-up question waited for and the chooser opened from it, as above.
    std::optional<std::vector<testhost::TopLevelWindow>> openChooserFromTheQuestion (CarlaLikeHost& host, const char* screenshot)
    {
        if (! host.openEditor())
        {
            ADD_FAILURE() << "the editor did not open";
            return std::nullopt;
        }

        const auto box = host.waitForQuestion();

        if (! box)
        {
            ADD_FAILURE() << "the start-up question did not show in the editor";
            return std::nullopt;
        }

        return openChooser (host, *box, screenshot);
    }

    bool isCatalogue (const fs::path& file)
    {
        sqlite3* db = nullptr;
        int tables = 0;
        const bool read = sqlite3_open_v2 (file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                       && sqlite3_exec (db, "SELECT name FROM sqlite_master WHERE type='table' AND name IN "
                                            "('attTable','mainTable','favoritesTable','exteTable')",
                                        [] (void* n, int, char**, char**) { ++*static_cast<int*> (n); return 0; },
                                        &tables, nullptr) == SQLITE_OK;
        sqlite3_close (db);
        return read && tables == 4;
    }
}

TEST (HostChooser, TheCatalogueIsCreatedThroughAChooserInTheEditorWhileEveryIdleCallReturns)
{
    CarlaLikeHost host;

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (host.openEditor());
    const auto box = host.waitForQuestion();
    ASSERT_TRUE (box.has_value()) << "the start-up question did not show in the editor";
    EXPECT_TRUE (host.screenshot ("host-chooser-question.png"));

    const auto before = openChooser (host, *box, "host-chooser-open.png");

    if (! before)
        return;

    EXPECT_FALSE (host.questionBox().has_value()) << "the question still shows over the chooser";

    // A full path typed at once (the name box has the keys), and Return: the catalogue is made
    // there, as a .db file.
    const auto folder = host.settings.home / "catalogues";
    fs::create_directories (folder);
    const auto chosen = folder / "new-sounds";
    const auto catalogue = folder / "new-sounds.db";
    ASSERT_TRUE (host.type (chosen.string())) << "a character of " << chosen << " has no key";
    auto taken = [&] { return fs::exists (catalogue) && host.settings.value ("databasepath") == catalogue.string(); };

    // The framework's chooser takes a typed path into its folder and name box at the first Return
    // and saves at the next.
    for (int press = 0; press < 2 && ! taken(); ++press)
    {
        ASSERT_TRUE (host.key (XK_Return));

        for (int i = 0; i < 20 && ! taken(); ++i)
            ASSERT_TRUE (host.idle (100ms)) << "effEditIdle did not return after the file was chosen";
    }

    for (int i = 0; i < 200 && ! taken(); ++i)
        ASSERT_TRUE (host.idle (100ms)) << "effEditIdle did not return after the file was chosen";

    EXPECT_TRUE (isCatalogue (catalogue)) << catalogue << " is no catalogue";
    EXPECT_EQ (host.settings.value ("databasepath"), catalogue.string());
    EXPECT_FALSE (fs::exists (chosen)) << "a file without the extension was made";
    EXPECT_TRUE (host.loneWindowsSince (*before).empty());

    host.idle (1s);
    EXPECT_TRUE (host.screenshot ("host-chooser-chosen.png"));
}

TEST (HostChooser, TheHostClosesASmallEditorWhileTheChooserIsOpenAndOpensItAgain)
{
    // The smallest editor the plug-in allows: the chooser fits in it too.
    CarlaLikeHost host ("905, 600");

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (host.openEditor());
    EXPECT_EQ (host.width, 905);
    EXPECT_EQ (host.height, 600);
    const auto box = host.waitForQuestion();
    ASSERT_TRUE (box.has_value()) << "the start-up question did not show in the editor";

    const auto before = openChooser (host, *box, "host-chooser-open-small.png");

    if (! before)
        return;

    // The host closes its window with the chooser open: nothing of the plug-in's stays.
    // Carla idles no closed editor: what the close leaves is seen at once.
    ASSERT_TRUE (host.closeEditor()) << "effEditClose did not return";
    XSync (host.display, False);
    EXPECT_EQ (host.childWindows(), 0u) << "windows of the editor stayed in the host's";
    EXPECT_TRUE (host.loneWindowsSince (*before).empty());
    EXPECT_EQ (host.shownTopLevels().size(), before->size()) << "a window of the plug-in's stayed on screen";

    // Nothing was chosen: opened again, the editor asks again.
    ASSERT_TRUE (host.openEditor());
    EXPECT_TRUE (host.waitForQuestion().has_value()) << "the question did not show again";
    EXPECT_EQ (host.settings.value ("databasepath"), "");

    // And the instance still answers the host's other calls.
    void* data = nullptr;
    const auto size = host.call (effGetChunk, 0, 0, &data);
    ASSERT_TRUE (size.has_value()) << "effGetChunk did not return";
    ASSERT_TRUE (*size > 0 && data != nullptr);
    const auto* bytes = static_cast<const unsigned char*> (data);
    EXPECT_EQ (testhost::attributeOf ({ bytes, bytes + *size }, "size"), "905,600");
}

// A host that closes the editor with the chooser open and then, on another thread, the plug-in
// (as Ardour does): the close comes back, though nothing idles the closed editor any more.
TEST (HostChooser, ThePluginClosedFromAnotherThreadAfterItsEditorWithTheChooserOpenComesBack)
{
    CarlaLikeHost host;

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (host.openEditor());
    const auto box = host.waitForQuestion();
    ASSERT_TRUE (box.has_value()) << "the start-up question did not show in the editor";
    host.clickCreate (*box);
    ASSERT_TRUE (host.idle (2s)) << "effEditIdle did not return while the chooser was open";

    ASSERT_TRUE (host.closeEditor()) << "effEditClose did not return";
    std::this_thread::sleep_for (300ms);
    EXPECT_TRUE (host.closeFromAnotherThread()) << "effClose waited for the editor's thread, which the host no longer idles";
}

// Escape cancels the chooser as its Cancel button does, wherever the caret is: in the name field
// it has from the start, from the X server or passed on by the host, in the file list, and in the
// path field, whose editor closes as the host takes the focus; the plug-in tells the host that it
// uses the key.
TEST (HostChooser, EscapeCancelsTheChooserWhereverTheCaretIs)
{
    enum class Escape { fromTheXServer, passedOn, passedOnInTheFileList, passedOnInThePathField };
    struct Case { const char* what; Escape how; };

    for (auto& c : { Case { "from the X server, the caret in the name field", Escape::fromTheXServer },
                     Case { "passed on by the host, the caret in the name field", Escape::passedOn },
                     Case { "passed on by the host, the file list clicked", Escape::passedOnInTheFileList },
                     Case { "passed on by the host, the path field clicked", Escape::passedOnInThePathField } })
    {
        SCOPED_TRACE (c.what);
        CarlaLikeHost host;

        if (! host.usable())
            GTEST_SKIP() << "needs a display with the test extension";

        if (! openChooserFromTheQuestion (host, "host-chooser-escape.png"))
            return;

        ASSERT_FALSE (host.questionBox().has_value());

        if (c.how == Escape::fromTheXServer)
        {
            ASSERT_TRUE (host.key (XK_Escape));
        }
        else
        {
            // The file list: the middle of the chooser's box.
            if (c.how == Escape::passedOnInTheFileList)
                host.click (host.width / 2, host.height / 2 - 50);

            // The path field: the left of the browser's top row, below the box's title.
            if (c.how == Escape::passedOnInThePathField)
            {
                const auto boxWidth = std::min (host.width - 20, 600), boxHeight = std::min (host.height - 20, 500);
                host.click ((host.width - boxWidth) / 2 + 100, (host.height - boxHeight) / 2 + 36 + 15);
                ASSERT_TRUE (host.idle (300ms));
                EXPECT_TRUE (host.screenshot ("host-chooser-path-field-clicked.png"));
            }

            host.focusTheHost();
            auto keyboard = host.ardourKeyboard();
            EXPECT_EQ (keyboard.press (testhost::escapeKey), 1) << "the host was told that the plug-in does not use Escape";
            EXPECT_EQ (keyboard.release (testhost::escapeKey), 1);
        }

        EXPECT_TRUE (host.waitForQuestion().has_value()) << "the chooser was not cancelled: the question did not come back";
        EXPECT_EQ (host.settings.value ("databasepath"), "");
    }
}

// What the user typed into the name field before the host took the focus stays: the keys the
// host passes on after it go in at the caret.
TEST (HostChooser, KeysPassedAfterTheHostTookTheFocusGoInAtTheNameFieldsCaret)
{
    CarlaLikeHost host;

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    if (! openChooserFromTheQuestion (host, "host-chooser-typed-then-passed.png"))
        return;

    const auto folder = host.settings.home / "catalogues";
    fs::create_directories (folder);
    ASSERT_TRUE (host.type ((folder / "ab").string()));

    host.focusTheHost();
    auto keyboard = host.ardourKeyboard();
    EXPECT_EQ (keyboard.tap (testhost::character (XK_c)), 1);
    ASSERT_TRUE (host.idle (300ms));

    const auto catalogue = folder / "abc.db";
    auto taken = [&] { return host.settings.value ("databasepath") != ""; };

    // The framework's chooser takes a typed path into its folder and name box at the first Return
    // and saves at the next.
    for (int press = 0; press < 2 && ! taken(); ++press)
    {
        EXPECT_EQ (keyboard.tap (testhost::returnKey), 1);

        for (int i = 0; i < 20 && ! taken(); ++i)
            ASSERT_TRUE (host.idle (100ms));
    }

    for (int i = 0; i < 100 && ! taken(); ++i)
        ASSERT_TRUE (host.idle (100ms));

    EXPECT_EQ (host.settings.value ("databasepath"), catalogue.string());
    EXPECT_TRUE (isCatalogue (catalogue)) << catalogue << " is no catalogue";
}
