/*
 * Drives the player in two halves: Update turns keys, stick values and contact normals into held
 * and blocked flags, and FixedUpdate reads them to apply forces, switch clips and sounds and
 * choose the next state. A handler changes state by replacing the top of the stack, so the new
 * state's handler first runs at the next fixed step, while ClosingSteps copies the top into
 * currentState within the same one. The timers and jump flags are shared between handlers, so a
 * transition must leave them as the next handler expects. Conversation events change the same
 * stack, and the fixed step then holds the character until they end.
 */
#include "Scripting/Gameplay/PlayerMovementScript.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Math/MathLib.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/InputManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
    constexpr const char* SOURCE = "PlayerMovementScript";
    // Also serves as the upward speed at or below which a landing may count, and as the least
    // stamina that FreeMoving accepts for starting a flight.
    constexpr float MOVING_SPEED = 0.001f;   // |velocity| above it counts as moving
    constexpr float STAND_UP_DELAY = 4.5f;   // seconds lying before standing up on its own
    constexpr float STICK_JUMP_VALUE = 0.5f; // stick up beyond it counts as the jump input

    constexpr const char* IDLE_CLIP = "Spritesheet_Zuz_Idle.anim";
    constexpr const char* IDLE_SPRITE = "Spritesheet_Zuz_Idle.sprite";
    constexpr const char* JUMP_CLIP = "Spritesheet_Zuz_JumpUp.anim";
    constexpr const char* JUMP_SPRITE = "Spritesheet_Zuz_JumpUp.sprite";
    constexpr const char* FALL_CLIP = "Spritesheet_Zuz_JumpDown.anim";
    constexpr const char* FALL_SPRITE = "Spritesheet_Zuz_JumpDown.sprite";
    constexpr const char* FLY_CLIP = "Spritesheet_Zuz_Fly.anim";
    constexpr const char* FLY_SPRITE = "Spritesheet_Zuz_Fly.sprite";
    constexpr const char* WALK_CLIP = "Zuz_Walk.anim";
    constexpr const char* WALK_SPRITE = "Zuz_Walk.sprite";
    constexpr const char* STAND_UP_CLIP = "SS_Zuz_StandUp.anim";
    constexpr const char* STAND_UP_SPRITE = "SS_Zuz_StandUp.sprite";
    constexpr const char* IDLE2_CLIP = "Spritesheet_Zuz_Idle2.anim";

    // Clips of actions that end by going back to the clip that ran before them.
    bool IsActionClip(const std::string& clip)
    {
        // ClosingSteps does not overwrite the remembered clip while one of these is set. A new
        // action clip has to be listed here, or it would itself be remembered as the clip to go
        // back to.
        return clip == "Spritesheet_Zuz_Shoot.anim" || clip == "Spritesheet_Zuz_LevelUp.anim" ||
               clip == "Spritesheet_Zuz_LevelUp-LOOP.anim" || clip == "SS_Zuz_Panic.anim";
    }

    // A stick value beyond the dead zone, else 1 (keyboard input walks at full force).
    float StickFactor(float value) { return std::fabs(value) > FLT_EPSILON ? value : 1.0f; }
}

void PlayerMovementScript::Start()
{
    Core& core = Core::Get();
    _inputManager = InputManager::Get();
    _body = core.GetComponent<cRigidBody>(entityID);
    _transform = core.GetComponent<cTransform>(entityID);
    _attribute = core.GetComponent<cPlayerAttribute>(entityID);
    _stamina = core.GetComponent<cStamina>(entityID);
    _input = core.GetComponent<cPlayerInput>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _animation = core.GetComponent<cAnimation>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _audio = core.GetComponent<cAudioSource>(entityID);
    _mechanim = core.GetComponent<cMechanim>(entityID);

    // Every step below needs all of them; one line for each that is missing.
    const bool complete = GameplayScripts::RequireAll(
        SOURCE, entityID,
        {{_body, "cRigidBody"}, {_transform, "cTransform"}, {_attribute, "cPlayerAttribute"}, {_stamina, "cStamina"},
         {_input, "cPlayerInput"}, {_collider, "cCollider"}, {_animation, "cAnimation"}, {_sprite, "cSprite"},
         {_audio, "cAudioSource"}, {_inputManager, "InputManager"}});
    // cMechanim is left out of the required list because the handlers have a direct clip path for
    // it; every other pointer is used without a null check from here on.
    _active = complete;
    if (!_active)
        return;

    _attribute->StartMovementStates();
    // Flying puts this value back when it ends, so it has to be taken before the first flight
    // changes the body's gravity scale.
    _attribute->normalGravityScale = _body->GravityScale;
    _animation->SetFrameCounter(0);
    // A character that begins lying down waits 4.5 seconds in FallStandUp; otherwise the same
    // timer counts to the first idle variation.
    idleTimer = _attribute->currentState == FALLSTANDUP ? STAND_UP_DELAY : RandomFloat(idleTimeRange.x, idleTimeRange.y);

    // Reached only by a complete script, so an inactive one never subscribes and its _bus stays
    // null.
    _bus = GameplayScripts::SubscribeConversation(entityID, this, &PlayerMovementScript::OnTalkStart,
                                                  &PlayerMovementScript::OnTalkReply, &PlayerMovementScript::OnTalkEnd);
}

void PlayerMovementScript::End()
{
    GameplayScripts::UnsubscribeConversation(_bus, entityID);
    _bus = nullptr;
}

void PlayerMovementScript::Update()
{
    if (!_active)
        return;
    Core& core = Core::Get();
    // The flags are gathered with |= over all contacts, so they must start from false each frame
    // or a side once touched would stay blocked.
    _attribute->isLeftBlocked = _attribute->isRightBlocked = false;
    _attribute->isUpBlocked = _attribute->isDownBlocked = false;
    for (const auto& [other, normal] : _collider->contactMap)
    {
        const cCollider* collider = core.GetComponent<cCollider>(other);
        if (collider == nullptr || collider->isTrigger)
            continue;
        // The normal points from the other collider toward the player.
        _attribute->isLeftBlocked |= normal.x > 0.0f;
        // A wall on the right gives a normal of (-1, 0), and -(-1) > 0 blocks the right. There is
        // no tolerance: a slanted normal of (0.7, 0.7) blocks both left and down.
        _attribute->isRightBlocked |= -normal.x > 0.0f;
        _attribute->isUpBlocked |= -normal.y > 0.0f;
        _attribute->isDownBlocked |= normal.y > 0.0f;
    }

    const InputManager& in = *_inputManager;
    isLeftHeld = in.IsKeyHeld(_input->KEY_LEFT) || in.GetControllerValue(_input->KEY_LEFT2) < -FLT_EPSILON;
    isRightHeld = in.IsKeyHeld(_input->KEY_RIGHT) || in.GetControllerValue(_input->KEY_RIGHT2) > FLT_EPSILON;
    // Up needs a clear push, since it starts jumps: a stick at 0.4 is ignored, while the same tilt
    // sideways already counts as walking.
    isUpHeld = in.IsKeyHeld(_input->KEY_UP) || in.GetControllerValue(_input->KEY_UP2) > STICK_JUMP_VALUE;
    isDownHeld = in.IsKeyHeld(_input->KEY_DOWN);

    if (wasUpHeld && !isUpHeld)
        isJumpArmed = true;
    // Comes after the re-arming above, so a canJump of false wins even in the frame of a release.
    // The jump input must then be pressed and released again before a jump can start.
    if (!_attribute->canJump)
        isJumpArmed = false;
    // A veto on jumping lasts for one Update; whoever wants to keep it has to clear canJump again
    // every frame.
    _attribute->canJump = true;
    wasUpHeld = isUpHeld;
}

void PlayerMovementScript::FixedUpdate()
{
    if (!_active)
        return;
    cPlayerAttribute& a = *_attribute;
    // A stun of 0.04 s goes to about 0.023, 0.007 and -0.01, blocking three steps; the fourth
    // resets it to zero and may give movement back.
    if (a.stunTimeCounter > 0.0f)
    {
        a.stunTimeCounter -= STEP;
        a.canMove = false;
    }
    else
    {
        // Without canControl the end of a stun leaves canMove as it was, so movement that was
        // taken away for another reason is not returned here.
        if (a.canControl)
            a.canMove = true;
        a.stunTimeCounter = 0.0f;
    }

    // Losing the ability to move stops the clip and the sound of what the character was doing.
    if (couldMove && !a.canMove && a.currentState != PANIC)
    {
        if (_mechanim == nullptr)
            SetClip(IDLE_CLIP, IDLE_SPRITE);
        StopSound();
    }
    // Updated after the comparison above, so the stop runs once on the change from moving to not
    // moving and not at every blocked step.
    couldMove = a.canMove;
    if (_mechanim != nullptr && a.canMove)
        _mechanim->SetBool("StunBool", false);

    // While the character cannot move, no state handler and no closing step runs: the velocity is
    // not clamped, the stack is not processed and currentState keeps its value.
    if (!a.canMove)
    {
        if (a.currentState == PANIC)
            PanicIdle();
        return;
    }

    switch (static_cast<std::int32_t>(a.TopMovementState()))
    {
    case FREEMOVING: FreeMoving(); break;
    case WALKING: Walking(); break;
    case IDLING: Idling(); break;
    case JUMPING: Jumping(); break;
    case FLYING: Flying(); break;
    case FALLSTANDUP: FallStandUp(); break;
    case TALKING: return;
    case FINISHEDTALKING:
        // Waits until the character can move, because a blocked step returns before the switch.
        // The resumed state's handler runs from the next step on.
        a.currentState = a.PopMovementState();
        return;
    default: break; // PANIC and values outside the states: only the closing steps
    }
    // A handler's early return lands here too, so after a take-off from Walking currentState
    // already reads JUMPING at the end of that step.
    ClosingSteps();
}

void PlayerMovementScript::ClosingSteps()
{
    cPlayerAttribute& a = *_attribute;
    // Both limits must be zero or more, because std::clamp needs its lower bound not to exceed the
    // upper one. With a limit of 5, a speed of -7 becomes -5.
    if (a.isLimitVelocity)
    {
        MathLib::Vector3D& v = _body->Velocity;
        v.x = std::clamp(v.x, -a.maxVelocity.x, a.maxVelocity.x);
        v.y = std::clamp(v.y, -a.maxVelocity.y, a.maxVelocity.y);
    }
    // Clip, sprite and loop flag are stored together, so that whoever restores them gets a
    // matching set.
    if (!IsActionClip(_animation->animationDataName))
    {
        a.prevAnim = _animation->animationDataName;
        a.prevSprite = _sprite->SpriteMetaName;
        a.prevAnimLoop = _animation->Loop;
    }
    a.currentState = a.TopMovementState();
}

// Runs in place of the state handlers while currentState is PANIC and the character cannot move.
// It borrows idleTimer for the length of each phase.
void PlayerMovementScript::PanicIdle()
{
    idleTimer -= FrameTimer::GetDeltaTime();
    if (idleTimer <= 0.0f)
    {
        // Alternates between playing the clip and standing still facing the other way.
        if (!_animation->playAnimationFlag)
        {
            _animation->Play();
            idleTimer = RandomFloat(0.75f, 2.0f);
        }
        else
        {
            _sprite->mirrored = !_sprite->mirrored;
            // Rewinding before the clip is stopped makes the character stand still on the clip's
            // first frame.
            _animation->SetFrameCounter(0);
            _animation->playAnimationFlag = false;
            idleTimer = RandomFloat(0.75f, 1.5f);
        }
    }
    // A change to this clip is the signal that the panic is over. currentState is written by hand
    // because this path does not reach ClosingSteps, and a stale PANIC would bring the next
    // blocked step back here.
    if (_animation->animationDataName == IDLE2_CLIP)
    {
        _sprite->mirrored = true;
        Replace(IDLING);
        _attribute->currentState = IDLING;
    }
}

// ---------------------------------------------------------------------------------------------
// Shared steps

void PlayerMovementScript::Regenerate()
{
    // Only Idling and Walking call this, so stamina does not recover in the air. At a rate of 6 a
    // step adds 0.1, and 99.95 of 100 is capped at 100.
    cStamina& s = *_stamina;
    if (s.currentStamina < s.maxStamina && s.isRegenOn)
        s.currentStamina = std::min(s.currentStamina + s.increaseRate * STEP, s.maxStamina);
}

// A blocked side gives neither force nor a turn, so the character keeps facing the way it last
// moved. The mirrored sprite is the one that faces right.
void PlayerMovementScript::StepRight(float factor)
{
    if (!isRightHeld || _attribute->isRightBlocked)
        return;
    _attribute->currentDirection = RIGHT_DIRECTION;
    _sprite->mirrored = true;
    _body->AddForce(MathLib::Vector3D(1.0f, 0.0f, 0.0f) * (_attribute->moveForce * factor));
}

void PlayerMovementScript::StepLeft(float factor)
{
    if (!isLeftHeld || _attribute->isLeftBlocked)
        return;
    _attribute->currentDirection = LEFT_DIRECTION;
    _sprite->mirrored = false;
    _body->AddForce(MathLib::Vector3D(-1.0f, 0.0f, 0.0f) * (_attribute->moveForce * factor));
}

bool PlayerMovementScript::TakeOff()
{
    if (!isUpHeld || !isJumpArmed || _attribute->isUpBlocked)
        return false;
    // Disarming here stops a held input from jumping again on landing; Update re-arms it on
    // release.
    isJumpArmed = false;
    _body->AddForce(MathLib::Vector3D(0.0f, 1.0f, 0.0f) * _attribute->jumpForce);
    if (_mechanim != nullptr)
    {
        Trigger("JumpTrigger");
        SetBool("JumpBool", true);
        SetBool("FlyBool", false);
        SetBool("GroundBool", false);
    }
    else
        SetClip(JUMP_CLIP, JUMP_SPRITE);
    isJumpBoosting = true;
    PlaySound(cPlayerAttribute::jumpingAudio);
    // Jumping measures the height gained from this point to decide how long the boost may go on.
    jumpStartHeight = _transform->GetGlobalPosition().y;
    Replace(JUMPING);
    return true;
}

void PlayerMovementScript::StartFlight()
{
    _body->ClearForces();
    _body->AddVelocityY(_attribute->flyBurstForce);
    Replace(FLYING);
}

// Does nothing for a side that is not held, which lets Flying call it for both sides in turn. A
// blocked side changes neither the facing nor FlyLRBool.
void PlayerMovementScript::Steer(bool held, bool blocked, bool right, float force)
{
    if (!held)
        return;
    if (blocked)
    {
        SetBool("CollideBool", true);
        return;
    }
    _attribute->currentDirection = right ? RIGHT_DIRECTION : LEFT_DIRECTION;
    _sprite->mirrored = right;
    _body->AddForce(MathLib::Vector3D(right ? 1.0f : -1.0f, 0.0f, 0.0f) * force);
    SetBool("CollideBool", false);
    SetBool("FlyLRBool", true);
}

void PlayerMovementScript::ShowFlight()
{
    if (_mechanim == nullptr)
    {
        SetClip(FLY_CLIP, FLY_SPRITE);
        return;
    }
    Trigger("FlyTrigger");
    SetBool("JumpBool", false);
    SetBool("FlyBool", true);
    SetBool("FlyLRBool", false);
    SetBool("GroundBool", false);
}

// Enters WALKING even when the character lands without sideways speed; Walking then moves on to
// IDLING at the next step.
void PlayerMovementScript::LandWalking()
{
    if (_mechanim != nullptr)
    {
        Trigger("WalkTrigger");
        SetBool("GroundBool", true);
        SetBool("CollideBool", false);
        SetBool("JumpBool", false);
    }
    else
        SetClip(WALK_CLIP, WALK_SPRITE, true);
    PlaySound(cPlayerAttribute::landedAudio);
    Replace(WALKING);
}

// currentState is not written here: it follows in ClosingSteps, or the caller sets it, as
// PanicIdle does.
void PlayerMovementScript::Replace(PlayerMovementState state)
{
    _attribute->ReplaceMovementState(state);
}

// ---------------------------------------------------------------------------------------------
// State handlers

void PlayerMovementScript::Idling()
{
    Regenerate();
    idleTimer -= FrameTimer::GetDeltaTime();
    // Without a graph there are no variations to choose from, so the timer simply runs on below
    // zero.
    if (idleTimer <= 0.0f && _mechanim != nullptr)
    {
        // The cast drops the fraction, so 2.7 selects variation 2.
        _mechanim->SetInt("IdleRandomInt", static_cast<std::int32_t>(RandomFloat(0.0f, 4.0f)));
        Trigger("IdleTrigger");
        idleTimer = RandomFloat(idleTimeRange.x, idleTimeRange.y);
    }

    StepRight(StickFactor(_inputManager->GetControllerValue(_input->KEY_RIGHT2)));
    const float left = _inputManager->GetControllerValue(_input->KEY_LEFT2);
    // The left stick value is negative while StepLeft already points its force left, so the sign
    // is turned: -0.6 gives a factor of 0.6. Passing it unchanged would push the character right.
    StepLeft(std::fabs(left) > FLT_EPSILON ? -left : 1.0f);

    if (TakeOff())
        return;
    // Having no contact at all counts as falling here, whereas Walking asks IsGrounded.
    if (_collider->contactMap.empty())
    {
        SetBool("GroundBool", false);
        if (_mechanim == nullptr)
            SetClip(FALL_CLIP, FALL_SPRITE);
        StopSound();
        Replace(FREEMOVING);
    }
    else if (std::fabs(_body->Velocity.x) > MOVING_SPEED)
    {
        Trigger("WalkTrigger");
        SetBool("GroundBool", true);
        if (_mechanim == nullptr)
            SetClip(WALK_CLIP, WALK_SPRITE, true);
        PlaySound(cPlayerAttribute::walkingAudio);
        Replace(WALKING);
    }
}

void PlayerMovementScript::Walking()
{
    Regenerate();
    // Walking applies full force however far the stick is tilted; only the first push out of
    // Idling is scaled by it.
    StepRight(1.0f);
    StepLeft(1.0f);
    if (TakeOff())
        return;

    if (std::fabs(_body->Velocity.x) <= MOVING_SPEED)
    {
        Trigger("IdleTrigger");
        if (_mechanim == nullptr)
            SetClip(IDLE_CLIP, IDLE_SPRITE, true);
        // Only the walking sound is cut, so a landing sound that is still playing can finish.
        if (_audio->Audio == cPlayerAttribute::walkingAudio)
            StopSound();
        Replace(IDLING);
    }
    else
    {
        Trigger("WalkTrigger");
        // A running walking sound is not restarted.
        if (_audio->Audio != cPlayerAttribute::walkingAudio)
            PlaySound(cPlayerAttribute::walkingAudio);
    }

    // Checked after the speed, so falling wins: a character that stops and loses the ground in the
    // same step ends in FREEMOVING, not IDLING. On the ground the countdown that Jumping uses
    // before a flight is refilled.
    if (IsGrounded())
        _attribute->jumpTimeCounter = _attribute->jumpTime;
    else
    {
        SetBool("GroundBool", false);
        if (_mechanim == nullptr)
            SetClip(FALL_CLIP, FALL_SPRITE);
        StopSound();
        Replace(FREEMOVING);
    }
}

void PlayerMovementScript::FreeMoving()
{
    cPlayerAttribute& a = *_attribute;
    // isJumpArmed is not asked for, so the input need not be released first: a held jump that
    // passes its top arrives here and goes on into flight at the next step if stamina is left.
    if (isUpHeld && !a.isUpBlocked && _stamina->currentStamina > MOVING_SPEED)
    {
        ShowFlight();
        isJumpBoosting = true;
        PlaySound(cPlayerAttribute::jumpingAudio);
        StartFlight();
        return;
    }
    // The speed test keeps a character that is still rising from landing on ground it has not yet
    // cleared.
    if (_body->Velocity.y <= MOVING_SPEED && IsGrounded())
    {
        a.jumpTimeCounter = a.jumpTime;
        if (_mechanim != nullptr)
        {
            Trigger("IdleTrigger");
            SetBool("GroundBool", true);
            SetBool("CollideBool", false);
        }
        else
            SetClip(IDLE_CLIP, IDLE_SPRITE, true);
        PlaySound(cPlayerAttribute::landedAudio);
        Replace(IDLING);
        return;
    }

    // Air control acts on one side only, the right first.
    if (isRightHeld)
        Steer(true, a.isRightBlocked, true, a.moveForce);
    else if (isLeftHeld)
        Steer(true, a.isLeftBlocked, false, a.moveForce);
    else
        SetBool("CollideBool", false);
}

void PlayerMovementScript::Jumping()
{
    cPlayerAttribute& a = *_attribute;
    // Counts down to the moment a held jump may turn into flight; a jumpTime of 0.25 lasts about
    // 15 steps.
    a.jumpTimeCounter -= STEP;
    if (isUpHeld)
    {
        if (a.jumpTimeCounter <= 0.0f && !a.isUpBlocked && _stamina->currentStamina > 0.0f)
        {
            // Stays in force for the whole flight; both exits of Flying restore the normal scale.
            _body->SetGravityScale(a.flyGravityScale);
            ShowFlight();
            StartFlight();
            return;
        }
        if (a.isUpBlocked)
        {
            // Hitting something overhead ends the boost for good, because only a new take-off or a
            // flight begun in FreeMoving sets the flag again.
            isJumpBoosting = false;
            SetBool("JumpBool", false);
            SetBool("GroundBool", false);
        }
        // With a take-off at height 2 and a maximum of 3, the boost goes on at 4.5 (3 > 2.5) and
        // stops at 5.2 (3 < 3.2). Each step adds jumpForce to the vertical speed again.
        if (isJumpBoosting && a.jumpMaxHeight > _transform->GetGlobalPosition().y - jumpStartHeight)
            _body->AddVelocityY(a.jumpForce);
    }
    else
    {
        // Letting go early makes a lower jump. With the flag cleared the top-of-jump branch below
        // is not taken, so the character stays in JUMPING until it lands or takes flight.
        isJumpBoosting = false;
        SetBool("JumpBool", false);
        SetBool("GroundBool", false);
    }

    StepRight(1.0f);
    StepLeft(1.0f);

    if (_body->Velocity.y <= MOVING_SPEED && IsGrounded())
    {
        isJumpBoosting = false;
        a.jumpTimeCounter = a.jumpTime;
        LandWalking();
    }
    else if (isJumpBoosting && _body->Velocity.y <= 0.0f)
    {
        // The top of a held jump.
        isJumpBoosting = false;
        SetBool("JumpBool", false);
        if (_mechanim == nullptr)
            SetClip(FALL_CLIP, FALL_SPRITE);
        Replace(FREEMOVING);
    }
}

void PlayerMovementScript::Flying()
{
    cPlayerAttribute& a = *_attribute;
    cStamina& s = *_stamina;
    // The floor keeps stamina from going negative. At a decreaseRate of 30 each step costs 0.5, so
    // 0.3 left becomes 0 and ends the flight further down in this same step.
    if (s.currentStamina >= 0.0f)
        s.currentStamina = std::max(s.currentStamina - s.decreaseRate * STEP, 0.0f);

    if (isUpHeld && !a.isUpBlocked)
        _body->AddForce(MathLib::Vector3D(0.0f, 1.0f, 0.0f) * a.flyForce);
    if (isDownHeld && !a.isDownBlocked)
        _body->AddForce(MathLib::Vector3D(0.0f, -1.0f, 0.0f) * a.flyForce);

    // With both sides held and free, the two forces cancel and the left call, running last,
    // decides the facing.
    Steer(isRightHeld, a.isRightBlocked, true, a.flyForce);
    Steer(isLeftHeld, a.isLeftBlocked, false, a.flyForce);
    if (!isRightHeld && !isLeftHeld)
        SetBool("FlyLRBool", false);

    if (IsGrounded())
    {
        // Landing is tested before the end of the flight, so touching ground with the input
        // released counts as a landing. Each exit has to restore gravity itself, since no other
        // handler does.
        _body->SetGravityScale(a.normalGravityScale);
        SetBool("FlyBool", false);
        LandWalking();
    }
    else if (!isUpHeld || s.currentStamina <= 0.0f)
    {
        _body->SetGravityScale(a.normalGravityScale);
        SetBool("FlyBool", false);
        if (_mechanim == nullptr)
            SetClip(FALL_CLIP, FALL_SPRITE);
        StopSound();
        Replace(FREEMOVING);
    }
}

void PlayerMovementScript::FallStandUp()
{
    idleTimer -= STEP;
    // The lying clip loops; the stand-up clip does not, so the stand-up starts once.
    if ((isRightHeld || isLeftHeld || idleTimer <= 0.0f) && _animation->Loop)
    {
        if (_mechanim != nullptr)
            Trigger("StandUpTrigger");
        else
            SetClip(STAND_UP_CLIP, STAND_UP_SPRITE, false);
    }
    if (_animation->finishedAnimationFlag)
    {
        if (_mechanim != nullptr)
        {
            Trigger("IdleTrigger");
            SetBool("GroundBool", true);
        }
        else
            SetClip(IDLE_CLIP, IDLE_SPRITE, true);
        Replace(IDLING);
        // The lying time has used up the timer; without a new value Idling would play a variation
        // at once.
        idleTimer = RandomFloat(idleTimeRange.x, idleTimeRange.y);
    }
}

// ---------------------------------------------------------------------------------------------
// Conversations

bool PlayerMovementScript::OnTalkStart(std::int32_t, Events_Gameplay::OnInitateDialogue* event)
{
    // Events meant for another player are refused, and so is any conversation without a cMechanim,
    // since these handlers have no direct clip path.
    if (!_active || event == nullptr || event->playerEntityID != entityID || _mechanim == nullptr)
        return false;
    _mechanim->SetTrigger("TalkStartTrigger", 2);
    _mechanim->SetBool("NPCTalkFirst", !event->isPlayerFirst);
    savedMirrored = _sprite->mirrored;
    // A player on the left has to look right, toward the partner, which is the mirrored sprite.
    _sprite->mirrored = event->isPlayerOnLeft;
    _attribute->prevState = _attribute->currentState;
    _attribute->currentState = TALKING;
    // Pushing rather than replacing keeps the interrupted state beneath, so WALKING becomes
    // WALKING, TALKING.
    _attribute->PushMovementState(TALKING);
    return true;
}

bool PlayerMovementScript::OnTalkReply(std::int32_t, Events_Gameplay::OnReplyDialogue* event)
{
    if (!_active || event == nullptr || event->playerEntityID != entityID || _mechanim == nullptr)
        return false;
    _mechanim->SetTrigger("TalkReplyTrigger", 2);
    return true;
}

bool PlayerMovementScript::OnTalkEnd(std::int32_t, Events_Gameplay::OnEndDialogue* event)
{
    // The TALKING check makes a repeated end event harmless to the stack: after the first one
    // currentState is FINISHEDTALKING, so a second pops nothing.
    if (!_active || event == nullptr || event->playerEntityID != entityID || _mechanim == nullptr ||
        _attribute->currentState != TALKING)
        return false;
    _mechanim->SetTrigger("TalkEndTrigger", 2);
    _sprite->mirrored = savedMirrored;
    // The next fixed step pops FINISHEDTALKING and the state beneath the conversation resumes.
    _attribute->PopMovementState();
    _attribute->currentState = FINISHEDTALKING;
    // From WALKING, TALKING the stack becomes WALKING, FINISHEDTALKING, and the fixed step's pop
    // leaves WALKING.
    _attribute->PushMovementState(FINISHEDTALKING);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Component helpers

void PlayerMovementScript::SetClip(const char* clip, const char* sprite)
{
    // Clip and sprite sheet belong together; changing one alone would play the frames of one on
    // the image of the other.
    _animation->SetAnimation(clip);
    _sprite->SetSpriteMetaData(sprite);
}

void PlayerMovementScript::SetClip(const char* clip, const char* sprite, bool loop)
{
    SetClip(clip, sprite);
    _animation->SetLoopAnimationFlag(loop);
}

// Ignored without a graph, so handlers can call this and SetBool without checking first.
void PlayerMovementScript::Trigger(const char* name)
{
    if (_mechanim != nullptr)
        _mechanim->SetTrigger(name, 1);
}

void PlayerMovementScript::SetBool(const char* name, bool value)
{
    if (_mechanim != nullptr)
        _mechanim->SetBool(name, value);
}

void PlayerMovementScript::PlaySound(const std::string& name)
{
    // The file is chosen before playback is switched on, so that the new sound is the one that
    // starts.
    _audio->SetAudioFile(name);
    _audio->SetisPlaying(true);
}

void PlayerMovementScript::StopSound()
{
    _audio->SetisPlaying(false);
}

bool PlayerMovementScript::IsGrounded() const
{
    // Landing and falling rest on the collider's own answer, not on isDownBlocked, which only
    // limits downward flight.
    return _collider->IsGrounded();
}
