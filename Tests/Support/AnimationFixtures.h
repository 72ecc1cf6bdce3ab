#pragma once
// The animation managers as the program publishes them, over a temporary asset root, with
// frames of a chosen length through the frame timer; and the fixture state graph
// (Tests/GameSystems/Fixtures/Mechanim: "Villager.animgraph" and its ".animstate" files).

#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Support/AssetTreeFixture.h"
#include "Support/FakeClock.h"
#include "Support/HeadlessCore.h"
#include "Support/TempDir.h"
#include "WinFramework/FrameTimer.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace TestSupport
{
    class AnimationAssets
    {
    public:
        // Nanoseconds: frame lengths given in seconds come out exact when they are.
        static constexpr std::int64_t TICKS_PER_SECOND = 1000000000;

        AnimationAssets()
        {
            AnimationMetaDataResourceManager::SetInstance(&clips);
            AnimGraphResourceManager::SetInstance(&graphs);
            AnimStateResourceManager::SetInstance(&states);
            SpriteMetaDataResourceManager::SetInstance(&sprites);
            TimelineResourceManager::SetInstance(&timelines);
        }
        ~AnimationAssets()
        {
            TimelineResourceManager::SetInstance(nullptr);
            SpriteMetaDataResourceManager::SetInstance(nullptr);
            AnimStateResourceManager::SetInstance(nullptr);
            AnimGraphResourceManager::SetInstance(nullptr);
            AnimationMetaDataResourceManager::SetInstance(nullptr);
        }
        AnimationAssets(const AnimationAssets&) = delete;
        AnimationAssets& operator=(const AnimationAssets&) = delete;

        void AddClip(const std::string& name, const std::string& text)
        {
            clips.Load(name.c_str(), WriteAsset(dir.Path(), "Animation/" + name, text).string().c_str());
        }
        // A sheet of frames equal columns.
        void AddSprite(const std::string& name, int frames)
        {
            sprites.Load(name.c_str(), WriteAsset(dir.Path(), "Sprites/" + name, SpriteText("Sheet.png", frames)).string().c_str());
        }
        void AddTimeline(const std::string& fileName, const std::string& timelineName)
        {
            timelines.Load(fileName.c_str(), WriteAsset(dir.Path(), "Timelines/" + fileName, TimelineText(timelineName)).string().c_str());
        }
        // The fixture graph and every state file beside it.
        void AddFixtureGraph()
        {
            const std::filesystem::path root = std::filesystem::path(TESTS_SOURCE_DIR) / "GameSystems/Fixtures/Mechanim";
            graphs.Load("Villager.animgraph", (root / "Villager.animgraph").string().c_str());
            for (const auto& entry : std::filesystem::directory_iterator(root / "States"))
                states.Load(entry.path().filename().string().c_str(), entry.path().string().c_str());
        }

        // One frame of the given length, then the caller's updates read it.
        void Frame(double seconds)
        {
            FrameTimer::StartFrame();
            clock.Advance(static_cast<std::int64_t>(seconds * TICKS_PER_SECOND));
            FrameTimer::EndFrame();
        }

        FakeClock clock{TICKS_PER_SECOND};
        HeadlessCore ecs;
        TempDir dir;
        AnimationMetaDataResourceManager clips;
        AnimGraphResourceManager graphs;
        AnimStateResourceManager states;
        SpriteMetaDataResourceManager sprites;
        TimelineResourceManager timelines;
    };
}
