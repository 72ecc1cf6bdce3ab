/*
 * Stands up the managers in the order they depend on each other, loads the assets, and then runs
 * scenes through the frame and input drivers. A test calls Enter first, then Frames or PlayRoute,
 * and looks up entities in world 0 with Find and Get. NextPass, Frames and PlayRoute capture
 * standard output and append it to one buffer, which TakeOutput and TakeDiagnostics empty. The
 * destructor takes the managers down again while what they rely on still exists.
 */
#include "Support/LevelRun.h"

#include "Architecture/ECS/SystemManager.h"
#include "EditorHub/AudioRequests.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "Managers/GameSceneManager/SceneJobs.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceManagers.h"
#include "Math/MathLib.h"
#include "Serialization/DataFilePaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace TestSupport
{
    namespace
    {
        constexpr std::uint64_t POOL_BYTES = 64u << 20;

        // The program's working folder below game, made with its content-source file if missing.
        fs::path RunFolder(const fs::path& game)
        {
            fs::create_directories(game / "Bin" / "Run");
            // An existing file is kept. The written path counts from Bin/Run, where two levels up
            // is the game folder.
            if (!fs::exists(game / "Bin" / "ContentSource.txt"))
                std::ofstream(game / "Bin" / "ContentSource.txt") << "../../Assets/\n";
            return game / "Bin" / "Run";
        }
    }

    // Members are built in the order of their declaration, so the run folder is made before the
    // core and the memory manager.
    LevelRun::LevelRun(const fs::path& game, std::uint32_t seed, double frameSeconds)
        : folder(RunFolder(game)), memory(POOL_BYTES)
    {
        const fs::path assets = game / "Assets";
        MemoryManager::SetInstance(&memory);
        // The index is placed in the memory manager's linear pool, so the pool must exist first
        // and outlive it, and no delete belongs to this new.
        void* place = memory.GetLinearAllocator().Allocate(sizeof(ResourceFileinfoManager), 8);
        auto* index = new (place) ResourceFileinfoManager(assets.string() + "/");
        memory.RecordAllocation(index, "ResourceFile Manager");
        ResourceFileinfoManager::SetInstance(index);
        CreateResourceManagers();
        scenes = std::make_unique<GameSceneManager>(GameScene([] {}, [] {}, "Default Scene"));
        GameSceneManager::SetInstance(scenes.get());
        frames = std::make_unique<SceneFrameDriver>(*scenes, ecs.core);
        input = std::make_unique<InputReplayDriver>(*frames, frameSeconds);
        AudioEngine::SetInstance(&audio);
        audio.Init();
        EditorLink::SubscribeAudioEvents();

        testing::internal::CaptureStdout();
        LoadAssetsWithWorkers(1);
        // The jobs must be done before the capture ends, so that what they print is dropped with
        // the rest and the first TakeOutput starts with the level's own lines.
        WaitForBackgroundJobs();
        testing::internal::GetCapturedStdout();
        // Seeding comes last, so random numbers drawn during set-up cannot shift the sequence a
        // level sees.
        MathLib::SeedRandom(seed);
    }

    LevelRun::~LevelRun()
    {
        // Background jobs may still use the managers, so they finish before anything is taken
        // down.
        WaitForBackgroundJobs();
        ecs.core.Shutdown();
        // The input driver refers to the frame driver, and that one to the scene manager, so they
        // go in this order.
        input.reset();
        frames.reset();
        GameSceneManager::SetInstance(nullptr);
        scenes.reset();
        audio.Shutdown();
        AudioEngine::SetInstance(nullptr);
        ShutdownResourceManagers();
        memory.CleanUp();
        // The memory manager goes last, as the resource file index lives in its pool.
        MemoryManager::SetInstance(nullptr);
    }

    bool LevelRun::Enter(const std::string& sceneFile)
    {
        // An unknown scene returns before the pass changes, so the current one keeps running.
        if (!scenes->ChangeScene(sceneFile))
            return false;
        NextPass();
        // The fixed steps of the frames follow from the frame time alone.
        SystemManager::SetFixedStepAccumulator(0.0f);
        return true;
    }

    void LevelRun::NextPass()
    {
        testing::internal::CaptureStdout();
        frames->EndScenePass();
        frames->BeginScenePass();
        _output += testing::internal::GetCapturedStdout();
    }

    int LevelRun::Frames(int count, const SceneFrameDriver::FrameHook& hook)
    {
        // GoogleTest allows one capture of standard output at a time, so a hook must not call
        // NextPass, Frames or PlayRoute.
        testing::internal::CaptureStdout();
        const int run = input->RunFrames(count, hook);
        _output += testing::internal::GetCapturedStdout();
        return run;
    }

    int LevelRun::PlayRoute(const std::vector<RouteKey>& route, int maxFrames, const SceneFrameDriver::FrameHook& hook)
    {
        std::string sizes, loggings;
        for (const RouteKey& step : route)
        {
            const double seconds = step.frame * input->FrameSeconds();
            sizes += std::string(sizes.empty() ? "" : ", ") + "1";
            // At 1/60 s a press of key 39 at frame 30 gives "1, 39, 2, 1.0, 0.500000".
            loggings += std::string(loggings.empty() ? "" : ", ") + "1, " + std::to_string(step.key) +
                        (step.down ? ", 2, 1.0, " : ", 1, 0.0, ") + std::to_string(seconds);
        }
        const std::string file = "LevelRoute.recording";
        const fs::path path = Serializer::ResolveRootedPath("Recordings/" + file);
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Play opens it. Each call overwrites the previous route.
        std::ofstream(path) << "{\"Number of Unique KeyLog\": " << route.size() << ", \"Sources Per KeyLog\": [" << sizes
                            << "], \"All Loggings\": [" << loggings << "]}";
        testing::internal::CaptureStdout();
        const int run = input->Play(file, maxFrames, hook);
        _output += testing::internal::GetCapturedStdout();
        return run;
    }

    Entity LevelRun::Find(const std::string& name)
    {
        for (const Entity entity : Level().GetLivingEntities())
            if (const cEntityInfo* info = Get<cEntityInfo>(entity); info != nullptr && info->entityName == name)
                return entity;
        // Get answers 0 with a null pointer, so the result can be passed on unchecked and the
        // component tested instead.
        return 0;
    }

    std::string LevelRun::TakeOutput()
    {
        std::string out;
        out.swap(_output);
        return out;
    }
}

namespace TestSupport
{
    // Empties the buffer through TakeOutput, so the lines that do not match are gone afterwards.
    std::vector<std::string> LevelRun::TakeDiagnostics()
    {
        // The match starts at the line's beginning: "[Audio]: text" counts, "note [Audio]: text"
        // does not.
        static const std::regex DIAGNOSTIC(R"(^(\[[^\]]+\]: |Resource Not Found: ).*)");
        std::vector<std::string> lines;
        std::istringstream in(TakeOutput());
        for (std::string line; std::getline(in, line);)
            if (std::regex_match(line, DIAGNOSTIC))
                lines.push_back(line);
        return lines;
    }
}
