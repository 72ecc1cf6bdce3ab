#pragma once
// Short-lived worker threads for loads that are split over many threads, and a descriptor table
// of a thread's own.
//
// std::thread runs its threads on stacks that glibc maps (or takes from its cache) and, when each
// thread ends, hands back to the kernel with madvise, which interrupts every core running the
// process to flush its address cache. A ThreadGroup's threads run on stacks from a pool the
// process keeps, of the size std::thread would give, so a group made for each load costs neither.
// A helper thread makes them while the caller goes on (making them as a fan-out, each new thread
// making two more, was measured slower, as was a worker making the others before its own work).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace Platform
{
    class ThreadGroup
    {
    public:
        using Body = std::function<void(std::size_t)>;

        ThreadGroup();
        // Joins the threads not joined yet.
        ~ThreadGroup();
        ThreadGroup(const ThreadGroup&) = delete;
        ThreadGroup& operator=(const ThreadGroup&) = delete;

        // Runs body(i) on thread i for i in [0, count), once per group. A helper thread is made
        // here, makes the threads in order and ends, and this returns at once (when the helper
        // cannot be made, the threads are made here). A thread that cannot be made is skipped, and
        // Join reports it. The body must not throw.
        void Start(std::size_t count, Body body);
        std::size_t Size() const;
        // Waits for thread i. False when it could not be made: error then says why, and body(i)
        // has not run. Joining thread i joins the helper and every earlier thread first.
        bool Join(std::size_t i, std::string& error);

    private:
        struct Shared;
        std::unique_ptr<Shared> _shared;
        std::size_t _joined = 0;
    };

    // Gives the calling thread its own copy of the process's descriptor table, so its opens and
    // closes do not take the table lock every thread of the process shares. Descriptors it opens
    // afterwards exist only for it and are closed when it ends; call it only on a thread that
    // closes what it opens and hands no descriptor to another thread. False when the system
    // refuses (a sandbox may): the thread keeps the shared table, and error says why.
    bool UsePrivateDescriptorTable(std::string& error);
}
