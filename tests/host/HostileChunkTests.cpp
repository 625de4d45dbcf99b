// Chunks a project file may hold, through the host interface: refused ones change nothing,
// values out of range take their defaults, and the host lives on.

#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"

#include <pthread.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

using testhost::VstHost;

namespace
{
    using namespace std::chrono_literals;

    // Builds the text written `times` times in a row, reserving the full length first; for
    // example, "ab" with 3 gives "ababab".
    std::string repeated (const std::string& text, int times)
    {
        std::string out;
        out.reserve (text.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            out += text;

        return out;
    }

    // Wraps `inner` in `depth` opening tags and then `depth` closing tags; for example, tag "a",
    // depth 2 and inner "x" give "<a><a>x</a></a>".
    std::string nested (const std::string& tag, int depth, const std::string& inner = {})
    {
        return repeated ("<" + tag + ">", depth) + inner + repeated ("</" + tag + ">", depth);
    }

    // Members are built in the order they are declared, so `settings` exists before the
    // constructor body runs, and `host` is destroyed before `settings`.
    struct Host
    {
        Host()
        {
            // Each Host starts on its own fresh catalogue, so no test sees state left by another.
            settings.useFreshCatalogue();
            host = std::make_unique<VstHost>();
            host->open();
        }

        // A restore from a host's worker thread with a small stack (256 KB, as some hosts give
        // them), and the idle call a host makes soon after.
        void restore (const std::vector<unsigned char>& chunk)
        {
            // pthread_create passes a single pointer, so the host and the chunk travel together in
            // one struct. The struct lives on this stack frame, which stays valid because the join
            // below waits for the thread.
            struct Call { VstHost* host; const std::vector<unsigned char>* chunk; } call { host.get(), &chunk };
            pthread_attr_t attributes;
            pthread_attr_init (&attributes);
            pthread_attr_setstacksize (&attributes, 256 * 1024);
            pthread_t thread;

            // The lambda captures nothing, so it converts to the plain function pointer that
            // pthread_create needs.
            ASSERT_EQ (pthread_create (&thread, &attributes, [] (void* c) -> void*
            {
                auto* call = static_cast<Call*> (c);
                call->host->setChunk (*call->chunk);
                return nullptr;
            }, &call), 0);

            // Joining first means setChunk has finished before the idle call, which matches the
            // order a host uses.
            pthread_join (thread, nullptr);
            pthread_attr_destroy (&attributes);
            host->dispatch (effEditIdle);
        }

        // Reads one attribute from a chunk saved just now, so it shows what the last restore
        // actually kept.
        std::string value (const std::string& name) { return testhost::attributeOf (host->getChunk(), name); }

        testhost::HostSettings settings;
        std::unique_ptr<VstHost> host;
    };

    // A state with a value of every kind set away from its default, to see refusals change nothing.
    const std::string knownState =
        "velocity=\"-12\" rootkey=\"48\" loopstart=\"0.25\" loopend=\"0.75\" leftSizeBar=\"300\" selectedtab=\"1\" "
        "searchstring=\"known\" verscroll=\"0.5\" isloop=\"0\" "
        "togglebtns=\"&lt;TOGGLEBTNSSTATE&gt;&lt;type A_900150983cd2=&quot;abc&quot;/&gt;&lt;/TOGGLEBTNSSTATE&gt;\" "
        "alldiscstates=\"&lt;ALLDISCSTATE disc_0=&quot;/_x_open&quot;/&gt;\"";
}

TEST (HostileChunks, RefusedChunksChangeNothing)
{
    // Every case is compared against the same `before`, which is taken after knownState was
    // restored.
    Host h;
    h.restore (testhost::chunkFor (knownState));
    const auto before = h.host->getChunk();
    ASSERT_EQ (testhost::attributeOf (before, "searchstring"), "known");

    // Each case also sets velocity to -1, so a chunk that was partly taken would show up as a
    // changed velocity.
    const std::string deep = nested ("a", 3000);
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        { "3000 levels of elements", testhost::chunkOf ("<ALLSTATES velocity=\"-1\">" + deep + "</ALLSTATES>") },
        { "a child element", testhost::chunkOf ("<ALLSTATES velocity=\"-1\"><x/></ALLSTATES>") },
        { "a document type", testhost::chunkOf ("<!DOCTYPE ALLSTATES [<!ENTITY a \"x&a;\">]><ALLSTATES velocity=\"-1\"/>") },
        { "an unknown entity", testhost::chunkFor ("velocity=\"-1\" searchstring=\"&nbsp;\"") },
        { "a character zero", testhost::chunkFor ("velocity=\"-1\" searchstring=\"&#0;\"") },
        { "a surrogate character", testhost::chunkFor ("velocity=\"-1\" searchstring=\"&#xD800;\"") },
        { "a lone ampersand", testhost::chunkFor ("velocity=\"-1\" searchstring=\"a & b\"") },
        { "bytes that are not UTF-8", testhost::chunkFor ("velocity=\"-1\" searchstring=\"\xc3\x28\"") },
        { "a comment", testhost::chunkOf ("<ALLSTATES velocity=\"-1\"><!-- x --></ALLSTATES>") },
        { "an unclosed element", testhost::chunkOf ("<ALLSTATES velocity=\"-1\">") },
        { "another end tag", testhost::chunkOf ("<ALLSTATES velocity=\"-1\"></OTHER>") },
        { "text after the element", testhost::chunkOf ("<ALLSTATES velocity=\"-1\"/>trailing") },
        { "an attribute without quotes", testhost::chunkOf ("<ALLSTATES velocity=-1/>") },
        { "cut short", testhost::chunkOf ("<ALLSTATES velocity=\"-1\" searchstring=\"ab") },
    };

    // The cases run in order on one host, so a refusal also has to undo nothing that an earlier
    // case might have left.
    for (auto& [name, chunk] : cases)
    {
        h.restore (chunk);
        EXPECT_EQ (h.host->getChunk(), before) << name;
    }
}

TEST (HostileChunks, DeepOrHugeDocumentsInsideValuesAreNeverKept)
{
    // Each document here is escaped and sits inside an attribute value, unlike the top-level
    // element tested above.
    Host h;
    const std::string deepToggles = testhost::escape (nested ("TOGGLEBTNSSTATE", 3000));
    const std::string threeLevels = testhost::escape ("<TOGGLEBTNSSTATE><type><x/></type></TOGGLEBTNSSTATE>");
    const std::string deepDiscs = testhost::escape ("<ALLDISCSTATE disc_0=\"/_x_\">" + nested ("a", 3000) + "</ALLDISCSTATE>");
    std::string manySelections = "<TOGGLEBTNSSTATE><type";

    // Names run from A_100000000000 upward, so all 20000 are distinct and have the same length.
    for (int i = 0; i < 20000; ++i)
        manySelections += " A_" + std::to_string (100000000000 + i) + "=\"v\"";

    manySelections += "/></TOGGLEBTNSSTATE>";

    for (const auto& toggles : { deepToggles, threeLevels, testhost::escape (manySelections) })
    {
        // Restoring knownState first gives each variant the same starting point, which holds only
        // disc_0.
        h.restore (testhost::chunkFor (knownState));
        h.restore (testhost::chunkFor ("velocity=\"-20\" togglebtns=\"" + toggles + "\" alldiscstates=\"" + deepDiscs + "\""));

        // The rest of the state is taken; the document counts as one that does not parse.
        EXPECT_EQ (h.value ("velocity"), "-20");
        // Whatever toggle document was sent, it is replaced by an empty TOGGLEBTNSSTATE with an
        // XML declaration.
        EXPECT_EQ (h.value ("togglebtns"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TOGGLEBTNSSTATE/>");
        // The disc states already held stay; the deep document adds none.
        EXPECT_EQ (h.value ("alldiscstates").find ("disc_1"), std::string::npos);

        // Saving again works (a stored deep document used to crash every later save).
        EXPECT_GT (h.host->getChunk().size(), 9u);
    }
}

TEST (HostileChunks, ValuesOutOfRangeTakeTheirDefaults)
{
    Host h;

    struct Case { const char* attribute; const char* text; const char* expected; };
    // The cases mark the edges of each range: rootkey keeps 0 and 127 but turns 128 and -1 into
    // 60, and a NaN velocity becomes -6.
    const Case cases[] = {
        { "rootkey", "-2147483648", "60" }, { "rootkey", "128", "60" }, { "rootkey", "99999999999", "60" },
        { "rootkey", "-1", "60" }, { "rootkey", "0", "0" }, { "rootkey", "127", "127" },
        { "loopstart", "nan", "0" }, { "loopstart", "-1", "0" }, { "loopstart", "inf", "0" },
        { "loopstart", "1e300", "0" }, { "loopstart", "1.5", "1.5" },
        { "loopend", "-0.5", "0" }, { "loopend", "-nan", "0" }, { "loopend", "2", "2" },
        { "velocity", "nan", "-6" }, { "velocity", "40", "-6" }, { "velocity", "-1e9", "-6" }, { "velocity", "-32", "-32" },
        { "verscroll", "-3", "0" }, { "verscroll", "nan", "0" }, { "verscroll", "12.5", "12.5" },
        { "selectedtab", "2", "0" }, { "selectedtab", "-1", "0" }, { "selectedtab", "1", "1" },
        { "leftSizeBar", "0", "210" }, { "midSizeBar", "-5", "100" }, { "rightSizeBar", "2147483647", "210" },
        { "favSizeBar", "abc", "300" }, { "leftSizeBar2", "640", "640" }, { "midSizeBar2", "0", "480" },
        { "rightSizeBar2", "-590", "590" }, { "favSizeBar2", "1e5", "1" },
    };

    // Each case first restores knownState and then a chunk with only the attribute under test.
    // Where the expected value differs from knownState's (for example rootkey 48 becoming 60), the
    // out-of-range value got the default, not the earlier value.
    for (auto& c : cases)
    {
        h.restore (testhost::chunkFor (knownState));
        h.restore (testhost::chunkFor (std::string (c.attribute) + "=\"" + c.text + "\""));
        EXPECT_EQ (h.value (c.attribute), c.expected) << c.attribute << "=" << c.text;
    }
}

TEST (HostileChunks, OnlyARegularFileIsOpenedForPreview)
{
    Host h;
    // A reader that opens a FIFO blocks until a writer opens the other end, so opening this file
    // for preview would hang the restore.
    const auto fifo = h.settings.home / "fifo.wav";
    ASSERT_EQ (mkfifo (fifo.c_str(), 0600), 0);

    // The three paths are a FIFO, a character device and a directory; none of them is a regular
    // file.
    for (const std::string path : { fifo.string(), std::string ("/dev/zero"), h.settings.home.string() })
    {
        // A blocked restore is let go by opening the FIFO's other end, so the test can fail.
        auto restored = std::async (std::launch::async, [&h, &path]
        {
            h.restore (testhost::chunkFor ("velocity=\"-3\" currentfileinthumb=\"" + testhost::escape (path) + "\""));
        });

        // After 10 seconds the test records a failure, then opens and closes the write end without
        // blocking. This frees a reader stuck opening the FIFO.
        if (restored.wait_for (10s) != std::future_status::ready)
        {
            ADD_FAILURE() << path << " was opened";
            close (open (fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }

        // The task holds references to `h` and `path`, so the host is not used again until the
        // restore has returned.
        restored.wait();
        // The velocity shows that the chunk was taken, and the path is kept as text even though it
        // was not opened.
        EXPECT_EQ (h.value ("velocity"), "-3") << path;
        EXPECT_EQ (h.value ("currentfileinthumb"), path) << path;
    }
}

TEST (HostileChunks, MutationsOfARealChunkAreRefusedOrRoundTrip)
{
    Host h;
    // A state with many kinds of values (nested escapes, lists, sizes, toggles, disc states) gives
    // the mutations much to damage.
    h.restore (testhost::chunkFor (
        "size=\"1000,650\" table=\"&lt;TABLELAYOUT sortedCol=&quot;2&quot;&gt;&lt;COLUMN id=&quot;1&quot; width=&quot;80&quot;/&gt;&lt;/TABLELAYOUT&gt;\" "
        "selectedrow=\"3,5,8\" selecteddisk=\"/\" logicalorand=\"OR\" velocity=\"-9\" rootkey=\"52\" "
        "searchstring=\"caf&#233; &amp; &quot;kick&quot; &lt;dry&gt;\" loopstart=\"0.125\" loopend=\"1.5\" isselected=\"1\" "
        "togglebtns=\"&lt;?xml version=&quot;1.0&quot; encoding=&quot;UTF-8&quot;?&gt; &lt;TOGGLEBTNSSTATE&gt;&lt;type A_900150983cd2=&quot;abc&quot; "
        "A_0123456789ab=&quot;Drums &amp;amp; Perc&quot;/&gt;&lt;att_Mood/&gt;&lt;/TOGGLEBTNSSTATE&gt;\" "
        "alldiscstates=\"&lt;ALLDISCSTATE disc_0=&quot;/_x_&amp;lt;OPEN id=&amp;quot;/&amp;quot;&amp;gt;&amp;lt;OPEN id=&amp;quot;home&amp;quot;/&amp;gt;&amp;lt;/OPEN&amp;gt;&quot; "
        "disc_1=&quot;Favorites_x_&quot;/&gt;\" "
        "filebrowser=\"&lt;OPEN id=&quot;/&quot;/&gt;\" leftSizeBar=\"250\" favSizeBar2=\"320\""));

    // The catalogue path is left out, so no mutation names another catalogue (and shows an alert).
    const auto real = h.host->getChunk();
    // Drops the 8-byte header (the magic "VC2!" and a 4-byte length) and the trailing zero byte,
    // leaving only the text.
    std::string text (real.begin() + 8, real.end() - 1);
    const auto pathStart = text.find (" statedatabasepath=\"");
    ASSERT_NE (pathStart, std::string::npos);
    // The value 20 is the length of ` statedatabasepath="`, so the search finds the closing quote.
    // The erase then removes the whole attribute, including its leading space.
    text.erase (pathStart, text.find ('"', pathStart + 20) + 1 - pathStart);

    const char* const tokens[] = { "<", ">", "/>", "\"", "'", "&", "&amp;", "&#", "&#x", ";", "<a>", "</a>",
                                   "&lt;a&gt;", "&lt;/a&gt;", "=", " x=\"1\"", "\xff", "\xc3", "<!DOCTYPE a>", "&#1114112;",
                                   "&#55296;", "&#0;", "-2147483648", "nan", "1e999", "-", "_x_", "<?xml?>", "\n", " " };

    // A fixed seed makes every run try the same 2000 mutations, so a failing round number can be
    // reproduced.
    std::mt19937 random (20240601);
    // Returns a value in [0, n), and 0 when n is 0, so there is never a modulo by zero.
    auto below = [&random] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (random() % n); };
    int accepted = 0;

    for (int round = 0; round < 2000; ++round)
    {
        auto mutated = text;

        // Each round applies one to three edits to a fresh copy of the text.
        for (int m = 0, n = 1 + (int) below (3); m < n; ++m)
        {
            // `at` may equal the size, which allows inserting at the end; only the overwrite needs
            // a position inside the text.
            const auto at = below (mutated.size() + 1);

            // The edit kinds are: overwrite one byte, insert a token, erase up to 32 bytes,
            // duplicate up to 64 bytes in place, truncate, or insert a token repeated up to 50
            // times.
            switch (below (6))
            {
                case 0:  if (at < mutated.size()) mutated[at] = (char) random(); break;
                case 1:  mutated.insert (at, tokens[below (std::size (tokens))]); break;
                case 2:  mutated.erase (at, 1 + below (32)); break;
                case 3:  mutated.insert (at, mutated.substr (at, 1 + below (64))); break;
                case 4:  mutated.resize (at); break;
                default: mutated.insert (at, repeated (tokens[below (std::size (tokens))], 1 + (int) below (50))); break;
            }
        }

        auto chunk = testhost::chunkOf (mutated);

        // In 200 of the 2000 rounds, one byte of the length field (bytes 4 to 7) is replaced at
        // random.
        if (round % 10 == 0) // now and then a header that lies
            chunk[4 + below (4)] = (unsigned char) random();

        h.host->setChunk (chunk);
        const auto saved = h.host->getChunk();

        // Whatever was sent, the saved chunk must be well framed: the magic, a little-endian
        // length equal to the size minus 9 (a 109-byte chunk holds 100), and a final zero byte.
        ASSERT_GT (saved.size(), 9u) << round;
        ASSERT_TRUE (std::equal (saved.begin(), saved.begin() + 4, "VC2!")) << round;
        ASSERT_EQ (saved[4] | saved[5] << 8 | saved[6] << 16 | (uint32_t) saved[7] << 24, saved.size() - 9) << round;
        ASSERT_EQ (saved.back(), 0) << round;

        // What was taken is written back so that restoring it changes nothing.
        h.host->setChunk (saved);
        // Restoring a saved chunk and saving again must give identical bytes, whether the mutation
        // was taken or refused.
        ASSERT_EQ (h.host->getChunk(), saved) << round << ": " << mutated;

        // A saved chunk that differs from `real` means the mutation was taken rather than refused.
        if (saved != real)
            ++accepted;

        if (round % 100 == 0)
            h.host->dispatch (effEditIdle);

        // Going back to `real` each round lets the comparison above count only the current
        // mutation.
        h.host->setChunk (real);
    }

    // Many mutations are taken, not only refused.
    std::printf ("%d of 2000 mutated chunks were taken\n", accepted);
    // More than 200 of the 2000 rounds, that is over 10%, must be taken, so the test is not
    // passing only by refusing everything.
    EXPECT_GT (accepted, 200);
}
