/*
 * Makes awkward files for loader tests and runs work under a deadline on a detached thread.
 */
#include "Support/HostileFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace TestSupport
{
    void MakeFifo(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        // mkfifo fails on a path that already exists.
        std::filesystem::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }

    void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        { std::ofstream create(path, std::ios::binary); }
        std::filesystem::resize_file(path, bytes);
    }

    bool FinishesWithin(double seconds, std::function<void()> work)
    {
        // Shared with the thread, which still needs the promise if it ends after a timeout, when
        // this function has returned. Whatever work refers to must live that long too.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        std::thread([done, work = std::move(work)] {
            work();
            done->set_value();
        }).detach();
        return finished.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    }
}
