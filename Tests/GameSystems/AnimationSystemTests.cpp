// Sprite-sheet clip playback: forward, backward, looping and one-shot clips over fixed steps,
// the frame rectangles written into the sprite, the component's operations, and bad data that
// must stop one entity's playback with one line and no read outside the lists.

#include "GameSystems/AnimationSystem.h"

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Serialization/SpriteFiles.h"
#include "Support/AnimationFixtures.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::CountLines;

namespace
{
    // Frames begin at 0, 0.25 and 0.5 s; the clip ends after 0.75 s. All exact in binary.
    const char* const THREE_FRAMES =
        "{\"Animation Looping\":false,\"Animation Total Time\":0.75,\"Frame Timing\":[0.0,0.25,0.5],\"Frame Index\":[0,1,2]}";

    // Gives each test a world with two clips and sheets of three, two and no rectangles. Most
    // tests advance one entity through Step with a time of their own choosing; only the Update
    // test depends on the frame time.
    class ClipPlayback : public ::testing::Test
    {
    protected:
        ClipPlayback()
        {
            assets.AddClip("Three.anim", THREE_FRAMES);
            // Two timings but no frame index: playback has times to cross and no frame to show.
            assets.AddClip("NoIndex.anim",
                           "{\"Animation Looping\":true,\"Animation Total Time\":0.5,\"Frame Timing\":[0.0,0.25],\"Frame Index\":[]}");
            assets.AddSprite("Three.sprite", 3);
            assets.AddSprite("Two.sprite", 2);
            assets.AddSprite("Empty.sprite", 0);
            // A bare pointer does not keep the system alive; the world inside assets has to
            // outlast its use.
            system = world().GetSystemManager().GetSystem<AnimationSystem>().get();
        }

        World& world() { return assets.ecs.WorldAt(0); }

        // An entity with a sprite of the sheet and an animation of the clip, bound by the system.
        Entity Make(const std::string& sheet, const std::string& clip)
        {
            const Entity entity = world().CreateEntity("Animated", false);
            world().AddComponent(entity, COMPONENT_SPRITE);
            Sprite(entity).SpriteMeta = assets.sprites.GetSpriteMetaData(sheet);
            Sprite(entity).SpriteMetaName = sheet;
            world().AddComponent(entity, COMPONENT_ANIMATION);
            Anim(entity).SetAnimationDataName(clip);
            // Comes last because binding needs both components and the clip's name in place.
            // Afterwards the clip is bound and the counter stands at the clip's first frame index.
            system->OnEntityAdded(entity);
            return entity;
        }
        // This accessor and the next dereference at once, so they are only for entities that have
        // the component, such as those from Make.
        cSprite& Sprite(Entity e) { return *world().GetComponentManager().GetComponent<cSprite>(e); }
        cAnimation& Anim(Entity e) { return *world().GetComponentManager().GetComponent<cAnimation>(e); }
        void Step(Entity e, float seconds) { system->Step(e, Anim(e), Sprite(e), seconds); }

        TestSupport::AnimationAssets assets;
        AnimationSystem* system = nullptr;
    };
}

TEST_F(ClipPlayback, ForwardAndBackwardCrossFramesAtTheirTimesAndEndAfterTheTotal)
{
    struct Case
    {
        const char* name;
        bool reverse;
        bool loop;
        // Forward, the time after each step is 0.125, 0.25, 0.375, 0.5, 0.625 and 0.75, which
        // gives frames 0, 1, 1, 2, 2, 2. The seventh step would pass 0.75: a loop goes back to its
        // first frame, a one-shot clip stays on its last. Backward uses the same times and counts
        // the frames down from 2.
        std::vector<int> frames; // after each step of 0.125 s
        bool finishedAtEnd;
    };
    const Case cases[] = {
        {"forward once", false, false, {0, 1, 1, 2, 2, 2, 2, 2}, true},
        {"forward loop", false, true, {0, 1, 1, 2, 2, 2, 0, 0}, false},
        {"backward once", true, false, {2, 1, 1, 0, 0, 0, 0, 0}, true},
        {"backward loop", true, true, {2, 1, 1, 0, 0, 0, 2, 2}, false},
    };
    const SpriteMetaData* sheet = assets.sprites.GetSpriteMetaData("Three.sprite");
    ASSERT_NE(sheet, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Entity e = Make("Three.sprite", "Three.anim");
        cAnimation& anim = Anim(e);
        ASSERT_NE(anim.clip, nullptr);
        EXPECT_EQ(anim.totalDuration, 0.75f);
        if (c.reverse)
            anim.PlayReversed();
        else
            anim.Play();
        // The clip's own data says it does not loop, so the looping cases depend on this flag on
        // the component.
        anim.SetLoopAnimationFlag(c.loop);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
        {
            Step(e, 0.125f);
            seen.push_back(anim.frameCounter);
            // The sixth step brings the time to 6 * 0.125 = 0.75, exactly the total. The end is
            // reached only by going past it.
            if (i == 5)
            {
                EXPECT_FALSE(anim.finishedAnimationFlag) << "at exactly the total time the clip has not ended";
            }
        }
        EXPECT_EQ(seen, c.frames);
        EXPECT_EQ(anim.finishedAnimationFlag, c.finishedAtEnd);
        // The counter indexes the sheet's rectangles directly, and the sprite must show that same
        // rectangle, whichever way the clip ran.
        const UVRectangle& shown = sheet->uvFrames[static_cast<std::size_t>(anim.frameCounter)];
        EXPECT_EQ(Sprite(e).MinUV.x, shown.min.x);
        EXPECT_EQ(Sprite(e).MaxUV.x, shown.max.x);
        EXPECT_EQ(Sprite(e).textureUVs[2].x, shown.max.x) << "the quad's corners follow the rectangle";
        EXPECT_EQ(Sprite(e).textureUVs[1].y, shown.max.y);
        if (c.loop)
        {
            // The seventh step restarts at 0 and drops the surplus of 0.125 s; the eighth then
            // adds its own 0.125.
            EXPECT_EQ(anim.currentAnimationDuration, 0.125f) << "a loop restarts at exactly 0";
        }
    }
}

TEST_F(ClipPlayback, UpdateStepsAtMostASixtiethAndLeavesStoppedOrOverrunClipsAlone)
{
    const Entity e = Make("Three.sprite", "Three.anim");
    // A frame of 0.1 s is longer than the largest step, so Update must advance the clip by
    // MAX_STEP and not by the frame's length.
    assets.Frame(0.1);
    system->Update();
    EXPECT_EQ(Anim(e).currentAnimationDuration, AnimationSystem::MAX_STEP);

    Anim(e).playAnimationFlag = false;
    system->Update();
    EXPECT_EQ(Anim(e).currentAnimationDuration, AnimationSystem::MAX_STEP);

    Anim(e).playAnimationFlag = true;
    Anim(e).SetLoopAnimationFlag(true);
    // The time is already past the 0.75 s total before the step. This differs from a step that
    // crosses the end, which restarts a looping clip.
    Anim(e).SetCurrentAnimationDuration(1.0f);
    Anim(e).SetFrameCounter(1);
    system->Update();
    EXPECT_EQ(Anim(e).currentAnimationDuration, 1.0f) << "a looping clip past its end does not move";
    EXPECT_EQ(Anim(e).frameCounter, 1);
}

TEST_F(ClipPlayback, ComponentOperationsBindClipsByNameOnly)
{
    const Entity e = Make("Three.sprite", "Three.anim");
    cAnimation& anim = Anim(e);
    // A time other than 0 makes a reset visible if the failed change caused one.
    anim.SetCurrentAnimationDuration(0.3f);
    anim.SetAnimation("Missing.anim");
    EXPECT_EQ(anim.animationDataName, "Three.anim") << "an unknown clip changes nothing";
    EXPECT_EQ(anim.currentAnimationDuration, 0.3f);

    // Built outside the world and never given to the system, so it has no clip.
    cAnimation unbound;
    unbound.SetFrameCounter(4);
    unbound.PlayReversed();
    EXPECT_EQ(unbound.frameCounter, 4) << "without a clip reversing does nothing";
    EXPECT_FALSE(unbound.playInReverse);

    // The clip's first frame index is where OnEntityAdded starts; an empty list starts at 0.
    testing::internal::CaptureStdout();
    // The capture is already running because the message is printed while the entity is being
    // bound. The loop flag is still taken from the clip although its index list is empty.
    const Entity noIndex = Make("Two.sprite", "NoIndex.anim");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Anim(noIndex).frameCounter, 0);
    EXPECT_TRUE(Anim(noIndex).Loop);
    EXPECT_EQ(CountLines(printed, "[AnimationSystem]"), 1) << printed;
}

TEST_F(ClipPlayback, BindingAClipTakesItsWholeNameWhateverItsLength)
{
    assets.AddClip("Other.anim", THREE_FRAMES); // as long as "Three.anim"
    const Entity e = Make("Three.sprite", "Three.anim");
    cAnimation& anim = Anim(e);
    // The names change from 10 characters to 10, then 12, then 10 and 10 again, so equal, longer
    // and shorter replacements are all covered.
    for (const char* name : {"Other.anim", "NoIndex.anim", "Three.anim", "Other.anim"})
    {
        anim.SetAnimation(name);
        EXPECT_EQ(anim.animationDataName, name);
        EXPECT_EQ(anim.clip, assets.clips.GetAnimation(name));
    }
    // The argument is the component's own name, the same string that binding assigns to, so its
    // text has to survive being its own source.
    anim.BindClip(anim.animationDataName, *anim.clip);
    EXPECT_EQ(anim.animationDataName, "Other.anim") << "its own name passed back";
}

TEST_F(ClipPlayback, BadFramesStopOnlyThatEntityWithOneLine)
{
    struct Case
    {
        const char* name;
        const char* sheet;
        std::int32_t counter;
    };
    // Each row breaks a different bound: no rectangles at all, a counter above the clip's three
    // entries, one below zero, and a clip of three frames on a sheet of two. In the last row
    // frames 0 and 1 do have rectangles, yet playback must not begin.
    const Case cases[] = {
        {"sprite without rectangles", "Empty.sprite", 0},
        {"counter past the clip", "Three.sprite", 7},
        {"negative counter", "Three.sprite", -1},
        {"clip longer than the sprite", "Two.sprite", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Entity e = Make(c.sheet, "Three.anim");
        // Set after Make, since binding puts the counter at the clip's first frame.
        Anim(e).SetFrameCounter(c.counter);
        const MathLib::Vector2D before = Sprite(e).MaxUV;
        // The capture starts after binding, so the one line counted comes from the steps. Four
        // steps of 0.3 s make 1.2 s, longer than the clip, and still must not repeat it.
        testing::internal::CaptureStdout();
        for (int i = 0; i < 4; ++i)
            Step(e, 0.3f);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(CountLines(printed, "[AnimationSystem]"), 1) << printed;
        // Counter, time and rectangle all keep their values: the bad counter is neither clamped
        // nor used as an index.
        EXPECT_EQ(Anim(e).frameCounter, c.counter);
        EXPECT_EQ(Anim(e).currentAnimationDuration, 0.0f);
        EXPECT_EQ(Sprite(e).MaxUV.x, before.x);
        EXPECT_EQ(Sprite(e).MaxUV.y, before.y);
        world().DestroyEntity(e, false);
    }
}
