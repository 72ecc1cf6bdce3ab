/*
 * Checks the Core's worlds, entities, events and published packets on a headless instance. All
 * tests but the last build their own HeadlessCore, act through Core calls, and compare the result
 * with both the Core's answers and the raw bytes in the hub, read by offset. An AssertionWatch
 * records failed engine assertions, so the error paths can run on and be checked by their
 * condition text. The event handlers report through file-level or static variables, which a test
 * resets before the part it measures.
 */
#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using TestSupport::AssertionWatch;
using TestSupport::HeadlessCore;

namespace
{
    // The names packet is an 8-byte world count followed by fixed slots of ECS_NAMELENGTH bytes.
    // With 20-byte slots, world 2 starts at 8 + 20 * 2 = 48. A failed lookup gives an empty
    // string, and the forced terminator keeps a full slot from being read past its end.
    std::string WorldNameInPacket(HeadlessCore& ecs, std::uint64_t index)
    {
        char name[ECS_NAMELENGTH] = {};
        void* block = nullptr;
        if (ecs.hub.ModifyData(block, 8 + ECS_NAMELENGTH * index, Hdl_WORLD_NAMES))
            std::memcpy(name, block, sizeof name);
        name[ECS_NAMELENGTH - 1] = '\0';
        return name;
    }

    // Names in index order, so one comparison shows both which worlds are left and where they have
    // moved.
    std::vector<std::string> WorldNames(Core& core)
    {
        std::vector<std::string> names;
        for (std::uint64_t i = 0; i < core.GetActiveWorldCount(); ++i)
            names.push_back(core.GetWorld(i)->GetName());
        return names;
    }
}

TEST(Core, InitCreatesWorldZeroAndPublishesTheWorldList)
{
    HeadlessCore ecs;
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 1u);
    EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 0u);
    // This packet holds the number of worlds at offset 0 and then 8 bytes of entity count for each
    // world: 16 bytes for one world, with world 0's count at offset 8.
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 0), 1u);
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 8), 0u);
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_WORLD_ENTITYCOUNTS), 16u);
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_NAMES, 0), 1u);
    EXPECT_EQ(WorldNameInPacket(ecs, 0), "Default World0");
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_WORLD_NAMES), 28u);
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_EDITOR_WORLD, 0), 0u);
    EXPECT_EQ(ecs.hub.GetEntry(Hdl_EDITOR_WORLD).writerTag, 2u);
    EXPECT_EQ(ecs.hub.GetEntry(Hdl_WORLD_NAMES).writerTag, 1u);

    // The entity count entry follows creation and destruction in the world.
    const Entity a = ecs.core.CreateEntity("A", false);
    ecs.core.CreateEntity("B", false);
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 8), 2u);
    EXPECT_TRUE(ecs.core.DestroyEntity(a, false));
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 8), 1u);
    ecs.core.DestroyAllEntities();
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 8), 0u);
    // Destroying all entities also restarts the numbering: A and B had used 1 and 2, yet C gets 1.
    EXPECT_EQ(ecs.core.CreateEntity("C", false), 1u);

    AssertionWatch watch;
    // The second Init fails its assertion but still runs to the end, which takes the world count
    // from 1 to 2.
    ecs.core.Init();
    EXPECT_EQ(watch.LastCondition(), "_activeWorlds == 0 && \"Core has already been Initalised!\"");
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u) << "a further world is created";
}

TEST(Core, AtMostThreeWorldsNamedByTheirIndex)
{
    HeadlessCore ecs;
    EXPECT_EQ(ecs.core.CreateWorld(), 1u);
    EXPECT_EQ(ecs.core.CreateWorld(), 2u);
    EXPECT_EQ(WorldNames(ecs.core), (std::vector<std::string>{"Default World0", "Default World1", "Default World2"}));
    EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 0u) << "creation makes the new world current only meanwhile";

    AssertionWatch watch;
    // The refused creation returns NO_WORLD and must leave the count, the packet and the existing
    // names as they were.
    EXPECT_EQ(ecs.core.CreateWorld(), Core::NO_WORLD);
    EXPECT_EQ(watch.LastCondition(),
              "_activeWorlds + 1 <= MAX_WORLDS && \"Unable to create new world...limit is reached!\"");
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 3u);
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_NAMES, 0), 3u);
    EXPECT_EQ(WorldNameInPacket(ecs, 2), "Default World2");
    EXPECT_EQ(ecs.core.FindWorldByName("Default World1"), 1);
    // Only a whole name matches: this text is the beginning of all three names and still finds
    // nothing.
    EXPECT_EQ(ecs.core.FindWorldByName("Default World"), -1);
    // Index 3 is one past the last world. The answer is 0, which stands for no entity, since ids
    // start at 1.
    EXPECT_EQ(ecs.core.FindEntityByNameInWorld("X", 3), 0u);
}

// Destruction has two steps: DestroyWorld only marks a world, and the next Update removes the
// marked ones and closes the gaps. An index held across that Update may therefore name another
// world.
TEST(Core, MarkedWorldsGoAtTheEndOfTheFrameAndTheRestMoveDown)
{
    struct Case
    {
        std::vector<std::uint64_t> marks;
        std::vector<std::string> remaining;
    };
    // Names do not follow the new indices: after marking 0, "Default World1" sits at index 0 and
    // keeps its name.
    const Case cases[] = {
        {{1}, {"Default World0", "Default World2"}},
        {{0}, {"Default World1", "Default World2"}},
        {{0, 1}, {"Default World2"}},
        {{2, 2}, {"Default World0", "Default World1"}}, // marking twice is marking once
    };
    for (const Case& c : cases)
    {
        // A new Core for each case, because the removal changes the indices that the marks refer
        // to.
        HeadlessCore ecs;
        ecs.core.CreateWorld();
        ecs.core.CreateWorld();
        for (std::uint64_t mark : c.marks)
            EXPECT_TRUE(ecs.core.DestroyWorld(mark));
        EXPECT_EQ(ecs.core.GetActiveWorldCount(), 3u) << "usable until the frame ends";
        ecs.core.Update();
        EXPECT_EQ(WorldNames(ecs.core), c.remaining);
        ASSERT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_NAMES, 0), c.remaining.size());
        for (std::size_t i = 0; i < c.remaining.size(); ++i)
            EXPECT_EQ(WorldNameInPacket(ecs, i), c.remaining[i]);
        EXPECT_EQ(ecs.hub.GetDataSize(Hdl_WORLD_ENTITYCOUNTS), 8 + 8 * c.remaining.size());
        // The next frame's timing packet is sized for the remaining worlds.
        ecs.core.Update();
        // Each world takes 34 records of 32 bytes plus one count byte, on top of 8 fixed bytes.
        // For two remaining worlds that is 2176 + 8 + 2 = 2186.
        EXPECT_EQ(ecs.hub.GetDataSize(Hdl_UPDATETIME_GAMESYSTEMS), 32 * 34 * c.remaining.size() + 8 + c.remaining.size());
    }
}

TEST(Core, WorldDestructionMistakesAreReported)
{
    HeadlessCore ecs;
    ecs.core.CreateWorld();
    ecs.core.CreateWorld();
    {
        AssertionWatch watch;
        // Three worlds exist, so 2 is the highest valid index and 3 is the first one refused.
        EXPECT_FALSE(ecs.core.DestroyWorld(3));
        EXPECT_EQ(watch.LastCondition(), "index < _activeWorlds && \"Out of range!\"");
    }
    {
        AssertionWatch watch;
        ecs.core.DestroyWorld(0);
        ecs.core.DestroyWorld(1);
        // The third mark completes the set and fires the assertion, but the call still returns
        // true and the mark stays. The refusal to empty the Core comes later, in
        // DestroyFlaggedWorlds.
        EXPECT_TRUE(ecs.core.DestroyWorld(2));
        EXPECT_EQ(watch.LastCondition(), "!(_destroyWorldsFlag.all()) && \"Cannot destroy last remainding world \"");
        // Called directly, without a frame around it. Three marks are not fewer than three worlds,
        // so its own assertion fires, and worlds 1 and 2 go while world 0 survives.
        ecs.core.DestroyFlaggedWorlds();
        EXPECT_EQ(watch.LastCondition(), "_destroyWorldsFlag.count() < _activeWorlds && \"Cannot destroy all worlds!\"");
        EXPECT_EQ(WorldNames(ecs.core), (std::vector<std::string>{"Default World0"})) << "world 0 is kept";
    }
}

TEST(Core, TimingPacketHeaderAndRecordsOfAFrame)
{
    HeadlessCore ecs;
    ecs.core.CreateWorld();
    ecs.core.Update();
    // Two worlds of 25 + 9 systems each.
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_UPDATETIME_GAMESYSTEMS), 32u * 68u + 10u);
    // Byte 0 is the world count. The 8 matches the offset of the per-world record counts, and the
    // 10 matches the offset of the first record, 8 + 2 count bytes. With one world the records
    // start at 9 instead.
    const std::uint8_t expectedHeader[] = {2, 8, 10, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ecs.Read<std::uint8_t>(Hdl_UPDATETIME_GAMESYSTEMS, i), expectedHeader[i]) << i;
    EXPECT_EQ(ecs.Read<std::uint8_t>(Hdl_UPDATETIME_GAMESYSTEMS, 8), 34u);
    EXPECT_EQ(ecs.Read<std::uint8_t>(Hdl_UPDATETIME_GAMESYSTEMS, 9), 34u);

    // One world: its 25 update records, then its 9 render records.
    HeadlessCore single;
    // Both calls are needed for a full packet: Update supplies the first 25 records and Render the
    // last 9.
    single.core.Update();
    single.core.Render();
    EXPECT_EQ(single.Read<std::uint32_t>(Hdl_UPDATETIME_GAMESYSTEMS, 4), 34u);
    // Names are cut to 23 characters, so some systems look the same in both halves, such as "class
    // GlobalLightingSys". Only the position tells the update record from the render record, which
    // makes the order part of the check.
    const std::vector<std::string> expected = {
        "class PhysicsSystem_Upd", "class ScriptingCPPSyste", "class ScriptingCSharpSy", "class TimelineSystem_Up",
        "class MechanimSystem_Up", "class GameHierachySyste", "class SpriteMaskingSyst", "class AnimationSystem_U",
        "class CameraSystem_Upda", "class LightingSystem_Up", "class SpotLightSystem_U", "class GlobalLightingSys",
        "class ParticleSystem_Up", "class UiRenderSystem_Up", "class TextSystem_Update", "class UiTextSystem_Upda",
        "class TotemSystem_Updat", "class RoomSystem_Update", "class DebugVisualSystem", "class TilemapSystem_Upd",
        "class RenderSystem_Upda", "class DynamicBackground", "class DialogueSystem_Up", "class GameGUI_Update",
        "class StaminaBarUiSyste", "class GlobalLightingSys", "class UiRenderSystem_Re", "class TextSystem_Render",
        "class UiTextSystem_Rend", "class RoomSystem_Render", "class DebugVisualSystem", "class RenderSystem_Rend",
        "class GameGUI_Render", "class StaminaBarUiSyste"};
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        char name[24] = {};
        void* block = nullptr;
        // A record is a 24-byte name field followed by a double at byte 24. The last one, k = 33,
        // starts at 9 + 32 * 33 = 1065 and ends at 1097, the size of the packet for one world.
        ASSERT_TRUE(single.hub.ModifyData(block, 9 + 32 * k, Hdl_UPDATETIME_GAMESYSTEMS));
        std::memcpy(name, block, sizeof name);
        EXPECT_EQ(name[23], '\0');
        EXPECT_EQ(std::string(name), expected[k]) << k;
        // The measured time differs from run to run, so only its sign can be checked.
        EXPECT_GE(single.Read<double>(Hdl_UPDATETIME_GAMESYSTEMS, 9 + 32 * k + 24), 0.0);
    }
}

TEST(Core, WorldNameFormatsAndCuts)
{
    HeadlessCore ecs;
    struct Case
    {
        const char* name;
        int number;
        const char* expected;
        bool asserts;
    };
    // The number -999 means that none is appended. The limit is 19 bytes plus the terminator,
    // counted after the number is added: "Twenty characters!!" fills all 19, so its "1" is dropped
    // and the assertion fires. The two-byte character would span bytes 18 and 19 and the
    // three-byte one bytes 17 to 19, so each is dropped whole, leaving 18 and 17 bytes.
    const Case cases[] = {
        {"Level", -999, "Level", false},
        {"Level", 3, "Level3", false},
        {"Nineteen characters", -999, "Nineteen characters", false},
        {"Twenty characters!!", 1, "Twenty characters!!", true},
        // Byte 19 is inside a two-byte character: the cut keeps whole characters.
        {"Eighteen character\xC3\xA9", -999, "Eighteen character", true},
        {"Seventeen charact\xE2\x82\xAC", -999, "Seventeen charact", true},
        {"A world name far longer than twenty", -999, "A world name far lo", true},
    };
    for (const Case& c : cases)
    {
        // One watch per case, so that Fired counts the assertions of this name alone.
        AssertionWatch watch;
        ecs.core.SetWorldName(c.name, c.number);
        EXPECT_STREQ(ecs.WorldAt(0).GetName(), c.expected);
        EXPECT_EQ(watch.Fired(), c.asserts ? 1u : 0u) << c.name;
        if (c.asserts)
        {
            EXPECT_EQ(watch.LastCondition(),
                      "actualLength < ECS_NAMELENGTH && \"World name supposed to be less than 20 char\"");
        }
    }
    // The last case's name is still set, and the world is found by the stored, cut form.
    EXPECT_EQ(ecs.core.FindWorldByName("A world name far lo"), 0);
}

TEST(Core, CloneCopiesEveryComponentButTheHierarchyLinks)
{
    HeadlessCore ecs;
    Core& core = ecs.core;
    const Entity source = core.CreateEntity("Lamp", false);
    // Only these two components are added by hand; the entity info and hierarchy components used
    // below already come with CreateEntity.
    core.AddComponent(source, COMPONENT_TRANSFORM);
    core.AddComponent(source, COMPONENT_SPRITE);
    core.GetComponent<cTransform>(source)->localPosition = MathLib::Vector3D(4.0f, 5.0f, 1.0f);
    core.GetComponent<cSprite>(source)->TextureName = "lamp.png";
    core.GetComponent<cEntityInfo>(source)->entityTags.currentTag = "Light";
    const Entity parent = core.CreateEntity("Parent", false);
    // The link is written straight into the source, so the clone has a nonzero parent value that
    // it could wrongly take over.
    core.GetComponent<cHeirachy>(source)->parent = parent;

    const Entity clone = core.CloneEntity(source, false);
    // Lamp is 1 and Parent is 2, so the clone is 3. Its entityID must be 3 as well, although the
    // rest of the entity info is copied from the source.
    EXPECT_EQ(clone, 3u);
    EXPECT_EQ(core.GetSignature(clone), core.GetSignature(source));
    const cEntityInfo* info = core.GetComponent<cEntityInfo>(clone);
    EXPECT_EQ(info->entityName, "Lamp");
    EXPECT_EQ(info->entityTags.currentTag, "Light");
    EXPECT_EQ(info->entityID, 3);
    EXPECT_EQ(core.GetComponent<cHeirachy>(clone)->parent, 0u);
    EXPECT_EQ(core.GetComponent<cTransform>(clone)->localPosition, MathLib::Vector3D(4.0f, 5.0f, 1.0f));
    // Equal values are not enough: the clone needs its own component, or moving one lamp would
    // move the other.
    EXPECT_NE(core.GetComponent<cTransform>(clone), core.GetComponent<cTransform>(source));
    EXPECT_EQ(core.GetComponent<cSprite>(clone)->TextureName, "lamp.png");
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 8), 3u);
}

namespace
{
    struct Nudge
    {
        int value = 0;
    };

    // A system added to an overlay world that listens on the global bus, as the hierarchy and
    // scene-view systems do.
    class GlobalListener : public System
    {
    public:
        // Static, so the count can still be read after the world has freed the listener.
        static inline int calls = 0;
        void Init() override {}
        void Update() override {}
        void Render() override {}
        void OnEntityAdded(Entity) override {}
        void OnEntityRemoved(Entity) override {}
        bool OnNudge(std::int32_t, Nudge*)
        {
            ++calls;
            return true;
        }
    };
}

TEST(Core, DestroyedWorldsSystemsLeaveTheGlobalBus)
{
    HeadlessCore ecs;
    const std::uint64_t overlay = ecs.core.CreateWorld();
    auto listener = ecs.WorldAt(overlay).GetSystemManager().RegisterSystem<GlobalListener>(false);
    listener->isInitalised = true;
    // The subscription uses the overlay's world index as its id and holds a raw pointer to the
    // system, so it must be gone from the bus when the world is destroyed.
    ecs.globalBus.Subscribe<Nudge, GlobalListener>(static_cast<std::int32_t>(overlay), listener.get(),
                                                   &GlobalListener::OnNudge);
    // Drops the test's own reference. If it were kept, the system could outlive its world and the
    // check after the destruction would prove nothing.
    listener.reset();
    // Shows that the subscription works, so that the false result further down can only come from
    // its removal.
    EXPECT_TRUE(ecs.globalBus.Publish(new Nudge()));

    ecs.core.DestroyWorld(overlay);
    // DestroyWorld has only marked the overlay; this Update destroys it together with its systems.
    ecs.core.Update();
    GlobalListener::calls = 0;
    EXPECT_FALSE(ecs.globalBus.Publish(new Nudge())) << "the freed system is not called";
    EXPECT_EQ(GlobalListener::calls, 0);
    EXPECT_EQ(ecs.globalBus.SubscriptionCount<Nudge>(), 0u);
}

namespace
{
    // The handlers below are free functions without an object to write to, so they log here. The
    // order of the entries is compared too.
    std::vector<std::string> g_loadEvents;
    bool OnRecreate(std::int32_t, Editor_UI::OnHeirachyRecreate* event)
    {
        g_loadEvents.push_back(event->rebuild ? "recreate(rebuild)" : "recreate");
        return true;
    }
    bool OnScriptInit(std::int32_t, Events_Engine::OnCPPScriptInit* event)
    {
        g_loadEvents.push_back("init:" + std::to_string(event->entity));
        return true;
    }
}

TEST(Core, SceneLoadsPublishTheirEventsOnTheLoadedWorld)
{
    HeadlessCore ecs;
    ecs.core.CreateWorld();
    for (std::uint64_t w = 0; w < 2; ++w)
    {
        // Both worlds get both handlers, so an event published on the world that was not loaded
        // also shows up as an extra entry.
        ecs.WorldAt(w).GetEventHandlerMap().Subscribe<Editor_UI::OnHeirachyRecreate>(&OnRecreate, 0);
        ecs.WorldAt(w).GetEventHandlerMap().Subscribe<Events_Engine::OnCPPScriptInit>(&OnScriptInit, 0);
    }
    struct Case
    {
        const char* what;
        std::function<void()> load;
        std::vector<std::string> world0, world1;
    };
    // Loading a file into the current world publishes the hierarchy event with rebuild set and
    // then the script event for entity 0. Loading into world 1 publishes only the script event,
    // and loading from text only the hierarchy event.
    const Case cases[] = {
        {"file", [&] { ecs.core.LoadScene("missing.scene"); }, {"recreate(rebuild)", "init:0"}, {}},
        {"file into world 1", [&] { ecs.core.LoadSceneIntoWorld("missing.scene", 1); }, {}, {"init:0"}},
        {"text", [&] { ecs.core.LoadSceneFromString("{}"); }, {"recreate(rebuild)"}, {}},
    };
    for (const Case& c : cases)
    {
        g_loadEvents.clear();
        c.load();
        std::vector<std::string> expected = c.world0;
        expected.insert(expected.end(), c.world1.begin(), c.world1.end());
        EXPECT_EQ(g_loadEvents, expected) << c.what;
        EXPECT_FALSE(ecs.core.IsWorldLoading(0));
        // World 0 is current again after each load, also after the one that went into world 1.
        EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 0u);
    }
}

TEST(Core, ThreadedLoadStatesOnOneThread)
{
    HeadlessCore ecs;
    Core& core = ecs.core;
    core.CreateWorld();
    // Keeps world 1 current for the rest of the test, so any answer of 0 below must come from the
    // loader routing.
    WorldScope overlay(1);
    core.SetWorldFlags(0, true, false, false);

    // Armed, no loader hash yet: nothing is routed, every world counts as loading.
    core.SetThreadedLoadState(0, true, false, 0);
    EXPECT_TRUE(core.IsThreadedLoadActive());
    EXPECT_EQ(core.GetCurrentWorldIndex(), 1u);
    EXPECT_TRUE(core.IsWorldLoading(1));
    EXPECT_TRUE(ecs.WorldAt(0).IsLoading());

    // This thread registered as the loader: its routed calls reach world 0.
    core.SetThreadedLoadState(0, true, false, Core::GetCurrentThreadHash());
    // The registered thread hash takes precedence over the scope, which still names world 1.
    EXPECT_EQ(core.GetCurrentWorldIndex(), 0u);
    const Entity loaded = core.CreateEntity("Loaded", true);
    EXPECT_EQ(core.FindEntityByNameInWorld("Loaded", 0), loaded);
    EXPECT_EQ(core.FindEntityByNameInWorld("Loaded", 1), 0u);
    EXPECT_NE(core.GetComponent<cEntityInfo>(loaded), nullptr);
    // Entity ids are counted per world, so a matching id proves little. The same address as in
    // world 0's own component manager shows that the lookup was routed.
    EXPECT_EQ(core.GetComponent<cEntityInfo>(loaded), ecs.WorldAt(0).GetComponentManager().GetComponent<cEntityInfo>(loaded));

    // The load itself: finished is set, the threaded flag cleared, routing ends.
    core.LoadScene("missing.scene");
    EXPECT_TRUE(core.IsThreadedLoadFinished());
    EXPECT_FALSE(core.IsThreadedLoadActive());
    EXPECT_EQ(core.GetCurrentWorldIndex(), 1u);

    // Completion on the next frame switches world 0 back on.
    core.SetThreadedLoadState(0, false, true, 0);
    EXPECT_FALSE(ecs.WorldAt(0).IsLoading());
    EXPECT_TRUE(core.IsThreadedLoadActive());
    core.Update();
    EXPECT_FALSE(core.IsThreadedLoadActive());
    EXPECT_FALSE(ecs.WorldAt(0).IsUpdateDisabled());
    EXPECT_TRUE(ecs.WorldAt(0).IsRenderEnabled());
    EXPECT_FALSE(ecs.WorldAt(0).IsPaused());
    EXPECT_TRUE(core.IsThreadedLoadFinished()) << "the Core itself never clears it";
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 8), 1u);
    // Consuming returns the finished flag and clears it in one call, so a finished load is
    // reported once.
    EXPECT_TRUE(core.ConsumeThreadedLoadFinished());
    EXPECT_FALSE(core.IsThreadedLoadFinished());
}

TEST(Core, GetWithoutAProvidedCoreReportsAndDoesNothing)
{
    // Withdraws the Core, so that Get has none to return. The watch must exist before Get is
    // called, because Get itself fires the assertion.
    Core::Provide(nullptr);
    AssertionWatch watch;
    Core& fallback = Core::Get();
    EXPECT_EQ(watch.LastCondition(), "_service != nullptr && \"ECS Core has not been provided!\"");
    // Get returns a reference, so callers still receive a usable object. Its calls give the
    // neutral answers: entity 0, a null component and an event that nobody handled.
    EXPECT_EQ(fallback.CreateEntity("Nobody", false), 0u);
    EXPECT_EQ(fallback.GetComponent<cTransform>(1), nullptr);
    EXPECT_FALSE(fallback.Publish(new Nudge()));
}
