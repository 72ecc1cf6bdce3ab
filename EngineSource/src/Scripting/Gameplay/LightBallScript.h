#pragma once
// The player's light ball. Idle, it circles a pivot that follows the player; on the use input
// it flies at the nearest attracting light trigger the player's detection entity touches, or
// else in the player's facing; the first solid thing it hits (not the player) is lit when it
// has a cLightTrigger, with a spark effect, and the ball flies back to the pivot. A
// conversation calls it back at once.

#include "Architecture/ECS/GameplayEvents.h"
#include "Math/Vector2D.h"
#include "Scripting/KVR_Behaviour.h"

class cCollider;
class cLightBall;
class cMechanim;
class cRigidBody;
class cSprite;
class cTransform;
class EventHandlerMap;

class LightBallScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void End() override;

    // A conversation of the ball's player: the ball returns to idle where it is.
    bool OnTalkStart(std::int32_t subscriber, Events_Gameplay::OnInitateDialogue* event);

    float idleVariationTimer = 0.0f;             // seconds
    MathLib::Vector2D idleVariationRange{2.0f, 4.0f}; // seconds

private:
    static constexpr float STEP = 1.0f / 60.0f;

    // Looks the ball's own components up; false when one it cannot do without is missing.
    bool FindOwnComponents();
    // False when the update ends here (a totem in reach takes the use input).
    bool Idle(Entity player);
    void Thrown(Entity player);
    void Returning();
    void StartReturn();
    // The spark at the collider of a lit trigger.
    void Spark(Entity lit);
    void BallTrigger(const char* name, std::uint8_t value = 1);

    cLightBall* _ball = nullptr;
    cCollider* _collider = nullptr;
    cTransform* _transform = nullptr;
    cRigidBody* _body = nullptr;
    cSprite* _sprite = nullptr;
    cMechanim* _mechanim = nullptr;
    cTransform* _playerTransform = nullptr;
    cMechanim* _playerMechanim = nullptr;
    EventHandlerMap* _bus = nullptr;
    bool _active = false;
};
