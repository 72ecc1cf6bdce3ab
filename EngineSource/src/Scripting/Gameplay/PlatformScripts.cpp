/*
 * Runs the level's moving, bouncing, crumbling, blowing and light-switched tiles. The scripts do
 * not call one another but meet in components: LightActivatedTileScript writes the travel state
 * that LinearMovementScript then carries out, and both use the cLightTrigger that a thrown ball
 * sets. Travel and bounce take decisions in Update and move in FixedUpdate in steps of 1/60 s,
 * while the crumbling tile counts frame time. Contacts come from each collider's contactMap, which
 * pairs the other entity with a normal.
 */
#include "Scripting/Gameplay/PlatformScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cLights.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "WinFramework/FrameTimer.h"

#include <cmath>

namespace
{
    constexpr float EPSILON = 1.1920929e-7f;
    constexpr float FIXED_STEP = 1.0f / 60.0f;

    float Dot(const MathLib::Vector3D& a, const MathLib::Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // One fixed step from `from` toward `to` at speed; true when the step reached or passed `to`,
    // which the position then snaps onto.
    bool Travel(cTransform& transform, cLinearMovementAttribute& movement, const MathLib::Vector3D& from,
                const MathLib::Vector3D& to)
    {
        // The direction comes from the two end points, not from where the tile is now, so a tile
        // that is off its line moves parallel to it until the final snap. Equal end points leave u
        // at zero, which counts as arrival on the first step.
        MathLib::Vector3D u = to - from;
        if (Dot(u, u) > EPSILON)
            u = u / std::sqrt(Dot(u, u));
        const MathLib::Vector3D next = transform.GetGlobalPosition() + u * (movement._speed * FIXED_STEP);
        transform.SetGlobalPosition(next, true);
        // LinearMovementScript::Update compares contact normals with this direction to find a
        // crushed player.
        movement.currentDirection = u;
        MathLib::Vector3D v = to - next;
        const float left = std::sqrt(Dot(v, v));
        if (left > EPSILON)
            v = v / left;
        // v points from the new position to the goal, so the product is about 1 on the way and
        // zero or negative on or past it. With the goal at x 10, a tile at 9.95 and speed 6, the
        // step of 0.1 leads to 10.05; v is then -1 and the tile snaps back to 10.
        if (Dot(u, v) >= EPSILON)
            return false;
        transform.SetGlobalPosition(to, true);
        return true;
    }
}

void LinearMovementScript::Start()
{
    Core& core = Core::Get();
    _transform = core.GetComponent<cTransform>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _movement = core.GetComponent<cLinearMovementAttribute>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    // The mirroring found at start is used for the outward trip, and its opposite for the return.
    if (_sprite != nullptr)
        _initialMirrored = _sprite->mirrored;
    // The sprite is not required because only the flip on return uses it.
    _complete = GameplayScripts::RequireAll("LinearMovementScript", entityID,
                                            {{_transform, "cTransform"},
                                             {_collider, "cCollider"},
                                             {_movement, "cLinearMovementAttribute"}});
    // FixedUpdate writes the position itself, so the body must not also be moved by forces, as a
    // dynamic one would be.
    if (cRigidBody* body = core.GetComponent<cRigidBody>(entityID))
        body->BodyType = BodyType::Kinematic;
}

// Decides anew each frame whether a player is squeezed between this platform and another solid
// collider. FixedUpdate stands still while the flag is set, so the platform waits until the player
// is free or a light hit reverses it.
void LinearMovementScript::Update()
{
    if (!_complete)
        return;
    cLinearMovementAttribute& movement = *_movement;
    movement.isCrushingPlayer = false;
    if (_collider->isTrigger)
        return;
    Core& core = Core::Get();
    const MathLib::Vector3D direction = movement.currentDirection;
    for (const auto& [player, ignored] : _collider->contactMap)
    {
        if (core.GetComponent<cPlayerAttribute>(player) == nullptr)
            continue;
        const cCollider* playerCollider = core.GetComponent<cCollider>(player);
        if (playerCollider == nullptr)
            continue;
        // Read only: entering a missing pair would give the player a contact it does not have.
        const auto own = playerCollider->contactMap.find(entityID);
        const MathLib::Vector3D n1 = own != playerCollider->contactMap.end() ? own->second : MathLib::Vector3D();
        for (const auto& [other, n2] : playerCollider->contactMap)
        {
            if (other == entityID)
                continue;
            const cCollider* otherCollider = core.GetComponent<cCollider>(other);
            if (otherCollider == nullptr || otherCollider->isTrigger)
                continue;
            // The first normal must point along the travel and the second against it. For a
            // platform moving right, n1.x = 1 and n2.x = -1 give products of 1 and -1, so the
            // player is held from both sides. At either end of the path the direction is zero and
            // the test fails.
            if (!(Dot(n1, direction) > EPSILON && Dot(n2, direction) < -EPSILON))
                continue;
            // The platform pushes the player toward `other`.
            movement.isCrushingPlayer = true;
            cLightTrigger* light = core.GetComponent<cLightTrigger>(entityID);
            if (light == nullptr)
                return;
            // A crushing platform becomes a target for the ball, which gives the player a way to
            // turn it back.
            light->isAttractLightPuff = true;
            if (light->isTriggered)
            {
                if (movement.currentState == TRAVELLING_TO_END)
                {
                    movement.currentState = TRAVELLING_TO_START;
                    light->isTriggered = false;
                    // Without this, FixedUpdate would keep the platform still although its
                    // direction has just been reversed.
                    movement.isCrushingPlayer = false;
                }
                else if (movement.currentState == TRAVELLING_TO_START)
                {
                    movement.currentState = TRAVELLING_TO_END;
                    light->isTriggered = true;
                    movement.isCrushingPlayer = false;
                }
            }
        }
    }
}

// The states run in a ring: ORIGINAL_POS, TRAVELLING_TO_END, END_POS, TRAVELLING_TO_START and
// back. Each step handles one state, so a change takes effect on the next step.
void LinearMovementScript::FixedUpdate()
{
    if (!_complete || _movement->isCrushingPlayer)
        return;
    cLinearMovementAttribute& movement = *_movement;
    const bool flip = movement.isFlipOnReturn && _sprite != nullptr;
    switch (movement.currentState)
    {
    case ORIGINAL_POS:
        movement.currentDirection = MathLib::Vector3D(0.0f, 0.0f, 0.0f);
        // Recorded on every step at rest, so a tile that is shifted while it waits takes the new
        // place as the end of its return trip.
        movement._originalPosition = _transform->GetGlobalPosition();
        movement.timeBeforeResetCounter =
            movement.timeBeforeResetCounter > 0.0f ? movement.timeBeforeResetCounter - FIXED_STEP : 0.0f;
        // A looping tile wakes itself once the counter has run out. After an automatic return the
        // counter holds the full timeBeforeReset, so 2 seconds make a rest of about 120 steps.
        if (movement.isLoop && movement.timeBeforeResetCounter <= 0.0f)
        {
            movement.timeBeforeResetCounter = movement.timeBeforeReset;
            movement.isAwake = true;
        }
        if (movement.isAwake)
        {
            // The request is used up on departure; otherwise the tile would set out again as soon
            // as it came back.
            movement.isAwake = false;
            movement.currentState = TRAVELLING_TO_END;
            if (flip)
                _sprite->mirrored = _initialMirrored;
        }
        break;
    case TRAVELLING_TO_END:
        if (Travel(*_transform, movement, movement._originalPosition, movement._endPosition))
        {
            movement.currentState = END_POS;
            // Loads the wait that END_POS counts down before an automatic return.
            movement.timeBeforeResetCounter = movement.timeBeforeReset;
        }
        break;
    case TRAVELLING_TO_START:
        if (Travel(*_transform, movement, movement._endPosition, movement._originalPosition))
            movement.currentState = ORIGINAL_POS;
        break;
    case END_POS:
    {
        movement.currentDirection = MathLib::Vector3D(0.0f, 0.0f, 0.0f);
        movement.timeBeforeResetCounter -= FIXED_STEP;
        bool turned = false;
        if (movement.isAutoReturn && movement.timeBeforeResetCounter <= 0.0f)
        {
            // Reloaded for the rest at ORIGINAL_POS, which counts the same field.
            movement.timeBeforeResetCounter = movement.timeBeforeReset;
            turned = true;
        }
        else if (movement.isAwake)
            turned = true;
        if (turned)
        {
            movement.currentState = TRAVELLING_TO_START;
            if (flip)
                _sprite->mirrored = !_initialMirrored;
        }
        break;
    }
    default: // PAUSE_TRAVEL holds position and direction
        break;
    }
}

void LightActivatedTileScript::Start()
{
    Core& core = Core::Get();
    _light = core.GetComponent<cLightTrigger>(entityID);
    _movement = core.GetComponent<cLinearMovementAttribute>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    if (_light == nullptr)
        return;
    // With no in-range sprite given, the one shown at start is kept. This has to be read before
    // Update can swap in the out-of-range sprite.
    if (_light->inRangeSprite.empty() && _sprite != nullptr)
        _light->inRangeSprite = _sprite->SpriteMetaName;
    _light->isWithinDetectionRadius = false;
}

void LightActivatedTileScript::Update()
{
    if (_light == nullptr || _movement == nullptr)
        return;
    cLightTrigger& light = *_light;
    if (!light.lightTriggerEntityName.empty() && _collider != nullptr)
    {
        // The flag remembers which side of the range the tile was on, so a texture is set only
        // when that changes and not on every frame.
        if (_collider->IsCollidingWithName(light.lightTriggerEntityName))
        {
            if (!light.isWithinDetectionRadius && _sprite != nullptr)
                _sprite->SetTexture(light.inRangeSprite.c_str());
            light.isWithinDetectionRadius = true;
        }
        else
        {
            if (light.isWithinDetectionRadius && !light.outRangeSprite.empty() && _sprite != nullptr)
                _sprite->SetTexture(light.outRangeSprite.c_str());
            light.isWithinDetectionRadius = false;
        }
    }
    // The order counts: attraction first follows the crush flag, and the resting case below then
    // overrides it. A tile on its way therefore attracts the ball just while it crushes a player.
    light.isAttractLightPuff = _movement->isCrushingPlayer;
    // A hit at the far end is dropped here, so it cannot start the next trip once the tile is back
    // at rest.
    if (_movement->currentState == END_POS)
        light.isTriggered = false;
    if (_movement->currentState == ORIGINAL_POS)
    {
        light.isAttractLightPuff = true;
        if (light.isTriggered)
        {
            // Sets the travel state directly, without going through isAwake; the hit is cleared so
            // that it starts one trip only.
            _movement->currentState = TRAVELLING_TO_END;
            light.isTriggered = false;
        }
    }
}

void BouncyTileScript::Start()
{
    Core& core = Core::Get();
    _bouncy = core.GetComponent<cBouncyAttribute>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _body = core.GetComponent<cRigidBody>(entityID);
    _transform = core.GetComponent<cTransform>(entityID);
    if (_body != nullptr)
    {
        // The wobble changes both the angle and the rotate type, so FixedUpdate needs these values
        // to put the tile back.
        _baseRotation = _body->Rotation();
        _savedIsRotatable = static_cast<std::int32_t>(_body->RotateType);
    }
}

void BouncyTileScript::Update()
{
    if (_bouncy == nullptr)
        return;
    // Taken before other code can change the switch again, so the two fields together show a
    // change between updates.
    _bouncy->wasBounceActive = _bouncy->isBounceActive;
    _disabled = !_bouncy->isBounceActive;
}

// One hit is one cycle: knock a body back, wobble for _feedbackTime, then restore the tile. isHit
// is set through the whole cycle, so a body that stays in contact does not gain velocity on every
// step.
void BouncyTileScript::FixedUpdate()
{
    if (_disabled || _bouncy == nullptr || _collider == nullptr)
        return;
    cBouncyAttribute& bouncy = *_bouncy;
    Core& core = Core::Get();
    for (const auto& [other, normal] : _collider->contactMap)
    {
        if (bouncy.isHit)
            break;
        const cCollider* otherCollider = core.GetComponent<cCollider>(other);
        cRigidBody* otherBody = core.GetComponent<cRigidBody>(other);
        if (otherCollider == nullptr || otherCollider->isTrigger || otherBody == nullptr ||
            otherBody->BodyType != BodyType::Dynamic)
            continue;
        // Set by solid dynamic bodies only. A body on top of the tile has the normal (0, -1), so
        // with intensityY 8 it gains 8 on y.
        bouncy.isHit = true;
        bouncy.feedbackTimeCounter = bouncy._feedbackTime;
        // The normal points from the body toward the tile: the knock-back points away from it.
        otherBody->AddVelocity(MathLib::Vector3D(-bouncy.intensityX * normal.x, -bouncy.intensityY * normal.y, 0.0f));
        if (cPlayerAttribute* player = core.GetComponent<cPlayerAttribute>(other))
        {
            player->stunTimeCounter = bouncy._stunTime;
            player->canMove = false;
        }
    }
    if (!bouncy.isHit)
        return;

    bouncy.feedbackTimeCounter -= FIXED_STEP;
    if (_body != nullptr)
        _body->RotateType = RotateType::Rotatable;
    // Starts from the resting angle, so the step that ends the wobble writes exactly that angle
    // back.
    float angle = _baseRotation;
    if (bouncy.feedbackTimeCounter >= 0.0f)
    {
        bouncy._feedbackCurrentValue += bouncy._feedbackIncrement;
        // At the limit the increment changes sign and the last step is taken back. From 0 with
        // increment 2 and intensity 6 the offsets are 2, 4, 4, 2, 0, -2, -4, -4, so the limit
        // itself is not shown.
        if (std::fabs(bouncy._feedbackCurrentValue) >= bouncy._feedbackIntensity)
        {
            bouncy._feedbackIncrement = -bouncy._feedbackIncrement;
            bouncy._feedbackCurrentValue += bouncy._feedbackIncrement;
        }
        angle = _baseRotation + bouncy._feedbackCurrentValue;
    }
    else
    {
        bouncy.isHit = false;
        if (_body != nullptr)
            _body->RotateType = static_cast<RotateType>(_savedIsRotatable);
    }
    if (_transform != nullptr)
        _transform->SetGlobalRotation(angle);
}

void CrumblingTileScript::Start()
{
    Core& core = Core::Get();
    _crumbling = core.GetComponent<cCrumblingAttribute>(entityID);
    _transform = core.GetComponent<cTransform>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _animation = core.GetComponent<cAnimation>(entityID);
    if (_animation != nullptr)
    {
        _animation->SetAnimation(_animation->animationDataName);
        // Held at the first frame; Update lets the clip run when the tile begins to crumble.
        _animation->playAnimationFlag = false;
        _animation->SetFrameCounter(0);
        _animation->SetCurrentAnimationDuration(0.0f);
    }
    if (_sprite != nullptr)
        _sprite->SetMaxUV(MathLib::Vector2D(0.13f, 1.0f));
}

// Goes from normal to crumbling to crumbled and back, on frame time. isNoMoreUse stops it for
// good: the branch that sets it leaves the sprite hidden and the collider a trigger, so a one-time
// tile stays gone.
void CrumblingTileScript::Update()
{
    if (_crumbling == nullptr || _transform == nullptr || _crumbling->isNoMoreUse)
        return;
    cCrumblingAttribute& tile = *_crumbling;
    Core& core = Core::Get();
    const float dt = FrameTimer::GetDeltaTime();
    tile.previousState = tile.currentState;
    switch (tile.currentState)
    {
    case CRUMBLE_NORMAL:
    {
        if (_collider == nullptr)
            break;
        bool starts = false;
        for (const auto& contact : _collider->contactMap)
        {
            const Entity other = contact.first;
            if (tile.crumbleMode == PLAYER_CONTACT_ACTIVATED)
                starts = core.GetComponent<cPlayerAttribute>(other) != nullptr;
            else
            {
                const cLightBall* ball = core.GetComponent<cLightBall>(other);
                const cRigidBody* body = core.GetComponent<cRigidBody>(other);
                // previousState is tested because the hit may already have turned the ball to
                // RETURNING. LEFT_PUFF_ACTIVATED needs a ball moving toward positive x, the
                // remaining mode one moving toward negative x; a ball moving straight up or down
                // starts neither.
                if (ball != nullptr && body != nullptr && ball->previousState == THROWN)
                    starts = tile.crumbleMode == LEFT_PUFF_ACTIVATED ? body->Velocity.x > EPSILON
                                                                     : body->Velocity.x < -EPSILON;
            }
            // The result is overwritten for each contact, so the search must stop at the first
            // match or a later contact could undo it.
            if (starts)
                break;
        }
        if (!starts)
            break;
        // Shaking moves the tile, so its place is saved here and written back when it breaks.
        tile._originalPosition = _transform->GetGlobalPosition();
        if (_animation != nullptr)
        {
            _animation->SetAnimation(_animation->animationDataName);
            _animation->SetLoopAnimationFlag(true);
            _animation->playAnimationFlag = true;
        }
        if (_sprite != nullptr)
            _sprite->SetSpriteMetaData(_sprite->SpriteMetaName.c_str());
        tile.currentState = CRUMBLING;
        break;
    }
    case CRUMBLING:
        // The counter is reloaded when it runs out, not when crumbling starts, so it is ready for
        // the next cycle.
        if (tile.crumblingTimeCounter <= 0.0f)
        {
            tile.crumblingTimeCounter = tile._crumblingTime;
            _transform->SetGlobalPosition(tile._originalPosition, true);
            if (_sprite != nullptr)
                _sprite->visible = false;
            // As a trigger the collider no longer holds bodies up, while the entity and its timers
            // live on.
            if (_collider != nullptr)
                _collider->isTrigger = true;
            tile.currentState = CRUMBLED;
            break;
        }
        tile.crumblingTimeCounter -= dt;
        tile.crumblingRateCounter -= dt;
        if (tile.crumblingRateCounter <= 0.0f)
        {
            tile.crumblingRateCounter = tile._crumblingRate;
            // The tile keeps its own depth while it shakes.
            const MathLib::Vector3D p = _transform->GetGlobalPosition();
            _transform->SetGlobalPosition(
                MathLib::Vector3D(p.x + tile._crumblingIntensity.x, p.y + tile._crumblingIntensity.y, p.z), true);
            // Turning the sign makes each shake undo the one before: from x 5 with 0.1 the tile
            // goes to 5.1, 5.0, 5.1. An odd number of shakes leaves an offset, which the saved
            // position removes.
            tile._crumblingIntensity = tile._crumblingIntensity * -1.0f;
        }
        break;
    case CRUMBLED:
        // The tile stays crumbled until this has run out; the reload below prepares the next
        // cycle.
        if (tile.crumblingCoolDownTimeCounter > 0.0f)
        {
            tile.crumblingCoolDownTimeCounter -= dt;
            break;
        }
        if (tile.isOneTimeUse)
            tile.isNoMoreUse = true;
        else
        {
            tile.crumblingCoolDownTimeCounter = tile._crumblingCooldownTime;
            if (_collider != nullptr)
                _collider->isTrigger = false;
            if (_sprite != nullptr)
                _sprite->visible = true;
        }
        tile.currentState = CRUMBLE_NORMAL;
        if (_sprite != nullptr)
            _sprite->SetFrameNum(0);
        if (_animation != nullptr)
        {
            // Puts the clip back to its held first frame, as Start did, so the restored tile looks
            // whole.
            _animation->SetAnimation(_animation->animationDataName);
            _animation->SetFrameCounter(0);
            _animation->SetCurrentAnimationDuration(0.0f);
            _animation->playAnimationFlag = false;
        }
        break;
    }
}

// Pushes each touching entity that has a rigid body with the same force, whatever its distance.
// Nothing is cached, so both components are looked up on every update and a missing one ends the
// call.
void AirVentScript::Update()
{
    Core& core = Core::Get();
    const cCollider* collider = core.GetComponent<cCollider>(entityID);
    const cPushForceAttribute* push = core.GetComponent<cPushForceAttribute>(entityID);
    if (collider == nullptr || push == nullptr)
        return;
    const MathLib::Vector3D force = push->_pushDirection * push->_pushForce;
    for (const auto& contact : collider->contactMap)
        if (cRigidBody* body = core.GetComponent<cRigidBody>(contact.first))
            body->AddForce(force);
}

void LightActivatedPlatformScript::Start()
{
    Core& core = Core::Get();
    _sprite = core.GetComponent<cSprite>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _fade = core.GetComponent<cFadeEffect>(entityID);
}

// A touching spot light switches the platform on. The fade and the collider react only when the
// state differs from that of the previous update, so a steady light does not restart the fade each
// frame.
void LightActivatedPlatformScript::Update()
{
    if (_collider == nullptr || _switch == nullptr)
        return;
    cTriggerSwitch& s = *_switch;
    Core& core = Core::Get();
    // Contacts before the spot light write OFF, which the light then overwrites, and the loop
    // stops there. The order of the map therefore does not affect the result.
    for (const auto& contact : _collider->contactMap)
    {
        if (core.GetComponent<cSpotLight>(contact.first) == nullptr)
        {
            s.currentState = OFF;
            continue;
        }
        s.currentState = _collider->isCollided ? ON : OFF;
        break;
    }
    // With no contacts the loop writes nothing, so this is what switches the platform off when the
    // light has gone.
    if (!_collider->isCollided)
        s.currentState = OFF;

    if (s.previousState == ON && s.currentState != ON)
    {
        if (_fade != nullptr)
        {
            _fade->fadeEffectType = FADE_OUT;
            _fade->isPlayingEffect = true;
        }
        // Solid again once the light is gone; while lit, the collider is a trigger and lets bodies
        // through.
        _collider->isTrigger = false;
    }
    else if (s.previousState != ON && s.currentState == ON)
    {
        if (_fade != nullptr)
        {
            _fade->fadeEffectType = FADE_IN;
            _fade->isPlayingEffect = true;
        }
        _collider->isTrigger = true;
    }
    UpdateSpriteFadeEffect(_sprite, _fade, _switch);
    // Must come after the comparisons above, or a change of state would never be noticed.
    s.previousState = s.currentState;
}
