#pragma once
// A level of an assembled content tree run headless as the program runs it: the program's
// managers over the tree, every asset loaded by the asset loader (textures are stored without an
// OpenGL upload, as there is no context here), the scene manager on the tree's scene files, an offline audio engine, the engine's random source seeded, and frames of
// a fixed time through the input replay driver (recordings play through the program's player).
// The tree is changed, so give it a copy (GameCopy): <game>/Assets, run from <game>/Bin/Run as
// the program is (made when missing). Diagnostics printed while a level is entered or run are
// gathered for TakeOutput; test failures still print.

#include "Architecture/ECS/Core.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/MemoryManager/MemoryManager.h"
#include "Support/GameCopy.h"
#include "Support/HeadlessCore.h"
#include "Support/InputReplayDriver.h"
#include "Support/SceneFrameDriver.h"
#include "Support/SoundFixtures.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
    // One change of a key in a route: at the start of frame (counted from the route's start).
    struct RouteKey
    {
        int frame;
        std::uint8_t key;
        bool down;
    };

    // The program's key codes of the routes' keys.
    namespace RouteKeys
    {
        constexpr std::uint8_t LEFT = 37, RIGHT = 39, JUMP = 32, USE = 88;
    }

    class LevelRun
    {
    public:
        explicit LevelRun(const std::filesystem::path& game, std::uint32_t seed = 1, double frameSeconds = 1.0 / 60.0);
        ~LevelRun();
        LevelRun(const LevelRun&) = delete;
        LevelRun& operator=(const LevelRun&) = delete;

        // Makes the scene file current as a scene change between two passes does; false when
        // the manager does not know it.
        bool Enter(const std::string& sceneFile);
        // count frames (fewer when the frame loop ends); the number run.
        int Frames(int count, const SceneFrameDriver::FrameHook& hook = {});
        // Plays the route through the program's input player (a recording of the key changes, at
        // the frame times of the run) until it ends, at most maxFrames; the frames run.
        int PlayRoute(const std::vector<RouteKey>& route, int maxFrames, const SceneFrameDriver::FrameHook& hook = {});
        // Ends the pass and starts the next one (the requested scene becomes current).
        void NextPass();

        World& Level() { return *ecs.core.GetWorld(0); }
        // The first living entity of world 0 with that name; 0 when there is none.
        Entity Find(const std::string& name);
        template <typename T>
        T* Get(Entity entity)
        {
            return entity == 0 ? nullptr : Level().GetComponentManager().GetComponent<T>(entity);
        }
        // Everything printed by the passes and frames so far; clears it.
        std::string TakeOutput();
        // The diagnostic lines of TakeOutput ("[Source]: ..." and the texture manager's
        // "Resource Not Found: ..."); the other printed lines are the game's own notes.
        std::vector<std::string> TakeDiagnostics();

        WorkingFolder folder;
        HeadlessCore ecs;
        MemoryManager memory;
        OfflineSound offline;
        AudioEngine audio;
        // Made once the index stands: the manager reads the tree's common-scene list.
        std::unique_ptr<GameSceneManager> scenes;
        std::unique_ptr<SceneFrameDriver> frames;
        std::unique_ptr<InputReplayDriver> input;

    private:
        std::string _output;
    };
}
