#include "platform/Spawner.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace platform
{
    namespace
    {
        // Collects the ends of our children so none stays a zombie. A thread runs only while
        // children are out, looking every 100 ms (waitpid without waiting), so it can always be
        // stopped at once: when the plug-in is unloaded, its destructor ends the thread before
        // the code goes away. A child still running then is left to the host.
        class Reaper
        {
        public:
            ~Reaper()
            {
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    stopping = true;
                }

                wake.notify_all();

                if (worker.joinable())
                    worker.join();
            }

            void watch (pid_t pid, Spawner::ExitHandler onExit)
            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (stopping)
                    return;

                children.push_back ({ pid, std::move (onExit) });

                if (! running)
                {
                    if (worker.joinable())
                        worker.join();   // it has left its loop already

                    running = true;
                    worker = std::thread ([this] { run(); });
                }
            }

        private:
            struct Child { pid_t pid; Spawner::ExitHandler onExit; };

            void run()
            {
                for (;;)
                {
                    std::vector<std::pair<Spawner::ExitHandler, int>> ended;

                    {
                        std::unique_lock<std::mutex> lock (mutex);

                        for (auto it = children.begin(); it != children.end();)
                        {
                            int status = 0;
                            auto result = ::waitpid (it->pid, &status, WNOHANG);

                            if (result == 0 || (result < 0 && errno == EINTR))
                            {
                                ++it;
                                continue;
                            }

                            // ECHILD: the host collected it itself; its status is unknown.
                            auto exitStatus = (result == it->pid && WIFEXITED (status)) ? WEXITSTATUS (status) : -1;
                            ended.emplace_back (std::move (it->onExit), exitStatus);
                            it = children.erase (it);
                        }

                        if (stopping || (children.empty() && ended.empty()))
                        {
                            running = false;
                            return;
                        }

                        if (ended.empty())
                        {
                            wake.wait_for (lock, std::chrono::milliseconds (100), [this] { return stopping; });
                            continue;
                        }
                    }

                    // Outside the lock: a handler may start the next program.
                    for (auto& [onExit, exitStatus] : ended)
                        if (onExit)
                            onExit (exitStatus);
                }
            }

            std::mutex mutex;
            std::condition_variable wake;
            std::vector<Child> children;
            std::thread worker;
            bool running = false, stopping = false;
        };

        Reaper& reaper()
        {
            static Reaper instance;
            return instance;
        }

        pid_t launch (const juce::StringArray& argv)
        {
            if (argv.isEmpty() || argv[0].isEmpty())
                return -1;

            std::vector<std::string> args;
            for (auto& arg : argv)
                args.push_back (arg.toStdString());

            std::vector<char*> pointers;
            for (auto& arg : args)
                pointers.push_back (arg.data());
            pointers.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawnattr_t attributes;
            posix_spawn_file_actions_init (&actions);
            posix_spawnattr_init (&attributes);

            // Quiet standard streams; none of the host's or our other descriptors (the
            // framework opens files without close-on-exec).
            posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
           #if defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
            posix_spawn_file_actions_addclosefrom_np (&actions, 3);
           #else
            for (int fd = 3, last = (int) ::sysconf (_SC_OPEN_MAX); fd < last && fd < 65536; ++fd)
                if (::fcntl (fd, F_GETFD) != -1)
                    posix_spawn_file_actions_addclose (&actions, fd);
           #endif

            // The host's blocked and ignored signals are not the program's; and it gets a
            // session of its own, so the host's terminal and its end do not reach it.
            sigset_t none, all;
            sigemptyset (&none);
            sigfillset (&all);
            sigdelset (&all, SIGKILL);
            sigdelset (&all, SIGSTOP);
            posix_spawnattr_setsigmask (&attributes, &none);
            posix_spawnattr_setsigdefault (&attributes, &all);

            short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
           #ifdef POSIX_SPAWN_SETSID
            flags |= POSIX_SPAWN_SETSID;
           #endif
            posix_spawnattr_setflags (&attributes, flags);

            pid_t pid = -1;
            auto error = ::posix_spawnp (&pid, args[0].c_str(), &actions, &attributes, pointers.data(), environ);

            posix_spawnattr_destroy (&attributes);
            posix_spawn_file_actions_destroy (&actions);

            return error == 0 ? pid : -1;
        }

        class ProcessSpawner final : public Spawner
        {
        public:
            bool spawn (const juce::StringArray& argv, ExitHandler onExit) override
            {
                auto pid = launch (argv);

                if (pid <= 0)
                    return false;

                reaper().watch (pid, std::move (onExit));
                return true;
            }
        };

        std::atomic<Spawner*> installed { nullptr };
    }

    Spawner& Spawner::current()
    {
        if (auto* replacement = installed.load())
            return *replacement;

        static ProcessSpawner real;
        return real;
    }

    void Spawner::installForTests (Spawner* replacement) { installed = replacement; }
}
