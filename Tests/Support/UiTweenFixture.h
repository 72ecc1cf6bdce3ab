#pragma once
// A headless world with UI entities for the tween players: frames of exactly 1/60 s through
// the frame timer, and entities with a rect transform, a cUiLogic and a sprite or label.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "Support/FakeClock.h"
#include "Support/HeadlessCore.h"
#include "WinFramework/FrameTimer.h"

#include <memory>
#include <string>

namespace TestSupport
{
    class UiTweenFixture
    {
    public:
        static constexpr std::int64_t FRAMES_PER_SECOND = 60;

        // One frame of 1/60 s: the players read it through FrameTimer::GetDeltaTime.
        void Frame()
        {
            FrameTimer::StartFrame();
            clock.Advance(1);
            FrameTimer::EndFrame();
        }

        // An entity of world 0 with a rect transform and the logic, plus a sprite or a label.
        Entity MakeElement(const std::string& name, const cUiLogic& logic, bool label = false)
        {
            World& world = ecs.WorldAt(0);
            const Entity e = world.CreateEntity(name, false);
            world.AddComponent<cRectTransform>(e, std::make_unique<cRectTransform>());
            world.AddComponent<cUiLogic>(e, std::make_unique<cUiLogic>(logic));
            if (label)
                world.AddComponent<cLabel>(e, std::make_unique<cLabel>());
            else
                world.AddComponent<cSprite>(e, std::make_unique<cSprite>());
            return e;
        }

        template <typename T>
        T* Get(Entity e)
        {
            return ecs.core.GetComponent<T>(e);
        }

        FakeClock clock{FRAMES_PER_SECOND};
        HeadlessCore ecs;
    };
}
