// Play mode over the bus: play takes a snapshot and starts the scripts, pause stops every sound,
// stop ends the scripts and brings the edited world back.

#include "EditorHub/EditorSubscriptions.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cTransform.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Support/SceneTestAssets.h"
#include "Support/ScriptHost.h"
#include "Support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using TestSupport::ScriptTrace;
    using Lines = std::vector<std::string>;

    // Engine events and selections as they arrive, in order.
    Lines g_events;
    // Sends scene state changes over the editor bus and checks what they do to scripts, sound,
    // transforms, handles and pause flags. The fixture joins a scripted world, an audio engine and
    // a scene manager, and leaves the world in edit mode. Event recorders append to g_events while
    // script starts and ends are read from ScriptTrace, so there are two separate logs to empty
    // between steps. The single test walks through two play sessions, and each step depends on the
    // state the previous one left.
    bool RecordInit(std::int32_t, Events_Engine::OnCPPScriptInit*)
    {
        g_events.push_back("init");
        return true;
    }
    bool RecordRebind(std::int32_t, Events_Engine::OnTimelineRebind*)
    {
        g_events.push_back("rebind");
        return true;
    }
    bool RecordSelection(std::int32_t, Editor_UI::OnSelectedEntityHeirachy* event)
    {
        g_events.push_back("select " + std::to_string(event->entity));
        return true;
    }

    class PlayMode : public ::testing::Test
    {
    protected:
        static constexpr std::int32_t RECORDER_ID = 77;

        PlayMode()
        {
            // The list is a global that outlives the fixture, so entries from an earlier test
            // would otherwise remain.
            g_events.clear();
            // Both instance pointers refer to members of this fixture, so the destructor has to
            // reset them before those members are gone.
            GameSceneManager::SetInstance(&scenes);
            AudioEngine::SetInstance(&engine);
            engine.Init();
            const std::string hum = (assets.dir.Path() / "Hum.wav").string();
            // One second of mono sound at a constant 0.5: 48000 samples at 48000 per second. With
            // no silent stretches in it, even a very short rendered block shows whether it is
            // playing.
            EXPECT_TRUE(TestSupport::WriteSoundFile(hum, std::vector<float>(48000, 0.5f), 1, 48000));
            sounds.AddSoundFile("Hum.wav", hum);
            engine.LoadSound("Hum.wav", SFX, true, false);
            EditorLink::SubscribeEditorRequests();
            World& world = host.ecs.WorldAt(0);
            // The two engine events are recorded on the world's own handler map, the selection
            // event on the global bus.
            world.GetEventHandlerMap().Subscribe<Events_Engine::OnCPPScriptInit>(&RecordInit, RECORDER_ID);
            world.GetEventHandlerMap().Subscribe<Events_Engine::OnTimelineRebind>(&RecordRebind, RECORDER_ID);
            host.ecs.globalBus.Subscribe<Editor_UI::OnSelectedEntityHeirachy>(&RecordSelection, RECORDER_ID);
            // Edit mode: the world stands still, so its scripts have not started.
            core.SetWorldFlags(0, false, true, true);
        }
        ~PlayMode() override
        {
            // Both shutdowns run while the instance pointers are still set, so code they reach can
            // still find the engine and the scene manager.
            core.Shutdown();
            engine.Shutdown();
            AudioEngine::SetInstance(nullptr);
            GameSceneManager::SetInstance(nullptr);
        }

        bool State(std::int32_t state)
        {
            Editor_UI::OnEditorSceneStateChange event;
            event.state = state;
            return host.ecs.Request(event);
        }
        Entity MakeWalker(const std::string& name, const MathLib::Vector3D& at)
        {
            const Entity entity = host.MakeScripted({"TraceAll"}, name);
            core.AddComponent(entity, COMPONENT_TRANSFORM);
            core.GetComponent<cTransform>(entity)->SetGlobalPosition(at);
            return entity;
        }
        MathLib::Vector3D PositionOf(const std::string& name)
        {
            // Looked up by name on every call, because a stop makes the entities anew and a stored
            // id could be stale. The far-off fallback turns a missing transform into a failed
            // comparison instead of a null dereference.
            const cTransform* transform = core.GetComponent<cTransform>(core.FindEntityByName(name));
            return transform ? transform->GetGlobalPosition() : MathLib::Vector3D(-99.0f, -99.0f, -99.0f);
        }
        void MoveTo(const std::string& name, const MathLib::Vector3D& at)
        {
            // Unlike PositionOf, this has no null check: the named entity must exist and have a
            // transform.
            core.GetComponent<cTransform>(core.FindEntityByName(name))->SetGlobalPosition(at);
        }
        float Level() { return TestSupport::Peak(TestSupport::Render(engine, 64)); }
        bool ComponentsValid()
        {
            void* block = nullptr;
            // Only the returned validity matters here; the block pointer is discarded.
            return host.ecs.hub.ReadData(block, Hdl_ENTITY_COMPONENTS, false, false, 1);
        }

        TestSupport::OfflineSound offline;
        TestSupport::AudioAssetTable sounds;
        AudioEngine engine;
        TestSupport::ScriptHost host;
        Core& core = host.ecs.core;
        TestSupport::SceneTestAssets assets;
        GameSceneManager scenes{GameScene([] {}, [] {}, "Default Scene")};
    };

    void ExpectAt(const MathLib::Vector3D& position, float x, float y)
    {
        EXPECT_FLOAT_EQ(position.x, x);
        EXPECT_FLOAT_EQ(position.y, y);
    }
}

TEST_F(PlayMode, PlayPauseResumeStopComeBackToTheEditedWorld)
{
    MakeWalker("Walker", {1.0f, 2.0f, 0.0f});
    MakeWalker("Runner", {4.0f, 4.0f, 0.0f});
    EXPECT_TRUE(ScriptTrace::Take().empty());

    // Paused beforehand, so that the later IsPaused check proves play cleared the flag.
    scenes.TogglePause(true);
    EXPECT_TRUE(State(Editor_UI::SCENE_STATE_PLAY));
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"Start 1 TraceAll", "Start 2 TraceAll"}));
    EXPECT_EQ(g_events, (Lines{"init", "rebind"}));
    EXPECT_EQ(host.ecs.Read<std::uint8_t>(Hdl_SCENE_PLAYSTATE), 1u);
    EXPECT_FALSE(host.ecs.WorldAt(0).IsPaused());
    EXPECT_FALSE(scenes.IsPaused()) << "play lifts the game's pause";

    // Moves Walker away from its edited place at 1, 2, which makes the restore on stop visible.
    MoveTo("Walker", {5.0f, 5.0f, 0.0f});
    engine.PlaySound("Hum.wav", SFX, 1.0f);
    EXPECT_GT(Level(), 0.1f);
    EXPECT_TRUE(State(Editor_UI::SCENE_STATE_PAUSE));
    EXPECT_TRUE(host.ecs.WorldAt(0).IsPaused());
    EXPECT_EQ(Level(), 0.0f) << "every sound stops at once";
    EXPECT_TRUE(State(Editor_UI::SCENE_STATE_RESUME));
    EXPECT_FALSE(host.ecs.WorldAt(0).IsPaused());
    EXPECT_EQ(Level(), 0.0f) << "resume does not restart them";
    EXPECT_EQ(host.ecs.Read<std::uint8_t>(Hdl_SCENE_PLAYSTATE), 1u);

    // Fills the component handle and selects entity 2, so that the stop has something to
    // invalidate and reset.
    host.ecs.hub.WriteData("c", 1, 24, Hdl_ENTITY_COMPONENTS, 1);
    const std::uint32_t selected = 2;
    host.ecs.hub.WriteData(&selected, 4, 4, Hdl_SELECTED_ENTITY, 2);
    // Drops the init and rebind entries from play; the comparison after the stop then also shows
    // that stopping sends neither of them.
    g_events.clear();
    EXPECT_TRUE(State(Editor_UI::SCENE_STATE_STOP));
    // The same ends as a direct end event gives: every started script, by entity.
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"End 1 TraceAll", "End 2 TraceAll"}));
    ExpectAt(PositionOf("Walker"), 1.0f, 2.0f);
    ExpectAt(PositionOf("Runner"), 4.0f, 4.0f);
    EXPECT_EQ(host.ecs.Read<std::uint8_t>(Hdl_SCENE_PLAYSTATE), 0u);
    // The handle stays registered while its data turns invalid, so a reader must check validity
    // and not just existence.
    EXPECT_TRUE(host.ecs.hub.HasHandle(Hdl_ENTITY_COMPONENTS));
    EXPECT_FALSE(ComponentsValid());
    EXPECT_EQ(g_events, Lines{"select 0"});
    EXPECT_EQ(host.ecs.Read<std::uint32_t>(Hdl_SELECTED_ENTITY), 0u);
    EXPECT_TRUE(host.ecs.WorldAt(0).IsPaused()) << "back in edit mode";

    // A second play takes a new snapshot; a stop after a pause still ends the scripts.
    MoveTo("Walker", {3.0f, 3.0f, 0.0f});
    // The snapshot is taken with Walker at 3, 3. The move to 9, 9 comes after it and is lost on
    // stop, and the first snapshot's 1, 2 must not return.
    EXPECT_TRUE(State(Editor_UI::SCENE_STATE_PLAY));
    MoveTo("Walker", {9.0f, 9.0f, 0.0f});
    EXPECT_TRUE(State(Editor_UI::SCENE_STATE_PAUSE));
    // Discards the start lines of this second play, leaving only end lines for the comparison
    // below.
    ScriptTrace::Take();
    // The restore made the entities anew: their ids are the loaded ones.
    const Entity walker = core.FindEntityByName("Walker");
    const Entity runner = core.FindEntityByName("Runner");
    // End lines come in entity order and the expected list names Walker first, so this order must
    // hold. Both ids are read before the stop, because the end lines carry the ids of the entities
    // that were running.
    ASSERT_LT(walker, runner);
    EXPECT_TRUE(State(Editor_UI::SCENE_STATE_STOP));
    EXPECT_EQ(ScriptTrace::Take(), (Lines{"End " + std::to_string(walker) + " TraceAll",
                                          "End " + std::to_string(runner) + " TraceAll"}));
    ExpectAt(PositionOf("Walker"), 3.0f, 3.0f);

    // A stop with no play before it fails and leaves the world as it is, so Walker stays at 3, 3.
    EXPECT_FALSE(State(Editor_UI::SCENE_STATE_STOP)) << "that snapshot is used up";
    ExpectAt(PositionOf("Walker"), 3.0f, 3.0f);
    EXPECT_FALSE(State(7));
}
