/*
 * Shows a notice through the processor's overlay, first passing it to an optional watcher. The
 * watcher is swapped under a lock and copied out of it, so it runs unlocked.
 */
#include "core/Alerts.h"
#include "core/PluginProcessor.h"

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

    void showAsync (SablecordAudioProcessor& owner, const juce::String& title, const juce::String& message,
                    const juce::String& button)
    {
        Watcher watching;

        {
            // Copied under the lock, so a watcher replaced meanwhile still stays whole while this
            // copy runs.
            const juce::ScopedLock sl (watcherLock);
            watching = watcher();
        }

        if (watching)
            watching (title, message);

        owner.showNotice (title, message, button);
    }
}
