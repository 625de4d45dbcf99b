#pragma once

#include "platform/Spawner.h"

#include <vector>

namespace testsupport
{
    // Records what would be started, starts nothing; a test ends the "programs" with finish().
    // Installed process-wide for its life, so code that shows files in the file manager stays quiet.
    struct RecordingSpawner : platform::Spawner
    {
        RecordingSpawner() { platform::Spawner::installForTests (this); }
        ~RecordingSpawner() override { platform::Spawner::installForTests (nullptr); }

        struct Call
        {
            juce::StringArray argv;
            ExitHandler onExit;
        };

        bool spawn (const juce::StringArray& argv, ExitHandler onExit) override
        {
            calls.push_back ({ argv, std::move (onExit) });
            return ! missingPrograms.contains (argv[0]);
        }

        // Ends the program of call `index` with an exit status.
        void finish (size_t index, int exitStatus)
        {
            // A copy: the handler may start the next program, which grows the list.
            if (index < calls.size() && calls[index].onExit)
            {
                auto onExit = calls[index].onExit;
                onExit (exitStatus);
            }
        }

        std::vector<Call> calls;
        juce::StringArray missingPrograms;   // these "cannot be started"
    };
}
