#pragma once

// The plug-in's editor driven as Ardour drives it: effEditOpen, effEditIdle and effEditClose are
// called on an event-loop thread of the host's own, which idles the editor every few milliseconds,
// while the host's GUI thread (the test's) makes the other calls: keys, chunks, parameters. The
// plug-in's message thread is then the event-loop thread, never the caller of the key opcodes.

#include "host/VstHost.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace testhost
{
    class EditorEventLoop
    {
    public:
        explicit EditorEventLoop (VstHost& hostToDrive) : host (hostToDrive), thread ([this] { run(); }) {}

        ~EditorEventLoop()
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                stopping = true;
            }

            wake.notify_all();
            thread.join();
        }

        // Runs a call on the event-loop thread and waits for its result (the host's GUI thread may
        // wait for its own event loop; the plug-in never waits for either).
        template <typename Function>
        auto call (Function function) -> decltype (function())
        {
            std::packaged_task<decltype (function())()> task (std::move (function));
            auto result = task.get_future();

            {
                std::lock_guard<std::mutex> lock (mutex);
                queued.emplace_back ([&task] { task(); });
            }

            wake.notify_all();
            return result.get();
        }

        t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return call ([=] { return host.dispatch (opcode, index, value, ptr, opt); });
        }

        // Queues a call without waiting for it: a watchdog of the host's can give up on a call
        // that never returns (the future does not block when dropped).
        std::future<t_fstPtrInt> dispatchLater (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr,
                                                float opt = 0.0f)
        {
            auto task = std::make_shared<std::packaged_task<t_fstPtrInt()>> (
                [this, opcode, index, value, ptr, opt] { return host.dispatch (opcode, index, value, ptr, opt); });
            auto result = task->get_future();

            {
                std::lock_guard<std::mutex> lock (mutex);
                queued.emplace_back ([task] { (*task)(); });
            }

            wake.notify_all();
            return result;
        }

        // effEditOpen on the loop thread; idling starts once the editor is open.
        bool openEditor (unsigned long parentWindow)
        {
            const auto opened = dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parentWindow)) == 1;
            setIdling (opened);
            return opened;
        }

        void closeEditor()
        {
            setIdling (false);
            dispatch (effEditClose);
        }

        void setIdling (bool shouldIdle)
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                idling = shouldIdle;
            }

            wake.notify_all();
        }

        std::thread::id threadId() const { return thread.get_id(); }

    private:
        void run()
        {
            std::unique_lock<std::mutex> lock (mutex);

            while (! stopping)
            {
                if (! queued.empty())
                {
                    auto next = std::move (queued.front());
                    queued.pop_front();
                    lock.unlock();
                    next();
                    lock.lock();
                    continue;
                }

                if (idling)
                {
                    lock.unlock();
                    host.dispatch (effEditIdle);
                    lock.lock();
                    wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return stopping || ! queued.empty(); });
                }
                else
                {
                    wake.wait (lock, [this] { return stopping || idling || ! queued.empty(); });
                }
            }
        }

        VstHost& host;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> queued;
        bool idling = false, stopping = false;
        std::thread thread;   // last: started once the members above are made
    };
}
