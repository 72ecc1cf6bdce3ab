// Every gameplay script at once in a level-sized scene: a player and ball, 300 switches with
// their drivers and consumers, 200 tiles and platforms, 50 critters, 100 collectables, 60
// talkers, 50 torches, 50 totems and 50 lamp plants (1,021 scripted entities, 1,224 bodies),
// run frame by frame at 1/60 s. BM_GameplayScriptsFrame times a frame's FixedUpdate and Update
// script passes, BM_GameplayScenePhysicsStep its physics step; the rest of each frame is
// untimed. Each iteration is one frame.

#include "Architecture/ECS/EngineEvents.h"
#include "GameComponents/AllComponents.h"
#include "Scripting/ScriptingCPPSystem.h"
#include "Support/AnimationFixtures.h"
#include "Support/PhysicsScene.h"
#include "Support/ScriptHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    using TestSupport::Desc;

    // Goes to the frame call alone; the physics step is given no time step here.
    constexpr double FRAME_SECONDS = 1.0 / 60.0;

    // Owns the whole scene and splits a frame into four calls, so that each benchmark can put its
    // clock around the part it reports. Both benchmarks keep one order: FixedPass, PhysicsStep,
    // UpdatePass, NextFrame.
    class GameplayLevel
    {
    public:
        GameplayLevel()
        {
            // The start-up lines of the scripts (the level-up room and prefabs it lacks) are
            // not what is measured: they go nowhere.
            std::fflush(stdout);
            // The descriptor itself is swapped, not the FILE, so that stdout can be put back
            // afterwards. The flush before this sends text already buffered to the real output.
            const int saved = dup(STDOUT_FILENO);
            const int nowhere = open("/dev/null", O_WRONLY);
            // If /dev/null cannot be opened the level is still built, with its start-up lines
            // showing.
            if (nowhere >= 0)
                dup2(nowhere, STDOUT_FILENO);
            Build();
            // Lines still in the buffer must leave while the descriptor points at /dev/null;
            // flushed after the restore, they would land in the benchmark's output.
            std::fflush(stdout);
            if (saved >= 0)
                dup2(saved, STDOUT_FILENO);
            for (const int fd : {saved, nowhere})
                if (fd >= 0)
                    close(fd);
            // The same call ends each measured iteration, so the first one also starts just after
            // a frame end.
            anim.Frame(FRAME_SECONDS);
        }
        // Shutdown runs in the destructor's body, before any member is destroyed, so the physics
        // scene and the script registry scope still exist while the core shuts down.
        ~GameplayLevel() { anim.ecs.core.Shutdown(); }

        World& world() { return *anim.ecs.core.GetWorld(0); }

        // The fixed pass reaches the scripts through a published event, while UpdatePass calls the
        // script system directly.
        void FixedPass() { world().Publish(new Events_Engine::OnCPPScriptFixedUpdate()); }
        void UpdatePass()
        {
            // The scope object lives to the end of the method, so the whole Update runs inside it.
            WorldScope scope(0);
            world().GetSystemManager().GetSystem<ScriptingCPPSystem>()->Update();
        }
        void PhysicsStep() { physics->Step(); }
        void NextFrame() { anim.Frame(FRAME_SECONDS); }

    private:
        template <typename T>
        T& Add(Entity e)
        {
            // The component is looked up again after the add because its unique_ptr has been given
            // away by then. Callers set fields through the returned reference, so the component is
            // added with its default values first.
            world().AddComponent<T>(e, std::make_unique<T>());
            return *world().GetComponentManager().GetComponent<T>(e);
        }
        // Every entity is made with its hierarchy record.
        void Parent(Entity child, Entity parent)
        {
            // Writes the child's side of the link only; the parent's own record is not touched
            // here.
            world().GetComponentManager().GetComponent<cHeirachy>(child)->parent = parent;
        }
        void Scripts(Entity e, const std::vector<std::string>& names)
        {
            auto component = std::make_unique<cScriptable>();
            // The names are filled in before the component is handed to the world, so it never
            // stands there with an empty list.
            component->scriptNames = names;
            world().AddComponent<cScriptable>(e, std::move(component));
        }
        Entity Trigger(float x, float y, const std::string& name)
        {
            TestSupport::BodyDesc desc = Desc(x, y, BodyType::Kinematic);
            desc.trigger = true;
            desc.cullable = false;
            return physics->Add(desc, name);
        }
        void Looks(Entity e)
        {
            Add<cSprite>(e);
            Add<cAnimation>(e).Loop = true;
            Add<cAudioSource>(e);
        }

        // The order matters: the physics scene comes first because bodies are added through it,
        // and the player comes before the items that store its id. The scripted entities add up as
        // 1 player + 600 switch parts + 50 critters + 100 collectables + 120 talker parts + 150
        // rewards = 1,021.
        void Build()
        {
            physics = std::make_unique<TestSupport::PhysicsScene>(world());
            TestSupport::BodyDesc playerDesc = Desc(0.0f, 1.0f, BodyType::Dynamic);
            playerDesc.cullable = false;
            // The switches below carry this same string as their entityName, so a rename has to be
            // made in each of them too.
            player = physics->Add(playerDesc, "PlayerZuz");
            Add<cPlayerAttribute>(player);
            Add<cStamina>(player);
            Add<cPlayerInput>(player);
            Add<cPlayerInventory>(player);
            Looks(player);
            Scripts(player, {"AirOrbsPuzzleScript"});
            Trigger(0.0f, 2.0f, "LightBall");

            // Tiles and platforms under everything, the player standing among the first.
            for (int i = 0; i < 200; ++i)
            {
                // Centres run from x = -4 to 394 in steps of 2, which puts the third tile (i = 2)
                // at the player's x = 0.
                TestSupport::BodyDesc tile = Desc(static_cast<float>(i) * 2.0f - 4.0f, -0.5f, BodyType::Static);
                tile.cullable = false;
                physics->Add(tile, "Tile");
            }
            // Switches: a contact driver and a consumer fading its sprite by it.
            for (int i = 0; i < 300; ++i)
            {
                // Three rows of 100: i = 250 gives x = 50 * 4 = 200 and, as 250 / 100 is 2 in
                // whole numbers, y = 1.6. Consumers use the same x at one height, so those of i =
                // 50, 150 and 250 share a spot.
                const float x = static_cast<float>(i % 100) * 4.0f;
                const Entity driver = Trigger(x, 1.0f + static_cast<float>(i / 100) * 0.3f, "Switch");
                Add<cTriggerSwitch>(driver).entityName = "PlayerZuz";
                Scripts(driver, {"ContactTriggerScript"});
                const Entity consumer = Trigger(x, 6.0f, "SwitchSprite");
                // The consumer finds its switch by this id, so the driver has to be made first.
                Add<cAttachAttribute>(consumer)._attachedEntityID.handleID = driver;
                Add<cSprite>(consumer);
                Add<cFadeEffect>(consumer)._fadeTime = 0.5f;
                Scripts(consumer, {"TriggerSpriteScript"});
            }
            for (int i = 0; i < 50; ++i)
            {
                TestSupport::BodyDesc desc = Desc(static_cast<float>(i) * 8.0f + 3.0f, 1.0f, BodyType::Kinematic);
                desc.cullable = false;
                const Entity critter = physics->Add(desc, "Critter");
                cCritterAI& ai = Add<cCritterAI>(critter);
                // Half the critters walk each way, so both movement types are in the measured
                // frame.
                ai.movementType = i % 2 == 0 ? LEFT_RIGHT : UP_DOWN;
                ai.walkTimeCounter = 2.0f;
                Add<cBouncyAttribute>(critter);
                Looks(critter);
                Scripts(critter, {"CritterAIScript"});
            }
            for (int i = 0; i < 100; ++i)
            {
                const Entity item = Trigger(static_cast<float>(i) * 4.0f + 1.0f, 1.5f, "Orb");
                cCollectibleItem& collectible = Add<cCollectibleItem>(item);
                collectible.itemType = i % 2 == 0 ? AirOrbs : Flower;
                // Every tenth item resets: i = 9, 19 and so on up to 99. Those are odd, so all ten
                // are Flowers, leaving 50 AirOrbs and 40 Flowers to retrieve.
                collectible.collectionMode = i % 10 == 9 ? RESET_ITEM : RETRIEVE_ITEM;
                Add<cFadeEffect>(item);
                Add<cSprite>(item);
                cTriggerSwitch& sw = Add<cTriggerSwitch>(item);
                sw.entityName = "PlayerZuz";
                // The id is filled in here as well as the name; the plain switch drivers above get
                // the name alone.
                sw.entityID.handleID = player;
                Scripts(item, {"ContactTriggerScript", "CollectablesItemScript"});
            }
            // Talkers: 60 villagers walking, each with a one-way or two-way conversation.
            const Entity playerDialogue = Trigger(0.0f, 1.0f, "ZuzDialogue_Villager");
            // One dialogue entity under the player serves all 60 villagers.
            Parent(playerDialogue, player);
            Add<cDialogue>(playerDialogue);
            for (int i = 0; i < 60; ++i)
            {
                const float x = static_cast<float>(i) * 6.0f + 2.0f;
                const Entity villager = Trigger(x, 1.0f, "Villager");
                Add<cSprite>(villager);
                Add<cAnimation>(villager).Loop = true;
                Add<cMechanim>(villager);
                cLinearMovementAttribute& walk = Add<cLinearMovementAttribute>(villager);
                walk._originalPosition = MathLib::Vector3D(x, 1.0f, 1.0f);
                // Each walk ends where the next villager starts: the first goes from x = 2 to 8,
                // and the second starts at 8.
                walk._endPosition = MathLib::Vector3D(x + 6.0f, 1.0f, 1.0f);
                walk.currentDirection = MathLib::Vector3D(1.0f, 0.0f, 0.0f);
                Scripts(villager, {"NPCVillageAnimScript"});
                const Entity talk = Trigger(x, 1.0f, "VillagerTalk");
                Parent(talk, villager);
                Add<cDialogue>(talk);
                cTriggerSwitch& sw = Add<cTriggerSwitch>(talk);
                sw.entityName = "PlayerZuz";
                // The name is the player's but the id is that of the player's dialogue child,
                // unlike the collectables, where both mean the player.
                sw.entityID.handleID = playerDialogue;
                Add<cSprite>(talk);
                Add<cAnimation>(talk);
                Scripts(talk, {"ContactTriggerScript",
                               i % 2 == 0 ? "OneWayDialogueTriggerScript" : "TwoWayDialogueTriggerScript"});
            }
            // Torches, totems and lamp plants.
            const char* const rewards[] = {"MothTorchScript", "TotemScript", "StaminaPlantScript"};
            for (int i = 0; i < 150; ++i)
            {
                const Entity reward = Trigger(static_cast<float>(i) * 2.7f + 5.0f, 1.0f, "Reward");
                Add<cTriggerSwitch>(reward).entityName = "PlayerZuz";
                Looks(reward);
                Add<cPointLight>(reward);
                Add<cStaminaExpAttribute>(reward);
                Add<cLightTrigger>(reward);
                Add<cTotemAttribute>(reward);
                // i % 3 deals the scripts out in turn, 50 of each. Every reward gets the same
                // components whichever script it runs, so the three kinds differ by script only.
                Scripts(reward, {rewards[i % 3]});
            }
            // One frame so every contact map is filled before the measured frames.
            physics->Step();
        }

        // Members are destroyed in reverse order, so the physics scene, built on a world that
        // anim's core holds, goes before anim. Keep it declared after anim.
        TestSupport::ScriptRegistryScope scripts;
        TestSupport::AnimationAssets anim;
        std::unique_ptr<TestSupport::PhysicsScene> physics;
        Entity player = 0;
    };

    using Clock = std::chrono::steady_clock;

    double Seconds(Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double>(to - from).count();
    }

}

static void BM_GameplayScriptsFrame(benchmark::State& state)
{
    // Built once per run of the benchmark function, outside the loop, so each iteration carries on
    // from the state the last one left.
    GameplayLevel level;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        level.FixedPass();
        const Clock::time_point fixedDone = Clock::now();
        level.PhysicsStep();
        const Clock::time_point updateStart = Clock::now();
        level.UpdatePass();
        const Clock::time_point end = Clock::now();
        // Two spans are added so that the physics step between them is left out: with 200 us
        // fixed, 900 us physics and 300 us update, 500 us is reported.
        state.SetIterationTime(Seconds(start, fixedDone) + Seconds(updateStart, end));
        level.NextFrame();
    }
}
// Manual time makes the reported figure the one passed to SetIterationTime; otherwise the physics
// step and the frame end would count too.
BENCHMARK(BM_GameplayScriptsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_GameplayScenePhysicsStep(benchmark::State& state)
{
    GameplayLevel level;
    for (auto _ : state)
    {
        // The script passes still run, untimed, so the step works on bodies the scripts have acted
        // on, as in the other benchmark.
        level.FixedPass();
        const Clock::time_point start = Clock::now();
        level.PhysicsStep();
        const Clock::time_point end = Clock::now();
        // Runs after the end time is taken, which keeps it out of the figure while the scene still
        // advances a full frame.
        level.UpdatePass();
        state.SetIterationTime(Seconds(start, end));
        level.NextFrame();
    }
}
BENCHMARK(BM_GameplayScenePhysicsStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
