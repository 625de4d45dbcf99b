// A host saves and restores state from a background thread while its window thread keeps the
// editor idling, both under the host's own lock on the instance (as hosts serialise calls into
// one plug-in). The state calls must never wait for the message thread, which on Linux is the
// host's window thread while the editor is open.

#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"
#include "host/HostWindows.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

using testhost::VstHost;

namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    const char* const databaseAlert = "Larkspindleton Database file was changed";

    void writeTone (const fs::path& file, int frames)
    {
        std::ofstream out (file, std::ios::binary);
        auto u32 = [&out] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
        auto u16 = [&out] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
        out.write ("RIFF", 4); u32 (36 + (uint32_t) frames * 2); out.write ("WAVE", 4);
        out.write ("fmt ", 4); u32 (16); u16 (1); u16 (1); u32 (44100); u32 (88200); u16 (2); u16 (16);
        out.write ("data", 4); u32 ((uint32_t) frames * 2);

        for (int i = 0; i < frames; ++i)
            u16 ((uint16_t) (int16_t) (8000.0 * std::sin (0.05 * i)));
    }

    struct Restored
    {
        std::string velocity, rootKey, loopStart, loopEnd, size, search, file;

        std::string attributes() const
        {
            return "velocity=\"" + velocity + "\" rootkey=\"" + rootKey + "\" loopstart=\"" + loopStart
                 + "\" loopend=\"" + loopEnd + "\" size=\"" + size + "\" searchstring=\"" + testhost::escape (search)
                 + "\" currentfileinthumb=\"" + testhost::escape (file) + "\"";
        }

        void expectIn (const std::vector<unsigned char>& chunk, const char* when) const
        {
            EXPECT_EQ (testhost::attributeOf (chunk, "velocity"), velocity) << when;
            EXPECT_EQ (testhost::attributeOf (chunk, "rootkey"), rootKey) << when;
            EXPECT_EQ (testhost::attributeOf (chunk, "loopstart"), loopStart) << when;
            EXPECT_EQ (testhost::attributeOf (chunk, "loopend"), loopEnd) << when;
            EXPECT_EQ (testhost::attributeOf (chunk, "searchstring"), search) << when;
            EXPECT_EQ (testhost::attributeOf (chunk, "currentfileinthumb"), file) << when;
        }
    };

    // The host's thread that owns the windows idles the plug-in under the instance lock while
    // another thread saves and restores; gives up (and fails) if the two wait for each other.
    void saveAndRestoreWhileIdling (bool withEditor)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            GTEST_SKIP() << "needs a display";

        testhost::HostSettings settings;
        const auto catalogue = settings.useFreshCatalogue();
        const auto tone = settings.home / "tone.wav";
        writeTone (tone, 44100);

        VstHost host;
        host.open();
        host.prepare (44100.0f, 256);

        const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
        XMapWindow (display, parent);
        XFlush (display);

        if (withEditor)
            ASSERT_EQ (host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)), 1);

        std::mutex instanceLock;
        std::atomic<bool> finished { false };

        Restored last { "-12", "48", "0.25", "0.75", "1200,800", "last & \"final\"", tone.string() };
        const Restored valid { "-20", "72", "0.5", "0.625", "1000,650", "a <search>", tone.string() };

        std::mt19937 random (1234);
        std::vector<unsigned char> garbage (600);

        std::thread saver ([&]
        {
            for (int round = 0; round < 300; ++round)
            {
                // An autosave now and then: the window thread gets the lock in between.
                std::this_thread::sleep_for (1ms);
                const std::lock_guard<std::mutex> lock (instanceLock);

                // Now and then a state saved with another catalogue (each may show an alert).
                if (round % 25 == 12)
                {
                    host.setChunk (testhost::chunkFor (valid.attributes() + " statedatabasepath=\"/elsewhere/other.db\""));
                }
                else if (round % 3 == 0)
                {
                    host.setChunk (testhost::chunkFor (valid.attributes()));
                }
                else if (round % 3 == 1)
                {
                    for (auto& b : garbage)
                        b = (unsigned char) random();

                    std::copy_n ("VC2!", 4, garbage.begin());
                    host.setChunk (garbage);
                }

                EXPECT_GT (host.getChunk().size(), 9u);
            }

            const std::lock_guard<std::mutex> lock (instanceLock);
            host.setChunk (testhost::chunkFor (last.attributes()));
            last.expectIn (host.getChunk(), "saved at once from the restoring thread");
            finished = true;
        });

        // The window thread: idle calls under the instance lock, as a host's event loop makes them.
        const auto deadline = std::chrono::steady_clock::now() + 60s;

        while (! finished)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "the state calls and the idle calls wait for each other";
                std::fflush (nullptr);
                std::_Exit (1); // the other thread can never be joined
            }

            // A plain try-lock: the thread sanitizer does not follow timed locks.
            if (instanceLock.try_lock())
            {
                host.dispatch (effEditIdle);
                instanceLock.unlock();
            }

            std::this_thread::sleep_for (1ms);
        }

        saver.join();

        // What the message thread still had to do changes none of the restored values.
        for (int i = 0; i < 20; ++i)
        {
            host.dispatch (effEditIdle);
            std::this_thread::sleep_for (5ms);
        }

        last.expectIn (host.getChunk(), "after the message thread caught up");
        EXPECT_EQ (testhost::attributeOf (host.getChunk(), "statedatabasepath"), catalogue.string());

        // The notices of the restores (another catalogue) are shown inside the editor or held
        // for it: never a window of their own that the host's window could hide.
        EXPECT_EQ (testhost::countShownWindows (display, databaseAlert), 0);
        EXPECT_EQ (testhost::countShownWindows (display, "Larkspindleton"), 0);

        if (withEditor)
            host.dispatch (effEditClose);

        XDestroyWindow (display, parent);
        XCloseDisplay (display);
    }
}

TEST (HostStateThreads, SaveAndRestoreFromAnotherThreadWhileTheEditorIdles)
{
    saveAndRestoreWhileIdling (true);
}

TEST (HostStateThreads, SaveAndRestoreFromAnotherThreadWithoutAnEditor)
{
    saveAndRestoreWhileIdling (false);
}
