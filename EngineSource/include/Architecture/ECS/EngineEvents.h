#pragma once
// The engine's own events, published on a world's bus. Every record begins with the flag
// that publishers leave 0.

#include "Architecture/ECS/ECSTypes.h"

#include <cstdint>

namespace Events_Engine
{
    // Start the scripts that have not started yet: of the entity, or of every entity (0).
    struct OnCPPScriptInit
    {
        std::int32_t eventFlag = 0;
        Entity entity = 0;
    };

    // Published before each fixed step of the first fixed-step system.
    struct OnCPPScriptFixedUpdate
    {
        std::int32_t eventFlag = 0;
    };

    // End the scripts of the entity, or of every entity (0).
    struct OnCPPScriptEnd
    {
        std::int32_t eventFlag = 0;
        Entity entity = 0;
    };

    // Bind every timeline component that is not bound yet.
    struct OnTimelineRebind
    {
        std::int16_t eventFlag = 0;
    };

    struct OnEpisodeLevelStart
    {
        std::int32_t eventFlag = 0;
    };
}
