// A host without an X display (a render server, a scanner run from a console) asks for the editor:
// none can be shown, and the plug-in says so instead of claiming a window.

#include <gtest/gtest.h>
#include "host/VstHost.h"
#include "host/HostFixtures.h"

#include <cstdio>
#include <cstdlib>

using testhost::VstHost;

namespace
{
    // In the child: a wrong answer ends it with a message and code 3.
    void openTheEditorWithoutADisplay()
    {
        testhost::HostSettings settings;
        settings.useFreshCatalogue();

        {
            VstHost host;
            host.open();

            // A window id as a host would pass one; no server holds it.
            const auto answer = host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (0x1200001));

            if (answer != 0)
            {
                std::fprintf (stderr, "effEditOpen answered %ld\n", (long) answer);
                std::_Exit (3);
            }

            host.dispatch (effEditIdle);
            host.dispatch (effEditClose);
        }

        std::_Exit (0);
    }
}

TEST (HostWithoutDisplay, OpeningTheEditorAnswersThatNoneOpened)
{
    // A fresh process, in which the plug-in has never met a display.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    testhost::ScopedEnvironment noDisplay ("DISPLAY", nullptr);

    EXPECT_EXIT (openTheEditorWithoutADisplay(), ::testing::ExitedWithCode (0), "");
}
