#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/SystemManager.h"
#include "Support/FakeClock.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace
{
    constexpr std::int64_t NANOSECONDS = 1000000000;

    std::string g_log;

    class FixedProbe : public System
    {
    public:
        void Init() override {}
        void Update() override { g_log += paused ? 'p' : 'P'; }
        void Render() override {}
        void OnEntityAdded(Entity) override {}
        void OnEntityRemoved(Entity) override {}
    };
    class FrameProbe : public System
    {
    public:
        void Init() override {}
        void Update() override { g_log += 'F'; }
        void Render() override {}
        void OnEntityAdded(Entity) override {}
        void OnEntityRemoved(Entity) override {}
    };
    // A second fixed-step system: it steps too, but only the first one's steps publish.
    class SecondFixedProbe : public System
    {
    public:
        void Init() override {}
        void Update() override { g_log += 'S'; }
        void Render() override {}
        void OnEntityAdded(Entity) override {}
        void OnEntityRemoved(Entity) override {}
    };

    bool OnFixedUpdate(std::int32_t, Events_Engine::OnCPPScriptFixedUpdate*)
    {
        g_log += 'E';
        return true;
    }

    struct FixedStepCase
    {
        const char* name;
        std::vector<std::int64_t> frameNanoseconds;
        bool paused;
        std::vector<std::string> expectedPerFrame; // log of each frame's Update
    };
    void PrintTo(const FixedStepCase& c, std::ostream* os) { *os << c.name; }
}

class FixedStepTest : public ::testing::TestWithParam<FixedStepCase>
{
};

// The manager under test publishes on the Core's current world (world 0), like a world's own.
TEST_P(FixedStepTest, StepsTakenFromTheSharedAccumulator)
{
    const FixedStepCase& c = GetParam();
    TestSupport::FakeClock clock(NANOSECONDS);
    TestSupport::HeadlessCore ecs;
    ecs.WorldAt(0).GetEventHandlerMap().Subscribe<Events_Engine::OnCPPScriptFixedUpdate>(&OnFixedUpdate, 0);

    SystemManager manager;
    manager.RegisterSystem<FixedProbe>(false)->fixedUpdate = true;
    manager.RegisterSystem<FrameProbe>(false);
    manager.RegisterSystem<SecondFixedProbe>(false)->fixedUpdate = true;
    // The Core writes the timing header each frame; the manager appends its records after it.
    ecs.core.Update();
    SystemManager::SetFixedStepAccumulator(0.0f);

    for (std::size_t frame = 0; frame < c.frameNanoseconds.size(); ++frame)
    {
        FrameTimer::StartFrame();
        clock.Advance(c.frameNanoseconds[frame]);
        FrameTimer::EndFrame();
        g_log.clear();
        manager.Update(c.paused);
        EXPECT_EQ(g_log, c.expectedPerFrame[frame]) << c.name << " frame " << frame;
        EXPECT_EQ(ecs.Read<std::uint32_t>(Hdl_UPDATETIME_GAMESYSTEMS, 4), 3u) << "one record per system";
    }
    const float left = SystemManager::GetFixedStepAccumulator();
    EXPECT_GT(left, 0.0f);
    EXPECT_LT(left, SystemManager::FIXED_STEP_THRESHOLD) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FixedStepTest,
    ::testing::Values(
        // 1/60 s: nothing on the first frame (0.0167 < 0.025), one step on every later one.
        FixedStepCase{"60 fps", {16666667, 16666667, 16666667, 16666667}, false, {"F", "EPFS", "EPFS", "EPFS"}},
        // 1/30 s: one step first, then two, each right before a step of the first fixed system.
        FixedStepCase{"30 fps", {33333333, 33333333, 33333333}, false, {"EPFS", "EPEPFSS", "EPEPFSS"}},
        // A long frame is clamped to 0.2 s: 11 steps.
        FixedStepCase{"0.5 s", {500000000}, false, {"EPEPEPEPEPEPEPEPEPEPEPFSSSSSSSSSSS"}},
        FixedStepCase{"exactly 0.2 s", {200000000}, false, {"EPEPEPEPEPEPEPEPEPEPEPFSSSSSSSSSSS"}},
        FixedStepCase{"exactly 0.025 s", {25000000}, false, {"EPFS"}},
        // Paused: fixed systems run once per frame with paused set, and nothing is published.
        FixedStepCase{"paused", {16666667, 500000000, 33333333}, true, {"pFS", "pFS", "pFS"}}),
    [](const ::testing::TestParamInfo<FixedStepCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(FixedStep, HalfSecondLeavesAboutOneSixtiethAndSixtyFramesPerSecondKeepsIt)
{
    SystemManager::SetFixedStepAccumulator(0.0f);
    EXPECT_EQ(SystemManager::TakeFixedSteps(0.5f), 11);
    EXPECT_NEAR(SystemManager::GetFixedStepAccumulator(), 1.0f / 60.0f, 1e-5f);
    for (int frame = 0; frame < 600; ++frame)
        ASSERT_EQ(SystemManager::TakeFixedSteps(1.0f / 60.0f), 1) << frame;
    EXPECT_NEAR(SystemManager::GetFixedStepAccumulator(), 1.0f / 60.0f, 1e-4f);
}
