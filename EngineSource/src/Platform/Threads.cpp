#include "Platform/Threads.h"

#include <cerrno>
#include <mutex>
#include <system_error>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform
{
    namespace
    {
        constexpr std::size_t FALLBACK_STACK_BYTES = std::size_t{8} << 20;

        // Stacks are never unmapped: a load's threads end and the next load's take the same
        // stacks, whose touched pages are still there.
        class StackPool
        {
        public:
            static StackPool& Get()
            {
                static StackPool* pool = new StackPool(); // threads may end after static destruction
                return *pool;
            }

            std::size_t Bytes() const { return _bytes; }

            // The lowest usable address of a stack of Bytes() bytes, or null.
            void* Take()
            {
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    if (!_free.empty())
                    {
                        void* stack = _free.back();
                        _free.pop_back();
                        return stack;
                    }
                }
                void* block = mmap(nullptr, _guard + _bytes, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
                if (block == MAP_FAILED)
                    return nullptr;
                // A guard page below, as glibc's own stacks have, so an overflow faults.
                mprotect(block, _guard, PROT_NONE);
                return static_cast<char*>(block) + _guard;
            }

            void GiveBack(void* stack)
            {
                if (stack == nullptr)
                    return;
                std::lock_guard<std::mutex> lock(_mutex);
                _free.push_back(stack);
            }

        private:
            StackPool()
            {
                const long page = sysconf(_SC_PAGESIZE);
                _guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
                // The size std::thread's threads get (set from the stack limit at start-up).
                _bytes = FALLBACK_STACK_BYTES;
                pthread_attr_t defaults;
                if (pthread_getattr_default_np(&defaults) == 0)
                {
                    std::size_t bytes = 0;
                    if (pthread_attr_getstacksize(&defaults, &bytes) == 0 && bytes >= static_cast<std::size_t>(PTHREAD_STACK_MIN))
                        _bytes = bytes;
                    pthread_attr_destroy(&defaults);
                }
                _bytes = (_bytes + _guard - 1) / _guard * _guard;
            }

            std::mutex _mutex;
            std::vector<void*> _free;
            std::size_t _bytes = 0;
            std::size_t _guard = 0;
        };
    }

    struct ThreadGroup::Shared
    {
        struct Slot
        {
            Shared* owner = nullptr;
            std::size_t index = 0;
            pthread_t handle{};
            void* stack = nullptr;
            bool made = false;
            bool joined = false;
            std::string error;
        };

        Body body;
        std::vector<Slot> slots;

        static void* Entry(void* argument)
        {
            Slot& slot = *static_cast<Slot*>(argument);
            Shared& shared = *slot.owner;
            shared.body(slot.index);
            return nullptr;
        }

        void MakeAll()
        {
            for (Slot& slot : slots)
                Make(slot);
        }

        static void* MakerEntry(void* argument)
        {
            static_cast<Shared*>(argument)->MakeAll();
            return nullptr;
        }

        static bool Make(Slot& slot)
        {
            const int result = CreateOnPoolStack(slot.handle, slot.stack, Entry, &slot);
            if (result != 0)
            {
                slot.error = std::system_error(result, std::generic_category()).what();
                return false;
            }
            slot.made = true;
            return true;
        }

        // 0 or the error of pthread_create; stack receives the pool's stack (or null) to give back.
        static int CreateOnPoolStack(pthread_t& handle, void*& stack, void* (*entry)(void*), void* argument)
        {
            StackPool& pool = StackPool::Get();
            stack = pool.Take();
            pthread_attr_t attributes;
            int result = pthread_attr_init(&attributes);
            if (result == 0 && stack != nullptr)
                result = pthread_attr_setstack(&attributes, stack, pool.Bytes());
            if (result == 0)
                result = pthread_create(&handle, &attributes, entry, argument);
            pthread_attr_destroy(&attributes);
            if (result != 0)
            {
                pool.GiveBack(stack);
                stack = nullptr;
            }
            return result;
        }

        pthread_t maker{};
        void* makerStack = nullptr;
        bool makerRunning = false;
    };

    ThreadGroup::ThreadGroup() = default;

    ThreadGroup::~ThreadGroup()
    {
        std::string error;
        if (_shared != nullptr && !_shared->slots.empty())
            Join(_shared->slots.size() - 1, error);
    }

    void ThreadGroup::Start(std::size_t count, Body body)
    {
        if (_shared != nullptr)
            return; // once per group
        _shared = std::make_unique<Shared>();
        _shared->body = std::move(body);
        _shared->slots.resize(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            _shared->slots[i].owner = _shared.get();
            _shared->slots[i].index = i;
        }
        if (count == 0)
            return;
        // A worker that made the others would run its body with them queued on its own core; a
        // helper that ends once they exist lets the first ones spread at once.
        _shared->makerRunning =
            Shared::CreateOnPoolStack(_shared->maker, _shared->makerStack, Shared::MakerEntry, _shared.get()) == 0;
        if (!_shared->makerRunning)
            _shared->MakeAll();
    }

    std::size_t ThreadGroup::Size() const
    {
        return _shared != nullptr ? _shared->slots.size() : 0;
    }

    bool ThreadGroup::Join(std::size_t i, std::string& error)
    {
        if (i >= Size())
        {
            error = "no such thread";
            return false;
        }
        if (_shared->makerRunning)
        {
            pthread_join(_shared->maker, nullptr);
            StackPool::Get().GiveBack(_shared->makerStack);
            _shared->makerStack = nullptr;
            _shared->makerRunning = false;
        }
        for (; _joined <= i; ++_joined)
        {
            Shared::Slot& slot = _shared->slots[_joined];
            if (slot.made && !slot.joined)
            {
                pthread_join(slot.handle, nullptr);
                StackPool::Get().GiveBack(slot.stack);
                slot.stack = nullptr;
                slot.joined = true;
            }
        }
        const Shared::Slot& slot = _shared->slots[i];
        error = slot.error;
        return slot.made;
    }

    bool UsePrivateDescriptorTable(std::string& error)
    {
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer models one descriptor table per process: the same number open for
        // different files on two threads would read to it as a race.
        error = "not under ThreadSanitizer";
        return false;
#else
        if (unshare(CLONE_FILES) == 0)
            return true;
        error = std::generic_category().message(errno);
        return false;
#endif
    }
}
