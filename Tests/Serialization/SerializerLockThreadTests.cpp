/*
 * Tests the lock around the serializer's shared document, writer and current reader. In the first
 * test several threads hold it for a full round of filling and reading, and count each result that
 * is not their own. The second probes the mutex from another thread, while it is held and after
 * its release.
 */
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Loader workers, the loader thread and the main thread all run reset-fill-use sequences on
// the shared document, writer and current reader; under the lock none sees another's data.
TEST(SerializerLock, ConcurrentSequencesOnTheSharedObjectsStayApart)
{
    constexpr int THREADS = 6;
    constexpr int ROUNDS = 150;
    std::atomic<int> mismatches{0};
    TestSupport::AssertionWatch watch;

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        // t is copied because the loop goes on changing it. The counter is shared by reference,
        // which is sound as it is atomic and the threads are joined before it goes.
        threads.emplace_back([t, &mismatches] {
            for (int round = 0; round < ROUNDS; ++round)
            {
                // Unique for each thread and round, as ROUNDS is below 1000: thread 2 in round 5
                // uses 2005.
                const int id = t * 1000 + round;
                // Held to the end of the round, so it covers the document, the writer and the
                // reader together.
                auto lock = Serializer::LockShared();

                Serializer::ResetDocument();
                Serializer::ParseJson(*Serializer::GetDocument(), "{\"id\":" + std::to_string(id) + "}");
                // Invites a switch between filling and reading, where missing exclusion would
                // show.
                std::this_thread::yield();
                const rapidjson::Value& value = Serializer::GetValueByPath(*Serializer::GetDocument(), "/id");
                if (!value.IsInt() || value.GetInt() != id)
                    ++mismatches;

                Serializer::ResetWriter();
                Serializer::GetWriter()->StartObject(false).Key("id", false).Int(id).EndObject(false);
                std::this_thread::yield();
                if (Serializer::GetWriter()->GetString() != "{\"id\":" + std::to_string(id) + "}")
                    ++mismatches;

                Serializer::CurrentReader =
                    std::make_unique<JsonReader>(Serializer::ToText(*Serializer::GetDocument(), false).c_str());
                int back = -1;
                Serializer::CurrentReader->StartObject().Member("id").ReadInt(&back).EndObject();
                // Done while the lock is still held, since the pointer is shared as well.
                Serializer::CurrentReader.reset();
                if (back != id)
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(SerializerLock, OtherThreadsWaitWhileOneHoldsIt)
{
    auto lock = Serializer::LockShared();
    // Both start as true, so the expected false can only come from the thread. The probe needs
    // another thread because the holder itself may lock again.
    bool otherGotIt = true;
    bool otherHeld = true;
    std::thread other([&] {
        otherHeld = Serializer::SharedLockHeld();
        otherGotIt = Serializer::SharedMutex().try_lock();
        if (otherGotIt)
            Serializer::SharedMutex().unlock();
    });
    // The join makes the plain bools readable here without a data race.
    other.join();
    EXPECT_FALSE(otherHeld);
    EXPECT_FALSE(otherGotIt);
    lock.unlock();

    std::thread after([&] {
        otherGotIt = Serializer::SharedMutex().try_lock();
        if (otherGotIt)
            Serializer::SharedMutex().unlock();
    });
    after.join();
    EXPECT_TRUE(otherGotIt);
}
