#pragma once
// A level for gameplay-script tests: the game's script registry, a callback scene whose entities
// the test builds in code or reads from a description (the content builder's format), the program's frame steps at a chosen frame time (keys through the
// InputManager or a recording played by the input player), real physics, sound requests mixed
// offline, the animation managers with the player's clips and graphs, and the prefab store.
// The engine's random source is seeded and the fixed-step accumulator emptied at set-up, so the
// fixed steps of the frames follow from the frame time alone (at 1/60 s: none in the first
// frame, one in each later one).
//
// Touch(a, b, normal) makes two entities touch for as long as the test wants: a script on the
// scene's first entity writes the pair into both contact maps (and isCollided) at the start of
// every FixedUpdate and Update pass, so neither the physics step nor the order of the scripts
// can wipe it before the other scripts read it.

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/GameplayEvents.h"
#include "GameComponents/AllComponents.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Support/AnimationFixtures.h"
#include "Support/DataFileRoot.h"
#include "Support/InputReplayDriver.h"
#include "Support/PhysicsScene.h"
#include "Support/SceneFrameDriver.h"
#include "Support/ScriptHost.h"
#include "Support/SoundFixtures.h"
#include "WinFramework/InputManager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
    // The player's rig as the levels have it: "PlayerZuz", its detection entity (a trigger
    // collider named in the player's cAttachAttribute) and its light ball (0 when left out).
    struct PlayerRig
    {
        Entity player = 0;
        Entity detection = 0;
        Entity ball = 0;
    };

    struct PlayerOptions
    {
        MathLib::Vector3D position{0.0f, 0.0f, 1.0f};
        PlayerMovementState state = IDLING; // currentState before Start
        float stamina = 100.0f;
        bool mechanim = false; // the fixture graph "Zuz.animgraph" on player and ball
        bool ball = true;
        bool scripts = true; // PlayerMovementScript and StaminaScript; false: no cScriptable
    };

    // Copies every record of one event type published on the world's bus while it lives.
    // Subscribed last-come: handlers subscribed before it see a record first.
    template <typename E>
    class EventProbe
    {
    public:
        static constexpr std::int32_t SUBSCRIBER_ID = 90000;

        explicit EventProbe(World& world) : _bus(world.GetEventHandlerMap())
        {
            _bus.Subscribe<E>(SUBSCRIBER_ID, this, &EventProbe::Copy);
        }
        ~EventProbe() { _bus.Unsubscribe<E>(SUBSCRIBER_ID); }
        EventProbe(const EventProbe&) = delete;
        EventProbe& operator=(const EventProbe&) = delete;

        std::vector<E> records;

    private:
        bool Copy(std::int32_t, E* event)
        {
            records.push_back(*event);
            return false;
        }
        EventHandlerMap& _bus;
    };

    class GameplayScene
    {
    public:
        // The names of the sounds the scene knows, each a constant level of its own in the mix.
        static const std::vector<std::string>& SoundNames();

        // frameSeconds: the duration of every frame; seed: the engine's random source.
        explicit GameplayScene(double frameSeconds = 1.0 / 60.0, std::uint32_t seed = 1);
        ~GameplayScene();
        GameplayScene(const GameplayScene&) = delete;
        GameplayScene& operator=(const GameplayScene&) = delete;

        Core& core() { return anim.ecs.core; }
        World& world() { return *anim.ecs.core.GetWorld(0); }
        template <typename T>
        T* Get(Entity entity)
        {
            return world().GetComponentManager().GetComponent<T>(entity);
        }
        // A default-made component added to the entity.
        template <typename T>
        T& Add(Entity entity)
        {
            world().AddComponent<T>(entity, std::make_unique<T>());
            return *Get<T>(entity);
        }

        // Building. A body is not culled; scripts are added last, so they start with every
        // component of the entity in place.
        Entity Body(BodyDesc desc, const std::string& name = "Body");
        // A static floor whose top is at y, centred on x.
        Entity Floor(float x, float y, float width, const std::string& name = "Floor");
        // A bare entity with a collider (no body): touched only through Touch.
        Entity ColliderEntity(const std::string& name, bool trigger = false);
        void AddScripts(Entity entity, const std::vector<std::string>& names);
        PlayerRig AddPlayer(const PlayerOptions& options = {});
        // Adds the entities of a scene description; their scripts start once all of them are in
        // place, as after a scene load. The entities in creation order; empty, with the
        // problems printed, when the description is refused.
        std::vector<Entity> ReadDescription(const std::string& text);

        // Contacts: normal as seen by a (from b toward a); b gets the negated normal.
        void Touch(Entity a, Entity b, MathLib::Vector3D normal);
        void Untouch(Entity a, Entity b);

        // Whole frames of the frame loop; the hook runs at each frame's message pump.
        void Frames(int count, const SceneFrameDriver::FrameHook& hook = {});
        // Plays a recording (its file text) through the input player; the frames run.
        int Play(const std::string& recordingText, int maxFrames, const SceneFrameDriver::FrameHook& hook = {});
        // Only the scripts' FixedUpdate pass (no physics), as a fixed step starts.
        void FixedSteps(int count = 1);
        // Only the scripts' Update pass, with the frame time of the last frame.
        void UpdatePass();

        InputManager& Input() { return *InputManager::Get(); }
        // A developer key: Ctrl held, the letter pressed for one frame of the scripts, both released.
        void DeveloperKey(std::uint8_t letter);
        double FrameSeconds() const { return input.FrameSeconds(); }

        // The scene's sounds heard in the offline mix now, in SoundNames order.
        std::vector<std::string> PlayingSounds();

        // "Prefab_VFX.prefab" from the fixtures into the store.
        void LoadVfxPrefab();
        // A prefab file into the store under its file name.
        void LoadPrefab(const std::filesystem::path& file);

        ScriptRegistryScope scripts;
        AnimationAssets anim;
        DataFileRoot root;
        OfflineSound offline;
        AudioAssetTable audioAssets;
        AudioEngine audio;
        PrefabResourceManager prefabs;
        GameSceneManager scenes{GameScene([] {}, [] {}, "Gameplay Scene")};
        SceneFrameDriver frames{scenes, anim.ecs.core};
        InputReplayDriver input;
        std::unique_ptr<PhysicsScene> physics;
        Entity touchWriter = 0;

        struct Contact
        {
            Entity a;
            Entity b;
            MathLib::Vector3D normal;
        };
        std::vector<Contact> touches;
        // Writes the touches into the contact maps.
        void ApplyTouches();
    };
}
