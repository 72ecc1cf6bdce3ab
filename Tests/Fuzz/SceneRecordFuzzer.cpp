// libFuzzer target over the scene-record reader: any text read as a ".scene" into world 0.
// An assertion counts as a crash, so hostile files may only ever produce diagnostics.

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Architecture/ECS/SceneEntityRecords.h"
#include "EditorHub/EditorHub.h"
#include "WinFramework/FrameTimer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    struct FuzzEcs
    {
        FuzzEcs()
        {
            FrameTimer::Init();
            EditorHub::SetInstance(&hub);
            EventHandlerMap::SetGlobal(&globalBus);
            Core::Provide(&core);
            core.Init();
        }
        EditorHub hub;
        EventHandlerMap globalBus;
        Core core;
    };

    FuzzEcs* g_ecs = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("BREVITANE_ASSERT_ABORT", "1", 1);
    // Diagnostics are expected by the thousand; libFuzzer reports on standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    g_ecs = new FuzzEcs; // lives to the end of the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& world = *g_ecs->core.GetWorld(0);
    const std::string text(reinterpret_cast<const char*>(data), size);
    SceneEntityRecords::LoadSceneFromString(world, text, "fuzz input");
    world.DestroyAllEntities();
    return 0;
}
