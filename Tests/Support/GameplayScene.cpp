/*
 * Builds one small running game for gameplay tests and drives it by whole frames or by single
 * script passes. The constructor first puts clips, graphs, sounds and prefab paths in place, then
 * starts the scene, then adds physics and a script entity; the destructor shuts the worlds down
 * before it withdraws the services they use. Contacts are declared by the test: they are kept in a
 * list, and the script writes them into the colliders in its fixed and normal updates. The global
 * instances and s_scene point into the object, so only one may live at a time.
 */
#include "Support/GameplayScene.h"

#include "Architecture/ECS/SystemManager.h"
#include "EditorHub/AudioRequests.h"
#include "GameSystems/Audio/AudioImplementation.h"
#include "Math/MathLib.h"
#include "Scripting/ScriptingCPPSystem.h"
#include "Tools/ContentDescription/ContentDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace TestSupport
{
    namespace
    {
        // The scene whose touches the writer script applies (one scene lives at a time).
        GameplayScene* s_scene = nullptr;

        // Renews the declared contacts in both passes, since a contact written once would be lost
        // as soon as something empties the contact maps. It finds the scene through s_scene, as
        // scripts are registered by type and name and are handed no scene.
        class TouchWriterScript : public KVR_Behaviour
        {
        public:
            void FixedUpdate() override
            {
                if (s_scene)
                    s_scene->ApplyTouches();
            }
            void Update() override
            {
                if (s_scene)
                    s_scene->ApplyTouches();
            }
        };

        constexpr const char* TOUCH_WRITER = "GameplaySceneTouchWriter";
        constexpr int SOUND_RATE = 48000;

        // Clip names and frame counts of the player, ball and effect fixtures.
        struct ClipFixture
        {
            const char* clip;
            const char* sprite;
            int frames;
            bool looping;
        };
        constexpr ClipFixture CLIPS[] = {
            {"Spritesheet_Zuz_Idle.anim", "Spritesheet_Zuz_Idle.sprite", 4, true},
            {"Spritesheet_Zuz_Idle2.anim", "Spritesheet_Zuz_Idle2.sprite", 4, true},
            {"Zuz_Walk.anim", "Zuz_Walk.sprite", 4, true},
            {"Spritesheet_Zuz_JumpUp.anim", "Spritesheet_Zuz_JumpUp.sprite", 3, false},
            {"Spritesheet_Zuz_JumpDown.anim", "Spritesheet_Zuz_JumpDown.sprite", 3, false},
            {"Spritesheet_Zuz_Fly.anim", "Spritesheet_Zuz_Fly.sprite", 4, true},
            {"SS_Zuz_StandUp.anim", "SS_Zuz_StandUp.sprite", 3, false},
            {"SS_Zuz_Lying.anim", "SS_Zuz_Lying.sprite", 2, true},
            {"SS_Zuz_Panic.anim", "SS_Zuz_Panic.sprite", 3, false},
            {"Spritesheet_Zuz_Shoot.anim", "Spritesheet_Zuz_Shoot.sprite", 3, false},
            {"SS_LightBall.anim", "SS_LightBall.sprite", 4, true},
            {"SS_PuffSparkVFX_1.anim", "SS_PuffSparkVFX_1.sprite", 3, false},
            {"SS_JumpDustVFX_1.anim", "SS_JumpDustVFX_1.sprite", 3, false},
        };

        std::filesystem::path FixtureRoot()
        {
            return std::filesystem::path(TESTS_SOURCE_DIR) / "Scripting/Fixtures";
        }
    }

    // The order matters: the constructor gives the sounds levels of 0.5, 0.25, 0.125 and 0.0625 in
    // turn, and PlayingSounds walks the same list to take the mix apart. Adding or moving a name
    // changes both together.
    const std::vector<std::string>& GameplayScene::SoundNames()
    {
        static const std::vector<std::string> names = {"Gravel2.audio", "Jump_SFX.audio", "LandedSFX.audio",
                                                       "ThrowSFX.audio"};
        return names;
    }

    GameplayScene::GameplayScene(double frameSeconds, std::uint32_t seed) : input(frames, frameSeconds)
    {
        scripts.registry.Register<TouchWriterScript>(TOUCH_WRITER);
        s_scene = this;
        MathLib::SeedRandom(seed);

        for (const ClipFixture& c : CLIPS)
        {
            anim.AddClip(c.clip, ClipText(c.frames, c.looping));
            anim.AddSprite(c.sprite, c.frames);
        }
        const std::filesystem::path mechanim = FixtureRoot() / "Mechanim";
        for (const char* graph : {"Zuz.animgraph", "LightBall.animgraph"})
            anim.graphs.Load(graph, (mechanim / graph).string().c_str());
        for (const auto& entry : std::filesystem::directory_iterator(mechanim / "States"))
            anim.states.Load(entry.path().filename().string().c_str(), entry.path().string().c_str());

        AudioEngine::SetInstance(&audio);
        audio.Init();
        EditorLink::SubscribeAudioEvents();
        float level = 0.5f;
        for (const std::string& name : SoundNames())
        {
            // "Gravel2.audio" gives "Gravel2.wav": the record is stored under the first name and
            // points to the sound under the second.
            const std::string file = name.substr(0, name.find('.')) + ".wav";
            const std::string path = root.PathOf(file);
            // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
            // does not allow. Each file is one second of a constant level.
            EXPECT_TRUE(WriteSoundFile(path, std::vector<float>(SOUND_RATE, level), 1, SOUND_RATE));
            audioAssets.AddSoundFile(file, path);
            AudioDataType record;
            record.channelGroup = SFX;
            record.volume = 1.0f;
            record.audioName = file;
            // Read when the scene is built, so only the sound that the static walkingAudio names
            // at that moment loops.
            record.looping = name == cPlayerAttribute::walkingAudio;
            audioAssets.AddRecord(name, record);
            audio.LoadSound(file, SFX, record.looping, false);
            level *= 0.5f;
        }

        PrefabResourceManager::SetInstance(&prefabs);
        std::filesystem::create_directories(root.Dir().Path() / "Prefabs");
        // The resolver only joins strings, so the folder needs its closing slash; it is captured
        // by value to outlive the constructor.
        const std::string prefabFolder = root.PathOf("Prefabs") + "/";
        prefabs.SetPathResolver([prefabFolder](const std::string& fileName) { return prefabFolder + fileName; });

        GameSceneManager::SetInstance(&scenes);
        // Keeps the output of the scene start out of the test log. GoogleTest allows one capture
        // of standard output at a time, so a test must not have its own running while it builds a
        // scene.
        testing::internal::CaptureStdout();
        frames.BeginScenePass();
        testing::internal::GetCapturedStdout();
        physics = std::make_unique<PhysicsScene>(world());
        touchWriter = world().CreateEntity("Touch Writer", true);
        AddScripts(touchWriter, {TOUCH_WRITER});
        // One frame, so the frame timer reports the chosen frame time from here on; then no
        // time gathered for fixed steps.
        Frames(1);
        SystemManager::SetFixedStepAccumulator(0.0f);
    }

    GameplayScene::~GameplayScene()
    {
        // The worlds and their scripts go first, while everything they use still stands.
        anim.ecs.core.Shutdown();
        // Cleared only after Shutdown, so a script that still runs during it finds the scene.
        s_scene = nullptr;
        GameSceneManager::SetInstance(nullptr);
        PrefabResourceManager::SetInstance(nullptr);
        audio.Shutdown();
        AudioEngine::SetInstance(nullptr);
    }

    Entity GameplayScene::Body(BodyDesc desc, const std::string& name)
    {
        desc.cullable = false;
        return physics->Add(desc, name);
    }

    Entity GameplayScene::Floor(float x, float y, float width, const std::string& name)
    {
        // y is the top of the floor: the box is 1 high and centred 0.5 lower, so y = 2 gives a box
        // from 1 to 2.
        return Body(Desc(x, y - 0.5f, BodyType::Static, MathLib::Vector3D(width, 1.0f, 0.0f)), name);
    }

    Entity GameplayScene::ColliderEntity(const std::string& name, bool trigger)
    {
        const Entity e = world().CreateEntity(name, true);
        auto transform = std::make_unique<cTransform>();
        transform->SetGlobalPosition(MathLib::Vector3D(0.0f, 0.0f, 1.0f), true);
        world().AddComponent<cTransform>(e, std::move(transform));
        auto collider = std::make_unique<cCollider>();
        collider->isTrigger = trigger;
        world().AddComponent<cCollider>(e, std::move(collider));
        return e;
    }

    // Each call adds a whole cScriptable, so all scripts of an entity belong in one call;
    // AddPlayer has already made one for the player, and for a ball, when options.scripts is set.
    void GameplayScene::AddScripts(Entity entity, const std::vector<std::string>& names)
    {
        auto component = std::make_unique<cScriptable>();
        component->scriptNames = names;
        world().AddComponent<cScriptable>(entity, std::move(component));
    }

    // Builds the player, the detection body and, if asked, the ball, and links them by entity id.
    // Scripts go on last, when the components and ids they may ask for are all in place.
    PlayerRig GameplayScene::AddPlayer(const PlayerOptions& options)
    {
        PlayerRig rig;
        BodyDesc desc = Desc(options.position.x, options.position.y, BodyType::Dynamic);
        rig.player = Body(desc, "PlayerZuz");
        World& w = world();

        auto attribute = std::make_unique<cPlayerAttribute>();
        attribute->currentState = options.state;
        w.AddComponent<cPlayerAttribute>(rig.player, std::move(attribute));
        auto stamina = std::make_unique<cStamina>();
        stamina->currentStamina = options.stamina;
        w.AddComponent<cStamina>(rig.player, std::move(stamina));
        w.AddComponent<cPlayerInput>(rig.player, std::make_unique<cPlayerInput>());
        auto sprite = std::make_unique<cSprite>();
        sprite->SetSpriteMetaData("Spritesheet_Zuz_Idle.sprite");
        w.AddComponent<cSprite>(rig.player, std::move(sprite));
        auto animation = std::make_unique<cAnimation>();
        animation->SetAnimation("Spritesheet_Zuz_Idle.anim");
        w.AddComponent<cAnimation>(rig.player, std::move(animation));
        w.AddComponent<cAudioSource>(rig.player, std::make_unique<cAudioSource>());
        if (options.mechanim)
        {
            auto machine = std::make_unique<cMechanim>();
            machine->SetAnimationGraph("Zuz.animgraph");
            w.AddComponent<cMechanim>(rig.player, std::move(machine));
        }

        BodyDesc around = Desc(options.position.x, options.position.y, BodyType::Kinematic,
                               MathLib::Vector3D(3.0f, 3.0f, 0.0f));
        around.trigger = true;
        rig.detection = Body(around, "PlayerDetection");
        auto attach = std::make_unique<cAttachAttribute>();
        attach->_attachedEntityID.handleID = rig.detection;
        w.AddComponent<cAttachAttribute>(rig.player, std::move(attach));

        if (options.ball)
        {
            BodyDesc ballDesc = Desc(options.position.x, options.position.y + 1.0f, BodyType::Kinematic,
                                     MathLib::Vector3D(0.25f, 0.25f, 0.0f));
            rig.ball = Body(ballDesc, "LightBall");
            auto ball = std::make_unique<cLightBall>();
            ball->_attachedPlayerID.handleID = rig.player;
            // The pivot at the player plus the offset of 1 upwards gives, in x and y, the spot
            // where the ball's body was made, so its data and its transform agree from the start.
            ball->homePivot = options.position;
            ball->_homePivotOffSetFromPlayer = MathLib::Vector3D(0.0f, 1.0f, 0.0f);
            w.AddComponent<cLightBall>(rig.ball, std::move(ball));
            w.AddComponent<cSprite>(rig.ball, std::make_unique<cSprite>());
            w.AddComponent<cAudioSource>(rig.ball, std::make_unique<cAudioSource>());
            if (options.mechanim)
            {
                auto machine = std::make_unique<cMechanim>();
                machine->SetAnimationGraph("LightBall.animgraph");
                w.AddComponent<cMechanim>(rig.ball, std::move(machine));
            }
        }

        if (options.scripts)
        {
            AddScripts(rig.player, {"PlayerMovementScript", "StaminaScript"});
            if (rig.ball != 0)
                AddScripts(rig.ball, {"LightBallScript"});
        }
        return rig;
    }

    std::vector<Entity> GameplayScene::ReadDescription(const std::string& text)
    {
        // Scripts wait until the read is done, so that their Start sees every component.
        core().SetWorldFlags(0, false, true, true);
        const ContentDescription::Result result =
            ContentDescription::ReadText(world(), text, "GameplayScene description", ContentDescription::Options());
        // Done, and followed by the init event, even when the read fails; the caller then learns
        // of the failure from the empty list.
        core().SetWorldFlags(0, false, false, true);
        world().Publish(new Events_Engine::OnCPPScriptInit());
        return result.ok ? result.entities : std::vector<Entity>();
    }

    void GameplayScene::Touch(Entity a, Entity b, MathLib::Vector3D normal)
    {
        // Drops the pair in either order first, so a second Touch replaces the normal instead of
        // listing the pair twice.
        Untouch(a, b);
        touches.push_back({a, b, normal});
        ApplyTouches();
    }

    void GameplayScene::Untouch(Entity a, Entity b)
    {
        for (auto it = touches.begin(); it != touches.end();)
        {
            const bool same = (it->a == a && it->b == b) || (it->a == b && it->b == a);
            if (same)
            {
                // An entity for which Get finds no collider is skipped. Only the map entries are
                // removed: isCollided stays as it is.
                if (cCollider* ca = Get<cCollider>(it->a))
                    ca->contactMap.erase(it->b);
                if (cCollider* cb = Get<cCollider>(it->b))
                    cb->contactMap.erase(it->a);
                it = touches.erase(it);
            }
            else
                ++it;
        }
    }

    void GameplayScene::ApplyTouches()
    {
        for (const Contact& c : touches)
        {
            if (cCollider* ca = Get<cCollider>(c.a))
            {
                ca->contactMap[c.b] = c.normal;
                ca->isCollided = true;
            }
            if (cCollider* cb = Get<cCollider>(c.b))
            {
                // b sees the opposite side: a normal of (0, 1, 0) on a is (0, -1, 0) on b.
                // Assigning by key keeps one entry however often this runs.
                cb->contactMap[c.a] = -c.normal;
                cb->isCollided = true;
            }
        }
    }

    void GameplayScene::Frames(int count, const SceneFrameDriver::FrameHook& hook)
    {
        input.RunFrames(count, hook);
    }

    int GameplayScene::Play(const std::string& recordingText, int maxFrames, const SceneFrameDriver::FrameHook& hook)
    {
        // The file goes under Recordings while Play gets only its name; each call uses the same
        // file name.
        root.Write("Recordings/GameplayScene.recording", recordingText);
        return input.Play("GameplayScene.recording", maxFrames, hook);
    }

    void GameplayScene::FixedSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            world().Publish(new Events_Engine::OnCPPScriptFixedUpdate());
    }

    void GameplayScene::UpdatePass()
    {
        WorldScope scope(0);
        world().GetSystemManager().GetSystem<ScriptingCPPSystem>()->Update();
    }

    std::vector<std::string> GameplayScene::PlayingSounds()
    {
        // Each sound is a constant level of its own (halving from 0.5), so the mix names them.
        const std::vector<float> mix = Render(audio, 1);
        float level = mix.empty() ? 0.0f : mix[0];
        std::vector<std::string> playing;
        float step = 0.5f;
        for (const std::string& name : SoundNames())
        {
            // Takes the levels off from the largest down. A mix of 0.3125 is below 0.5, gives
            // Jump_SFX at 0.25, leaves 0.0625, misses 0.125 and gives ThrowSFX. This works because
            // all smaller levels together (0.4375) stay under 0.5, and only while each sound plays
            // once at full volume: two of 0.25 would read as Gravel2. The 1% leaves room for
            // rounding.
            if (level >= step * 0.99f)
            {
                playing.push_back(name);
                level -= step;
            }
            step *= 0.5f;
        }
        return playing;
    }

    void GameplayScene::LoadVfxPrefab()
    {
        LoadPrefab(FixtureRoot() / "Prefab_VFX.prefab");
    }

    void GameplayScene::LoadPrefab(const std::filesystem::path& file)
    {
        const std::string name = file.filename().string();
        // Copied to the folder the resolver points at, since Load is given only the file name;
        // overwriting lets the same prefab be loaded again without copy_file throwing.
        std::filesystem::copy_file(file, root.Dir().Path() / "Prefabs" / name,
                                   std::filesystem::copy_options::overwrite_existing);
        prefabs.Load(name.c_str(), name.c_str());
    }

    void GameplayScene::DeveloperKey(std::uint8_t letter)
    {
        constexpr std::uint8_t KEY_CTRL = 17;
        Input().PressKey(KEY_CTRL);
        // Ctrl goes down one input frame earlier, so it is already held when the letter counts as
        // newly pressed.
        Input().AdvanceFrame();
        Input().PressKey(letter);
        Frames(1);
        Input().ReleaseKey(letter);
        Input().ReleaseKey(KEY_CTRL);
        // Lets the releases pass, so that the next call starts with both keys up.
        Input().AdvanceFrame();
    }
}
