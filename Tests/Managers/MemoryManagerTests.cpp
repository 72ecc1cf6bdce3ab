/*
 * Checks a manager that places named objects one behind the other in a single linear pool and
 * records them in creation order. Objects that need a destructor are ended by hand, then CleanUp
 * empties the pool, and both must happen before the manager itself is destroyed. An AssertionWatch
 * counts the asserts fired during its life, so the tests can demand silence as well as a given
 * complaint. Asserts that are expected also write to stderr, which QuietAsserts swallows.
 */
#include "Managers/MemoryManager/MemoryManager.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
    // The condition as the assert turns it into text, so it has to match the asserting line
    // character for character.
    const char* const CLEANUP_MISSING = "_linearMemoryPool == nullptr && \"Did not call clean up for Memory Manager!\"";

    // Discards what is written to stderr during its scope. Google Test allows one stderr capture
    // at a time, so two of these must not overlap.
    struct QuietAsserts
    {
        QuietAsserts() { testing::internal::CaptureStderr(); }
        ~QuietAsserts() { testing::internal::GetCapturedStderr(); }
    };

    // Shared by the three service types and by all tests here, so a test that counts constructions
    // sets it to 0 first.
    int g_constructed = 0;

    struct SmallService
    {
        SmallService() { ++g_constructed; }
        int value = 7;
        char tag = 'x';
    };

    struct WideService
    {
        WideService() { ++g_constructed; }
        std::string name = "wide";
        double figures[5] = {1, 2, 3, 4, 5};
    };

    // Four times the 1024-byte pool it is requested from.
    struct HugeService
    {
        HugeService() { ++g_constructed; }
        unsigned char bytes[4096];
    };

    std::uintptr_t Address(const void* p)
    {
        return reinterpret_cast<std::uintptr_t>(p);
    }
}

TEST(MemoryManager, CreatesNamedObjectsInThePoolInOrder)
{
    g_constructed = 0;
    TestSupport::AssertionWatch watch;
    MemoryManager manager(1 << 16);
    MemoryManagement::LinearAllocator& pool = manager.GetLinearAllocator();

    SmallService* small = manager.CreateNamed<SmallService>("Small Manager");
    WideService* wide = manager.CreateNamed<WideService>("Wide Manager");
    // A creator that constructs in place itself, then records the object.
    void* memory = pool.Allocate(sizeof(SmallService), 8);
    auto* direct = new (memory) SmallService();
    // Adds only the entry. The memory was already counted by Allocate, so the number of
    // allocations below is 3 and not 4.
    manager.RecordAllocation(direct, "Direct Manager");

    ASSERT_NE(small, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(g_constructed, 3);
    EXPECT_EQ(small->value, 7);
    EXPECT_EQ(wide->name, "wide");
    for (const void* object : {static_cast<const void*>(small), static_cast<const void*>(wide), static_cast<const void*>(memory)})
    {
        EXPECT_TRUE(pool.IsOwnerOfPointer(object));
        EXPECT_EQ(Address(object) % 8, 0u);
    }

    const std::vector<ManagerEntry>& entries = manager.GetManagers();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].object, small);
    EXPECT_EQ(entries[0].name, "Small Manager");
    EXPECT_EQ(entries[1].object, wide);
    EXPECT_EQ(entries[1].name, "Wide Manager");
    EXPECT_EQ(entries[2].object, direct);
    EXPECT_EQ(entries[2].name, "Direct Manager");

    // Consecutive objects; used memory is their sizes plus the padding between them.
    EXPECT_EQ(Address(small), Address(pool.GetStart()) + (8 - Address(pool.GetStart()) % 8) % 8);
    // Rounds the end of small up to the next multiple of 8. With small at 4096 and a size of 8,
    // (4096 + 8 + 7) / 8 * 8 gives 4104.
    EXPECT_EQ(Address(wide), (Address(small) + sizeof(SmallService) + 7) / 8 * 8);
    // Measured from the pool's start to the end of the last object, so padding before the first
    // object counts as used too.
    EXPECT_EQ(pool.GetUsedMemory(), Address(direct) + sizeof(SmallService) - Address(pool.GetStart()));
    EXPECT_EQ(pool.GetNumAllocations(), 3u);

    // Owners end their objects in place before the clean-up.
    small->~SmallService();
    wide->~WideService();
    direct->~SmallService();
    manager.CleanUp();
    EXPECT_EQ(pool.GetUsedMemory(), 0u);
    EXPECT_EQ(pool.GetNumAllocations(), 0u);
    // The manager's destructor has not run yet; the next test covers its silence.
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(MemoryManager, CleanUpThenDestructionIsSilent)
{
    TestSupport::AssertionWatch watch;
    {
        // The inner scope destroys the manager while watch still counts.
        MemoryManager manager(4096);
        manager.CreateNamed<SmallService>("Small Manager");
        manager.CleanUp();
    }
    EXPECT_EQ(watch.Fired(), 0u);
}

// Without CleanUp the destructor reports it, and the allocator reports the allocations it still
// counts. The pool itself is still released (the leak checker of the sanitizer build sees to that).
TEST(MemoryManager, DestructionWithoutCleanUpAsserts)
{
    QuietAsserts quiet;
    {
        TestSupport::AssertionWatch watch;
        {
            MemoryManager manager(4096);
            manager.CreateNamed<SmallService>("Small Manager");
        }
        // The manager's assert comes first and the allocator's second, which is why the last
        // condition seen is the allocator's.
        EXPECT_EQ(watch.Fired(), 2u);
        EXPECT_EQ(watch.LastCondition(),
                  "_usedMemory == 0 && _allocCount == 0 && \"You did not free some memory of the custom allocator!\"");
    }
    {
        TestSupport::AssertionWatch watch;
        {
            // With no object created the allocator has nothing to report, and only the missing
            // clean-up is left.
            MemoryManager manager(4096);
        }
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_EQ(watch.LastCondition(), CLEANUP_MISSING);
        EXPECT_EQ(watch.LastFile(), "EngineSource/src/Managers/MemoryManager/MemoryManager.cpp");
    }
}

TEST(MemoryManager, ExhaustedPoolGivesNullAndRecordsNothing)
{
    QuietAsserts quiet;
    MemoryManager manager(1024);
    ASSERT_NE(manager.CreateNamed<SmallService>("Small Manager"), nullptr);
    const std::uint64_t used = manager.GetLinearAllocator().GetUsedMemory();

    g_constructed = 0;
    // Started after the successful creation, so the one assert counted belongs to the failing one.
    TestSupport::AssertionWatch watch;
    EXPECT_EQ(manager.CreateNamed<HugeService>("Huge Manager"), nullptr);
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "0 && \"Linear allocator has overrun buffer!\"");
    // The constructor must not run when the pool returned no memory, as it would write through
    // null.
    EXPECT_EQ(g_constructed, 0);
    EXPECT_EQ(manager.GetManagers().size(), 1u);
    EXPECT_EQ(manager.GetLinearAllocator().GetUsedMemory(), used);
    manager.CleanUp();
}

TEST(MemoryManager, GlobalInstance)
{
    // The manager set below is a local object, so the previous instance has to be back before the
    // test ends, or the global pointer would dangle.
    MemoryManager* previous = MemoryManager::Get();
    MemoryManager manager(64);
    MemoryManager::SetInstance(&manager);
    EXPECT_EQ(MemoryManager::Get(), &manager);
    MemoryManager::SetInstance(previous);
    manager.CleanUp();
}
