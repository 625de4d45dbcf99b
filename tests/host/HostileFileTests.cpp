/*
 * Builds valid FLAC and Ogg Vorbis files with sox and turns them into named fixtures through
 * hostilefiles. For each fixture, a fresh VstHost restores a project that names the file as its
 * preview, opens the editor in a mapped X window and plays three notes. The test counts output
 * samples that are not finite or exceed magnitude 1, and every count must be zero. The test is
 * skipped without a display.
 */
#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"
#include "support/HostileAudioFiles.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using testhost::VstHost;

namespace
{
    namespace fs = std::filesystem;

    hostilefiles::Bytes readAll (const fs::path& file)
    {
        // A missing or unreadable file leaves the stream failed, so the iterator range is empty
        // and empty Bytes come back; callers take that as sox having failed.
        std::ifstream in (file, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    // A valid half-second stereo 16-bit FLAC, made by sox.
    hostilefiles::Bytes validFlac (const fs::path& folder)
    {
        const auto file = folder / "valid.flac";
        // With -n, sox reads no input; synth generates a 0.5 s 440 Hz sine at half volume, written
        // as 44.1 kHz stereo 16-bit.
        const auto command = "sox -n -r 44100 -c 2 -b 16 '" + file.string() + "' synth 0.5 sine 440 vol 0.5";
        return std::system (command.c_str()) == 0 ? readAll (file) : hostilefiles::Bytes();
    }

    // A valid Ogg Vorbis file of the given layout and seconds, made by sox.
    hostilefiles::Bytes validOgg (const fs::path& folder, int rate, int channels, const char* seconds)
    {
        const auto file = folder / "valid.ogg";
        const auto command = "sox -n -r " + std::to_string (rate) + " -c " + std::to_string (channels) + " '" + file.string()
                           + "' synth " + seconds + " sine 440 vol 0.5";
        return std::system (command.c_str()) == 0 ? readAll (file) : hostilefiles::Bytes();
    }
}

// A project whose preview file is any of these restores, plays notes and opens its editor.
TEST (HostHostileFiles, ARestoredPreviewFileOfEachKindKeepsTheHostAliveAndItsOutputBounded)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "needs a display";

    testhost::HostSettings settings;
    settings.useFreshCatalogue();
    const auto flac = validFlac (settings.home);
    ASSERT_FALSE (flac.empty()) << "sox made no FLAC file";
    // One file is 44.1 kHz stereo lasting half a second; the other is 8 kHz mono lasting a quarter
    // second.
    const auto stereo = validOgg (settings.home, 44100, 2, "0.5"), mono = validOgg (settings.home, 8000, 1, "0.25");
    ASSERT_FALSE (stereo.empty() || mono.empty()) << "sox made no Ogg file";

    auto fixtures = hostilefiles::all (flac);

    for (auto& ogg : hostilefiles::ogg (stereo, mono))
        fixtures.push_back (ogg);

    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
    XMapWindow (display, parent);
    XFlush (display);

    for (auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.name);
        const auto file = settings.home / fixture.fileName;
        // The file is written before the host exists, so the restored state names a file that is
        // already on disk.
        std::ofstream (file, std::ios::binary) << fixture.bytes;

        VstHost host;
        host.open();
        host.prepare (44100.0f, 256);
        // The path is escaped so that characters in it cannot end the attribute early.
        host.setChunk (testhost::chunkFor ("velocity=\"0\" rootkey=\"60\" currentfileinthumb=\"" + testhost::escape (file.string()) + "\""));

        ASSERT_EQ (host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)), 1);
        std::vector<float> left (256), right (256);
        int bad = 0;

        // Each key is held for 20 blocks of 256 frames, which is 5120 frames or about 116 ms at
        // 44.1 kHz, with editor idle calls and short sleeps between blocks.
        for (int key : { 60, 72, 41 })
        {
            host.sendMidi ({ { 0x90, (unsigned char) key, 100 } });

            for (int block = 0; block < 20; ++block)
            {
                host.process (left, right);
                host.dispatch (effEditIdle);

                for (auto* channel : { &left, &right })
                    for (auto s : *channel)
                        if (! std::isfinite (s) || std::abs (s) > 1.0f)
                            ++bad;

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            // A note-off and one more block end each key before the next starts; bad keeps
            // counting across all three keys.
            host.sendMidi ({ { 0x80, (unsigned char) key, 0 } });
            host.process (left, right);
        }

        host.dispatch (effEditClose);
        EXPECT_EQ (bad, 0);
    }

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
