// A critter's patrol, rests and defence, stepped at the fixed rate.

#include "Scripting/CritterScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "Math/MathLib.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"

#include <algorithm>

namespace
{
    constexpr const char* SOURCE = "CritterAIScript";
    // Every countdown drops by this much per FixedUpdate, so the counters are in seconds as long
    // as FixedUpdate runs 60 times a second; a 0.5 cooldown then lasts about 30 steps.
    constexpr float STEP = 1.0f / 60.0f;
    // Contact with a turn trigger lasts longer than one step. Without this pause the critter would
    // turn round again on each step it still touches the trigger.
    constexpr float TURN_COOLDOWN = 0.5f;
    constexpr const char* WALK_CLIP = "SS_Mob_Walk.anim";
    constexpr const char* WALK_SHEET = "SS_Mob_Walk.sprite";
    constexpr const char* HIDE_CLIP = "SS_Mob_Hide.anim";
    constexpr const char* HIDE_SHEET = "SS_Mob_Hide1.sprite";
    constexpr const char* EMERGE_SHEET = "SS_Mob_Hide2.sprite";
    constexpr const char* DEFEND_CLIP = "SS_Mob_Defensive.anim";
    constexpr const char* DEFEND_SHEET = "SS_Mob_Defensive.sprite";
    constexpr const char* SOUND = "CritterSFX.audio";
}

// Gathers the components, then sets the body moving to match the state stored in cCritterAI. A
// state other than the two moving ones leaves it standing.
void CritterAIScript::Start()
{
    Core& core = Core::Get();
    _ai = core.GetComponent<cCritterAI>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _body = core.GetComponent<cRigidBody>(entityID);
    _bouncy = core.GetComponent<cBouncyAttribute>(entityID);
    _clip = core.GetComponent<cAnimation>(entityID);
    _look = core.GetComponent<cSprite>(entityID);
    _audio = core.GetComponent<cAudioSource>(entityID);
    const bool complete = GameplayScripts::RequireAll(
        SOURCE, entityID,
        {{_ai, "cCritterAI"}, {_collider, "cCollider"}, {_body, "cRigidBody"}, {_bouncy, "cBouncyAttribute"},
         {_clip, "cAnimation"}, {_look, "cSprite"}, {_audio, "cAudioSource"}});
    // FixedUpdate tests only _ai, so clearing it switches the whole script off. That is why the
    // other pointers are used unchecked everywhere else.
    if (!complete)
    {
        _ai = nullptr;
        return;
    }
    // The move methods write a single axis, so both are cleared first and no old sideways or
    // vertical speed remains.
    Stop();
    if (_ai->currentState == MOVING_LEFT)
        MoveNegative();
    else if (_ai->currentState == MOVING_RIGHT)
        MovePositive();
}

// Negative means left, or negative y for an UP_DOWN critter; the state is called MOVING_LEFT in
// both cases. The caller sets currentState, as this changes only velocity and mirroring.
void CritterAIScript::MoveNegative()
{
    if (_ai->movementType == UP_DOWN)
        _body->SetVelocityY(-_ai->speed);
    else
        _body->SetVelocityX(-_ai->speed);
    _look->mirrored = false;
}

void CritterAIScript::MovePositive()
{
    if (_ai->movementType == UP_DOWN)
        _body->SetVelocityY(_ai->speed);
    else
        _body->SetVelocityX(_ai->speed);
    _look->mirrored = true;
}

void CritterAIScript::Stop() { _body->SetLinearVelocity(MathLib::Vector3D(0.0f, 0.0f, 0.0f)); }

void CritterAIScript::SetLook(const char* clip, const char* sheet)
{
    _clip->SetAnimation(clip);
    _look->SetSpriteMetaData(sheet);
}

void CritterAIScript::FixedUpdate()
{
    if (_ai == nullptr)
        return;
    // Defence is tested before the state switch, so a touch takes effect in the same step. The
    // guard keeps Defend from saving DEFENSIVE and the defence look as the things to return to.
    if (_ai->currentState != DEFENSIVE)
        Defend();
    switch (_ai->currentState)
    {
    case MOVING_LEFT:
        Walk(true);
        break;
    case MOVING_RIGHT:
        Walk(false);
        break;
    case MOVING_IDLE:
        Rest();
        break;
    case DEFENSIVE:
        DefenseStep();
        break;
    default:
        break;
    }
}

// Looks for the first contact that carries a cPlayerAttribute; without one nothing changes and the
// result is false. Otherwise it enters the first phase of the defence, which DefenseStep carries
// on.
bool CritterAIScript::Defend()
{
    Core& core = Core::Get();
    Entity player = 0;
    for (const auto& [other, normal] : _collider->contactMap)
        if (core.GetComponent<cPlayerAttribute>(other) != nullptr)
        {
            player = other;
            break;
        }
    if (player == 0)
        return false;
    // State, clip and sprite are copied before SetLook replaces them, since DefenseStep restores
    // all three from these copies.
    _stateBeforeDefense = _ai->currentState;
    _animation = *_clip;
    _sprite = *_look;
    SetLook(DEFEND_CLIP, DEFEND_SHEET);
    _clip->SetLoopAnimationFlag(false);
    _audio->SetAudioFile(SOUND);
    _audio->SetisPlaying(true);
    Stop();
    _ai->defenseTimeCounter = _ai->_defenseTime;
    _ai->isEnteringDefense = true;
    _bouncy->isBounceActive = true;
    _ai->currentState = DEFENSIVE;
    if (cMechanim* graph = core.GetComponent<cMechanim>(player))
        graph->SetBool("StunBool", true);
    return true;
}

// Turns at triggers and counts the walk down to the next rest.
void CritterAIScript::Walk(bool left)
{
    Core& core = Core::Get();
    _ai->stateChangeCooldown -= STEP;
    for (const auto& [other, normal] : _collider->contactMap)
    {
        if (core.GetComponent<cAITrigger>(other) == nullptr || _ai->stateChangeCooldown > 0.0f)
            continue;
        _ai->stateChangeCooldown = TURN_COOLDOWN;
        if (left)
            MovePositive();
        else
            MoveNegative();
        _ai->currentState = left ? MOVING_RIGHT : MOVING_LEFT;
        SetLook(WALK_CLIP, WALK_SHEET);
        break;
    }
    // This also runs in a step that has just turned. If the walk ends there, Stop cancels the new
    // velocity and the critter rests.
    _ai->walkTimeCounter -= STEP;
    if (_ai->walkTimeCounter > 0.0f)
        return;
    _ai->idleTimeCounter = RandomFloat(_ai->_idleTimeMin, _ai->_idleTimeMax);
    SetLook(HIDE_CLIP, HIDE_SHEET);
    _clip->SetLoopAnimationFlag(false);
    Stop();
    _ai->currentState = MOVING_IDLE;
}

// Waits out the idle time, then draws a new walk time and a random direction. The counter is
// tested before it is lowered, so walking starts one step after it reaches zero.
void CritterAIScript::Rest()
{
    if (_ai->idleTimeCounter > 0.0f)
    {
        _ai->idleTimeCounter -= STEP;
        return;
    }
    _ai->walkTimeCounter = RandomFloat(_ai->_walkTimeMin, _ai->_walkTimeMax);
    // Even odds; the engine's random source, so a seeded run repeats.
    const int coin = std::min(static_cast<int>(2.0f * RandomFloat(0.0f, 1.0f)), 1);
    // A draw of 0.4 doubles to 0.8 and truncates to 0, while 0.6 gives 1. A draw of exactly 1.0
    // would give 2, which the min brings back to 1.
    if (coin == 0)
    {
        MoveNegative();
        _ai->currentState = MOVING_LEFT;
    }
    else
    {
        MovePositive();
        _ai->currentState = MOVING_RIGHT;
    }
    SetLook(WALK_CLIP, WALK_SHEET);
    // Resting turned looping off, so it has to be turned on again for the walk clip.
    _clip->SetLoopAnimationFlag(true);
}

// Runs the defence in order: the defend clip plays out, the critter hides while the counter runs,
// the emerge sheet plays, then the saved state returns.
void CritterAIScript::DefenseStep()
{
    if (_ai->isEnteringDefense)
    {
        if (!_clip->finishedAnimationFlag)
            return;
        _bouncy->isBounceActive = false;
        SetLook(HIDE_CLIP, HIDE_SHEET);
        _clip->SetLoopAnimationFlag(false);
        _look->mirrored = _sprite.mirrored;
        _ai->isEnteringDefense = false;
        _ai->isLeavingDefense = false;
    }
    // The early return above holds this countdown back until the defend clip has finished, so the
    // defence time measures hiding alone.
    if (_ai->defenseTimeCounter > 0.0f)
    {
        _ai->defenseTimeCounter -= STEP;
        return;
    }
    if (!_ai->isLeavingDefense && _clip->finishedAnimationFlag)
    {
        SetLook(HIDE_CLIP, EMERGE_SHEET);
        _clip->SetLoopAnimationFlag(false);
        _look->mirrored = _sprite.mirrored;
        // The flag is still set from the finished hide clip. Left set, the test below would pass
        // at once and the emerge animation would be skipped.
        _clip->finishedAnimationFlag = false;
        _ai->isLeavingDefense = true;
    }
    if (!_clip->finishedAnimationFlag)
        return;
    _clip->SetAnimation(_animation.animationDataName);
    _clip->SetLoopAnimationFlag(_animation.Loop);
    _look->SetSpriteMetaData(_sprite.SpriteMetaName.c_str());
    _look->mirrored = _sprite.mirrored;
    _bouncy->isBounceActive = true;
    // The walk and idle counters were not touched during defence, so the old state resumes with
    // the time it had left. A player still in contact starts a new defence on the next step.
    _ai->currentState = static_cast<CritterAIState>(_stateBeforeDefense);
    // Defend zeroed the velocity, so a moving state needs it set again.
    if (_ai->currentState == MOVING_LEFT)
        MoveNegative();
    else if (_ai->currentState == MOVING_RIGHT)
        MovePositive();
    else
        Stop();
}
