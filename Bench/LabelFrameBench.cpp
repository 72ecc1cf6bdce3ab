// The splash scene's frame with hostile labels added to it, beside the plain splash frame in the
// same run: one label asking for a 30,000-pixel font, and 3,000 labels of distinct sizes (the
// sizes a font is made at are 1 to 512; the fonts of one file share one atlas). A figure is the
// mean frame time of frames 10 to 69 of one program run on a fresh content copy; the resident
// memory at the end of the run is given beside it. The labels stand outside the view, so what is
// measured is the engine's work for them, not the rasteriser's fill. Needs a display (Xvfb).

#ifdef BREVITANE_GAME_ROOT

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cLabel.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Platform/Window.h"
#include "Support/GameCopy.h"
#include "WinFramework/GameProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr std::uint64_t FIRST_TIMED_FRAME = 10;
    constexpr std::uint64_t TIMED_FRAMES = 60;

    double ResidentMiB()
    {
        std::ifstream statm("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    // Labels in the splash world: count of them (as many as the entity table has room for), the
    // first at firstSize pixels and each next one a pixel larger. Gives the number added.
    int AddLabels(int count, std::uint32_t firstSize)
    {
        World* world = Core::Get().GetCurrentWorld();
        const int room = static_cast<int>(MAX_ENTITIES) - 2 - static_cast<int>(world->GetLivingEntities().size());
        count = std::min(count, room);
        for (int i = 0; i < count; ++i)
        {
            const Entity e = world->CreateEntity("Hostile Label", true);
            auto transform = std::make_unique<cTransform>();
            // Outside the view: the labels are laid out and queued every frame, and the software
            // rasteriser clips their quads instead of filling hundreds of millions of pixels.
            transform->SetGlobalPosition(MathLib::Vector3D(100.0f, 100.0f, 1.0f), true);
            auto label = std::make_unique<cLabel>();
            label->SetText("Brevitane");
            label->SetFontSize(firstSize + static_cast<std::uint32_t>(i));
            world->AddComponent<cTransform>(e, std::move(transform));
            world->AddComponent<cLabel>(e, std::move(label));
        }
        return count;
    }

    // range(0): labels added (0: the plain splash); range(1): the first label's size.
    void BM_SplashFrameWithLabels(benchmark::State& state)
    {
        const int count = static_cast<int>(state.range(0));
        const auto firstSize = static_cast<std::uint32_t>(state.range(1));
        setenv("BREVITANE_HEADLESS", "1", 1);
        double resident = 0.0;
        int added = 0;
        for (auto _ : state)
        {
            Clock::time_point start;
            double seconds = 0.0;
            GameProgramHooks hooks;
            hooks.onPresented = [&](std::uint64_t frame) {
                GameSceneManager& scenes = *GameSceneManager::Get();
                if (frame == 0)
                    added = AddLabels(count, firstSize);
                else if (frame == FIRST_TIMED_FRAME)
                    start = Clock::now();
                else if (frame == FIRST_TIMED_FRAME + TIMED_FRAMES)
                {
                    seconds = std::chrono::duration<double>(Clock::now() - start).count() / TIMED_FRAMES;
                    resident = ResidentMiB();
                    scenes.RequestQuit();
                }
            };
            TestSupport::GameCopy game;
            // The refusals and the atlas lines are said once each; they are not what is measured.
            std::fflush(stdout);
            const int saved = dup(STDOUT_FILENO);
            if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout))
                (void)quiet;
            int code = 0;
            {
                TestSupport::WorkingFolder folder(game.RunFolder());
                code = RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, hooks);
            }
            std::fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
            if (code != 0 || seconds == 0.0)
            {
                state.SkipWithError("the program did not run its frames");
                break;
            }
            state.SetIterationTime(seconds);
        }
        state.counters["residentMiB"] = resident;
        state.counters["labelsAdded"] = added;
    }
}

BENCHMARK(BM_SplashFrameWithLabels)
    ->ArgNames({"labels", "size"})
    ->Args({0, 0})
    ->Args({1, 30000})
    ->Args({3000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

#endif
