/*
 * Drives a World through HeadlessCore and checks that its entities, components, signatures and
 * system sets stay in step. WorldTest adds a logging system to the world's own manager, and the
 * tests compare its log and set with what the world reports. The later tests change an EntitySet
 * while it is being walked, first by destroying entities during a system's pass, then on a bare
 * set. Each fixture has a new core whose first entity gets id 1, and expected values such as
 * "added:1" depend on that. Id 0 stands for no entity.
 */
#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "Managers/GameSceneManager/GameHierachySystem.h"
#include "Scripting/ScriptingCSharpSystem.h"
#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using TestSupport::AssertionWatch;

namespace
{
    // Added to a world's system manager to watch what the world tells its systems.
    class Watcher : public System
    {
    public:
        // Kept per instance, so a new fixture starts with an empty log.
        std::vector<std::string> log;
        void Init() override {}
        void Update() override { log.push_back("update"); }
        void Render() override { log.push_back("render"); }
        void OnEntityAdded(Entity e) override { log.push_back("added:" + std::to_string(e)); }
        void OnEntityRemoved(Entity e) override { log.push_back("removed:" + std::to_string(e)); }
    };

    class WorldTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The watcher is registered, given its signature and marked initialised before a test
            // creates an entity, since a signature change asserts on an uninitialised system.
            // Passing true also puts it on the render list.
            watcher = world().GetSystemManager().RegisterSystem<Watcher>(true);
            world().GetSystemManager().SetSignature<Watcher>(MakeSignature({COMPONENT_TRANSFORM}));
            watcher->isInitalised = true;
        }
        World& world() { return ecs.WorldAt(0); }
        // Null once the info has been removed or the entity destroyed, so tests that do either
        // must not dereference the result.
        cEntityInfo* Info(Entity e) { return world().GetComponentManager().GetComponent<cEntityInfo>(e); }

        TestSupport::HeadlessCore ecs;
        std::shared_ptr<Watcher> watcher;
    };
}

TEST_F(WorldTest, NewEntityHasExactlyItsInfoAndHierarchy)
{
    EXPECT_EQ(world().GetEntityCount(), 0u);
    const Entity player = world().CreateEntity("Player", false);
    // Creation itself attaches these two components. There is no transform yet, so the watcher
    // hears nothing at this point.
    EXPECT_EQ(world().GetSignature(player), MakeSignature({COMPONENT_ENTITYINFO, COMPONENT_HEIRACHY}));
    ASSERT_NE(Info(player), nullptr);
    EXPECT_EQ(Info(player)->entityName, "Player");
    EXPECT_EQ(Info(player)->entityID, static_cast<std::int32_t>(player));
    // The second argument of CreateEntity ends up in the hierarchy component as suppressRebuild.
    EXPECT_FALSE(world().GetComponentManager().GetComponent<cHeirachy>(player)->suppressRebuild);
    EXPECT_TRUE(world().GetComponentManager().GetComponent<cHeirachy>(world().CreateEntity("Q", true))->suppressRebuild);

    SystemManager& systems = world().GetSystemManager();
    // Creation alone brings the entity into systems whose signature it already meets. The
    // scripting system asks for no component, while physics needs three that are missing here.
    EXPECT_EQ(systems.GetSystem<GameHierachySystem>()->entities.count(player), 1u);
    EXPECT_EQ(systems.GetSystem<ScriptingCSharpSystem>()->entities.count(player), 1u);
    EXPECT_EQ(systems.GetSystem<PhysicsSystem>()->entities.count(player), 0u);
}

TEST_F(WorldTest, EverySignatureChangeIsToldEvenWhenTheBitStood)
{
    const Entity e = world().CreateEntity("E", false);
    world().AddComponent(e, COMPONENT_TRANSFORM);
    // Kept to show by address that a repeated addition does not replace the component, which would
    // leave such pointers dangling.
    cTransform* first = world().GetComponentManager().GetComponent<cTransform>(e);
    world().AddComponent(e, COMPONENT_TRANSFORM);
    EXPECT_EQ(world().GetComponentManager().GetComponent<cTransform>(e), first) << "the existing one stays";
    // The watcher does not ask for a sprite, but the entity still has its transform and so matches
    // again.
    world().AddComponent(e, COMPONENT_SPRITE);
    world().RemoveComponent(e, COMPONENT_TRANSFORM);
    // Three additions come from the transform, its repetition and the sprite; the removal comes
    // from losing the transform.
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"added:1", "added:1", "added:1", "removed:1"}));
    EXPECT_EQ(watcher->entities.count(e), 0u);

    // Ids that name no type change nothing, not even the signature.
    const Signature before = world().GetSignature(e);
    for (COMPONENTID none : {COMPONENT_NONE, COMPONENT_UNUSED_41, COMPONENT_UNUSED_42})
        world().AddComponent(e, none);
    EXPECT_EQ(world().GetSignature(e), before);
}

TEST_F(WorldTest, PhysicsBodyJoinsAndLeavesThePhysicsSystem)
{
    const Entity body = world().CreateEntity("Body", false);
    // The components arrive one at a time, and the body joins physics when the third completes the
    // signature.
    for (COMPONENTID id : {COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER})
        world().AddComponent(body, id);
    auto physics = world().GetSystemManager().GetSystem<PhysicsSystem>();
    EXPECT_EQ(physics->entities.count(body), 1u);
    // One missing bit is enough to leave the system, although transform and collider stay.
    world().RemoveComponent(body, COMPONENT_RIGIDBODY);
    EXPECT_EQ(physics->entities.count(body), 0u);
    EXPECT_EQ(world().GetComponentManager().GetComponent<cRigidBody>(body), nullptr);

    // The typed addition sets the bit and tells the systems too.
    world().AddComponent<cRigidBody>(body, std::make_unique<cRigidBody>());
    // Transform and collider were still there, so the rigid body alone completes the signature
    // again.
    EXPECT_EQ(physics->entities.count(body), 1u);
    EXPECT_TRUE(world().GetSignature(body).test(COMPONENT_RIGIDBODY));
}

TEST_F(WorldTest, InsertedEntityInfoKeepsTheReceiversId)
{
    const Entity source = world().CreateEntity("Source", false);
    Info(source)->entityTags.currentTag = "Enemy";
    const Entity receiver = world().CreateEntity("Receiver", false);
    // The receiver already has an info from its creation, and this overwrites its contents. Name
    // and tag come from the source, but entityID stays 2; copying it would make two entities claim
    // id 1.
    world().InsertComponent(receiver, *Info(source), COMPONENT_ENTITYINFO);
    EXPECT_EQ(Info(receiver)->entityName, "Source");
    EXPECT_EQ(Info(receiver)->entityTags.currentTag, "Enemy");
    EXPECT_EQ(Info(receiver)->entityID, static_cast<std::int32_t>(receiver));

    // A component of another class is refused, and the signature does not claim it.
    AssertionWatch watch;
    world().InsertComponent(receiver, *Info(source), COMPONENT_TRANSFORM);
    // The refusal is reported once and leaves neither a signature bit nor a stored component, so
    // systems never see a transform that is not there.
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_FALSE(world().GetSignature(receiver).test(COMPONENT_TRANSFORM));
    EXPECT_EQ(world().GetComponentById(receiver, COMPONENT_TRANSFORM), nullptr);
}

TEST_F(WorldTest, DestroyingEntities)
{
    const Entity a = world().CreateEntity("A", false);
    world().AddComponent(a, COMPONENT_TRANSFORM);
    // Drops the "added:1" from the transform, so the log below holds what destruction alone
    // causes.
    watcher->log.clear();
    // The result tells whether anything was destroyed: true here, false on the repeated call,
    // which also sends no second removal.
    EXPECT_TRUE(world().DestroyEntity(a, true));
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"removed:1"}));
    EXPECT_FALSE(world().DestroyEntity(a, true)) << "the second call changes nothing";
    EXPECT_EQ(watcher->log.size(), 1u);
    EXPECT_EQ(world().GetComponentById(a, COMPONENT_TRANSFORM), nullptr);
    EXPECT_EQ(Info(a), nullptr);

    for (int i = 0; i < 5; ++i)
        world().CreateEntity("Many", false);
    world().DestroyAllEntities();
    EXPECT_TRUE(world().GetLivingEntities().empty());
    // The next entity gets id 1 again, so an id kept from before DestroyAllEntities can name a
    // different entity afterwards.
    EXPECT_EQ(world().CreateEntity("Again", false), 1u);
}

TEST_F(WorldTest, AtMostThreeThousandEntities)
{
    for (int i = 0; i < 3000; ++i)
        world().CreateEntity("E", true);
    AssertionWatch watch;
    // With 2999 living entities the check 3000 < ENTITYCOUNT still passes, and with 3000 the check
    // 3001 < ENTITYCOUNT fails. The refused call returns 0 and leaves the count and the names
    // untouched.
    EXPECT_EQ(world().CreateEntity("One too many", true), 0u);
    EXPECT_EQ(watch.LastCondition(), "_activeEntityCount + 1 < ENTITYCOUNT && \"Too many entities created\"");
    EXPECT_EQ(world().GetEntityCount(), 3000u);
    EXPECT_EQ(world().FindEntityByName("One too many"), 0u);
}

TEST_F(WorldTest, LookUpsByName)
{
    world().CreateEntity("Other", false);
    const Entity first = world().CreateEntity("Twin", false);
    world().CreateEntity("Twin", false);
    // The twins have ids 2 and 3, and the lower one is found. The comparison is case-sensitive,
    // and a name without a match gives 0.
    EXPECT_EQ(world().FindEntityByName("Twin"), first);
    EXPECT_EQ(world().FindEntityByName("twin"), 0u);

    const Entity instance = world().CreateEntity("Instance", false);
    Info(instance)->prefabName = "Torch";
    const Entity detached = world().CreateEntity("Detached", false);
    Info(detached)->prefabName = "Torch";
    // The prefab name alone is not enough: with usingPrefab off, the entity no longer counts as an
    // instance.
    Info(detached)->usingPrefab = false;
    std::set<Entity> found;
    world().FindPrefabInstances("Torch", found);
    EXPECT_EQ(found, (std::set<Entity>{instance}));

    // A living entity whose info was removed is passed over.
    world().RemoveComponent(first, COMPONENT_ENTITYINFO);
    // The search goes on to the second twin, id 3, rather than stopping at the entity without an
    // info.
    EXPECT_EQ(world().FindEntityByName("Twin"), first + 1);
}

TEST_F(WorldTest, FlagsGateUpdateAndRender)
{
    // With these flags the core's Render reaches the watcher and its Update does not.
    ecs.core.SetWorldFlags(0, true, false, true);
    ecs.core.Update();
    ecs.core.Render();
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"render"}));

    watcher->log.clear();
    ecs.core.SetWorldFlags(0, false, true, false);
    // The flags are all turned over. A paused system still gets its Update call below, so paused
    // does not by itself hold back the pass; a system has to read it.
    EXPECT_TRUE(watcher->paused) << "the pause reaches every system at once";
    ecs.core.Update();
    ecs.core.Render();
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"update"}));
}

namespace
{
    // A system whose pass calls an action for each entity it visits, as a script would.
    class PassSystem : public System
    {
    public:
        // Runs inside the loop of Update, so whatever it destroys leaves the very set being
        // walked.
        std::function<void(Entity)> visit;
        std::vector<Entity> visited;
        void Init() override {}
        void Update() override
        {
            // The id is copied, so it stays usable after its entity is gone. It is recorded before
            // the action, and an entity that destroys itself still counts as visited.
            for (Entity e : entities)
            {
                visited.push_back(e);
                visit(e);
            }
        }
        void Render() override {}
        void OnEntityAdded(Entity) override {}
        void OnEntityRemoved(Entity) override {}
    };
}

TEST_F(WorldTest, APassStaysCorrectWhenItsEntitiesAreDestroyedDuringIt)
{
    struct Case
    {
        const char* name;
        std::vector<Entity> destroyVisited; // destroyed when visited
        std::vector<Entity> destroyNext;    // visiting one destroys the one after it
        std::vector<Entity> expected;
    };
    // In the third case visiting 4 destroys 4 and then 5, so 4 is in the list and 5 is not. In the
    // last case visiting 7 destroys 8 before its turn, so the entry that would destroy 8 on its
    // own visit never takes effect.
    const Case cases[] = {
        {"the visited one", {3, 6}, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"the next one", {}, {2}, {1, 2, 4, 5, 6, 7, 8}},
        {"the visited one and then the next", {4}, {4}, {1, 2, 3, 4, 6, 7, 8}},
        {"the last one", {8}, {7}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A separate core for each case starts the ids at 1 again, which lets the lists above name
        // them directly.
        TestSupport::HeadlessCore local;
        World& w = local.WorldAt(0);
        std::shared_ptr<PassSystem> pass = w.GetSystemManager().RegisterSystem<PassSystem>(false);
        // Each new entity has an info, so the pass holds all eight.
        w.GetSystemManager().SetSignature<PassSystem>(MakeSignature({COMPONENT_ENTITYINFO}));
        pass->isInitalised = true;
        for (int i = 0; i < 8; ++i)
            w.CreateEntity("E" + std::to_string(i), false);
        // The hierarchy system erases a leaving entity from its own set before the manager does.
        const auto hierarchy = w.GetSystemManager().GetSystem<GameHierachySystem>();
        ASSERT_EQ(hierarchy->entities.size(), 8u);

        pass->visit = [&](Entity e) {
            const bool destroyNext = std::find(c.destroyNext.begin(), c.destroyNext.end(), e) != c.destroyNext.end();
            if (std::find(c.destroyVisited.begin(), c.destroyVisited.end(), e) != c.destroyVisited.end())
                w.DestroyEntity(e, false);
            if (destroyNext)
            {
                // Searches by value, so it finds the next member even when e itself was erased
                // just before. The last member has no next one, hence the check for the end.
                const auto next = pass->entities.upper_bound(e);
                if (next != pass->entities.end())
                    w.DestroyEntity(*next, false);
            }
        };
        // Called directly rather than through the core, so visited holds exactly one walk.
        pass->Update();
        EXPECT_EQ(pass->visited, c.expected);
        // Both sets must equal the living entities: one that kept a destroyed id, or lost a living
        // one, would show here.
        for (const EntitySet* set : {&pass->entities, &hierarchy->entities})
        {
            const std::vector<Entity> members(set->begin(), set->end());
            const auto& living = w.GetEntityManager().LivingEntities();
            EXPECT_EQ(members, std::vector<Entity>(living.begin(), living.end()));
        }
    }
}

TEST(EntitySet, AscendingMembersWithSetLookUpsAndIteratorsThatSurviveChanges)
{
    EntitySet set;
    // Out of order and with 9 twice: the set sorts the ids and keeps one 9, which leaves four
    // members.
    for (Entity e : {5u, 1u, 9u, 3u, 9u})
        set.insert(e);
    EXPECT_EQ(std::vector<Entity>(set.begin(), set.end()), (std::vector<Entity>{1, 3, 5, 9}));
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(set.count(3), 1u);
    EXPECT_EQ(set.count(4), 0u);
    // An id far above any member is simply absent.
    EXPECT_EQ(set.count(4000000000u), 0u);
    EXPECT_EQ(set.find(4), set.end());
    EXPECT_EQ(*set.find(5), 5u);
    // lower_bound gives the first member not below the value, upper_bound the first one above it.
    // They differ when the value is a member: for 5 they give 5 and 9.
    EXPECT_EQ(*set.lower_bound(4), 5u);
    EXPECT_EQ(*set.lower_bound(5), 5u);
    EXPECT_EQ(*set.upper_bound(5), 9u);
    EXPECT_EQ(set.upper_bound(9), set.end());
    EXPECT_EQ(*set.rbegin(), 9u);
    EXPECT_EQ(set.erase(4), 0u) << "erasing an absent id does nothing";

    // Changes at or before the iterator's place: the next step goes above the entity last visited.
    auto it = set.find(3);
    set.erase(3);
    EXPECT_EQ(*++it, 5u);
    set.insert(2);
    set.insert(4);
    EXPECT_EQ(*++it, 9u) << "from 5, past nothing but what is above it";
    auto back = set.find(9);
    // Stepping back works by value too: below 9 comes 5, although 2 and 4 have joined since.
    EXPECT_EQ(*--back, 5u);
    set.erase(9);
    // From 5 there is nothing higher once 9 is gone, so the step lands on the end.
    EXPECT_EQ(++back, set.end()) << "the end stays the end as the set shrinks";
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
}

// ForEach steps as a range-for does when the pass changes the set: erasing or inserting at or
// before the visited member goes on above it, changes above it are seen.
TEST(EntitySet, ForEachStepsAsTheIteratorsDoWhileThePassChangesTheSet)
{
    struct Case
    {
        const char* name;
        Entity at;                  // the change is made while this member is visited
        std::vector<Entity> erase;
        std::vector<Entity> insert;
        std::vector<Entity> expected;
    };
    // Inserting 6 and 12 while on 3 puts both ahead of the walk, so they are visited in their
    // places. Inserting 2 and 4 while on 7 puts them behind it, so they are not.
    const Case cases[] = {
        {"erase the visited one", 5, {5}, {}, {1, 3, 5, 7, 9}},
        {"erase the next one", 3, {5}, {}, {1, 3, 7, 9}},
        {"erase below and insert below", 7, {1, 3}, {2, 4}, {1, 3, 5, 7, 9}},
        {"insert above", 3, {}, {6, 12}, {1, 3, 5, 6, 7, 9, 12}},
        {"erase the last while on it", 9, {9}, {}, {1, 3, 5, 7, 9}},
        {"erase everything", 1, {1, 3, 5, 7, 9}, {}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Runs the same change on a fresh set with either kind of loop, so a difference in the
        // result can come only from the stepping.
        const auto walk = [&c](bool forEach) {
            EntitySet set;
            for (Entity e : {1u, 3u, 5u, 7u, 9u})
                set.insert(e);
            std::vector<Entity> seen;
            const auto visit = [&](Entity e) {
                // Recorded before the change, so a member that erases itself is still listed;
                // "erase everything" therefore gives {1}.
                seen.push_back(e);
                if (e != c.at)
                    return;
                for (Entity gone : c.erase)
                    set.erase(gone);
                for (Entity added : c.insert)
                    set.insert(added);
            };
            if (forEach)
                set.ForEach(visit);
            else
                for (const Entity e : set)
                    visit(e);
            return seen;
        };
        // Both kinds of loop are held to the same list, so code can switch between them without
        // changing which entities it visits.
        EXPECT_EQ(walk(false), c.expected);
        EXPECT_EQ(walk(true), c.expected);
    }
}
