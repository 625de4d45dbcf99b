#include "core/Alerts.h"
#include "platform/Display.h"

namespace Alerts
{
    void showAsync (const juce::String& title, const juce::String& message, const juce::String& button)
    {
        if (! platform::canShowWindows())
            return;

        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message, button);
    }
}
