// Worker thread groups on kept stacks, and a thread's own descriptor table: every body runs once
// on its own thread with a stack as deep as std::thread's, joins come in order, and a private
// table sees the descriptors open before it while what it opens stays its own.

#include "Platform/Threads.h"
#include "Support/Descriptors.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Touches bytes of stack, so a stack smaller than asked faults.
    int TouchStack(std::size_t bytes)
    {
        volatile char block[64 * 1024];
        std::memset(const_cast<char*>(block), 1, sizeof block);
        int sum = block[bytes % sizeof block];
        if (bytes > sizeof block)
            sum += TouchStack(bytes - sizeof block);
        return sum;
    }
}

TEST(ThreadGroup, RunsEveryBodyOnceOnItsOwnThreadWithStdThreadsStackDepth)
{
    for (std::size_t count : {0u, 1u, 2u, 11u})
    {
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::thread::id> ids(count);
        {
            Platform::ThreadGroup group;
            group.Start(count, [&](std::size_t i) {
                ids[i] = std::this_thread::get_id();
                TouchStack(std::size_t{1} << 20);
                runs[i].fetch_add(1);
            });
            EXPECT_EQ(group.Size(), count);
            for (std::size_t i = 0; i < count; ++i)
            {
                std::string error;
                EXPECT_TRUE(group.Join(i, error)) << error;
            }
            std::string error;
            EXPECT_FALSE(group.Join(count, error)) << "no such thread";
        }
        std::set<std::thread::id> distinct(ids.begin(), ids.end());
        EXPECT_EQ(distinct.size(), count);
        EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << count << " threads, thread " << i;
    }
}

TEST(ThreadGroup, JoiningALaterThreadOrEndingTheGroupJoinsTheEarlierOnes)
{
    std::atomic<int> ended{0};
    {
        Platform::ThreadGroup group;
        group.Start(4, [&](std::size_t) { ended.fetch_add(1); });
        std::string error;
        ASSERT_TRUE(group.Join(2, error));
        EXPECT_GE(ended.load(), 3);
        EXPECT_TRUE(group.Join(0, error)) << "an earlier thread reads as joined";
    }
    EXPECT_EQ(ended.load(), 4);
}

TEST(PrivateDescriptorTable, SeesEarlierDescriptorsAndKeepsItsOwnToItself)
{
    TestSupport::TempDir dir;
    const std::string path = dir.WriteFile("data.txt", "abc").string();
    int shared[2];
    ASSERT_EQ(pipe(shared), 0);
    const std::set<int> before = TestSupport::OpenDescriptors();

    std::string refusal;
    bool privateTable = false;
    int ownFd = -1;
    char readThroughShared = 0;
    std::thread worker([&] {
        privateTable = Platform::UsePrivateDescriptorTable(refusal);
        // Opened before the copy: still usable here, and the same pipe as the process's.
        readThroughShared = write(shared[1], "x", 1) == 1 ? 'w' : 0;
        ownFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Left open on purpose: the table is dropped when the thread ends.
    });
    worker.join();
    if (!privateTable)
        GTEST_SKIP() << "the system refuses a private descriptor table: " << refusal;

    EXPECT_EQ(readThroughShared, 'w');
    char got = 0;
    EXPECT_EQ(read(shared[0], &got, 1), 1);
    EXPECT_EQ(got, 'x');
    ASSERT_GE(ownFd, 0);
    EXPECT_EQ(TestSupport::OpenDescriptors(), before) << "the thread's own descriptor never reached the process's table";
    close(shared[0]);
    close(shared[1]);
}
