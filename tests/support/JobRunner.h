#pragma once

#include "core/ThreadWithProgressBar.h"

#include <memory>

namespace testsupport
{
    // Starts a job the test keeps and runs the message loop until it has ended, as the user's
    // window would meanwhile. Gives what the job's end callback was told: true when the editor
    // it was started from is still open.
    template <class Job>
    bool runToEnd (Job& job, int timeoutMs = 120000)
    {
        auto ended = std::make_shared<int> (-1);
        job.launch ([ended] (bool open) { *ended = open ? 1 : 0; });

        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (*ended < 0 && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return *ended == 1;
    }
}
