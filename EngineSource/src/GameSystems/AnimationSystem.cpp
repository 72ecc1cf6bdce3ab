/*
 * Plays sprite clips in two tiers: a short inline path takes the steps that keep their frame or
 * move forward by one, and a full loop takes the rest. An added entity is first bound to its clip
 * and given a start frame, zero time and the clip's total and loop setting; Update then gives each
 * playing entity a capped step. Both tiers must agree on a step the short one accepts, so a change
 * to a timing rule belongs in both. Playback state lives in cAnimation, the shown rectangle in
 * cSprite and the fault bits in _reported.
 */
#include "GameSystems/AnimationSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/SpriteFrames.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Serialization/SpriteFiles.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    const char* const SOURCE = "AnimationSystem";

    // The common steps, kept inline in the pass: a valid clip inside its time that stays on its
    // frame or, forward, moves on by one frame and stops there. Does what StepAcross does for them
    // and returns true; anything else (the clip's end reached, several frames crossed, a backward
    // crossing, bad data) changes nothing and returns false, for StepAcross.
    inline bool StepInPlace(cAnimation& animation, cSprite& sprite, float step)
    {
        const std::vector<float>& timings = animation.clip->frameTimings;
        const std::size_t frames = timings.size();
        const std::vector<UVRectangle>& rectangles = sprite.SpriteMeta->uvFrames;
        // frames - 1 wraps when there are none: one test for no frames and too few rectangles.
        // Clips of more than INT32_MAX frames are left to StepAcross, whose counter range they
        // bound; below that a negative counter, at least 2^31 as unsigned, is past the frames.
        if (frames - 1 >= rectangles.size() || frames > INT32_MAX)
            return false;
        const std::size_t at = static_cast<std::uint32_t>(animation.frameCounter);
        if (at >= frames)
            return false;
        const float total = animation.totalDuration;
        // A time already past the total belongs to a clip that has ended; StepAcross holds it
        // there and handles the finished flag.
        if (animation.currentAnimationDuration > total)
            return false;
        const float now = animation.currentAnimationDuration + step;
        const std::size_t last = frames - 1;
        // In reverse, time still counts up and is mirrored against the total. With timings 0,
        // 0.25, 0.5 and a total of 0.75, frame 2 stays while 0.5 < 0.75 - now, so it is left once
        // now reaches 0.25.
        if (animation.playInReverse)
        {
            // On frame 0 only the clip's end moves on.
            if (at == 0 ? now > total : !(timings[at] < total - now))
                return false;
        }
        else if (at == last)
        {
            // The comparison is strict: at exactly the total the last frame is still playing.
            if (now > total)
                return false;
        }
        else if (!(now < timings[at + 1]))
        {
            // Onto the next frame, and no further.
            const std::size_t next = at + 1;
            // A second crossing in the same step, or the clip's end right after the first, goes to
            // StepAcross. Nothing has been written yet, so it starts from the untouched time and
            // frame.
            if (next == last ? now > total : !(now < timings[next + 1]))
                return false;
            animation.currentAnimationDuration = now;
            animation.finishedAnimationFlag = false;
            animation.frameCounter = static_cast<std::int32_t>(next);
            SpriteFrames::ApplyFrame(sprite, rectangles[next]);
            return true;
        }
        animation.currentAnimationDuration = now;
        animation.finishedAnimationFlag = false;
        return true;
    }
}

void AnimationSystem::Init()
{
    DeclareSystemSignature<AnimationSystem>({COMPONENT_ANIMATION, COMPONENT_SPRITE});
    _world = Core::Get().GetCurrentWorld();
}

// Each fault is one bit of the entity's byte: after NO_FRAMES (1) and TOO_FEW_RECTANGLES (4) it
// holds 5, and either is then silent. An entity number beyond the table is dropped without a line.
void AnimationSystem::Report(Entity entity, Fault fault, const std::string& message)
{
    if (entity >= _reported.size() || (_reported[entity] & fault) != 0)
        return;
    _reported[entity] |= fault;
    Debug::Diagnostic(SOURCE, "entity " + std::to_string(entity) + ": " + message);
}

void AnimationSystem::OnEntityAdded(Entity entity)
{
    // The system's own world: on the scene-load thread that is world 0, where the load goes.
    if (_world == nullptr)
        return;
    cAnimation* animation = _world->GetComponentManager().GetComponent<cAnimation>(entity);
    if (animation == nullptr)
        return;
    // A fresh setup forgets the old faults, so the same fault is written again if it persists.
    if (entity < _reported.size())
        _reported[entity] = 0;
    AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
    // Without a manager or a clip of that name the pointer is null, and Update passes over the
    // entity.
    animation->clip = clips ? clips->GetAnimation(animation->animationDataName) : nullptr;
    const AnimMetaDataType* clip = animation->clip;
    if (clip == nullptr)
        return;
    // The limit is at least 1, so index 0 passes for a clip without timings; that clip is reported
    // once as NO_FRAMES when it plays, not here as well.
    std::int32_t first = clip->frameIndices.empty() ? 0 : clip->frameIndices.front();
    if (clip->frameIndices.empty() || first < 0 ||
        static_cast<std::size_t>(first) >= std::max<std::size_t>(clip->frameTimings.size(), 1))
    {
        Report(entity, BAD_FIRST_FRAME,
               "clip \"" + animation->animationDataName + "\" has no valid first frame index; it starts at frame 0.");
        first = 0;
    }
    // Only the playback state is set. The sprite's rectangle is first written when a step changes
    // the frame.
    animation->frameCounter = first;
    animation->currentAnimationDuration = 0.0f;
    // The steps read these copies, not the clip, so a value put into the component before this
    // point is overwritten.
    animation->totalDuration = clip->totalTime;
    animation->Loop = clip->looping;
}

void AnimationSystem::Update()
{
    if (paused || _world == nullptr)
        return;
    const float step = std::min(FrameTimer::GetDeltaTime(), MAX_STEP);
    // Reached once per pass; each entity then costs two table reads.
    ComponentManager& components = _world->GetComponentManager();
    auto* sprites = components.GetTypedStorage<cSprite>();
    auto* animations = components.GetTypedStorage<cAnimation>();
    if (sprites == nullptr || animations == nullptr)
        return;
    entities.ForEach([&](Entity entity) {
        cSprite* sprite = sprites->GetTyped(entity);
        cAnimation* animation = animations->GetTyped(entity);
        // An entity whose play flag is off keeps its time and frame, and goes on from there when
        // the flag is set again.
        if (sprite == nullptr || sprite->SpriteMeta == nullptr || animation == nullptr || animation->clip == nullptr ||
            !animation->playAnimationFlag)
            return;
        if (!StepInPlace(*animation, *sprite, step))
            StepAcross(entity, *animation, *sprite, step);
    });
}

void AnimationSystem::ReportBadClip(Entity entity, const cAnimation& animation, const cSprite& sprite, Fault fault)
{
    // Repeats the test in Report because bad data comes back here on every frame; without it the
    // message strings would be built each time and thrown away.
    if (entity < _reported.size() && (_reported[entity] & fault) != 0)
        return;
    const std::size_t frames = animation.clip->frameTimings.size();
    const std::size_t rectangles = sprite.SpriteMeta->uvFrames.size();
    if (fault == NO_FRAMES)
        Report(entity, NO_FRAMES, "clip \"" + animation.animationDataName + "\" or its sprite has no frames; it does not play.");
    else if (fault == TOO_FEW_RECTANGLES)
        Report(entity, TOO_FEW_RECTANGLES,
               "clip \"" + animation.animationDataName + "\" has " + std::to_string(frames) + " frames but sprite \"" +
                   sprite.SpriteMetaName + "\" only " + std::to_string(rectangles) + " rectangles; it does not play.");
    else
        Report(entity, FRAME_OUT_OF_RANGE,
               "frame counter " + std::to_string(animation.frameCounter) + " is outside clip \"" + animation.animationDataName +
                   "\" (" + std::to_string(std::min<std::size_t>(frames, INT32_MAX)) + " frames); it does not play.");
}

// The clip and SpriteMeta must not be null: unlike Update, this does not test them, nor does it
// look at playAnimationFlag.
void AnimationSystem::Step(Entity entity, cAnimation& animation, cSprite& sprite, float step)
{
    if (!StepInPlace(animation, sprite, step))
        StepAcross(entity, animation, sprite, step);
}

// Checks the data, adds the step to the time once, then crosses as many frame boundaries as that
// time has passed. The checks run first, so bad data leaves time, frame and sprite unchanged.
void AnimationSystem::StepAcross(Entity entity, cAnimation& animation, cSprite& sprite, float step)
{
    const AnimMetaDataType& clip = *animation.clip;
    const std::vector<float>& timings = clip.frameTimings;
    const std::vector<UVRectangle>& rectangles = sprite.SpriteMeta->uvFrames;
    const std::int32_t frames = static_cast<std::int32_t>(std::min<std::size_t>(timings.size(), INT32_MAX));
    if (frames == 0 || rectangles.empty())
        return ReportBadClip(entity, animation, sprite, NO_FRAMES);
    if (timings.size() > rectangles.size())
        return ReportBadClip(entity, animation, sprite, TOO_FEW_RECTANGLES);
    if (animation.frameCounter < 0 || animation.frameCounter >= frames)
        return ReportBadClip(entity, animation, sprite, FRAME_OUT_OF_RANGE);

    // The clip ended in an earlier step. Its time is not advanced, so it does not grow while the
    // entity waits on its final frame.
    if (animation.currentAnimationDuration > animation.totalDuration)
    {
        if (!animation.Loop)
            animation.finishedAnimationFlag = true;
        return;
    }
    animation.currentAnimationDuration += step;
    animation.finishedAnimationFlag = false;
    const std::int32_t last = frames - 1;

    if (!animation.playInReverse)
    {
        // Each pass crosses one boundary. With timings 0, 0.005, 0.01, a total of 0.1 and a step
        // of 0.015 from time 0, the frame goes 0, 1, 2 within one step, and both new rectangles
        // are written in order.
        for (;;)
        {
            // The last frame must be caught before the test below, which reads the timing of the
            // following frame and would run off the end of the vector.
            if (animation.frameCounter == last)
            {
                if (animation.currentAnimationDuration > animation.totalDuration)
                {
                    if (animation.Loop)
                    {
                        // The overshoot is dropped: the loop restarts at exactly 0.
                        animation.frameCounter = 0;
                        animation.currentAnimationDuration = 0.0f;
                        SpriteFrames::ApplyFrame(sprite, rectangles[0]);
                    }
                    else
                        animation.finishedAnimationFlag = true;
                }
                // A restart also ends the step, so a clip loops at most once per step, however
                // short it is.
                return;
            }
            if (animation.currentAnimationDuration < timings[static_cast<std::size_t>(animation.frameCounter) + 1])
                return;
            ++animation.frameCounter;
            SpriteFrames::ApplyFrame(sprite, rectangles[static_cast<std::size_t>(animation.frameCounter)]);
        }
    }

    // The mirrored walk: frame 0 is the end here, and a loop restarts on the last frame. With
    // timings 0, 0.25, 0.5 and a total of 0.75, frame 2 is left at time 0.25, frame 1 at 0.5, and
    // frame 0 lasts until the time exceeds 0.75.
    for (;;)
    {
        if (animation.frameCounter == 0)
        {
            if (animation.currentAnimationDuration > animation.totalDuration)
            {
                if (animation.Loop)
                {
                    animation.currentAnimationDuration = 0.0f;
                    animation.frameCounter = last;
                    SpriteFrames::ApplyFrame(sprite, rectangles[static_cast<std::size_t>(last)]);
                }
                else
                    animation.finishedAnimationFlag = true;
            }
            return;
        }
        if (timings[static_cast<std::size_t>(animation.frameCounter)] < animation.totalDuration - animation.currentAnimationDuration)
            return;
        --animation.frameCounter;
        SpriteFrames::ApplyFrame(sprite, rectangles[static_cast<std::size_t>(animation.frameCounter)]);
    }
}
