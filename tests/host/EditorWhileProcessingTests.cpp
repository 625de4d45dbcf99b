/*
 * Opens and closes a plug-in's editor four times on the test's thread while a second thread feeds
 * it notes and processes blocks every few milliseconds. It then checks that no left-channel sample
 * came out non-finite, that the audio thread kept running, and that the state can still be read
 * back. It is skipped without an X display.
 */
#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostFixtures.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

using testhost::VstHost;

TEST (HostEditor, OpensAndClosesWhileTheAudioThreadPlaysNotes)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "needs a display";

    testhost::HostSettings settings;
    settings.useFreshCatalogue();

    // A short file to play, named in the restored state.
    const auto file = settings.home / "tone.wav";
    {
        // Writes a 0.5 s, 16-bit mono PCM WAV at 44100 Hz: 22050 frames make 44100 data bytes, a
        // RIFF size of 36 + 44100, and a byte rate of 44100 × 2 = 88200.
        std::ofstream out (file, std::ios::binary);
        auto u32 = [&out] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
        auto u16 = [&out] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
        const int frames = 22050;
        out.write ("RIFF", 4); u32 (36 + frames * 2); out.write ("WAVE", 4);
        out.write ("fmt ", 4); u32 (16); u16 (1); u16 (1); u32 (44100); u32 (88200); u16 (2); u16 (16);
        out.write ("data", 4); u32 (frames * 2);

        for (int i = 0; i < frames; ++i)
            u16 ((uint16_t) (int16_t) (8000.0 * std::sin (0.05 * i)));
    }

    VstHost host;
    host.open();
    host.prepare (44100.0f, 256);

    const std::string xml = "<ALLSTATES velocity=\"0\" currentfileinthumb=\"" + file.string() + "\"/>";
    // The chunk is the "VC2!" marker, then the XML's length as four little-endian bytes (300 gives
    // 2C 01 00 00), then the XML and a closing zero.
    std::vector<unsigned char> chunk { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i) chunk.push_back ((unsigned char) (xml.size() >> (8 * i)));
    chunk.insert (chunk.end(), xml.begin(), xml.end());
    chunk.push_back (0);
    host.setChunk (chunk);

    std::atomic<bool> running { true }, bad { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        std::vector<float> left (256), right (256);
        int n = 0;

        while (running)
        {
            // Every 20 blocks a note-on for 48 + n % 24 (n = 40 gives 64), and 15 blocks later a
            // note-off that always names note 60.
            if (n % 20 == 0)
                host.sendMidi ({ { 0x90, (unsigned char) (48 + n % 24), 100 } });
            else if (n % 20 == 15)
                host.sendMidi ({ { 0x80, 60, 0 } });

            host.process (left, right);

            for (auto s : left)
                if (! std::isfinite (s))
                    bad = true;

            ++n;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
    XMapWindow (display, parent);
    XFlush (display);

    for (int round = 0; round < 4; ++round)
    {
        EXPECT_EQ (host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)), 1);

        for (int i = 0; i < 10; ++i)
        {
            host.dispatch (effEditIdle);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        host.dispatch (effEditClose);
    }

    // The audio thread is stopped and joined before the checks and before the host goes out of
    // scope.
    running = false;
    audio.join();

    EXPECT_FALSE (bad);
    EXPECT_GT (blocks.load(), 20);
    // The marker, length and closing zero take 9 bytes, so a larger chunk still holds some state.
    EXPECT_GT (host.getChunk().size(), 9u);

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
