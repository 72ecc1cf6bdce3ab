#pragma once
// The player character's controller: each frame it latches the movement input and the sides on
// which the character touches solid colliders; each fixed step it runs the stun timer and the
// handler of the movement state on top of the player's state stack (walking, idling, jumping,
// flying, in the air, standing up), then clamps the velocity and remembers the last ordinary
// clip. Conversations push TALKING over the running state and resume it afterwards.
//
// Without a cMechanim the handlers set the clips directly. Any other missing component is
// reported once at Start and the script stays inactive.

#include "Architecture/ECS/GameplayEvents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "Math/Vector2D.h"
#include "Scripting/KVR_Behaviour.h"

#include <string>

class cAnimation;
class cAudioSource;
class cCollider;
class cMechanim;
class cRigidBody;
class cSprite;
class cStamina;
class cTransform;
class EventHandlerMap;
class InputManager;

class PlayerMovementScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void End() override;

    // Conversation handlers (subscribed with the own entity id); true when they acted.
    bool OnTalkStart(std::int32_t subscriber, Events_Gameplay::OnInitateDialogue* event);
    bool OnTalkReply(std::int32_t subscriber, Events_Gameplay::OnReplyDialogue* event);
    bool OnTalkEnd(std::int32_t subscriber, Events_Gameplay::OnEndDialogue* event);

    // Input latched by the last Update.
    bool isLeftHeld = false;
    bool isRightHeld = false;
    bool isUpHeld = false;
    bool isDownHeld = false;
    bool wasUpHeld = false;
    bool isJumpArmed = true;     // a jump may start; re-armed when the jump input is released
    bool isJumpBoosting = false; // a held jump is still being boosted
    bool couldMove = true;       // canMove as seen at the previous fixed step
    float jumpStartHeight = 0.0f; // global y at take-off
    float idleTimer = 0.0f;       // seconds to the next idle variation; also the stand-up and panic timer
    MathLib::Vector2D idleTimeRange{3.0f, 7.0f}; // seconds
    bool savedMirrored = false;   // the sprite's facing when a conversation started

private:
    static constexpr float STEP = 1.0f / 60.0f;

    // The state handlers, run at a fixed step while the character can move.
    void FreeMoving();
    void Walking();
    void Idling();
    void Jumping();
    void Flying();
    void FallStandUp();
    void PanicIdle();
    void ClosingSteps();

    // Shared steps.
    void Regenerate();
    void StepRight(float factor);
    void StepLeft(float factor);
    // True when the take-off happened (the handler then ends).
    bool TakeOff();
    void StartFlight();
    // Air control to one side: blocked, it only shows the collision.
    void Steer(bool held, bool blocked, bool right, float force);
    // The flight's parameters, or its clip without a graph.
    void ShowFlight();
    // A landing that walks on: parameters or clip, the landing sound, WALKING.
    void LandWalking();
    void Replace(PlayerMovementState state);

    void SetClip(const char* clip, const char* sprite);
    void SetClip(const char* clip, const char* sprite, bool loop);
    void Trigger(const char* name);
    void SetBool(const char* name, bool value);
    void PlaySound(const std::string& name);
    void StopSound();
    bool IsGrounded() const;

    cRigidBody* _body = nullptr;
    cTransform* _transform = nullptr;
    cPlayerAttribute* _attribute = nullptr;
    cStamina* _stamina = nullptr;
    cPlayerInput* _input = nullptr;
    cCollider* _collider = nullptr;
    cAnimation* _animation = nullptr;
    cSprite* _sprite = nullptr;
    cAudioSource* _audio = nullptr;
    cMechanim* _mechanim = nullptr;
    InputManager* _inputManager = nullptr;
    EventHandlerMap* _bus = nullptr; // where the handlers were subscribed
    bool _active = false;
};
