#pragma once
// The program: start-up in its fixed order, the outer scene loop with the frame loop inside it,
// and shut-down in its fixed order. WinMain runs it; tests run it in their own process with
// hooks that watch the steps and post the game's requests.

#include "Platform/Win32Types.h"

#include <cstdint>
#include <functional>
#include <string>

struct GameProgramHooks
{
    // Told the name of each start-up and shut-down step as it begins ("CreateGameWindow").
    std::function<void(const std::string& step)> onStep;
    // Once per frame right after the message pump, with the frame's number since start-up
    // (from 0), before the quit check.
    std::function<void(std::uint64_t frame)> onPumped;
    // Once per frame before the Core update, with the frame's number: stands for the game's
    // scripts and menus posting their requests.
    std::function<void(std::uint64_t frame)> onUpdate;
    // Once per frame after the Core render, before the swap, with the context current (the
    // back buffer holds the frame), with the frame's number.
    std::function<void(std::uint64_t frame)> onRendered;
    // Once per frame after the buffer swap, with the frame's number.
    std::function<void(std::uint64_t frame)> onPresented;
    // The job load mode 1 starts in place of the asset load with the machine's worker count
    // (benchmarks compare worker counts through the whole program); empty runs that one.
    std::function<void()> assetLoader;
};

// Runs the whole program; the exit code. A start-up failure (window, context, OpenGL loader,
// no asset folder) ends it with 1 after saying why.
int RunGame(Platform::HINSTANCE instance, int showCommand, const GameProgramHooks& hooks = {});
