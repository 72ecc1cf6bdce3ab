// The scripting system's life cycle: scripts made when their entity joins, Start, FixedUpdate
// before each physics step, Update, End, destruction requests and entities destroyed or created
// by scripts in the middle of a pass, remakes, the pause rules and a scene saved and reloaded.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Graphics/cGlobalLight.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Scripting/CameraScripts.h"
#include "Scripting/ScriptingCPPSystem.h"
#include "Scripting/ScriptingCSharpSystem.h"
#include "Support/FakeClock.h"
#include "Support/ScriptHost.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
    using TestSupport::ScriptTrace;
    using Lines = std::vector<std::string>;

    constexpr std::int64_t NANOSECONDS = 1000000000;
    constexpr std::int64_t THIRTIETH = 33333333;

    class Scripting : public ::testing::Test
    {
    protected:
        Scripting() { SystemManager::SetFixedStepAccumulator(0.0f); }

        // Frames of 1/30 s: one fixed step in the first, two in each later one.
        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                FrameTimer::StartFrame();
                clock.Advance(THIRTIETH);
                FrameTimer::EndFrame();
                core.Update();
            }
        }
        World& world() { return host.ecs.WorldAt(0); }
        ScriptingCPPSystem& system() { return *world().GetSystemManager().GetSystem<ScriptingCPPSystem>(); }
        void Pause(bool paused) { core.SetWorldFlags(0, false, paused, true); }
        bool PublishInit(Entity entity = 0)
        {
            auto* event = new Events_Engine::OnCPPScriptInit();
            event->entity = entity;
            return core.Publish(event);
        }
        bool PublishEnd(Entity entity = 0)
        {
            auto* event = new Events_Engine::OnCPPScriptEnd();
            event->entity = entity;
            return core.Publish(event);
        }

        TestSupport::FakeClock clock{NANOSECONDS};
        TestSupport::ScriptHost host;
        Core& core = host.ecs.core;
    };
}

// A scene saved and loaded again: every script starts once the load is complete, in ascending
// entity order, then each frame runs FixedUpdate once per fixed step and then Update.
TEST_F(Scripting, LoadedSceneStartsThenStepsThenUpdatesInEntityOrder)
{
    // The fixed-update event is published before each step of the first system, the physics
    // system, and this system runs right after it.
    SystemManager& systems = world().GetSystemManager();
    EXPECT_NE(dynamic_cast<PhysicsSystem*>(systems.GetSystemAt(0)), nullptr);
    EXPECT_TRUE(systems.GetSystemAt(0)->fixedUpdate);
    EXPECT_NE(dynamic_cast<ScriptingCPPSystem*>(systems.GetSystemAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<ScriptingCSharpSystem*>(systems.GetSystemAt(2)), nullptr);

    Pause(true); // made while paused: nothing runs before the save
    host.MakeScripted({"TraceAll", "TraceUpdate"});
    host.MakeScripted({"NoSuchScript"});
    host.MakeScripted({"TraceUpdate", "TraceAll"});
    Pause(false);
    TestSupport::TempDir dir;
    const std::string path = (dir.Path() / "Scripted.scene").string();
    ASSERT_TRUE(core.SaveScene(path));
    core.DestroyAllEntities();
    ScriptTrace::Take();

    core.LoadScene(path);
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"Start 1 TraceAll", "Start 3 TraceAll"}));
    // Field by field: the names and the entity id came back.
    ASSERT_NE(host.Scripts(3), nullptr);
    EXPECT_EQ(host.Scripts(3)->scriptNames, (Lines{"TraceUpdate", "TraceAll"}));
    EXPECT_EQ(host.Scripts(3)->entityID, 3u);
    EXPECT_EQ(host.Scripts(2)->scriptNames, Lines{"NoSuchScript"});
    EXPECT_TRUE(host.Scripts(2)->liveScripts.empty());
    for (const auto& script : host.Scripts(1)->liveScripts)
        EXPECT_TRUE(script->isStarted) << "marked started also without a Start of its own";

    Frames(2);
    EXPECT_EQ(ScriptTrace::Take(),
              (Lines{"FixedUpdate 1 TraceAll", "FixedUpdate 3 TraceAll", "Update 1 TraceAll", "Update 1 TraceUpdate",
                     "Update 3 TraceUpdate", "Update 3 TraceAll",
                     // second frame: two fixed steps
                     "FixedUpdate 1 TraceAll", "FixedUpdate 3 TraceAll", "FixedUpdate 1 TraceAll",
                     "FixedUpdate 3 TraceAll", "Update 1 TraceAll", "Update 1 TraceUpdate", "Update 3 TraceUpdate",
                     "Update 3 TraceAll"}));

    EXPECT_TRUE(PublishInit());
    EXPECT_TRUE(ScriptTrace::Take().empty()) << "a second start event starts nothing";
}

TEST_F(Scripting, JoiningARunningWorldStartsAtOnceAndLeavingEnds)
{
    const Entity e = host.MakeScripted({"TraceAll", "TraceUpdate"});
    EXPECT_EQ(ScriptTrace::Take(), Lines{"Start 1 TraceAll"});
    Frames(1);
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"FixedUpdate 1 TraceAll", "Update 1 TraceAll", "Update 1 TraceUpdate"}));

    // The editor's stop: End on every script, started or not; isStarted stays.
    const Entity unstarted = host.MakeScripted({"TraceAll"});
    host.Scripts(unstarted)->liveScripts[0]->isStarted = false;
    ScriptTrace::Take();
    EXPECT_TRUE(PublishEnd());
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"End 1 TraceAll", "End 2 TraceAll"}));
    EXPECT_TRUE(host.Scripts(e)->liveScripts[0]->isStarted);
    EXPECT_FALSE(host.Scripts(unstarted)->liveScripts[0]->isStarted);
    EXPECT_TRUE(PublishEnd(unstarted));
    EXPECT_EQ(ScriptTrace::Take(), Lines{"End 2 TraceAll"});

    // Removing the component deletes the scripts without End; destroying the entity ends them.
    core.RemoveComponent(unstarted, COMPONENT_SCRIPTABLE);
    EXPECT_TRUE(ScriptTrace::Take().empty());
    EXPECT_TRUE(core.DestroyEntity(e, false));
    EXPECT_EQ(ScriptTrace::Take(), Lines{"End 1 TraceAll"});
    EXPECT_EQ(system().entities.size(), 0u);
    EXPECT_TRUE(PublishInit()) << "nothing scripted: true, nothing called";
    host.MakeScripted({"TraceAll"});
    ScriptTrace::Take();
    for (const Entity outOfRange : {Entity(3001), Entity(0xFFFFFFFFu), Entity(2999)})
    {
        EXPECT_TRUE(PublishInit(outOfRange));
        EXPECT_TRUE(PublishEnd(outOfRange));
    }
    EXPECT_TRUE(ScriptTrace::Take().empty()) << "entities that are not there: nothing called";
    core.DestroyAllEntities();
    ScriptTrace::Take();
    Frames(1);
    EXPECT_TRUE(ScriptTrace::Take().empty());
}

TEST_F(Scripting, PausedAndLoadingWorldsLeaveScriptsUnstarted)
{
    Pause(true);
    const Entity e = host.MakeScripted({"TraceAll"});
    EXPECT_FALSE(PublishInit()) << "paused: false";
    EXPECT_FALSE(PublishEnd());
    auto* fixed = new Events_Engine::OnCPPScriptFixedUpdate();
    EXPECT_TRUE(core.Publish(fixed)) << "paused fixed update: still true";
    Frames(2);
    EXPECT_TRUE(core.DestroyEntity(host.MakeScripted({"TraceAll"}), false)) << "paused: no End";
    EXPECT_TRUE(ScriptTrace::Take().empty()) << "without a scene manager a paused world runs nothing";

    // Before the start-up asset load has finished, a paused world's scripts still update.
    GameSceneManager scenes(GameScene([] {}, [] {}, "Default Scene"));
    GameSceneManager::SetInstance(&scenes);
    scenes.SetAssetsLoaded(false);
    Frames(1);
    EXPECT_EQ(ScriptTrace::Take(), Lines{"Update 1 TraceAll"});
    scenes.SetAssetsLoaded(true);
    Frames(1);
    EXPECT_TRUE(ScriptTrace::Take().empty());
    GameSceneManager::SetInstance(nullptr);

    // Resumed without a start event: updates come without a Start.
    Pause(false);
    Frames(1);
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"FixedUpdate 1 TraceAll", "FixedUpdate 1 TraceAll", "Update 1 TraceAll"}));
    EXPECT_FALSE(host.Scripts(e)->liveScripts[0]->isStarted);
    EXPECT_TRUE(PublishInit());
    EXPECT_EQ(ScriptTrace::Take(), Lines{"Start 1 TraceAll"});

    // While the world is being read, a joining entity's scripts wait for the start event.
    world().SetDeserializing(true);
    host.MakeScripted({"TraceAll"});
    world().SetDeserializing(false);
    EXPECT_TRUE(ScriptTrace::Take().empty());
    EXPECT_TRUE(PublishInit(3));
    EXPECT_EQ(ScriptTrace::Take(), Lines{"Start 3 TraceAll"});
}

// A destruction request ends the rest of the entity's walk and the entity, within the pass.
TEST_F(Scripting, DestructionRequestsEndTheEntityWithinThePass)
{
    host.MakeScripted({"TraceAll"});
    host.MakeScripted({"TraceAll", "TraceUpdate"});
    host.MakeScripted({"TraceAll"});
    ScriptTrace::Take();
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string& operation, const std::string&) {
        if (script.entityID == 2 && operation == "Update")
            script.RequestDestroy();
        if (script.entityID == 3 && operation == "Update")
        {
            EXPECT_EQ(core.GetComponent<cScriptable>(2), nullptr) << "gone before the next entity updates";
        }
    });
    Frames(1);
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"FixedUpdate 1 TraceAll", "FixedUpdate 2 TraceAll", "FixedUpdate 3 TraceAll",
                                          "Update 1 TraceAll", "Update 2 TraceAll", "End 2 TraceAll",
                                          "Update 3 TraceAll"}));
    EXPECT_EQ(core.GetSignature(2).none(), true);

    // Requested in Start, through the start event: the later scripts do not start, all end.
    host.MakeScripted({"TraceAll"}); // id 4, started at once
    Pause(true);
    const Entity late = host.MakeScripted({"TraceAll", "TraceAll"});
    Pause(false);
    ScriptTrace::Take();
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string& operation, const std::string&) {
        if (script.entityID == late && operation == "Start")
            script.RequestDestroy();
    });
    EXPECT_TRUE(PublishInit());
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"Start " + std::to_string(late) + " TraceAll",
                                          "End " + std::to_string(late) + " TraceAll",
                                          "End " + std::to_string(late) + " TraceAll"}));
    EXPECT_EQ(core.GetComponent<cScriptable>(late), nullptr);

    // Requested in Start while joining a running world: the entity goes before the next pass,
    // after it has been handed to every system.
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string& operation, const std::string&) {
        if (operation == "Start")
            script.RequestDestroy();
    });
    const Entity joining = host.MakeScripted({"TraceAll", "TraceUpdate"});
    ScriptTrace::SetHook({});
    const std::string id = std::to_string(joining);
    EXPECT_EQ(ScriptTrace::Take(), Lines{"Start " + id + " TraceAll"});
    EXPECT_NE(core.GetComponent<cScriptable>(joining), nullptr);
    const ScriptingCSharpSystem& managed = *world().GetSystemManager().GetSystem<ScriptingCSharpSystem>();
    EXPECT_EQ(managed.entities.count(joining), 1u);
    Frames(1);
    EXPECT_EQ(core.GetComponent<cScriptable>(joining), nullptr);
    EXPECT_EQ(managed.entities.count(joining), 0u) << "no system keeps the destroyed entity";
    const Lines frame = ScriptTrace::Take();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.front(), "End " + id + " TraceAll") << "destroyed before the first pass calls it";
    for (const std::string& line : frame)
        EXPECT_TRUE(line == frame.front() || line.find(" " + id + " ") == std::string::npos) << line;
}

// Scripts that destroy entities directly, their own or the next one, and create entities.
TEST_F(Scripting, PassesSurviveEntitiesDestroyedAndCreatedByScripts)
{
    for (int i = 0; i < 4; ++i)
        host.MakeScripted({"TraceAll", "TraceAll"});
    ScriptTrace::Take();
    // FixedUpdate of 1 destroys 2 (the next); Update of 3 destroys 3 itself.
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string& operation, const std::string&) {
        if (script.entityID == 1 && operation == "FixedUpdate")
            core.DestroyEntity(2, false);
        if (script.entityID == 3 && operation == "Update")
            core.DestroyEntity(3, false);
    });
    Frames(1);
    ScriptTrace::SetHook({});
    EXPECT_EQ(ScriptTrace::Take(),
              (Lines{"FixedUpdate 1 TraceAll", "End 2 TraceAll", "End 2 TraceAll", "FixedUpdate 1 TraceAll",
                     "FixedUpdate 3 TraceAll", "FixedUpdate 3 TraceAll", "FixedUpdate 4 TraceAll",
                     "FixedUpdate 4 TraceAll", "Update 1 TraceAll", "Update 1 TraceAll", "Update 3 TraceAll",
                     "End 3 TraceAll", "End 3 TraceAll", "Update 4 TraceAll", "Update 4 TraceAll"}));

    // A Start that creates an entity above the current one: the same start walk reaches it.
    Pause(true);
    const Entity first = host.MakeScripted({"TraceAll"});
    Pause(false);
    Entity created = 0;
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string& operation, const std::string&) {
        if (script.entityID == first && operation == "Start" && created == 0)
        {
            Pause(true); // so the new entity is not started on joining
            created = host.MakeScripted({"TraceAll"});
            Pause(false);
        }
    });
    ScriptTrace::Take();
    EXPECT_TRUE(PublishInit());
    ScriptTrace::SetHook({});
    ASSERT_GT(created, first);
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"Start " + std::to_string(first) + " TraceAll",
                                          "Start " + std::to_string(created) + " TraceAll"}));
}

// Every remake deletes the old scripts without End; handlers they subscribed go with them.
TEST_F(Scripting, RemadeScriptsStartAfreshAndTakeTheirHandlersAlong)
{
    EventHandlerMap& worldBus = world().GetEventHandlerMap();
    EventHandlerMap& globalBus = host.ecs.globalBus;
    // The world's timeline system has its own subscription.
    const std::size_t own = worldBus.SubscriptionCount<Events_Engine::OnTimelineRebind>();
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string& operation, const std::string&) {
        if (operation != "Start")
            return;
        auto* trace = static_cast<TestSupport::TraceAllScript*>(&script);
        worldBus.Subscribe<Events_Engine::OnTimelineRebind>(1, trace, &TestSupport::TraceAllScript::OnRebind);
        globalBus.Subscribe<Events_Engine::OnTimelineRebind>(1, trace, &TestSupport::TraceAllScript::OnRebind);
    });
    const Entity e = host.MakeScripted({"TraceAll"});
    const std::uint64_t before = host.Scripts(e)->liveScripts[0]->GetSerial();
    EXPECT_EQ(worldBus.SubscriptionCount<Events_Engine::OnTimelineRebind>(), own + 1);
    ScriptTrace::Take();

    core.AddComponent(e, COMPONENT_TRANSFORM);
    EXPECT_EQ(ScriptTrace::Take(), Lines{"Start 1 TraceAll"}) << "no End for the deleted script";
    EXPECT_NE(host.Scripts(e)->liveScripts[0]->GetSerial(), before);
    EXPECT_EQ(worldBus.SubscriptionCount<Events_Engine::OnTimelineRebind>(), own + 1) << "only the new script's";
    EXPECT_EQ(globalBus.SubscriptionCount<Events_Engine::OnTimelineRebind>(), 1u);
    worldBus.Publish(new Events_Engine::OnTimelineRebind());
    globalBus.Publish(new Events_Engine::OnTimelineRebind());
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"Handled 1 TraceAll", "Handled 1 TraceAll"}));

    // The editor replacing the script, and the entity destroyed: no handler is left behind.
    ScriptTrace::SetHook({});
    host.Scripts(e)->SetCPPScript("TraceUpdate");
    EXPECT_EQ(worldBus.SubscriptionCount<Events_Engine::OnTimelineRebind>(), own);
    EXPECT_EQ(globalBus.SubscriptionCount<Events_Engine::OnTimelineRebind>(), 0u);
    Frames(1);
    EXPECT_EQ(ScriptTrace::Take(), Lines{"Update 1 TraceUpdate"}) << "a replaced script runs unstarted";
}

// A script that replaces itself during its own Start: its successor (which a plain build
// places at the same address) has not run and stays unstarted.
TEST_F(Scripting, AScriptReplacedInItsOwnCallIsNotTakenForItsSuccessor)
{
    bool replaced = false;
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string& operation, const std::string&) {
        if (operation != "Start" || replaced)
            return;
        replaced = true;
        host.Scripts(script.entityID)->SetCPPScript("TraceUpdate");
    });
    const Entity e = host.MakeScripted({"TraceAll"});
    ScriptTrace::SetHook({});
    ASSERT_TRUE(replaced);
    ASSERT_NE(host.Scripts(e)->liveScripts[0], nullptr);
    EXPECT_FALSE(host.Scripts(e)->liveScripts[0]->isStarted);
}

// Instancing a prefab copies its components one by one: every copy after the scriptable one
// remakes and restarts the instance's scripts.
TEST_F(Scripting, PrefabInstancingRemakesTheScripts)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Prefabs");
    PrefabResourceManager prefabs;
    const std::string root = dir.Path().string() + "/";
    prefabs.SetPathResolver([root](const std::string& fileName) { return root + "Prefabs\\" + fileName; });

    Pause(true);
    const Entity source = host.MakeScripted({"TraceAll"}, "Lamp");
    core.AddComponent(source, COMPONENT_TRANSFORM);
    core.AddComponent(source, COMPONENT_POINTLIGHT);
    core.AddComponent(source, COMPONENT_GLOBALLIGHT);
    ASSERT_TRUE(prefabs.CreatePrefabFromEntity(source, "Lamp"));
    Pause(false);
    ScriptTrace::Take();

    const Entity instance = prefabs.Instantiate("Lamp");
    ASSERT_NE(instance, 0u);
    const std::string id = std::to_string(instance);
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"Start " + id + " TraceAll", "Start " + id + " TraceAll",
                                          "Start " + id + " TraceAll"}))
        << "made with the scriptable, remade with the point light and the global light";
    ASSERT_EQ(host.Scripts(instance)->liveScripts.size(), 1u);
    EXPECT_EQ(host.Scripts(instance)->liveScripts[0]->entityID, instance);
    EXPECT_EQ(host.Scripts(instance)->GetScript<TestSupport::TraceAllScript>()->entityID, instance);
}

// A scene whose scriptable bodies hold values of the wrong type still loads: each bad value is
// reported, and the entities whose names could be read start their scripts.
TEST_F(Scripting, MalformedScriptNamesInASceneAreReportedAndTheRestRuns)
{
    Pause(true);
    host.MakeScripted({"TraceAll"});
    host.MakeScripted({"TraceAll"});
    host.MakeScripted({"TraceAll"});
    Pause(false);
    TestSupport::TempDir dir;
    const std::filesystem::path path = dir.Path() / "Bad.scene";
    ASSERT_TRUE(core.SaveScene(path.string()));
    std::string text = TestSupport::TempDir::ReadFile(path);
    // Entity 1: the list is a string; entity 2: one element is a number.
    const std::string list = "\"C++ Scripts\":[\"TraceAll\"]";
    const std::size_t first = text.find(list);
    ASSERT_NE(first, std::string::npos) << text;
    text.replace(first, list.size(), "\"C++ Scripts\":\"TraceAll\"");
    const std::size_t second = text.find(list);
    ASSERT_NE(second, std::string::npos);
    text.replace(second, list.size(), "\"C++ Scripts\":[7,\"TraceAll\"]");
    dir.WriteFile("Bad.scene", text);
    core.DestroyAllEntities();
    ScriptTrace::Take();

    testing::internal::CaptureStdout();
    core.LoadScene(path.string());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[cScriptable]: \"C++ Scripts\" at"), std::string::npos) << out;
    EXPECT_NE(out.find("[cScriptable]: Element 0 of \"C++ Scripts\""), std::string::npos) << out;
    EXPECT_EQ(world().GetEntityCount(), 3u);
    EXPECT_TRUE(host.Scripts(1)->scriptNames.empty());
    EXPECT_EQ(host.Scripts(2)->scriptNames, (Lines{"", "TraceAll"}));
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"Start 2 TraceAll", "Start 3 TraceAll"}));
}
