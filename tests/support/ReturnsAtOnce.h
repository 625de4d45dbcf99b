#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace testsupport
{
    // Runs a user's action (a click, a typed Return) and tells whether what it opened (a
    // question, a dialog, a job) is still up once the call has returned, as it is when nothing
    // waits inside the call. A build that waits inside the call fails here instead of hanging:
    // after waitMs, letGo ends what it waits for (Cancel, the other writer's commit).
    inline bool returnsWithItUp (const std::function<void()>& action, const std::function<bool()>& isUp,
                                 std::function<void()> letGo, int waitMs = 2000)
    {
        auto returned = std::make_shared<bool> (false);

        // Runs only while the action is still on the stack, so what letGo refers to still exists.
        juce::Timer::callAfterDelay (waitMs, [returned, letGo = std::move (letGo)]
        {
            if (! *returned && letGo)
                letGo();
        });

        action();
        *returned = true;
        return isUp();
    }
}
