#include "core/Alerts.h"
#include "platform/Display.h"

namespace Alerts
{
    namespace
    {
        juce::CriticalSection watcherLock;

        Watcher& watcher()
        {
            static Watcher current;
            return current;
        }
    }

    void setWatcher (Watcher newWatcher)
    {
        const juce::ScopedLock sl (watcherLock);
        watcher() = std::move (newWatcher);
    }

    void showAsync (const juce::String& title, const juce::String& message, const juce::String& button,
                    juce::Component* attachedTo)
    {
        Watcher watching;

        {
            const juce::ScopedLock sl (watcherLock);
            watching = watcher();
        }

        if (watching)
            watching (title, message);

        if (! platform::canShowWindows())
            return;

        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message, button, attachedTo);
    }
}
