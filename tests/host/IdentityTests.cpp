/*
 * Loads the built plug-in through VstHost and checks what it reports about itself: AEffect fields,
 * names, versions and canDo answers, both with a catalogue and with neither display nor catalogue.
 * Two more tests open the shared library directly with dlopen. One checks which symbols it
 * exports, and the other walks its dynamic section for the libraries it needs.
 */
#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostFixtures.h"

#include <algorithm>
#include <chrono>
#include <elf.h>
#include <link.h>
#include <string>
#include <vector>
#include <thread>

using testhost::VstHost;

namespace
{
    // Both editor tests share these checks, so the plug-in must answer alike whether or not a
    // catalogue and a display are present.
    void expectIdentity (VstHost& host)
    {
        auto* effect = host.effect;
        EXPECT_EQ (effect->magic, 0x56737450);               // 'VstP'
        EXPECT_EQ ((unsigned) effect->uniqueID, 0x7157576Eu); // 'qWWn'
        // 0x10106 is 65798 in decimal (65536 + 256 + 6), the same number effGetVendorVersion must
        // return below.
        EXPECT_EQ (effect->version, 0x10106);
        EXPECT_EQ (effect->numInputs, 0);
        EXPECT_EQ (effect->numOutputs, 2);
        EXPECT_EQ (effect->numPrograms, 1);
        EXPECT_EQ (effect->numParams, 0);

        EXPECT_EQ (host.stringFrom (effGetEffectName), "Larkspindleton");
        EXPECT_EQ (host.stringFrom (effGetProductString), "Larkspindleton");
        EXPECT_EQ (host.stringFrom (effGetVendorString), "Fenwrightloom");
        EXPECT_EQ (host.dispatch (effGetVendorVersion), 65798);
        EXPECT_EQ (host.dispatch (effGetVstVersion), 2400);
        EXPECT_EQ (host.dispatch (effGetPlugCategory), 2);

        // Answers follow the VST canDo convention of 1 for yes, -1 for no and 0 for not known; the
        // list includes an invented question that must get 0.
        struct CanDo { const char* question; int answer; };
        const CanDo answers[] = {
            { "receiveVstEvents", 1 }, { "receiveVstMidiEvent", 1 }, { "receiveVstMidiEvents", 1 },
            { "receiveVstTimeInfo", 1 }, { "conformsToWindowRules", 1 }, { "supportsViewDpiScaling", 1 },
            { "bypass", 1 },
            { "sendVstEvents", -1 }, { "sendVstMidiEvent", -1 }, { "sendVstMidiEvents", -1 },
            { "openCloseAnyThread", -1 },
            { "MPE", 0 }, { "offline", 0 }, { "somethingElse", 0 },
        };

        for (auto& c : answers)
            EXPECT_EQ (host.canDo (c.question), c.answer) << c.question;
    }
}

TEST (HostIdentity, WithReadyCatalogueOffersAnEditor)
{
    testhost::HostSettings settings;
    settings.useFreshCatalogue();

    VstHost host;
    // Each step is checked before open, so a failure stops the test at the earliest point.
    ASSERT_TRUE (host.loaded());
    ASSERT_TRUE (host.hasEntryPoint());
    ASSERT_NE (host.effect, nullptr);

    host.open();
    EXPECT_EQ (host.effect->flags, 0x131);
    expectIdentity (host);

    ERect* rect = nullptr;
    // effEditGetRect stores a pointer to the plug-in's ERect in rect; the test requires it to be
    // non-null and to span a positive width and height.
    host.dispatch (effEditGetRect, 0, 0, &rect);
    ASSERT_NE (rect, nullptr);
    EXPECT_GT (rect->right - rect->left, 0);
    EXPECT_GT (rect->bottom - rect->top, 0);
}

TEST (HostIdentity, WithoutDisplayOrCatalogueOffersItsEditorAndDoesNotHang)
{
    testhost::HostSettings settings; // an empty store: no database chosen
    // DISPLAY stays unset for as long as noDisplay lives.
    testhost::ScopedEnvironment noDisplay ("DISPLAY", nullptr);

    auto started = std::chrono::steady_clock::now();
    VstHost host;
    ASSERT_NE (host.effect, nullptr);
    host.open();

    // Construction and open together must finish within 20 s, so neither may wait on a display or
    // a catalogue that never comes.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (20));
    // The same answers as with a catalogue: the editor asks for one once it is on screen.
    EXPECT_EQ (host.effect->flags, 0x131);
    expectIdentity (host);

    ERect* rect = nullptr;
    host.dispatch (effEditGetRect, 0, 0, &rect);
    ASSERT_NE (rect, nullptr);
    EXPECT_GT (rect->right - rect->left, 0);
    EXPECT_GT (rect->bottom - rect->top, 0);

    // The first start wrote the four defaults.
    EXPECT_EQ (settings.value ("newfilesdialog"), "1");
    EXPECT_TRUE (settings.hasValue ("databasepath"));
    EXPECT_TRUE (settings.hasValue ("libraryfolder"));
    EXPECT_TRUE (settings.hasValue ("liblastsearch"));
}

TEST (HostIdentity, ExportsOnlyTheEntryPoint)
{
    // A path that does not exist must leave the probe unloaded rather than ending the process.
    VstHost probe ("/nonexistent.so");
    EXPECT_FALSE (probe.loaded());

    auto* library = dlopen (LARK_VST_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    (void) library;
    void* handle = dlopen (LARK_VST_PATH, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr);
    // The VST entry point must be visible, and createPluginFilter must not be exported.
    EXPECT_NE (dlsym (handle, "VSTPluginMain"), nullptr);
    EXPECT_EQ (dlsym (handle, "createPluginFilter"), nullptr);
}

TEST (HostIdentity, LinksTheXcbSideOfXlibThatAnswersDrags)
{
    // Drags are answered through Xlib's XCB connection: a plug-in that loaded without it would
    // leave every drop unanswered, so the loader must refuse it instead.
    void* handle = dlopen (LARK_VST_PATH, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr);

    link_map* plugin = nullptr;
    // RTLD_DI_LINKMAP yields the loaded object's link_map, whose l_ld points at its dynamic
    // section; a DT_NULL entry ends that section.
    ASSERT_EQ (dlinfo (handle, RTLD_DI_LINKMAP, &plugin), 0);

    const char* strings = nullptr;

    // The first pass finds the string table, because DT_NEEDED entries hold offsets into it and
    // the section may list them before DT_STRTAB.
    for (auto* entry = plugin->l_ld; entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_STRTAB)
            strings = reinterpret_cast<const char*> (entry->d_un.d_ptr);

    ASSERT_NE (strings, nullptr);
    std::vector<std::string> needed;

    // Each DT_NEEDED offset added to the string table's address gives the soname of one needed
    // library.
    for (auto* entry = plugin->l_ld; entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_NEEDED)
            needed.push_back (strings + entry->d_un.d_val);

    EXPECT_NE (std::find (needed.begin(), needed.end(), "libX11-xcb.so.1"), needed.end())
        << ::testing::PrintToString (needed);
}
