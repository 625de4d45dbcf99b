// The plug-in inside a host that drives the editor from its own GUI thread, as Carla does: that
// thread calls effEditIdle every 30 ms and needs each call back quickly, or the host stops
// painting and answering and the desktop offers to end it. Whatever the plug-in waits for (a
// row's menu, a question, the dialog that adds an attribute, a job adding files) must leave
// every call quick. The user is played through the X server's test extension; the catalogue is
// read with SQLite.

#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/EventLoopHost.h"
#include "host/DroppedFiles.h"
#include "host/HostFixtures.h"
#include "host/HostWindows.h"
#include "host/QuestionBox.h"
#include "host/WindowShot.h"
#include "host/XdndSource.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using testhost::VstHost;

namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // Far longer than any idle call takes, and far shorter than a user's answer or a long job.
    // The sanitizers make every call several times slower; the thread sanitizer's, with the tests
    // beside it, past a second at times.
#if defined(__SANITIZE_THREAD__)
    constexpr auto quickCall = 2000ms;
#elif defined(__SANITIZE_ADDRESS__)
    constexpr auto quickCall = 1000ms;
#else
    constexpr auto quickCall = 100ms;
#endif

    // The default editor.
    constexpr int editorWidth = 1100, editorHeight = 700;

    std::int64_t countRows (const fs::path& catalogue)
    {
        sqlite3* db = nullptr;
        std::int64_t count = -1;

        if (sqlite3_open_v2 (catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_busy_timeout (db, 5000);
            sqlite3_exec (db, "SELECT count(*) FROM mainTable",
                          [] (void* n, int, char** values, char**) { *static_cast<std::int64_t*> (n) = std::atoll (values[0]); return 0; },
                          &count, nullptr);
        }

        sqlite3_close (db);
        return count;
    }

    bool catalogueIsWhole (const fs::path& catalogue)
    {
        sqlite3* db = nullptr;
        std::string result;

        if (sqlite3_open_v2 (catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec (db, "PRAGMA integrity_check",
                          [] (void* r, int, char** values, char**) { *static_cast<std::string*> (r) = values[0]; return 0; },
                          &result, nullptr);

        sqlite3_close (db);
        return result == "ok";
    }

    using Box = testhost::QuestionBox;

    // Carla: one GUI thread makes every call, the editor sits in a top-level of the host's own,
    // and the host idles it every 30 ms. The test plays the user meanwhile and watches each call:
    // one that does not come back holds the host, and the test program ends there.
    class CarlaHost
    {
    public:
        explicit CarlaHost (int rows, bool newFilesDialog = true)
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            int event, error, major, minor;
            hasTestExtension = XTestQueryExtension (display, &event, &error, &major, &minor);
            catalogue = settings.useFreshCatalogue();

            if (! newFilesDialog)
                settings.setValue ("newfilesdialog", "0");

            // Real files, so a click on a row asks nothing about a missing one.
            sqlite3* db = nullptr;
            sqlite3_open (catalogue.c_str(), &db);

            for (int i = 1; i <= rows; ++i)
            {
                const auto file = settings.home / ("row" + std::to_string (i) + ".wav");
                testhost::writeWav (file);
                const auto sql = "INSERT INTO mainTable (file_name,full_path,type) VALUES ('row" + std::to_string (i)
                               + "','" + file.string() + "','Audio WAV file')";
                sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr);
            }

            sqlite3_close (db);

            plugin = std::make_unique<VstHost>();
            gui = std::make_unique<testhost::EditorEventLoop> (*plugin);
            call (effOpen);

            topLevel = XCreateSimpleWindow (display, DefaultRootWindow (display), 30, 30, editorWidth, editorHeight, 0, 0, 0);
            XStoreName (display, topLevel, "Carla - Larkspindleton");
            testhost::markManaged (display, topLevel);
            XMapWindow (display, topLevel);
            XSync (display, False);
        }

        ~CarlaHost()
        {
            if (display == nullptr)
                return;

            if (opened)
                closeEditor();

            if (! closed)
                closePlugin();

            endIfHeld();
            gui.reset();
            plugin.reset();
            XDestroyWindow (display, topLevel);
            XCloseDisplay (display);
        }

        bool usable() const { return display != nullptr && hasTestExtension; }

        // A call on the host's GUI thread; nothing when it did not come back (the host is held).
        std::optional<t_fstPtrInt> call (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr)
        {
            if (hung.valid())
                return std::nullopt;

            auto result = gui->dispatchLater (opcode, index, value, ptr);

            if (result.wait_for (heldLimit) != std::future_status::ready)
            {
                hung = std::move (result);
                return std::nullopt;
            }

            return result.get();
        }

        void endIfHeld()
        {
            if (! hung.valid())
                return;

            std::fprintf (stderr, "The plug-in held the host's GUI thread (a call did not come back); the test program ends here.\n");
            std::fflush (stderr);
            std::_Exit (1);
        }

        bool openEditor()
        {
            const auto answer = call (effEditOpen, 0, 0, reinterpret_cast<void*> (topLevel));
            opened = answer.has_value() && *answer == 1;
            idle (1500ms);
            dismissFontNotice();
            longest = {};
            return opened;
        }

        bool closeEditor()
        {
            opened = false;
            const bool returned = call (effEditClose).has_value();
            XSync (display, False);
            return returned;
        }

        bool closePlugin()
        {
            closed = true;
            return call (effClose).has_value();
        }

        // The host's idle timer; false once a call did not come back. Each call is timed: the
        // longest is kept.
        bool idle (std::chrono::milliseconds time)
        {
            for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;)
                if (! idleOnce())
                    return false;

            return true;
        }

        // Watches the idle calls that begin while counts() says so, wherever they are made
        // (the drag source's waits and the clicks included).
        struct IdleWatch
        {
            std::function<bool()> counts;
            std::chrono::milliseconds longest { 0 };
            int calls = 0;
            std::string slowCalls;

            void note (std::chrono::milliseconds took, std::chrono::milliseconds bound)
            {
                longest = std::max (longest, took);
                ++calls;

                if (took >= bound)
                    slowCalls += " call " + std::to_string (calls) + " (" + std::to_string (took.count()) + " ms)";
            }
        };

        bool idleOnce()
        {
            const bool watched = watch != nullptr && watch->counts();
            const auto start = std::chrono::steady_clock::now();

            if (! call (effEditIdle))
                return false;

            const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start);
            longest = std::max (longest, took);

            if (watched)
                watch->note (took, watchBound);
            std::this_thread::sleep_for (30ms);
            return true;
        }

        void pointerAt (int rootX, int rootY)
        {
            XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
            XFlush (display);
            idle (100ms);
        }

        std::pair<int, int> onScreen (int x, int y)
        {
            int rootX = 0, rootY = 0;
            ::Window child;
            XTranslateCoordinates (display, topLevel, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
            return { rootX, rootY };
        }

        // A click at a point of the screen (a menu's window is a top-level of its own).
        void clickOnScreen (int rootX, int rootY, unsigned int button = 1)
        {
            pointerAt (rootX, rootY);
            XTestFakeButtonEvent (display, button, True, CurrentTime);
            XFlush (display);
            idle (60ms);
            XTestFakeButtonEvent (display, button, False, CurrentTime);
            XFlush (display);
            idle (200ms);
        }

        void click (int x, int y, unsigned int button = 1)
        {
            const auto [rootX, rootY] = onScreen (x, y);
            clickOnScreen (rootX, rootY, button);
        }

        // The question's box as drawn into the host's window.
        std::optional<Box> questionBox() { return testhost::findQuestionBox (display, topLevel, editorWidth, editorHeight); }

        // What a look finds within 3 s of idling (nothing once a call did not come back).
        template <typename Look>
        auto waitFor (Look look) -> decltype (look())
        {
            for (int i = 0; i < 30; ++i)
            {
                if (auto found = look())
                    return found;

                if (! idle (100ms))
                    break;
            }

            return std::nullopt;
        }

        std::optional<Box> waitForQuestion() { return waitFor ([this] { return questionBox(); }); }

        void clickButton (const Box& box, const std::vector<std::string>& buttons, size_t which)
        {
            const auto [x, y] = testhost::questionButtonCentre (box, buttons, which);
            click (x, y);
        }

        // A font notice comes first where the plug-in's font is missing.
        void dismissFontNotice()
        {
            if (auto box = questionBox())
            {
                click (editorWidth / 2, box->bottom - 29);
                idle (300ms);
            }
        }

        // The pop-up menu: a small top-level the plug-in shows beside the host's.
        std::optional<XWindowAttributes> menuWindow()
        {
            for (auto& w : testhost::topLevelWindows (display))
            {
                XWindowAttributes a;

                if (w.mapped && w.window != topLevel && XGetWindowAttributes (display, w.window, &a) != 0
                    && a.width < 400 && a.height < 400)
                    return a;
            }

            return std::nullopt;
        }

        std::optional<XWindowAttributes> waitForMenu() { return waitFor ([this] { return menuWindow(); }); }

        bool screenshot (const char* name)
        {
            return testhost::writePng (testhost::readWindow (display, topLevel), std::string (LARK_TEST_BINARY_DIR "/") + name);
        }

        static constexpr auto heldLimit = 20s;

        IdleWatch* watch = nullptr;
        std::chrono::milliseconds watchBound = quickCall;   // a watched call this long is named

        testhost::HostSettings settings;
        fs::path catalogue;
        Display* display = nullptr;
        ::Window topLevel = 0;
        bool hasTestExtension = false, opened = false, closed = false;
        std::unique_ptr<VstHost> plugin;
        std::unique_ptr<testhost::EditorEventLoop> gui;   // the host's GUI thread
        std::future<t_fstPtrInt> hung;
        std::chrono::milliseconds longest { 0 };
    };

    // The first row of the table, and the lines of its menu: "Show in Explorer", a separator,
    // "Remove from Database", "Delete".
    constexpr int firstRowX = 300, firstRowY = 59;
    constexpr int removeLineY = 44;
    const std::vector<std::string> confirmOrCancel { "Confirm", "Cancel" };

    // Right-clicks the first row and waits for its menu.
    std::optional<XWindowAttributes> openRowMenu (CarlaHost& host)
    {
        host.click (firstRowX, firstRowY, 3);
        return host.waitForMenu();
    }
}

TEST (HostIdle, ARowsMenuAndItsQuestionLeaveEveryIdleCallQuickAndTheAnswerStillRemovesTheRow)
{
    CarlaHost host (3);

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ASSERT_TRUE (host.openEditor());

    const auto menu = openRowMenu (host);
    ASSERT_TRUE (menu.has_value()) << "the row's menu did not show, or held the host";
    ASSERT_TRUE (host.idle (1s)) << "effEditIdle did not return while the menu was open";
    EXPECT_LT (host.longest.count(), quickCall.count()) << "an idle call waited while the menu was open";

    host.longest = {};
    host.clickOnScreen (menu->x + 60, menu->y + removeLineY);
    const auto box = host.waitForQuestion();
    ASSERT_TRUE (box.has_value()) << "\"Remove ... from Database?\" did not show, or held the host";
    EXPECT_FALSE (host.menuWindow().has_value()) << "the menu stayed open";
    EXPECT_TRUE (host.screenshot ("host-idle-question.png"));
    ASSERT_TRUE (host.idle (1s)) << "effEditIdle did not return while the question was up";
    EXPECT_LT (host.longest.count(), quickCall.count()) << "an idle call waited while the question was up";

    // Confirmed: the row leaves the catalogue, and the table, without holding the host either.
    host.longest = {};
    host.clickButton (*box, confirmOrCancel, 0);

    for (int i = 0; i < 100 && countRows (host.catalogue) != 2; ++i)
        ASSERT_TRUE (host.idle (50ms));

    EXPECT_EQ (countRows (host.catalogue), 2);
    ASSERT_TRUE (host.idle (1s));
    EXPECT_LT (host.longest.count(), quickCall.count());
    EXPECT_FALSE (host.questionBox().has_value()) << "the question stayed";
}

// The host closes the editor while the user has a menu or a question up: nothing is chosen and
// nothing removed, nothing of either stays on screen, and the editor opens again as before.
TEST (HostIdle, ClosingTheEditorWhileAMenuOrAQuestionIsUpChoosesNothing)
{
    for (const bool question : { false, true })
    {
        SCOPED_TRACE (question ? "with the question up" : "with the menu open");
        CarlaHost host (3);

        if (! host.usable())
            GTEST_SKIP() << "needs a display with the test extension";

        ASSERT_TRUE (host.openEditor());
        const auto menu = openRowMenu (host);
        ASSERT_TRUE (menu.has_value()) << "the row's menu did not show, or held the host";

        if (question)
        {
            host.clickOnScreen (menu->x + 60, menu->y + removeLineY);
            ASSERT_TRUE (host.waitForQuestion().has_value()) << "the question did not show, or held the host";
        }

        ASSERT_TRUE (host.closeEditor()) << "effEditClose did not return";
        EXPECT_FALSE (host.menuWindow().has_value()) << "the menu stayed on screen";

        ASSERT_TRUE (host.openEditor());
        ASSERT_TRUE (host.idle (1s));
        EXPECT_FALSE (host.questionBox().has_value()) << "the question came back";
        EXPECT_FALSE (host.menuWindow().has_value());
        EXPECT_EQ (countRows (host.catalogue), 3) << "a row was removed without a Confirm";

        // The closed editor's question answers nothing later either.
        ASSERT_TRUE (host.closeEditor());
        EXPECT_EQ (countRows (host.catalogue), 3);
    }
}

namespace
{
    constexpr int dropX = 500, dropY = 300;   // the table's empty part

    // The new-files dialog (600 x 500 in the middle of the editor) and its Add button.
    constexpr int newFilesDialogWidth = 600, newFilesDialogHeight = 500;
    constexpr int addButtonX = 425, addButtonY = 570, cancelButtonX = 675;

    // The folder dropped on the table from a file manager.
    struct ManyFilesDrop
    {
        ManyFilesDrop (CarlaHost& h, int files, bool empty = false)
            : host (h), count (files), folder (testhost::sharedSoundFolder (LARK_TEST_BINARY_DIR, files, empty)) {}

        bool drop()
        {
            testhost::XdndSource source (host.display, [this] { host.idleOnce(); });
            const auto [x, y] = host.onScreen (dropX, dropY);
            host.pointerAt (x, y);

            if (! source.enter (x, y, { "file://" + folder.string() }))
                return false;

            const auto result = source.dropAt (x, y);
            return result.status.accepted && result.finished.answered;
        }

        // Idles until the new-files dialog shows (false when it did not within the time).
        bool waitForDialog (std::chrono::seconds time)
        {
            for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;)
            {
                if (testhost::findQuestionBox (host.display, host.topLevel, editorWidth, editorHeight, newFilesDialogWidth,
                                               newFilesDialogHeight - 20))
                    return true;

                if (! host.idle (100ms))
                    return false;
            }

            return false;
        }

        // Idles until the catalogue holds every file (false when it did not within the time).
        bool waitForRows (std::chrono::seconds time)
        {
            for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;)
            {
                if (countRows (host.catalogue) >= count)
                    return true;

                if (! host.idleOnce())
                    return false;
            }

            return countRows (host.catalogue) >= count;
        }

        CarlaHost& host;
        const int count;
        fs::path folder;
    };

    // Sanitizers make every call several times slower; the thread sanitizer's, for the call that
    // takes a hundred thousand dropped paths, past a second and a half.
#if defined(__SANITIZE_THREAD__)
    constexpr auto heldAtMost = 2500ms;
#elif defined(__SANITIZE_ADDRESS__)
    constexpr auto heldAtMost = 1500ms;
#else
    constexpr auto heldAtMost = 250ms;
#endif
}

// The walk of the dropped folder and the job that adds its files run beside the host: every idle
// call from the drop until the last file is in the catalogue is quick, with the new-files dialog
// (shown, then Add clicked) and without it (added at once). The table's refill after the job is aside.
TEST (HostIdle, AddingTwelveThousandFilesLeavesEveryIdleCallQuick)
{
    constexpr int manyFiles = 12000;

    for (const bool dialog : { false, true })
    {
        SCOPED_TRACE (dialog ? "with the new-files dialog" : "without the new-files dialog");
        CarlaHost host (0, dialog);

        if (! host.usable())
            GTEST_SKIP() << "needs a display with the test extension";

        ManyFilesDrop files (host, manyFiles);
        ASSERT_TRUE (host.openEditor());

        CarlaHost::IdleWatch watch { [&] { return countRows (host.catalogue) < manyFiles; } };
        host.watch = &watch;

        ASSERT_TRUE (files.drop()) << "the drop was not taken";
        EXPECT_LT (countRows (host.catalogue), manyFiles) << "the files were all added inside the host's call that took the drop";

        if (dialog)
        {
            ASSERT_TRUE (files.waitForDialog (30s)) << "the new-files dialog did not show";
            EXPECT_EQ (countRows (host.catalogue), 0) << "files were added before Add";
            host.click (addButtonX, addButtonY);
        }

        ASSERT_TRUE (files.waitForRows (90s)) << "the files were not all added, or a call held the host";
        host.watch = nullptr;

        EXPECT_EQ (countRows (host.catalogue), manyFiles);
        EXPECT_GT (watch.calls, 5) << "the add ran inside too few of the host's calls";
        EXPECT_LT (watch.longest.count(), quickCall.count()) << "an idle call waited from the drop until the files were in:"
                                                             << watch.slowCalls;
        ASSERT_TRUE (host.idle (2s));
        EXPECT_TRUE (host.screenshot (dialog ? "host-idle-added-through-the-dialog.png" : "host-idle-added.png"));
    }
}

// A sample library dropped as it is, with the new-files dialog on: no idle call is held from the
// drop until the dialog shows, nor from Add until every file is in the catalogue (the table's
// refill after the job aside).
TEST (HostIdle, ThirtyThousandFilesDroppedAndAddedThroughTheDialogNeverHoldTheHost)
{
    constexpr int manyFiles = 30000;
    CarlaHost host (0, true);

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ManyFilesDrop files (host, manyFiles);
    ASSERT_TRUE (host.openEditor());
    host.watchBound = heldAtMost;

    bool counting = true;
    CarlaHost::IdleWatch untilShown { [&] { return counting; } };
    host.watch = &untilShown;

    ASSERT_TRUE (files.drop()) << "the drop was not taken";
    ASSERT_TRUE (files.waitForDialog (60s)) << "the new-files dialog did not show";
    counting = false;
    EXPECT_TRUE (host.screenshot ("host-idle-thirty-thousand-dialog.png"));

    EXPECT_GT (untilShown.calls, 3);
    EXPECT_LT (untilShown.longest.count(), heldAtMost.count()) << "an idle call was held from the drop until the dialog showed:"
                                                               << untilShown.slowCalls;

    CarlaHost::IdleWatch untilAdded { [&] { return countRows (host.catalogue) < manyFiles; } };
    host.watch = &untilAdded;
    host.click (addButtonX, addButtonY);
    ASSERT_TRUE (files.waitForRows (180s)) << "the files were not all added, or a call held the host";
    host.watch = nullptr;

    EXPECT_EQ (countRows (host.catalogue), manyFiles);
    EXPECT_LT (untilAdded.longest.count(), heldAtMost.count()) << "an idle call was held from Add until every file was in:"
                                                               << untilAdded.slowCalls;

    // The job's end and the table's refill with every row, aside: told, not bounded.
    host.longest = {};
    ASSERT_TRUE (host.idle (2s));
    std::printf ("longest idle call: %lld ms until the dialog showed, %lld ms from Add until the last row, "
                 "%lld ms for the job's end and the table's refill\n",
                 (long long) untilShown.longest.count(), (long long) untilAdded.longest.count(), (long long) host.longest.count());
}

// A whole sample drive dropped: from the drop until the dialog lists its 100,000 files no idle
// call is held, and Cancel adds nothing.
TEST (HostIdle, AHundredThousandFilesDroppedReachTheDialogWithoutHoldingTheHost)
{
    constexpr int manyFiles = 100000;
    CarlaHost host (0, true);

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    ManyFilesDrop files (host, manyFiles, true);
    ASSERT_TRUE (host.openEditor());
    host.watchBound = heldAtMost;

    CarlaHost::IdleWatch untilShown { [] { return true; } };
    host.watch = &untilShown;
    ASSERT_TRUE (files.drop()) << "the drop was not taken";
    ASSERT_TRUE (files.waitForDialog (60s)) << "the new-files dialog did not show";
    host.watch = nullptr;

    EXPECT_LT (untilShown.longest.count(), heldAtMost.count()) << "an idle call was held from the drop until the dialog showed:"
                                                               << untilShown.slowCalls;
    std::printf ("longest idle call: %lld ms until the dialog showed\n", (long long) untilShown.longest.count());

    host.click (cancelButtonX, addButtonY);
    ASSERT_TRUE (host.idle (500ms));
    EXPECT_FALSE (files.waitForDialog (1s)) << "the dialog stayed after Cancel";
    EXPECT_EQ (countRows (host.catalogue), 0);
}

// The host closes the plug-in while the job adds the files: the close comes back once the job
// has stopped, and the catalogue holds whole rows only.
TEST (HostIdle, ThePluginClosedWhileFilesAreAddedStopsTheJobCleanly)
{
    CarlaHost host (0, false);

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    constexpr int manyFiles = 12000;
    ManyFilesDrop files (host, manyFiles);
    ASSERT_TRUE (host.openEditor());
    ASSERT_TRUE (files.drop()) << "the drop was not taken";

    // Past the walk: the job is writing rows.
    for (int i = 0; i < 1000 && countRows (host.catalogue) <= 0; ++i)
        ASSERT_TRUE (host.idleOnce());

    ASSERT_TRUE (host.closeEditor()) << "effEditClose did not return";
    ASSERT_TRUE (host.closePlugin()) << "effClose did not return";

    EXPECT_TRUE (catalogueIsWhole (host.catalogue));
    const auto rows = countRows (host.catalogue);
    EXPECT_GE (rows, 0);
    EXPECT_LE (rows, manyFiles);

    // Every row that is there is a whole one.
    sqlite3* db = nullptr;
    std::int64_t partial = -1;
    ASSERT_EQ (sqlite3_open_v2 (host.catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_exec (db, "SELECT count(*) FROM mainTable WHERE file_name IS NULL OR file_name='' OR full_path IS NULL "
                      "OR type IS NULL OR type=''",
                  [] (void* n, int, char** values, char**) { *static_cast<std::int64_t*> (n) = std::atoll (values[0]); return 0; },
                  &partial, nullptr);
    sqlite3_close (db);
    EXPECT_EQ (partial, 0);
}


namespace
{
    // The settings menu under the gear, its first line "Attributes Manager", and the manager's
    // "Add New Attribute" button.
    constexpr int settingsX = 905, settingsY = 17;
    constexpr int attributesManagerLineY = 14;
    constexpr int addAttributeX = 462, addAttributeY = 555;

    int countAttributes (const fs::path& catalogue)
    {
        sqlite3* db = nullptr;
        int count = -1;

        if (sqlite3_open_v2 (catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec (db, "SELECT count(*) FROM attTable",
                          [] (void* n, int, char** values, char**) { *static_cast<int*> (n) = std::atoi (values[0]); return 0; },
                          &count, nullptr);

        sqlite3_close (db);
        return count;
    }
}

// The dialog that adds an attribute is up over the attributes manager: the host keeps getting its
// calls back, and closing the editor meanwhile adds nothing.
TEST (HostIdle, TheAddAttributeDialogLeavesEveryIdleCallQuickAndAClosedEditorAddsNothing)
{
    CarlaHost host (3);

    if (! host.usable())
        GTEST_SKIP() << "needs a display with the test extension";

    const int attributes = countAttributes (host.catalogue);
    ASSERT_TRUE (host.openEditor());

    host.click (settingsX, settingsY);
    const auto menu = host.waitForMenu();
    ASSERT_TRUE (menu.has_value()) << "the settings menu did not show, or held the host";
    host.clickOnScreen (menu->x + 60, menu->y + attributesManagerLineY);
    ASSERT_TRUE (host.idle (500ms)) << "effEditIdle did not return with the attributes manager up";

    host.longest = {};
    host.click (addAttributeX, addAttributeY);
    ASSERT_TRUE (host.idle (1s)) << "effEditIdle did not return while the add dialog was up";
    EXPECT_LT (host.longest.count(), quickCall.count()) << "an idle call waited while the add dialog was up";
    EXPECT_TRUE (host.screenshot ("host-idle-add-dialog.png"));

    ASSERT_TRUE (host.closeEditor()) << "effEditClose did not return";
    ASSERT_TRUE (host.openEditor());
    ASSERT_TRUE (host.idle (500ms));
    EXPECT_EQ (countAttributes (host.catalogue), attributes);
}
