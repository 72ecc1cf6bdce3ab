#pragma once
// A short visual effect, made from the effect prefab. OnInitVFX places it and chooses its look
// (then reaches it no more); OnCustomiseVFX gives it a timed change of rotation, scale, colour
// and layer after an optional hidden delay. The instance destroys its entity when its clip has
// finished or its change is over.

#include "Architecture/ECS/GameplayEvents.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"
#include "Scripting/KVR_Behaviour.h"

class cAnimation;
class cSprite;
class cTransform;
class EventHandlerMap;

class VFXInstanceScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void End() override;

    // Both report the event handled.
    bool OnInit(std::int32_t subscriber, Events_Gameplay::OnInitVFX* event);
    bool OnCustomise(std::int32_t subscriber, Events_Gameplay::OnCustomiseVFX* event);

    bool isCustomised = false;
    float rotationStep = 0.0f;
    MathLib::Vector3D targetScale{0.0f, 0.0f, 0.0f};
    MathLib::Vector4D targetColor{0.0f, 0.0f, 0.0f, 0.0f};
    float delay = 0.0f;    // seconds
    float duration = 0.0f; // seconds
    float elapsed = 0.0f;  // seconds

private:
    cTransform* _transform = nullptr; // known after the first OnInitVFX
    cSprite* _sprite = nullptr;
    cAnimation* _animation = nullptr;
    EventHandlerMap* _bus = nullptr;
};
