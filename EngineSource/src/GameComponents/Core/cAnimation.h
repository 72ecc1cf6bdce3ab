#pragma once
// Sprite-sheet clip playback state of an entity: which clip (by name, bound to the clip
// manager's record), where playback stands and how it runs. AnimationSystem advances it and
// writes the current frame's rectangle into the entity's cSprite.

#include "Architecture/ECS/ComponentStorage.h"

#include <cstdint>
#include <memory>
#include <string>

struct AnimMetaDataType;

class cAnimation : public Component
{
public:
    static std::shared_ptr<cAnimation> CreateShared() { return std::make_shared<cAnimation>(); }

    // From the first frame, forward.
    void Play();
    // From the last frame, backward; without a bound clip nothing changes.
    void PlayReversed();
    // Binds the clip manager's clip of that name and rewinds to frame 0 (its total time and
    // looping taken over); an unknown name changes nothing.
    void SetAnimation(std::string name);
    // SetAnimation once the clip of that name is found (by a caller that keeps it).
    void BindClip(const std::string& name, AnimMetaDataType& found);
    // The name only; the clip is bound by AnimationSystem::OnEntityAdded or the JSON reader.
    void SetAnimationDataName(std::string name);
    void SetFrameCounter(std::int32_t frame);
    void SetLoopAnimationFlag(bool loop);
    void SetCurrentAnimationDuration(float seconds);
    void SetTotalAnimationDuration(float seconds);

    // Frames of the bound clip; 0 without one.
    std::size_t FrameCount() const;

    std::int32_t frameCounter = 0;
    float currentAnimationDuration = 0.0f; // seconds into the clip
    float totalDuration = 0.0f;            // seconds
    bool Loop = false;
    bool playAnimationFlag = true;
    bool finishedAnimationFlag = false;
    bool playInReverse = false;
    AnimMetaDataType* clip = nullptr; // owned by the clip manager
    std::string animationDataName = std::string(1, '\0');
};

DECLARE_COMPONENT(cAnimation);
