#pragma once
// Plays sprite-sheet clips: every frame each playing cAnimation advances by the frame time
// (at most 1/60 s, so below 60 frames per second clips run slower than real time) and each
// frame boundary it crosses writes that frame's rectangle into the entity's cSprite.
//
// Bad data (a clip without frames, a sprite without rectangles, a clip with more frames than
// its sprite has rectangles, a frame counter outside the clip) stops that entity's playback
// with one line per entity and fault until the entity is set up again.

#include "Architecture/ECS/EntityManager.h"
#include "Architecture/ECS/System.h"

#include <array>
#include <cstdint>
#include <string>

class World;
class cAnimation;
class cSprite;

class AnimationSystem : public System
{
public:
    // The longest step a frame gives a clip, seconds.
    static constexpr float MAX_STEP = 0.016666668f;

    void Init() override;
    void Update() override;
    void Render() override {}
    // Binds the clip named by the entity's cAnimation and starts it at the clip's first frame.
    void OnEntityAdded(Entity entity) override;
    void OnEntityRemoved(Entity) override {}

    // One step of step seconds for one entity, as Update makes it.
    void Step(Entity entity, cAnimation& animation, cSprite& sprite, float step);

private:
    enum Fault : std::uint8_t
    {
        NO_FRAMES = 1,
        FRAME_OUT_OF_RANGE = 2,
        TOO_FEW_RECTANGLES = 4,
        BAD_FIRST_FRAME = 8,
    };
    // Writes the line once per entity and fault.
    void Report(Entity entity, Fault fault, const std::string& message);
    // Kept out of Step, which runs for every entity and frame: the line is built only when written.
    [[gnu::cold]] void ReportBadClip(Entity entity, const cAnimation& animation, const cSprite& sprite, Fault fault);

    // Step for what the inline common step leaves: frames crossed, the clip's end, bad data.
    void StepAcross(Entity entity, cAnimation& animation, cSprite& sprite, float step);

    World* _world = nullptr;
    std::array<std::uint8_t, MAX_ENTITIES> _reported{};
};
