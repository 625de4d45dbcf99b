#pragma once

namespace platform
{
    // True when windows can be shown: an X display is named and could be opened.
    // A headless host or plug-in scanner has none, and then nothing may wait for a user.
    bool canShowWindows();
}
