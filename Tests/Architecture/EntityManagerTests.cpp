/*
 * Pins down how EntityManager hands out, recycles and range-checks entity ids. The template
 * argument is a table size, and 0 is the answer of a failed creation, so a manager of size N holds
 * at most N - 1 living entities. The tests fill a manager, free ids and create again to see the
 * queue order, then check signatures and the saved-id map. Where assertions matter, an
 * AssertionWatch counts them and keeps the last condition text.
 */
#include "Architecture/ECS/EntityManager.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::AssertionWatch;

TEST(EntityManager, HandsOutIdsFromOneAndReusesFreedIdsFirstInFirstOut)
{
    EntityManager<3001> manager;
    for (Entity expected = 1; expected <= 5; ++expected)
        EXPECT_EQ(manager.CreateEntity(), expected);

    EXPECT_TRUE(manager.DestroyEntity(3));
    EXPECT_EQ(manager.CreateEntity(), 6u) << "a freed id queues behind every id not yet handed out";
    EXPECT_FALSE(manager.IsLiving(3));

    // Run the queue down to 3000: the freed id 3 comes back only after it.
    Entity last = 0;
    for (Entity id = 7; id <= 3000; ++id)
        last = manager.CreateEntity();
    EXPECT_EQ(last, 3000u);
    EXPECT_EQ(manager.CreateEntity(), 3u);
    // The freed 3 is living again, so all ids from 1 to 3000 are in use here.
    EXPECT_EQ(manager.GetActiveEntityCount(), 3000u);

    manager.DestroyEntity(10);
    manager.DestroyEntity(20);
    // Without the reset the next id would be 10, the first of the two just freed.
    manager.ResetFreeIds();
    EXPECT_EQ(manager.CreateEntity(), 1u) << "a fresh queue starts at 1 again";
}

TEST(EntityManager, StopsAtThreeThousandLivingEntities)
{
    EntityManager<3001> manager;
    Entity last = 0;
    for (int i = 0; i < 3000; ++i)
        last = manager.CreateEntity();
    EXPECT_EQ(last, 3000u);

    AssertionWatch watch;
    // With 3000 living, 3000 + 1 < 3001 is false, so the call asserts once, returns 0 and leaves
    // the count alone.
    EXPECT_EQ(manager.CreateEntity(), 0u);
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "_activeEntityCount + 1 < ENTITYCOUNT && \"Too many entities created\"");
    EXPECT_EQ(manager.GetActiveEntityCount(), 3000u);

    // Freeing one makes room for exactly one more.
    manager.DestroyEntity(42);
    EXPECT_EQ(manager.CreateEntity(), 42u);
}

TEST(EntityManager, DestroyingTwiceQueuesTheIdOnce)
{
    EntityManager<8> manager; // ids 1 to 7
    for (int i = 0; i < 7; ++i)
        manager.CreateEntity();
    EXPECT_TRUE(manager.DestroyEntity(4));
    EXPECT_FALSE(manager.DestroyEntity(4));
    EXPECT_EQ(manager.CreateEntity(), 4u);
    AssertionWatch watch;
    EXPECT_EQ(manager.CreateEntity(), 0u) << "4 was queued once, so the table is full again";
    EXPECT_EQ(watch.Fired(), 1u);
}

TEST(EntityManager, LivingSetIsAscendingAndSignaturesClearOnDestroy)
{
    EntityManager<3001> manager;
    for (int i = 0; i < 6; ++i)
        manager.CreateEntity();
    manager.DestroyEntity(2);
    manager.DestroyEntity(5);
    // Six ids are out, so 3000 - 6 = 2994 creations use up the fresh ones, and only the two
    // creations further down get 2 and 5.
    for (int i = 0; i < 2994; ++i) // reach 2 and 5 again, out of creation order
        manager.CreateEntity();
    const std::vector<Entity> firstFour(manager.LivingEntities().begin(), std::next(manager.LivingEntities().begin(), 4));
    EXPECT_EQ(firstFour, (std::vector<Entity>{1, 3, 4, 6}));
    manager.CreateEntity();
    manager.CreateEntity();
    const std::set<Entity> living = manager.GetLivingEntities();
    EXPECT_EQ(*living.begin(), 1u);
    EXPECT_EQ(*std::next(living.begin()), 2u);

    EXPECT_TRUE(manager.GetSignature(7).none()) << "a new entity's signature is empty";
    manager.SetSignature(7, Signature{0b110});
    EXPECT_EQ(manager.GetSignature(7), Signature{0b110});
    manager.DestroyEntity(7);
    // The id is dead but still within the table, so its signature can be read and must be empty.
    EXPECT_TRUE(manager.GetSignature(7).none());
}

TEST(EntityManager, OutOfRangeIdsAreReportedAgainstTheTableSize)
{
    // The prefab store's 256-entry manager must not accept ids its tables cannot hold.
    EntityManager<256> prefabs;
    struct Case
    {
        Entity entity;
        bool inRange;
    };
    for (const Case& c : {Case{255, true}, Case{256, false}, Case{3000, false}})
    {
        AssertionWatch watch;
        prefabs.SetSignature(c.entity, Signature{1});
        EXPECT_EQ(prefabs.GetSignature(c.entity), c.inRange ? Signature{1} : Signature{}) << c.entity;
        // No entity was created, so destroying 255 fails without an assertion. For 256 and 3000
        // the set, the get and the destroy assert once each, which gives the 3.
        EXPECT_FALSE(prefabs.DestroyEntity(c.entity));
        EXPECT_EQ(watch.Fired(), c.inRange ? 0u : 3u) << c.entity;
        if (!c.inRange)
        {
            EXPECT_EQ(watch.LastCondition(), "entity < ENTITYCOUNT && \"Entity is out of range.\"");
        }
    }
}

TEST(EntityManager, SavedIdMapKeepsEntriesOfEarlierLoads)
{
    EntityManager<3001> manager;
    EXPECT_TRUE(manager.SetSavedIdMapping(4, 1));
    EXPECT_TRUE(manager.SetSavedIdMapping(9, 2));
    // A later load writes only 9.
    EXPECT_TRUE(manager.SetSavedIdMapping(9, 7));
    EXPECT_EQ(manager.GetSavedIdMapping(4), 1u);
    EXPECT_EQ(manager.GetSavedIdMapping(9), 7u);
    EXPECT_EQ(manager.GetSavedIdMapping(5), 0u);
    EXPECT_FALSE(manager.SetSavedIdMapping(3001, 1));
    EXPECT_EQ(manager.GetSavedIdMapping(3001), 0u);
}
