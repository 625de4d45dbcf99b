// Large and hostile values of a project's state chunk, through the host interface: the editor
// opens on them and paints, and the state the host saves afterwards is sane.

#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostChunks.h"
#include "host/HostFixtures.h"

#include <X11/Xlib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

using testhost::VstHost;

namespace
{
    using namespace std::chrono_literals;

    std::string repeated (const std::string& text, size_t times)
    {
        std::string out;
        out.reserve (text.size() * times);

        for (size_t i = 0; i < times; ++i)
            out += text;

        return out;
    }

    // A host with the plug-in loaded on a fresh catalogue holding rows of the given ids, and a
    // window to put its editor in. Each opening gets its own instance: the framework deletes a
    // closed editor only later, and the panel then stores its selection and layout.
    struct EditorHost
    {
        explicit EditorHost (const std::vector<int>& rowIds = {})
        {
            display = XOpenDisplay (nullptr);
            addRows (settings.useFreshCatalogue(), rowIds);
            host = std::make_unique<VstHost>();
            host->open();
        }

        ~EditorHost()
        {
            host.reset();

            if (display != nullptr)
                XCloseDisplay (display);
        }

        static void addRows (const testhost::fs::path& catalogue, const std::vector<int>& ids)
        {
            sqlite3* db = nullptr;
            ASSERT_EQ (sqlite3_open (catalogue.c_str(), &db), SQLITE_OK);

            for (auto id : ids)
            {
                const auto sql = "INSERT INTO mainTable (id,file_name,full_path,type) VALUES (" + std::to_string (id)
                               + ",'f" + std::to_string (id) + ".wav','/nowhere/f" + std::to_string (id) + ".wav','Audio')";
                EXPECT_EQ (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            }

            sqlite3_close (db);
        }

        // Opens the editor, lets it paint, closes it; the chunk saved then.
        std::vector<unsigned char> openEditorOn (const std::vector<unsigned char>& chunk)
        {
            host->setChunk (chunk);

            const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
            XMapWindow (display, parent);
            XFlush (display);

            EXPECT_EQ (host->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)), 1);

            for (int i = 0; i < 20; ++i)
            {
                host->dispatch (effEditIdle);
                std::this_thread::sleep_for (10ms);
            }

            auto saved = host->getChunk();
            host->dispatch (effEditClose);
            XDestroyWindow (display, parent);
            XFlush (display);
            return saved;
        }

        std::string valueAfterEditor (const std::string& attributes, const std::string& name)
        {
            return testhost::attributeOf (openEditorOn (testhost::chunkFor (attributes)), name);
        }

        Display* display = nullptr;
        testhost::HostSettings settings;
        std::unique_ptr<VstHost> host;
    };

    bool hasDisplay()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        XCloseDisplay (display);
        return true;
    }

    std::string valueAfterEditor (const std::string& attributes, const std::string& name, const std::vector<int>& rowIds = {})
    {
        return EditorHost (rowIds).valueAfterEditor (attributes, name);
    }
}

TEST (HostileChunkValues, ShownTextsAreCutLikeTypedText)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    const std::string longWord (2000000, 'x');
    const std::string words = repeated ("search ", 300000);

    struct Case { const char* what; std::string value, expected; };
    const Case cases[] = {
        { "two million characters without a blank", longWord, std::string (64, 'x') },
        { "two million characters of words", words, words.substr (0, 64) },
        { "blanks around a short text", "  kick drum  ", "kick drum" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (valueAfterEditor ("searchstring=\"" + c.value + "\"", "searchstring"), c.expected) << c.what;
    }
}

TEST (HostileChunkValues, AMillionSelectedIdsOpenTheEditor)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    std::string ids;

    for (int id = 1; id <= 1000000; ++id)
        ids += std::to_string (id) + ",";

    // The rows the catalogue holds are selected; the saved selection names them once each.
    const auto saved = valueAfterEditor ("selectedrow=\"" + ids + "\"", "selectedrow", { 2, 500000, 999999 });
    std::vector<std::string> selected;

    for (size_t start = 0, comma; (comma = saved.find (',', start)) != std::string::npos; start = comma + 1)
        selected.push_back (saved.substr (start, comma - start));

    std::sort (selected.begin(), selected.end());
    EXPECT_EQ (selected, (std::vector<std::string> { "2", "500000", "999999" }));
    EXPECT_EQ (saved.back(), ',');
}

TEST (HostileChunkValues, TableLayoutDenseWithEntitiesIsReadOrRefused)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // With rows to show: an empty table builds its columns afresh at each refresh.
    const std::vector<int> rows { 1, 2, 3 };
    const auto defaultLayout = valueAfterEditor ("velocity=\"-3\"", "table", rows);
    ASSERT_NE (defaultLayout.find ("<TABLELAYOUT"), std::string::npos);

    const auto entities = repeated ("&amp;", 1000000);
    const std::string columns = "<COLUMN id=\"2\" visible=\"1\" width=\"-7\"/><COLUMN id=\"3\" visible=\"0\" width=\"2147483647\"/>";

    // A layout with a value of a million entities: its columns are taken, widths within limits.
    const auto taken = valueAfterEditor (
        "table=\"" + testhost::escape ("<TABLELAYOUT sortedCol=\"2\" sortForwards=\"0\" note=\"" + entities + "\">"
                                       + columns + "</TABLELAYOUT>") + "\"", "table", rows);
    EXPECT_EQ (taken.rfind ("<TABLELAYOUT sortedCol=\"2\" sortForwards=\"0\">", 0), 0u) << taken;
    EXPECT_NE (taken.find ("<COLUMN id=\"2\" visible=\"1\" width=\"50\"/>"), std::string::npos) << taken;
    EXPECT_NE (taken.find ("<COLUMN id=\"3\" visible=\"0\" width=\"500\"/>"), std::string::npos) << taken;

    // Layouts that are refused leave the default columns.
    const std::string refused[] = {
        "<TABLELAYOUT sortedCol=\"2\">" + entities + "<x/></TABLELAYOUT>",
        "<OTHER sortedCol=\"2\">" + columns + "</OTHER>",
        "<TABLELAYOUT sortedCol=\"2\"><COLUMN id=\"2\" visible=\"0\"><x/></COLUMN></TABLELAYOUT>",
        "<!DOCTYPE a [<!ENTITY e \"&e;\">]><TABLELAYOUT sortedCol=\"2\"/>",
        "<TABLELAYOUT sortedCol=\"2\" note=\"" + entities,
    };

    for (auto& layout : refused)
        EXPECT_EQ (valueAfterEditor ("table=\"" + testhost::escape (layout) + "\"", "table", rows), defaultLayout) << layout.substr (0, 60);
}
