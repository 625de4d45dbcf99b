#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testsupport
{
    // Runs a user's action (a click, a typed Return) and tells whether what it opened (a
    // question, a dialog, a job) is still up once the call has returned, as it is when nothing
    // waits inside the call. A build that waits inside the call fails here instead of hanging:
    // after waitMs, letGo ends what it waits for (Cancel, the other writer's commit).
    inline bool returnsWithItUp (const std::function<void()>& action, const std::function<bool()>& isUp,
                                 std::function<void()> letGo, int waitMs = 2000)
    {
        // Fires only while the action is still on the stack.
        struct Watchdog : juce::Timer
        {
            std::function<void()> letGo;

            void timerCallback() override
            {
                stopTimer();

                if (letGo)
                    letGo();
            }
        } watchdog;

        watchdog.letGo = std::move (letGo);
        watchdog.startTimer (waitMs);
        action();
        watchdog.stopTimer();
        return isUp();
    }
}
