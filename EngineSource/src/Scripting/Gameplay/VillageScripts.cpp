// The village characters: their walk, pauses and talk, and Zev's greeting.

#include "Scripting/CritterScripts.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Graphics/cLabel.h"
#include "Math/MathLib.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr const char* VILLAGER = "NPCVillageAnimScript";
    constexpr const char* ZEV = "ZevScript";
    constexpr const char* TEXT_BOX = "ZevTextBox";
    // Seconds taken from the greeting's timer on each FixedUpdate.
    constexpr float FIXED_STEP = 1.0f / 60.0f;

    constexpr std::int32_t WALK_STATE = 1;
    constexpr std::int32_t WAIT_STATE = 2;
    constexpr std::int32_t PAUSE_STATE = 3;
    constexpr std::int32_t TALK_STATE = 4;

    // Upper limit for how far an end of the walk may shift from its set place.
    constexpr float MAX_PATH_OFFSET = 3.0f;
    // A horizontal direction smaller than this counts as standing still in the wait state.
    constexpr float MOVING = 1.1920929e-7f;
    constexpr float IDLE_TIME_RESET = -99.0f;
    constexpr std::uint8_t WALK_VALUE = 1;
    constexpr std::uint8_t TALK_VALUE = 2;

    float Draw(const MathLib::Vector2D& range) { return RandomFloat(range.x, range.y); }
}

// ---------------------------------------------------------------------------------------------
// Village character

void NPCVillageAnimScript::Start()
{
    Core& core = Core::Get();
    _look = core.GetComponent<cSprite>(entityID);
    _graph = core.GetComponent<cMechanim>(entityID);
    _movement = core.GetComponent<cLinearMovementAttribute>(entityID);
    const cTransform* transform = core.GetComponent<cTransform>(entityID);
    const bool complete = GameplayScripts::RequireAll(
        VILLAGER, entityID,
        {{_look, "cSprite"}, {_graph, "cMechanim"}, {_movement, "cLinearMovementAttribute"}, {transform, "cTransform"}});
    if (!complete)
    {
        // A null movement marks the script as inactive: Update and the talk handlers test it
        // before they touch any other component.
        _movement = nullptr;
        return;
    }
    _bus = GameplayScripts::SubscribeConversation(entityID, this, &NPCVillageAnimScript::OnTalkStart,
                                                  &NPCVillageAnimScript::OnTalkReply, &NPCVillageAnimScript::OnTalkEnd);
    walkTimeRange = MathLib::Vector2D(3.0f, 4.0f);
    idleVariationRange = MathLib::Vector2D(7.0f, 9.0f);
    pauseTimeRange = MathLib::Vector2D(1.0f, 2.0f);
    // The unshifted ends of the walk: where the character stands now and the movement's end. Later
    // offsets are added to these, so they don't build up from leg to leg.
    pathEndsX = MathLib::Vector2D(transform->GetGlobalPosition().x, _movement->_endPosition.x);
    // Each end may shift by at most half the path, so the two ends can meet but not cross. Ends at
    // 10 and 14 give offsets from -2 to 2; ends at 10 and 30 give half = 10, cut to -3 to 3.
    const float half = std::fabs(pathEndsX.x - pathEndsX.y) * 0.5f;
    pathOffsetRange = MathLib::Vector2D(std::max(-half, -MAX_PATH_OFFSET), std::min(half, MAX_PATH_OFFSET));
    // With no walking time left, the first Walking call goes straight into a pause; the first real
    // walking time is drawn when that pause ends.
    walkTimer = 0.0f;
    idleVariationTimer = Draw(idleVariationRange);
    float idleTime = 0.0f;
    // Only the parameter's presence matters; the value read is dropped. Graphs that have it get a
    // pause range of zero, so a plain pause ends on the next Pausing call and IdleTime runs below
    // zero during a variation.
    hasIdleTimeParameter = _graph->TryGetParameter("IdleTime", idleTime);
    if (hasIdleTimeParameter)
        pauseTimeRange = MathLib::Vector2D(0.0f, 0.0f);
}

void NPCVillageAnimScript::End()
{
    GameplayScripts::UnsubscribeConversation(_bus, entityID);
    _bus = nullptr;
}

void NPCVillageAnimScript::Update()
{
    if (_movement == nullptr)
        return;
    const float dt = static_cast<float>(FrameTimer::GetDeltaTime());
    switch (_state)
    {
    case WALK_STATE:
        Walking(dt);
        break;
    case WAIT_STATE:
        if (std::fabs(_movement->currentDirection.x) >= MOVING)
        {
            _state = WALK_STATE;
            _graph->SetTrigger("WalkTrigger", WALK_VALUE);
            if (hasIdleTimeParameter)
                _graph->SetFloat("IdleTime", IDLE_TIME_RESET);
        }
        break;
    case PAUSE_STATE:
        Pausing(dt);
        break;
    case TALK_STATE:
        // Repeated on each frame, since OnTalkStart saves the movement's state but leaves the
        // pausing to this line.
        _movement->currentState = PAUSE_TRAVEL;
        break;
    default:
        break;
    }
}

// Turns the sprite to the walking direction, runs both timers and varies the path ends. A pause
// that falls due in the frame the character stops replaces the wait state just set.
void NPCVillageAnimScript::Walking(float dt)
{
    const float x = _movement->currentDirection.x;
    if (x >= 1.0f)
        _look->mirrored = true;
    else if (x <= -1.0f)
        _look->mirrored = false;
    else
    {
        // Stopped or turned off the horizontal: wait for the walk to go on.
        _state = WAIT_STATE;
        _graph->SetTrigger("IdleTrigger", WALK_VALUE);
    }
    walkTimer -= dt;
    idleVariationTimer -= dt;
    // The plain pause goes first. If both timers run out together, the variation timer stays at or
    // below zero and starts its pause soon after walking resumes.
    if (walkTimer <= 0.0f)
        StartPause(false);
    else if (idleVariationTimer <= 0.0f)
        StartPause(true);
    // A resting movement moves the far end of its next leg.
    if (_movement->currentState == END_POS)
        _movement->_originalPosition.x = pathEndsX.x + Draw(pathOffsetRange);
    else if (_movement->currentState == ORIGINAL_POS)
        _movement->_endPosition.x = pathEndsX.y + Draw(pathOffsetRange);
}

// From here until the pause ends, walkTimer holds the pause time instead of the walking time. The
// movement's state is saved now because Pausing overwrites it with PAUSE_TRAVEL.
void NPCVillageAnimScript::StartPause(bool variation)
{
    _state = PAUSE_STATE;
    savedMoveState = _movement->currentState;
    walkTimer = Draw(pauseTimeRange);
    if (variation)
        idleVariationTimer = Draw(idleVariationRange);
    _graph->SetTrigger(variation ? "randomIdleVariation" : "IdleTrigger", WALK_VALUE);
    isIdleVariation = variation;
}

void NPCVillageAnimScript::Pausing(float dt)
{
    _movement->currentState = PAUSE_TRAVEL;
    walkTimer -= dt;
    if (hasIdleTimeParameter && isIdleVariation)
    {
        // The graph decides when the variation is over.
        _graph->SetFloat("IdleTime", walkTimer);
        // Set again on each frame until the graph reports one of the two walk states below. Only
        // those names end a variation, so a renamed walk state has to be changed here too.
        _graph->SetTrigger("WalkTrigger", WALK_VALUE);
        const std::string& name = _graph->GetStateName();
        if (name == "Zev_Walk" || name == "May_Walk")
        {
            _state = WALK_STATE;
            walkTimer = Draw(walkTimeRange);
            _graph->SetFloat("IdleTime", 0.0f);
            _movement->currentState = static_cast<LinearMovementState>(savedMoveState);
        }
        return;
    }
    if (walkTimer > 0.0f)
        return;
    _state = WALK_STATE;
    walkTimer = Draw(walkTimeRange);
    _graph->SetTrigger("WalkTrigger", WALK_VALUE);
    _movement->currentState = static_cast<LinearMovementState>(savedMoveState);
}

bool NPCVillageAnimScript::OnTalkStart(std::int32_t, Events_Gameplay::OnInitateDialogue* event)
{
    if (_movement == nullptr || event == nullptr || _state == TALK_STATE || event->speakerEntityID != entityID)
        return false;
    // A talk already taken by another handler is still reported as handled, but this character
    // doesn't enter the talk state and so ignores the matching end.
    if (!event->isTaken)
    {
        _graph->SetTrigger("TalkStartTrigger", TALK_VALUE);
        _graph->SetBool("ZuzTalkFirst", event->isPlayerFirst);
        _stateAfterDialogue = _state;
        // Keeps the state saved by an interrupted pause. If the pause saved END_POS, the talk now
        // saves PAUSE_TRAVEL; OnTalkEnd puts PAUSE_TRAVEL back on the movement and END_POS back in
        // savedMoveState, and the pause later resumes with END_POS.
        savedMoveStatePrevious = savedMoveState;
        savedMoveState = _movement->currentState;
        _state = TALK_STATE;
        savedMirrored = _look->mirrored;
        // Facing the player.
        _look->mirrored = event->isPlayerOnRight;
    }
    event->isTaken = true;
    return true;
}

bool NPCVillageAnimScript::OnTalkReply(std::int32_t, Events_Gameplay::OnReplyDialogue* event)
{
    if (_movement == nullptr || event == nullptr || event->speakerEntityID != entityID)
        return false;
    _graph->SetTrigger("TalkReplyTrigger", TALK_VALUE);
    return true;
}

bool NPCVillageAnimScript::OnTalkEnd(std::int32_t, Events_Gameplay::OnEndDialogue* event)
{
    // An end without a start in this character would restore states never saved.
    if (_movement == nullptr || event == nullptr || event->speakerEntityID != entityID || _state != TALK_STATE)
        return false;
    _graph->SetTrigger("TalkEndTrigger", TALK_VALUE);
    _state = _stateAfterDialogue;
    // Must come before the next line, which overwrites the state saved for the talk with the one
    // saved for the pause.
    _movement->currentState = static_cast<LinearMovementState>(savedMoveState);
    savedMoveState = savedMoveStatePrevious;
    // A character that was waiting or pausing gets no walk trigger here; its own state's branch in
    // Update sends one when it moves on.
    if (_state == WALK_STATE)
        _graph->SetTrigger("WalkTrigger", WALK_VALUE);
    _look->mirrored = savedMirrored;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Zev's greeting

void ZevScript::Start()
{
    Core& core = Core::Get();
    _collider = core.GetComponent<cCollider>(entityID);
    // Zero stands for "not found"; FixedUpdate does nothing while it holds. The first entity with
    // the name is used.
    _textBox = 0;
    for (const Entity e : core.GetLivingEntities())
    {
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(e);
        if (info != nullptr && info->entityName == TEXT_BOX)
        {
            _textBox = e;
            break;
        }
    }
    if (!GameplayScripts::Require(ZEV, entityID, _collider, "cCollider"))
        return;
    if (_textBox == 0)
        Debug::Diagnostic(ZEV, std::string("no entity named \"") + TEXT_BOX + "\"; the greeting is not shown.");
    _timer = 0.0f;
}

void ZevScript::FixedUpdate()
{
    if (_collider == nullptr || _textBox == 0)
        return;
    Core& core = Core::Get();
    // Looked up on each step from the entity id, so a label that is absent only skips that step.
    cLabel* label = core.GetComponent<cLabel>(_textBox);
    if (label == nullptr)
        return;
    // Each step of contact with a player refills the timer, so the line stays for its full
    // duration after the last contact. A duration of 2 lasts about 120 steps.
    for (const auto& [other, normal] : _collider->contactMap)
        if (core.GetComponent<cPlayerAttribute>(other) != nullptr)
        {
            label->Text = _line;
            _timer = _lineDuration;
            break;
        }
    // The text is cleared on every step without time left, so other text put in this label is
    // removed too.
    if (_timer <= 0.0f)
        label->Text.clear();
    else
        _timer -= FIXED_STEP;
}
