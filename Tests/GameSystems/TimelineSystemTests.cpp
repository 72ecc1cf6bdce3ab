// TimelineSystem: keys interpolated into int, unsigned and float fields, bool keys fired when
// passed, the clip and sprite types, the shared clock (looping and not), the rebind, bad
// records, a driven component replaced under a bound target, a scene saved and reloaded with
// its timelines, and a state of two timelines.

#include "GameSystems/TimelineSystem.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAnimationAttribute.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cLights.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/MechanimSystem.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Support/AnimationFixtures.h"
#include "Support/OutputLines.h"
#include "Support/TimelineRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using TestSupport::CountLines;

namespace
{
    // A power of two is held exactly in binary, and so are the small sums of it used here. That is
    // why clocks and results can be compared with EXPECT_EQ, such as 8 steps against 0.125.
    constexpr double STEP = 1.0 / 64.0; // exact
    using Keys = TestSupport::TimelineKeys;
    using TestSupport::ArgumentKey;
    using TestSupport::UnsignedKey;

    TimelineData Track(std::int32_t type, COMPONENTID source, const char* variable, const Keys& keys, float total)
    {
        return TestSupport::TimelineRecord(type, source, variable, keys, total);
    }

    class TimelinePlayback : public ::testing::Test
    {
    protected:
        // The index is built from the folder inside assets, so assets must stay declared before
        // it: members are constructed in declaration order.
        TimelinePlayback() : index(assets.dir.Path().string() + "/")
        {
            ResourceFileinfoManager::SetInstance(&index);
            // The folder must exist before records are stored; the reload test reads the timeline
            // files from it.
            std::filesystem::create_directories(assets.dir.Path() / "Timelines");
            system = world().GetSystemManager().GetSystem<TimelineSystem>().get();
        }
        // The index dies with the fixture, so the global pointer is cleared and does not outlast
        // it.
        ~TimelinePlayback() override { ResourceFileinfoManager::SetInstance(nullptr); }

        World& world() { return assets.ecs.WorldAt(0); }
        template <typename T>
        T* Find(Entity e)
        {
            return world().GetComponentManager().GetComponent<T>(e);
        }
        template <typename T>
        T& Part(Entity e)
        {
            // This dereferences without a check, so it is for components known to be present; Find
            // is for those that may be missing.
            return *Find<T>(e);
        }
        Entity Make(std::initializer_list<COMPONENTID> ids)
        {
            // All entities share the name Driven, so looking one up by name is clear only while a
            // single one exists.
            const Entity e = world().CreateEntity("Driven", false);
            world().AddComponent(e, COMPONENT_TIMELINE);
            for (COMPONENTID id : ids)
                world().AddComponent(e, id);
            return e;
        }
        // Stores the records under their names and lists them on the entity, clock at 0.
        void Give(Entity e, const std::vector<std::pair<std::string, TimelineData>>& records, bool looping = false)
        {
            // Order matters: the first record in the list gives the component its total time.
            std::vector<std::string> names;
            for (const auto& [name, record] : records)
                names.push_back(StoreTimeline(record, name));
            cTimeline::BindTimelines(names, &Part<cTimeline>(e));
            Part<cTimeline>(e).looping = looping;
        }
        void Frame(double seconds = STEP)
        {
            // The clock moves before the system runs. Only the timeline system is updated, so no
            // other system can change the driven fields.
            assets.Frame(seconds);
            system->Update();
        }

        TestSupport::AnimationAssets assets;
        ResourceFileinfoManager index;
        TimelineSystem* system = nullptr;
    };
}

TEST_F(TimelinePlayback, InterpolatedKeysWriteTheSegmentThatHoldsTheClock)
{
    constexpr std::int32_t INT_MAX_32 = std::numeric_limits<std::int32_t>::max();
    // This marks cases where nothing may be written. It is not the field's own value: the check
    // below replaces it with the one planted for that field.
    constexpr double UNCHANGED = -1.0;
    struct Case
    {
        const char* name;
        // The types used here are 1 for int, 2 for unsigned and 3 for float.
        std::int32_t type;
        Keys keys;
        float total;
        float clock;
        double expected;
    };
    // Integers round down: 3 * 0.5 = 1.5 gives 1 and 3 * 0.9 = 2.7 gives 2. The falling unsigned
    // is 10 - 6 * 0.5 = 7. Past the last key the slope goes on, so 10 per second gives 7.5 at 0.75
    // s. The same rule would take the int to 1.8 times its largest value and the unsigned to 10 -
    // 12 * 1.9 = -12.8, so both are held at their limits. With two keys at 0.5 s, the later one
    // starts the next segment: halfway from 9 to 10 is 9.5.
    const Case cases[] = {
        {"float", 3, {{0.0f, 0.0f}, {1.0f, 10.0f}}, 1.0f, 0.25f, 2.5},
        {"int floors 0.1", 1, {{0.0f, 0}, {1.0f, 3}}, 1.0f, 0.1f, 0},
        {"int floors 0.3", 1, {{0.0f, 0}, {1.0f, 3}}, 1.0f, 0.3f, 0},
        {"int floors 0.5", 1, {{0.0f, 0}, {1.0f, 3}}, 1.0f, 0.5f, 1},
        {"int floors 0.9", 1, {{0.0f, 0}, {1.0f, 3}}, 1.0f, 0.9f, 2},
        {"unsigned falls", 2, {{0.0f, UnsignedKey(10)}, {1.0f, UnsignedKey(4)}}, 1.0f, 0.5f, 7},
        {"before the first key", 3, {{0.5f, 5.0f}, {1.0f, 10.0f}}, 1.0f, 0.25f, UNCHANGED},
        {"past the last key the line goes on", 3, {{0.0f, 0.0f}, {0.5f, 5.0f}}, 1.0f, 0.75f, 7.5},
        {"int held at its largest", 1, {{0.0f, 0}, {0.5f, INT_MAX_32}}, 1.0f, 0.9f, INT_MAX_32},
        {"unsigned held at 0", 2, {{0.0f, UnsignedKey(10)}, {0.5f, UnsignedKey(4)}}, 2.0f, 1.9f, 0},
        {"equal key times are skipped", 3, {{0.0f, 0.0f}, {0.5f, 5.0f}, {0.5f, 9.0f}, {1.0f, 10.0f}}, 1.0f, 0.75f, 9.5},
        {"only equal key times", 3, {{0.5f, 1.0f}, {0.5f, 2.0f}}, 1.0f, 0.75f, UNCHANGED},
        {"a key of another type", 3, {{0.0f, 0.0f}, {1.0f, 4}}, 1.0f, 0.5f, UNCHANGED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // int: the label's layer, unsigned: its font size, float: the light's radius.
        const Entity e = Make({COMPONENT_LABEL, COMPONENT_POINTLIGHT});
        const COMPONENTID source = c.type == 3 ? COMPONENT_POINTLIGHT : COMPONENT_LABEL;
        const char* field = c.type == 1 ? "Layer" : c.type == 2 ? "FontSize" : "Radius";
        // The fields start at values no written result has, so a field that was not touched can be
        // recognised.
        Part<cLabel>(e).Layer = -1;
        Part<cLabel>(e).FontSize = 99;
        Part<cPointLight>(e).Radius = -1.0f;
        Give(e, {{std::string(c.name) + ".timeline", Track(c.type, source, field, c.keys, c.total)}});
        // Frame adds one step before the update, so the clock is set one step early: for 0.25 it
        // starts at 0.234375.
        Part<cTimeline>(e).currentTime = c.clock - static_cast<float>(STEP);
        // Some cases are bad records that print a line; the text is dropped here because another
        // test checks it.
        testing::internal::CaptureStdout();
        Frame();
        testing::internal::GetCapturedStdout();
        EXPECT_NEAR(Part<cTimeline>(e).currentTime, c.clock, 1e-6f);
        double got = Part<cPointLight>(e).Radius;
        if (c.type == 1)
            got = Part<cLabel>(e).Layer;
        else if (c.type == 2)
            got = Part<cLabel>(e).FontSize;
        // The font size is unsigned and was planted as 99, while the other two fields were planted
        // as -1.
        const double unchanged = c.type == 2 ? 99.0 : -1.0;
        EXPECT_NEAR(got, c.expected == UNCHANGED ? unchanged : c.expected, 1e-4);
        // A segment between equal key times has no length, and dividing by it could give NaN.
        EXPECT_FALSE(std::isnan(Part<cPointLight>(e).Radius));
    }
}

TEST_F(TimelinePlayback, BoolKeysFireInTheFrameWhoseStepPassesThem)
{
    struct Case
    {
        const char* name;
        float key;
        float total;
        bool looping;
        double step;
        int frames;
        int fires;
    };
    // In the first case 128 steps make two passes of 1 s. The key at 0.51 lies between 32/64 = 0.5
    // and 33/64 = 0.515625, so it fires at 0.515625, where the distance of about 0.006 is under
    // the step; one frame later it is about 0.021, which is over. In the last case the key fires
    // at 0.75, as 0.15 is less than 0.25.
    const Case cases[] = {
        // Keys off the 1/64 s grid: one exactly on a clock value is not passed (it needs clock - key < step).
        {"once per pass", 0.51f, 1.0f, true, STEP, 128, 2},
        // Clock values 0.3, 0.6, 0.9, then the wrap to 0.2: a key after 0.9 is stepped over.
        {"the stretch skipped by the wrap", 0.95f, 1.0f, true, 0.3, 20, 0},
        // Without looping the clock stops at 0.9 and keys after it never fire.
        {"after the stopped clock", 0.95f, 1.0f, false, 0.3, 20, 0},
        {"fired once, then stopped", 0.6f, 1.0f, false, 0.25, 20, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Entity e = Make({COMPONENT_POINTLIGHT});
        Give(e, {{std::string(c.name) + ".timeline", Track(4, COMPONENT_POINTLIGHT, "Visible", {{c.key, true}}, c.total)}},
             c.looping);
        int fires = 0;
        for (int frame = 0; frame < c.frames; ++frame)
        {
            // The field is cleared before each frame, so every frame's firing is counted by itself
            // and not hidden by an earlier one.
            Part<cPointLight>(e).Visible = false;
            Frame(c.step);
            fires += Part<cPointLight>(e).Visible;
        }
        EXPECT_EQ(fires, c.fires);
        EXPECT_LE(Part<cTimeline>(e).currentTime, c.total) << "the clock never passes the total";
    }

    // A key at 0 fires only in a frame whose clock is still below its step (after a wrap).
    const Entity e = Make({COMPONENT_POINTLIGHT});
    // With a total of 0.9 and a step of 0.25 the clock runs 0.25, 0.5, 0.75 and then wraps to 0.1.
    // The first frame does not fire the key, as 0.25 is not below the step, but the fourth does.
    Give(e, {{"AtZero.timeline", Track(4, COMPONENT_POINTLIGHT, "Visible", {{0.0f, true}}, 0.9f)}}, true);
    int fires = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        Part<cPointLight>(e).Visible = false;
        Frame(0.25);
        const bool belowStep = Part<cTimeline>(e).currentTime < 0.25f;
        EXPECT_EQ(Part<cPointLight>(e).Visible, belowStep) << "frame " << frame;
        fires += belowStep;
    }
    // Without at least one wrap the comparison in the loop would only have shown that the key
    // stays silent.
    EXPECT_GT(fires, 0);
}

TEST_F(TimelinePlayback, ClipAndSpriteKeysChangeTheEntitysSprite)
{
    assets.AddClip("Walk.anim", TestSupport::ClipText(3, true));
    assets.AddSprite("Walk.sprite", 3);
    assets.AddSprite("Hero.sprite", 2);

    // Type 7 on an entity without a sprite: the first pass only adds one.
    const Entity clip = Make({COMPONENT_ANIMATION});
    Give(clip, {{"Clip.timeline", Track(7, COMPONENT_ANIMATION, "", {{0.26f, std::string("Walk.anim")}}, 0.5f)}}, true);
    // 32 steps are 0.5 s, exactly one pass, and the key at 0.26 is passed once in it.
    for (int frame = 0; frame < 32; ++frame)
        Frame();
    ASSERT_NE(Find<cSprite>(clip), nullptr) << "the first pass adds a sprite";
    // The key was passed, but that pass went into adding the sprite, so the clip is not set until
    // the next one. That is why this timeline loops.
    EXPECT_NE(Part<cAnimation>(clip).animationDataName, "Walk.anim");
    for (int frame = 0; frame < 32; ++frame)
        Frame();
    EXPECT_EQ(Part<cAnimation>(clip).animationDataName, "Walk.anim");
    // Setting the clip also changes the sprite's metadata name, so both components are updated by
    // the one key.
    EXPECT_EQ(Part<cSprite>(clip).SpriteMetaName, "Walk.sprite");

    // Type 8: the sprite metadata named by the key.
    const Entity sprite = Make({COMPONENT_SPRITE});
    Give(sprite, {{"Sprite.timeline", Track(8, COMPONENT_SPRITE, "", {{0.26f, std::string("Hero.sprite")}}, 0.5f)}});
    // Twenty steps reach 0.3125 s, just past the key, so a single pass is enough when the sprite
    // already exists.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(Part<cSprite>(sprite).SpriteMetaName, "Hero.sprite");
    EXPECT_TRUE(Part<cSprite>(sprite).isDirty) << "the driven component is marked changed";
}

TEST_F(TimelinePlayback, TheFirstRecordsTotalIsTheComponentsAndRecordsKeepTheirOwn)
{
    const Entity e = Make({COMPONENT_POINTLIGHT});
    Give(e, {{"Long.timeline", Track(3, COMPONENT_POINTLIGHT, "Radius", {{0.0f, 0.0f}, {2.0f, 2.0f}}, 2.0f)},
             {"Short.timeline", Track(4, COMPONENT_POINTLIGHT, "Visible", {{0.5f, true}}, 1.0f)}});
    Frame();
    EXPECT_TRUE(Part<cTimeline>(e).binded);
    EXPECT_EQ(Part<cTimeline>(e).totalTime, 2.0f);
    EXPECT_EQ(GetTimelineByName("Long.timeline")->totalTime, 2.0f);
    EXPECT_EQ(GetTimelineByName("Short.timeline")->totalTime, 1.0f) << "records are shared: each keeps its total";
    ASSERT_EQ(Part<cTimeline>(e).boundTargets.size(), 2u);
    // A target is the address of the field inside the component, at the same index as its record.
    // It is only good while that component stays where it is.
    EXPECT_EQ(Part<cTimeline>(e).boundTargets[0].target, &Part<cPointLight>(e).Radius);
    EXPECT_EQ(Part<cTimeline>(e).boundTargets[1].target, &Part<cPointLight>(e).Visible);
}

TEST_F(TimelinePlayback, BadRecordsGetOneLineEachAndWriteNothing)
{
    const Entity e = Make({COMPONENT_POINTLIGHT});
    Part<cPointLight>(e).Visible = false;
    Part<cPointLight>(e).Radius = 3.0f;
    // Each record has one thing wrong, in this order: a float track on a bool, a call type, an
    // unknown field, a component the entity lacks, a key of another type, equal key times, and an
    // unknown type.
    Give(e, {
                {"OnBool.timeline", Track(3, COMPONENT_POINTLIGHT, "Visible", {{0.0f, 0.0f}, {1.0f, 1.0f}}, 1.0f)},
                {"Call.timeline", Track(5, COMPONENT_POINTLIGHT, "Radius", {{0.0f, ArgumentKey(1)}}, 1.0f)},
                {"NoField.timeline", Track(3, COMPONENT_POINTLIGHT, "Nothing", {{0.0f, 0.0f}, {1.0f, 1.0f}}, 1.0f)},
                {"NoComponent.timeline", Track(3, COMPONENT_SPOTLIGHT, "Upper Limit", {{0.0f, 0.0f}, {1.0f, 1.0f}}, 1.0f)},
                {"Tags.timeline", Track(3, COMPONENT_POINTLIGHT, "Radius", {{0.0f, true}, {1.0f, 1.0f}}, 1.0f)},
                {"Times.timeline", Track(3, COMPONENT_POINTLIGHT, "Radius", {{0.5f, 0.0f}, {0.5f, 9.0f}}, 1.0f)},
                {"Type.timeline", Track(9, COMPONENT_POINTLIGHT, "Radius", {{0.0f, 0.0f}}, 1.0f)},
            });
    // The three lists run in parallel, so each gets an entry. The null record makes this a name
    // with no timeline behind it.
    Part<cTimeline>(e).timelineNames.push_back("Nope.timeline");
    Part<cTimeline>(e).timelineRecords.push_back(nullptr);
    Part<cTimeline>(e).referenceNames.push_back("");

    testing::internal::CaptureStdout();
    // Many frames are played so that a message repeated per frame would break the count below.
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    const std::string out = testing::internal::GetCapturedStdout();
    // Seven bad records and one missing timeline give eight lines.
    EXPECT_EQ(CountLines(out, "[TimelineSystem]"), 8) << out;
    for (const char* name : {"OnBool", "Call", "NoField", "NoComponent", "Tags", "Times", "Type", "Nope"})
        EXPECT_NE(out.find(std::string("\"") + name + ".timeline\""), std::string::npos) << name;
    EXPECT_FALSE(Part<cPointLight>(e).Visible) << "a float is not written into a bool";
    EXPECT_EQ(Part<cPointLight>(e).Radius, 3.0f);
    // The first four have no field they could write to, so they stay unbound.
    for (std::size_t a = 0; a < 4; ++a)
        EXPECT_EQ(Part<cTimeline>(e).boundTargets.at(a).target, nullptr) << a;

    // The missing component, once added, is bound and played.
    world().AddComponent(e, COMPONENT_SPOTLIGHT);
    testing::internal::CaptureStdout();
    Frame();
    testing::internal::GetCapturedStdout();
    // Index 3 is NoComponent.timeline. An unbound target is tried again in later frames, so adding
    // the component is enough.
    EXPECT_NE(Part<cTimeline>(e).boundTargets.at(3).target, nullptr);
}

TEST_F(TimelinePlayback, ADrivenComponentReplacedUnderItsTargetIsBoundAgain)
{
    const Entity e = Make({COMPONENT_POINTLIGHT});
    Give(e, {{"Radius.timeline", Track(3, COMPONENT_POINTLIGHT, "Radius", {{0.0f, 0.0f}, {1.0f, 64.0f}}, 1.0f)}}, true);
    Frame();
    // The line rises by 64 per second, so each step of 1/64 s adds exactly 1 to the radius.
    EXPECT_EQ(Part<cPointLight>(e).Radius, 1.0f);

    // The freed light's place goes to another entity's; the entity's new light is elsewhere.
    world().RemoveComponent(e, COMPONENT_POINTLIGHT);
    // The other light is made before the entity gets its new one. In the opposite order the entity
    // could take its old place again and the old target would still be right.
    const Entity other = Make({COMPONENT_POINTLIGHT});
    Part<cPointLight>(other).Radius = -5.0f;
    world().AddComponent(e, COMPONENT_POINTLIGHT);
    Frame();
    // The clock kept running through the replacement: two steps give 2.
    EXPECT_EQ(Part<cPointLight>(e).Radius, 2.0f);
    EXPECT_EQ(Part<cPointLight>(other).Radius, -5.0f) << "nothing written through the old target";

    // A list that no longer matches its targets is bound again, even when marked bound.
    Part<cTimeline>(e).boundTargets.clear();
    // One record against no targets is the mismatch; the flag alone would claim that there is
    // nothing to do.
    Part<cTimeline>(e).binded = true;
    Frame();
    EXPECT_EQ(Part<cTimeline>(e).boundTargets.size(), 1u);
    EXPECT_EQ(Part<cPointLight>(e).Radius, 3.0f);

    // Paused worlds do not play.
    system->paused = true;
    Frame();
    // An update that still played would have moved the radius on to 4.
    EXPECT_EQ(Part<cPointLight>(e).Radius, 3.0f);
}

TEST_F(TimelinePlayback, ASavedSceneReloadsItsTimelinesAndPlaysOn)
{
    const Entity e = Make({COMPONENT_TRANSFORM, COMPONENT_ANIMATIONATTRIBUTE});
    // The rotation rises by 1 per second, so it equals the clock and shows directly where playback
    // stands.
    Give(e,
         {{"Spin.timeline", Track(3, COMPONENT_TRANSFORM, "LocalRotation", {{0.0f, 0.0f}, {1.0f, 1.0f}}, 1.0f)},
          {"Blink.timeline", Track(4, COMPONENT_ANIMATIONATTRIBUTE, "looping", {{0.51f, true}}, 1.0f)}},
         true);
    Core& core = assets.ecs.core;
    for (int frame = 0; frame < 8; ++frame)
    {
        assets.Frame(STEP);
        // The whole core is updated here, so the timelines also play when run among the other
        // systems.
        core.Update();
    }
    EXPECT_EQ(Part<cTransform>(e).localRotation, 0.125f);

    // The ".timeline" files read back by a fresh manager, the scene saved and reloaded.
    TimelineResourceManager reloaded;
    for (const char* name : {"Spin.timeline", "Blink.timeline"})
        reloaded.Load(name, (assets.dir.Path() / "Timelines" / name).string().c_str());
    // The new manager becomes the current one before the scene is loaded, because the loaded
    // component looks up its records there by name.
    TimelineResourceManager::SetInstance(&reloaded);
    const std::string scene = (assets.dir.Path() / "Timelines.scene").string();
    ASSERT_TRUE(core.SaveScene(scene));
    core.DestroyAllEntities();
    core.LoadScene(scene);
    const Entity back = core.FindEntityByName("Driven");
    ASSERT_NE(back, 0u);
    ASSERT_NE(Find<cTimeline>(back), nullptr);
    // The clock is part of the saved scene, while the records are fetched again from the manager.
    EXPECT_EQ(Part<cTimeline>(back).currentTime, 0.125f);
    EXPECT_EQ(Part<cTimeline>(back).timelineRecords.at(0), reloaded.GetTimeline("Spin.timeline"));
    for (int frame = 0; frame < 32; ++frame)
    {
        assets.Frame(STEP);
        core.Update();
    }
    EXPECT_EQ(Part<cTimeline>(back).totalTime, 1.0f);
    // 32 more steps add 0.5 to the saved 0.125. A clock restarted at 0 would give 0.5 and would
    // not yet have passed the key at 0.51.
    EXPECT_EQ(Part<cTransform>(back).localRotation, 0.625f) << "the clock goes on from where it was saved";
    EXPECT_TRUE(Part<cAnimationAttribute>(back).looping) << "the bool key at 0.51 s was passed";
    // The local manager ends with this test, so the fixture's own is made current again.
    TimelineResourceManager::SetInstance(&assets.timelines);
}

TEST_F(TimelinePlayback, AStateOfTwoTimelinesPlaysBothFromTheStart)
{
    assets.AddFixtureGraph();
    for (const char* clip : {"Idle.anim", "Walk.anim", "Talk.anim", "Wave.anim"})
        assets.AddClip(clip, TestSupport::ClipText(3, true));
    assets.AddSprite("Villager.sprite", 3);
    // A timeline has two names: the file name it is stored under and the timelineName inside the
    // record. The state lists the inner names, while the component ends up with the file names.
    StoreTimeline(Track(3, COMPONENT_POINTLIGHT, "Radius", {{0.0f, 0.0f}, {1.0f, 64.0f}}, 1.0f), "Timeline_1.timeline");
    TimelineData glow = Track(4, COMPONENT_POINTLIGHT, "Visible", {{0.07f, true}}, 1.0f);
    glow.timelineName = "WalkLight";
    StoreTimeline(glow, "Timeline_2.timeline");
    GetTimelineByName("Timeline_1.timeline")->timelineName = "WalkGlow";
    assets.states.GetState("Walk.animstate")->timelines = {"WalkGlow", "WalkLight"};
    // The exit times are set to zero so that leaving Idle does not have to wait for its clip.
    assets.states.GetState("Idle.animstate")->exitTimes.assign(6, 0.0f);

    const Entity e = Make({COMPONENT_SPRITE, COMPONENT_ANIMATION, COMPONENT_POINTLIGHT, COMPONENT_MECHANIM});
    Part<cMechanim>(e).SetAnimationGraph("Villager.animgraph");
    Part<cPointLight>(e).Visible = false;
    MechanimSystem* machines = world().GetSystemManager().GetSystem<MechanimSystem>().get();
    assets.Frame(STEP);
    machines->Update();
    // Half a second is past the key at 0.07 and above the limit of 0.2 checked at the end, so a
    // clock that was not set back would be noticed.
    Part<cTimeline>(e).currentTime = 0.5f; // a clock left over from before
    Part<cMechanim>(e).SetBool("Walking", true);
    for (int frame = 0; frame < 2; ++frame)
    {
        assets.Frame(STEP);
        machines->Update();
        system->Update();
    }
    ASSERT_EQ(Part<cMechanim>(e).GetStateName(), "Walk");
    EXPECT_EQ(Part<cTimeline>(e).timelineNames, (std::vector<std::string>{"Timeline_1.timeline", "Timeline_2.timeline"}));
    // The two systems now run in the opposite order, so the playback must not depend on which
    // comes first. Six timeline updates in all reach at most 6/64 = 0.094 s, and the key at 0.07
    // is passed at 5/64 = 0.078 s.
    for (int frame = 0; frame < 4; ++frame)
    {
        assets.Frame(STEP);
        system->Update();
        machines->Update();
    }
    EXPECT_TRUE(Part<cPointLight>(e).Visible) << "the second timeline's key at 0.07 s";
    EXPECT_LT(Part<cTimeline>(e).currentTime, 0.2f) << "from the start";
    // The radius is compared with the component's own clock, so the exact frame in which the state
    // began does not matter.
    EXPECT_NEAR(Part<cPointLight>(e).Radius, 64.0f * Part<cTimeline>(e).currentTime, 1e-4f);
}
