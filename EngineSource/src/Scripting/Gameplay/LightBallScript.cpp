/*
 * A small state machine flies one ball entity between idle, thrown and returning. FixedUpdate
 * turns the home orbit, lets the pivot trail the player and places the ball on the orbit while it
 * is idle; in the other two states the rigid body's velocity carries it. Update fetches the
 * components anew and hands the frame to the handler of the current state, which may write the
 * next state into cLightBall. Start must have found that component and a player before the other
 * callbacks act, and End takes back the event subscription that Start made.
 */
#include "Scripting/Gameplay/LightBallScript.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Math/MathLib.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/InputManager.h"

#include <cfloat>
#include <cmath>

namespace
{
    constexpr const char* SOURCE = "LightBallScript";
    constexpr const char* THROW_SOUND = "ThrowSFX.audio";
    constexpr const char* SPARK_PREFAB = "Prefab_VFX.prefab";
    constexpr std::int32_t SPARK_KIND = 2;
    constexpr const char* SHOOT_CLIP = "Spritesheet_Zuz_Shoot.anim";
    constexpr const char* SHOOT_SPRITE = "Spritesheet_Zuz_Shoot.sprite";
    // The player's graph state that a conversation start shows.
    constexpr std::uint32_t TALK_STATE_INDEX = 3;
    constexpr float FULL_TURN = 6.2831855f;

    // The file is set first, so playback is asked for with the new name already in place. A null
    // source makes the call do nothing, which lets callers pass a GetComponent result unchecked.
    void PlayOn(cAudioSource* audio, const std::string& name)
    {
        if (audio == nullptr)
            return;
        audio->SetAudioFile(name);
        audio->SetisPlaying(true);
    }
}

// Update, FixedUpdate and OnTalkStart test _active first, so one failed check here keeps the ball
// still until Start runs again. The early return also comes before the subscription, so _bus stays
// null and End has nothing to undo.
void LightBallScript::Start()
{
    Core& core = Core::Get();
    _active = FindOwnComponents();
    const Entity player = _ball != nullptr ? _ball->_attachedPlayerID.handleID : 0;
    if (_active && player == 0)
    {
        Debug::Diagnostic(SOURCE, "entity " + std::to_string(entityID) +
                                      " names no player in _attachedPlayerID; the script leaves it alone.");
        _active = false;
    }
    if (!_active)
        return;
    _playerTransform = core.GetComponent<cTransform>(player);
    _playerMechanim = core.GetComponent<cMechanim>(player);
    // Without these the ball still circles its player but never throws.
    const cAttachAttribute* attach = core.GetComponent<cAttachAttribute>(player);
    // The first result guards the dereference of attach in the nested call. The later results are
    // dropped: a missing part does not clear _active, because Idle tests the same components
    // before it throws.
    if (GameplayScripts::Require(SOURCE, player, attach, "cAttachAttribute"))
        GameplayScripts::Require(SOURCE, attach->_attachedEntityID.handleID,
                                 core.GetComponent<cCollider>(attach->_attachedEntityID.handleID), "cCollider");
    GameplayScripts::Require(SOURCE, player, core.GetComponent<cPlayerAttribute>(player), "cPlayerAttribute");
    GameplayScripts::Require(SOURCE, player, core.GetComponent<cPlayerInput>(player), "cPlayerInput");

    idleVariationTimer = RandomFloat(idleVariationRange.x, idleVariationRange.y);
    // The bus is remembered so that End unsubscribes from the one used here, even if CurrentBus
    // would give another by then. The entity id is the subscriber key in both calls.
    _bus = GameplayScripts::CurrentBus();
    if (_bus != nullptr)
        _bus->Subscribe<Events_Gameplay::OnInitateDialogue>(static_cast<std::int32_t>(entityID), this,
                                                            &LightBallScript::OnTalkStart);
}

void LightBallScript::End()
{
    if (_bus != nullptr)
        _bus->Unsubscribe<Events_Gameplay::OnInitateDialogue>(static_cast<std::int32_t>(entityID));
    _bus = nullptr;
}

// Fetches all six pointers even when one is missing, as the result is judged after the last
// lookup. _mechanim is not in the required set; BallTrigger tests it for null instead, so a ball
// without one still flies.
bool LightBallScript::FindOwnComponents()
{
    Core& core = Core::Get();
    _ball = core.GetComponent<cLightBall>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _transform = core.GetComponent<cTransform>(entityID);
    _body = core.GetComponent<cRigidBody>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _mechanim = core.GetComponent<cMechanim>(entityID);
    const bool complete = GameplayScripts::RequireAll(SOURCE, entityID,
                                                      {{_ball, "cLightBall"},
                                                       {_collider, "cCollider"},
                                                       {_transform, "cTransform"},
                                                       {_body, "cRigidBody"},
                                                       {_sprite, "cSprite"}});
    return complete;
}

// The orbit and the pivot advance in every state, not just while idle, so a returning ball heads
// for a pivot that has kept up with the player.
void LightBallScript::FixedUpdate()
{
    if (!_active)
        return;
    cLightBall& b = *_ball;
    if (b.currentState == LIGHTBALL_IDLING)
    {
        // The cooldown runs only while the ball is idle.
        b.throwCooldownTimeCounter = b.throwCooldownTimeCounter <= 0.0f ? 0.0f : b.throwCooldownTimeCounter - STEP;
        // homePosition is recomputed further down, so the ball is placed where the previous step
        // put its home and trails the orbit by one step.
        _transform->SetGlobalPosition(b.homePosition, true);
    }
    // The angle is in radians and grows by a fixed amount per step: 0.1 gives about 6 radians in
    // 60 steps. Beyond one turn either way, a whole turn is taken off, which leaves the sine and
    // cosine below unchanged and keeps the value small.
    b.homeAngle += b._idlingAngularVelocity;
    if (std::fabs(b.homeAngle) > FULL_TURN)
        b.homeAngle += b.homeAngle > 0.0f ? -FULL_TURN : FULL_TURN;
    const float r = b._maxRadiusAroundPlayer;
    b.homePosition = b.homePivot + b._homePivotOffSetFromPlayer +
                     MathLib::Vector3D(std::cos(b.homeAngle) * r, std::sin(b.homeAngle) * r, 0.0f);

    const cTransform* player = Core::Get().GetComponent<cTransform>(b._attachedPlayerID.handleID);
    if (player == nullptr)
        return;
    // While the player is within r of the pivot, neither the pivot nor the mirroring changes.
    // Beyond that, the pivot covers a share of the gap each step: with _followSpeed 3 it is 3/60,
    // or 5 percent, so it slows down as it gets closer.
    const MathLib::Vector3D d = player->GetGlobalPosition() - b.homePivot;
    if (Vector3DLength(d) > r)
    {
        b.homePivot += d * (b._followSpeed * STEP);
        _sprite->mirrored = d.x <= 0.0f;
    }
}

void LightBallScript::Update()
{
    if (!_active)
        return;
    // Copied before a handler can change the state, so it still reads THROWN after the hit that
    // turns the ball to RETURNING. CrumblingTileScript relies on this to recognise a thrown ball.
    _ball->previousState = _ball->currentState;
    // The handlers use _ball, _body, _collider and _transform without null tests, so this lookup
    // has to succeed first.
    if (!FindOwnComponents())
        return;
    Core& core = Core::Get();
    const Entity player = _ball->_attachedPlayerID.handleID;
    _playerTransform = core.GetComponent<cTransform>(player);
    _playerMechanim = core.GetComponent<cMechanim>(player);
    if (_playerTransform == nullptr)
        return;

    switch (_ball->currentState)
    {
    case LIGHTBALL_IDLING:
        // Leaving here also skips the restoring of the player's clip and the write to canThrow at
        // the end.
        if (!Idle(player))
            return; // a totem took the use input
        break;
    case THROWN: Thrown(player); break;
    case RETURNING: Returning(); break;
    default: break;
    }

    // Counterpart of the branch in Idle that sets SHOOT_CLIP by hand on a player with no
    // cMechanim. The name comparison keeps other finished clips from being replaced.
    if (_playerMechanim == nullptr)
    {
        // The shoot clip has played: back to the clip that ran before it.
        cAnimation* animation = core.GetComponent<cAnimation>(player);
        cSprite* sprite = core.GetComponent<cSprite>(player);
        const cPlayerAttribute* attribute = core.GetComponent<cPlayerAttribute>(player);
        if (animation && sprite && attribute && animation->animationDataName == SHOOT_CLIP &&
            animation->finishedAnimationFlag)
        {
            animation->SetAnimation(attribute->prevAnim);
            sprite->SetSpriteMetaData(attribute->prevSprite.c_str());
            animation->SetLoopAnimationFlag(attribute->prevAnimLoop);
        }
    }
    // A false value set elsewhere lasts until an update reaches this line, so it holds back at
    // most one pass of Idle that gets this far.
    _ball->canThrow = true;
}

// Runs one idle frame: the random animation trigger, the tests for a throw, the search for a
// target and the launch. True lets Update finish whether or not the ball was thrown.
bool LightBallScript::Idle(Entity player)
{
    Core& core = Core::Get();
    cLightBall& b = *_ball;
    // A timer that is already zero or less is never reloaded, so a range that yields zero ends the
    // variations.
    if (idleVariationTimer > 0.0f)
    {
        idleVariationTimer -= FrameTimer::GetDeltaTime();
        if (idleVariationTimer <= 0.0f)
        {
            BallTrigger("randomIdleVariation");
            idleVariationTimer = RandomFloat(idleVariationRange.x, idleVariationRange.y);
        }
    }

    const cPlayerAttribute* attribute = core.GetComponent<cPlayerAttribute>(player);
    const cPlayerInput* keys = core.GetComponent<cPlayerInput>(player);
    const cAttachAttribute* attach = core.GetComponent<cAttachAttribute>(player);
    const cCollider* detection = attach ? core.GetComponent<cCollider>(attach->_attachedEntityID.handleID) : nullptr;
    const InputManager* input = InputManager::Get();
    if (attribute == nullptr || keys == nullptr || detection == nullptr || input == nullptr)
        return true;
    // A held controller button keeps this true frame after frame; the cooldown and the ball's
    // state are what space the throws.
    const bool wanted = input->IsKeyPressed(keys->KEY_USE) || input->IsControllerButtonHeld(keys->KEY_USE2);
    if (!wanted || !b.canThrow || b.throwCooldownTimeCounter > 0.0f || attribute->currentState == TALKING)
        return true;

    // A totem in reach takes the use input for itself: no throw, and canThrow stays as it is.
    const MathLib::Vector3D from = _transform->GetGlobalPosition();
    bool hasTarget = false;
    MathLib::Vector3D target;
    float nearest = 0.0f;
    // A totem ends the search wherever it stands in the map, before velocity or state is written,
    // so nothing has to be undone. Squared distances are enough for ranking: 3 and 4 units compare
    // as 9 and 16. On a tie the earlier contact stays.
    for (const auto& contact : detection->contactMap)
    {
        if (core.GetComponent<cTotemAttribute>(contact.first) != nullptr)
            return false;
        const cLightTrigger* trigger = core.GetComponent<cLightTrigger>(contact.first);
        const cTransform* transform = core.GetComponent<cTransform>(contact.first);
        if (trigger == nullptr || !trigger->isAttractLightPuff || transform == nullptr)
            continue;
        const float distance = Vector3DSquareDistance(transform->GetGlobalPosition(), from);
        if (!hasTarget || distance < nearest)
        {
            hasTarget = true;
            nearest = distance;
            target = transform->GetGlobalPosition();
        }
    }

    const MathLib::Vector3D toTarget = target - from;
    // A target at the ball's own position gives no direction to normalize, so that throw goes the
    // way the player faces, as if there were no target.
    if (hasTarget && Vector3DLength(toTarget) > FLT_EPSILON)
    {
        MathLib::Vector3D direction;
        MathLib::Vector3DNormalize(direction, toTarget);
        _body->SetLinearVelocity(direction * b._moveSpeed);
    }
    else if (attribute->currentDirection == LEFT_DIRECTION)
    {
        // The two facing throws set the mirroring to match the flight; an aimed throw leaves it as
        // it was.
        _sprite->mirrored = true;
        _body->SetLinearVelocity(MathLib::Vector3D(-b._moveSpeed, 0.0f, 0.0f));
    }
    else
    {
        _sprite->mirrored = false;
        _body->SetLinearVelocity(MathLib::Vector3D(b._moveSpeed, 0.0f, 0.0f));
    }

    // Loaded at launch but not counted down in flight: a cooldown of 0.5 blocks the next throw for
    // 30 fixed steps after the ball is idle again.
    b.throwCooldownTimeCounter = b._throwCooldownTime;
    BallTrigger("throwLightPuff");
    if (_playerMechanim != nullptr)
        _playerMechanim->SetTrigger("ThrowTrigger", 1);
    else
    {
        cAnimation* animation = core.GetComponent<cAnimation>(player);
        cSprite* sprite = core.GetComponent<cSprite>(player);
        if (animation != nullptr)
        {
            // Played once without looping; Update waits for finishedAnimationFlag and then puts
            // the earlier clip back.
            animation->SetAnimation(SHOOT_CLIP);
            animation->SetLoopAnimationFlag(false);
        }
        if (sprite != nullptr)
            sprite->SetSpriteMetaData(SHOOT_SPRITE);
    }
    PlayOn(core.GetComponent<cAudioSource>(entityID), THROW_SOUND);
    // Update has already chosen this frame's handler, so Thrown first runs on the next update.
    b.currentState = THROWN;
    return true;
}

// A flight ends at a solid contact or when the ball is too far from the player. The distance is
// taken from where the player is now, not from the launch point, and it is still tested when every
// contact was passed over.
void LightBallScript::Thrown(Entity player)
{
    Core& core = Core::Get();
    if (_collider->isCollided)
    {
        for (const auto& contact : _collider->contactMap)
        {
            const cCollider* other = core.GetComponent<cCollider>(contact.first);
            if (contact.first == player || other == nullptr || other->isTrigger)
                continue;
            // Only the first solid contact counts.
            if (cLightTrigger* trigger = core.GetComponent<cLightTrigger>(contact.first))
            {
                // This flag is how the hit reaches the lit entity: LightActivatedTileScript, for
                // one, starts a resting tile's travel when it finds it set. A solid contact
                // without a cLightTrigger still gets the sound and the return.
                trigger->isTriggered = true;
                Spark(contact.first);
            }
            PlayOn(core.GetComponent<cAudioSource>(entityID), cLightBall::collisionAudio);
            StartReturn();
            return;
        }
    }
    const MathLib::Vector3D ball = _transform->GetGlobalPosition();
    if (Vector3DDistance(_playerTransform->GetGlobalPosition(), ball) > _ball->_maxThrownDistance)
        StartReturn();
}

// The order matters: the instance has to exist before the event is published to reach it, and its
// subscription is removed only afterwards.
void LightBallScript::Spark(Entity lit)
{
    PrefabResourceManager* prefabs = PrefabResourceManager::Get();
    const Entity spark = prefabs != nullptr ? prefabs->Instantiate(SPARK_PREFAB) : 0;
    const cCollider* collider = Core::Get().GetComponent<cCollider>(lit);
    if (spark == 0 || collider == nullptr)
        return;
    auto* event = new Events_Gameplay::OnInitVFX();
    event->posX = collider->Position.x;
    event->posY = collider->Position.y;
    event->vfxType = SPARK_KIND;
    Core::Get().Publish(event);
    // Later sparks must not reach this instance.
    if (EventHandlerMap* bus = GameplayScripts::CurrentBus())
        bus->Unsubscribe<Events_Gameplay::OnInitVFX>(static_cast<std::int32_t>(spark));
}

// Changes the state alone; Returning sets the homeward velocity on the next update.
void LightBallScript::StartReturn()
{
    _ball->currentState = RETURNING;
}

// Steers anew on each update, since the pivot may move while the ball is on its way. Arrival means
// being within r of the pivot: with r 2, a distance of 1.5 gives 2.25 against 4 and ends the
// flight.
void LightBallScript::Returning()
{
    cLightBall& b = *_ball;
    MathLib::Vector3D d = b.homePivot - _transform->GetGlobalPosition();
    // At the pivot itself the vector is left unnormalized, which avoids dividing by a length of
    // zero.
    if (Vector3DLength(d) > FLT_EPSILON)
        MathLib::Vector3DNormalize(d, d);
    _body->SetLinearVelocity(d * b._moveSpeed);
    const float r = b._maxRadiusAroundPlayer;
    if (Vector3DSquareDistance(_transform->GetGlobalPosition(), b.homePivot) <= r * r)
    {
        // FixedUpdate places the ball from here on, so leftover velocity would work against it.
        _body->SetLinearVelocity(MathLib::Vector3D());
        b.currentState = LIGHTBALL_IDLING;
        BallTrigger("endThrow");
    }
}

// Events with player id 0 or for another player are refused. A player without a cMechanim is
// refused as well, before anything has changed, so the ball carries on as it was.
bool LightBallScript::OnTalkStart(std::int32_t, Events_Gameplay::OnInitateDialogue* event)
{
    if (!_active || event == nullptr || event->playerEntityID == 0 ||
        event->playerEntityID != _ball->_attachedPlayerID.handleID)
        return false;
    cMechanim* playerMechanim = Core::Get().GetComponent<cMechanim>(event->playerEntityID);
    if (playerMechanim == nullptr)
        return false;
    playerMechanim->SetStateByIndex(TALK_STATE_INDEX);
    if (cAudioSource* audio = Core::Get().GetComponent<cAudioSource>(entityID))
        audio->SetisPlaying(false);
    _body->SetLinearVelocity(MathLib::Vector3D());
    // RETURNING is skipped, so the next fixed step sets the ball on homePosition in one move,
    // however far away it was.
    _ball->currentState = LIGHTBALL_IDLING;
    BallTrigger("throwLightPuff", 0);
    BallTrigger("endThrow", 2);
    // Idle refuses throws while the player is TALKING; with the cooldown cleared, a throw is
    // possible as soon as that state ends.
    _ball->throwCooldownTimeCounter = 0.0f;
    return true;
}

void LightBallScript::BallTrigger(const char* name, std::uint8_t value)
{
    if (_mechanim != nullptr)
        _mechanim->SetTrigger(name, value);
}
