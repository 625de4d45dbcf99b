#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace platform
{
    // Starts helper programs (the file manager) from an argument vector: no shell ever reads
    // the arguments, the program gets none of our descriptors, and its end is collected.
    class Spawner
    {
    public:
        virtual ~Spawner() = default;

        // Gets the program's exit status (0-255), or -1 when it was killed or its end could not
        // be seen. Runs on a background thread, not the message thread.
        using ExitHandler = std::function<void (int exitStatus)>;

        // argv[0] is looked up on PATH. False when the program could not be started (then
        // onExit is never called).
        virtual bool spawn (const juce::StringArray& argv, ExitHandler onExit = {}) = 0;

        // The spawner callers use: the real one unless a test installed another.
        static Spawner& current();

        // For tests only; nullptr puts the real one back.
        static void installForTests (Spawner* replacement);
    };
}
