// The program from its start to the first presented frame of the splash scene, against a bare
// SDL window with an OpenGL context and its first swap in the same run; and from the splash's
// own hand-over (the frame in which its script asks for load mode 1; the copy's logo tweens are
// shortened) to the main menu after the full asset load of the sample tree, with the machine's
// default asset workers and with one. Each iteration runs the whole program on a fresh copy of
// the assembled content, shut-down included (the shut-down is not timed). Needs a display (Xvfb).

#ifdef BREVITANE_GAME_ROOT

#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Platform/Window.h"
#include "Support/GameCopy.h"
#include "WinFramework/GameProgram.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    double Seconds(Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double>(to - from).count();
    }

    void BareWindowFirstSwap(benchmark::State& state)
    {
        for (auto _ : state)
        {
            const Clock::time_point start = Clock::now();
            SDL_Init(SDL_INIT_VIDEO);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
            SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
            if (context == nullptr)
            {
                state.SkipWithError("no window or OpenGL context (run under Xvfb)");
                if (window)
                    SDL_DestroyWindow(window);
                SDL_Quit();
                break;
            }
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
            state.SetIterationTime(Seconds(start, Clock::now()));
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_Quit();
        }
    }

    // Runs the program on a fresh copy, its splash logos' tweens shortened when asked.
    int RunProgram(GameProgramHooks hooks, bool shortSplash = false)
    {
        setenv("BREVITANE_HEADLESS", "1", 1);
        TestSupport::GameCopy game;
        if (shortSplash && !game.SetSplashLogoTimes(0.05f, 0.15f))
            return 1;
        TestSupport::WorkingFolder folder(game.RunFolder());
        return RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, hooks);
    }

    void ProgramToFirstSplashFrame(benchmark::State& state)
    {
        for (auto _ : state)
        {
            Clock::time_point start;
            double seconds = 0.0;
            GameProgramHooks hooks;
            hooks.onStep = [&](const std::string& step) {
                if (step == "FrameTimer::Init")
                    start = Clock::now();
            };
            hooks.onPresented = [&](std::uint64_t frame) {
                if (frame != 0)
                    return;
                seconds = Seconds(start, Clock::now());
                if (GameSceneManager::Get()->GetCurrentSceneIndex() != COMMON_SPLASH_SCREEN)
                    seconds = 0.0;
                GameSceneManager::Get()->RequestQuit();
            };
            // The copy of the content is made before the clock starts.
            if (RunProgram(hooks) != 0 || seconds == 0.0)
            {
                state.SkipWithError("the program did not present the splash");
                break;
            }
            state.SetIterationTime(seconds);
        }
    }

    // Argument: the asset workers, 0 for the machine's default count.
    void LoadRequestToMainMenu(benchmark::State& state)
    {
        const std::uint64_t workers = state.range(0) == 0 ? ComputeAssetWorkerCount(std::thread::hardware_concurrency())
                                                          : static_cast<std::uint64_t>(state.range(0));
        for (auto _ : state)
        {
            Clock::time_point requested;
            bool handedOver = false;
            double seconds = 0.0;
            GameProgramHooks hooks;
            // After the frame's update: the first frame whose splash script asked for the load.
            hooks.onPresented = [&](std::uint64_t) {
                if (!handedOver && GameSceneManager::Get()->GetLoadMode() == LOAD_MODE_ASSET_LOADER)
                {
                    handedOver = true;
                    requested = Clock::now();
                }
            };
            if (state.range(0) != 0)
                hooks.assetLoader = [workers] { LoadAssetsWithWorkers(workers); };
            const Clock::time_point started = Clock::now();
            hooks.onUpdate = [&](std::uint64_t) {
                GameSceneManager& scenes = *GameSceneManager::Get();
                if (handedOver && scenes.GetCurrentSceneIndex() == COMMON_MAIN_MENU && seconds == 0.0)
                {
                    seconds = Seconds(requested, Clock::now());
                    scenes.RequestQuit();
                }
                else if (Seconds(started, Clock::now()) > 90.0)
                    scenes.RequestQuit();
            };
            if (RunProgram(hooks, true) != 0 || seconds == 0.0)
            {
                state.SkipWithError("the load did not reach the main menu");
                break;
            }
            state.SetIterationTime(seconds);
        }
        state.counters["workers"] = static_cast<double>(workers);
    }
}

BENCHMARK(BareWindowFirstSwap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ProgramToFirstSplashFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadRequestToMainMenu)->ArgName("workers")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

#endif
