/*
 * Connects seven light, condition, rock and totem components to JSON and to RTTR, and holds the
 * logic of two of them: the clamping setters of cGlobalLightTrigger and the wandering of
 * cLightPuffs. A field list per component names its JSON keys, and the block at the end registers
 * the same types for reflection under names of its own. UpdateMovement runs one puff for one
 * frame: it reads the transform and the frame time, moves the puff along lerpDirectionVector, and
 * has PickFrom choose a new target when the old one is reached or the cycle runs out. The puff's
 * timer, direction, end position and state live in the component between calls, so the next frame
 * continues from them.
 */
#include "GameComponents/Gameplay/cLightComponents.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/GameplayJson.h"
#include "Math/MathLib.h"
#include "WinFramework/FrameTimer.h"

#include <rttr/registration>

#include <cmath>

// The numbers equal the count of values that the RTTR block at the end names for each enum, for
// example three for LightBallState (IDLING, THROWN, RETURNING). An enumerator added to one of
// these types has to be reflected in both places.
GAMEPLAY_ENUM_COUNT(LightBallState, 3);
GAMEPLAY_ENUM_COUNT(LightPuffState, 2);
GAMEPLAY_ENUM_COUNT(ConditionType, 3);
GAMEPLAY_ENUM_COUNT(ConditionComparator, 3);
GAMEPLAY_ENUM_COUNT(RockColliderMode, 3);
GAMEPLAY_ENUM_COUNT(TotemTextState, 3);

namespace
{
    using namespace GameplayJson;

    // IO and C are both deduced, so one list can serve different IO types and both const and
    // mutable components. The strings are keys in stored data and independent of the member names:
    // a member can be renamed freely, but a changed key no longer matches data stored under the
    // old one. The RTTR names are a separate set; the member _attachedPlayerID keeps its full name
    // here but is registered as "_attachedPlayer" below.
    template <typename IO, typename C>
    void LightBallFields(IO& io, C& c)
    {
        Field(io, "homeAngle", c.homeAngle);
        Field(io, "homePosition", c.homePosition);
        Field(io, "homePivot", c.homePivot);
        Field(io, "_homePivotOffSetFromPlayer", c._homePivotOffSetFromPlayer);
        Field(io, "canThrow", c.canThrow);
        Field(io, "throwCooldownTimeCounter", c.throwCooldownTimeCounter);
        Field(io, "_throwCooldownTime", c._throwCooldownTime);
        Field(io, "_moveSpeed", c._moveSpeed);
        Field(io, "_followSpeed", c._followSpeed);
        Field(io, "_idlingAngularVelocity", c._idlingAngularVelocity);
        Field(io, "_maxThrownDistance", c._maxThrownDistance);
        Field(io, "_maxRadiusAroundPlayer", c._maxRadiusAroundPlayer);
        Field(io, "_curveAngle", c._curveAngle);
        Field(io, "currentState", c.currentState);
        Field(io, "_attachedPlayerID", c._attachedPlayerID);
        Field(io, "_minGlow", c._minGlow);
        // Whole values keep their integer text; fractions and large values are no longer lost.
        WholeOrNumber(io, "_maxGlow", c._maxGlow);
        Field(io, "_glowRate", c._glowRate);
        Field(io, "collisionAudio", c.collisionAudio);
    }

    template <typename IO, typename C>
    void LightTriggerFields(IO& io, C& c)
    {
        Field(io, "isTriggered", c.isTriggered);
        Field(io, "isAttractLightPuff", c.isAttractLightPuff);
        Field(io, "isWithinDetectionRadius", c.isWithinDetectionRadius);
        Field(io, "lightTriggerEntityName", c.lightTriggerEntityName);
        Field(io, "inRangeSprite", c.inRangeSprite);
        Field(io, "outRangeSprite", c.outRangeSprite);
    }

    // Carries the running state of a cycle (timer, direction, end position, puffState) along with
    // the tuning values. Direction and end position belong together, because PickFrom sets the end
    // to its origin plus the direction; editing one alone in the data breaks that relation.
    template <typename IO, typename C>
    void LightPuffsFields(IO& io, C& c)
    {
        Field(io, "lerpTimer", c.lerpTimer);
        Field(io, "lerpMaxTime", c.lerpMaxTime);
        Field(io, "lerpingAway", c.lerpingAway);
        Field(io, "lerpDirectionVector", c.lerpDirectionVector);
        Field(io, "lerpEndPosition", c.lerpEndPosition);
        Field(io, "puffState", c.puffState);
        Field(io, "maxDistanceFromPlayer", c.maxDistanceFromPlayer);
        Field(io, "idleMaxRadius", c.idleMaxRadius);
        Field(io, "speedFactor", c.speedFactor);
    }

    template <typename IO, typename C>
    void ConditionsFields(IO& io, C& c)
    {
        Field(io, "_conditionComparator", c._conditionComparator);
        Field(io, "_conditionType", c._conditionType);
        Field(io, "_value", c._value);
        Field(io, "_targetEntityID", c._targetEntityID);
    }

    // The colours and the intensity are handled as plain members here, so the clamping in the
    // setters below is not run, and isDirty is not part of the list.
    template <typename IO, typename C>
    void GlobalLightTriggerFields(IO& io, C& c)
    {
        Field(io, "AmbienceColor", c.AmbienceColor);
        Field(io, "AmbienceIntensity", c.AmbienceIntensity);
        Field(io, "FogColor", c.FogColor);
        Field(io, "transitionTimeCounter", c.transitionTimeCounter);
        Field(io, "_transitionTime", c._transitionTime);
        Field(io, "realGlobalLightID", c.realGlobalLightID);
    }

    template <typename IO, typename C>
    void RockActivationFields(IO& io, C& c)
    {
        Field(io, "maxSizeMultiplier", c.maxSizeMultiplier);
        Field(io, "minSizeMultiplier", c.minSizeMultiplier);
        SignedCount(io, "NumOfRocks", c.NumOfRocks);
        Field(io, "positionOffset", c.positionOffset);
        Field(io, "rockColliderMode", c.rockColliderMode);
        Field(io, "delayTime", c.delayTime);
        Field(io, "totalTimeLerp", c.totalTimeLerp);
    }

    // Both the current and the previous text state are carried, so the pair stays consistent with
    // each other across a store and a load.
    template <typename IO, typename C>
    void TotemFields(IO& io, C& c)
    {
        Field(io, "_basicText", c._basicText);
        Field(io, "_notEnoughStaminaText", c._notEnoughStaminaText);
        Field(io, "_enoughStaminaText", c._enoughStaminaText);
        Field(io, "_requiredStaminaLevel", c._requiredStaminaLevel);
        Field(io, "_attachedTextID", c._attachedTextID);
        Field(io, "isActivated", c.isActivated);
        Field(io, "currentTextState", c.currentTextState);
        Field(io, "previousTextState", c.previousTextState);
        Field(io, "_notEnoughStaminaAudio", c._notEnoughStaminaAudio);
        Field(io, "_activationAudio", c._activationAudio);
    }
}

// Ties each component to its field list. The lists sit in an unnamed namespace, so no other source
// file can reach them and a new list has an effect only once it is paired here.
GAMEPLAY_COMPONENT_JSON(cLightBall, LightBallFields)
GAMEPLAY_COMPONENT_JSON(cLightTrigger, LightTriggerFields)
GAMEPLAY_COMPONENT_JSON(cLightPuffs, LightPuffsFields)
GAMEPLAY_COMPONENT_JSON(cConditions, ConditionsFields)
GAMEPLAY_COMPONENT_JSON(cGlobalLightTrigger, GlobalLightTriggerFields)
GAMEPLAY_COMPONENT_JSON(cRockActivation, RockActivationFields)
GAMEPLAY_COMPONENT_JSON(cTotemAttribute, TotemFields)

COMPONENT_STORAGE_INSTANCES(cLightBall);
COMPONENT_STORAGE_INSTANCES(cLightTrigger);
COMPONENT_STORAGE_INSTANCES(cLightPuffs);
COMPONENT_STORAGE_INSTANCES(cConditions);
COMPONENT_STORAGE_INSTANCES(cGlobalLightTrigger);
COMPONENT_STORAGE_INSTANCES(cRockActivation);
COMPONENT_STORAGE_INSTANCES(cTotemAttribute);

namespace
{
    // Works on its own copy, so the caller's colour stays as it was. All four channels are
    // limited, the fourth included: (1.5, -0.2, 0.5, 2) becomes (1, 0, 0.5, 1).
    MathLib::Vector4D ClampColor(MathLib::Vector4D c)
    {
        MathLib::ClampRef(c.x, 0.0f, 1.0f);
        MathLib::ClampRef(c.y, 0.0f, 1.0f);
        MathLib::ClampRef(c.z, 0.0f, 1.0f);
        MathLib::ClampRef(c.w, 0.0f, 1.0f);
        return c;
    }
}

// Stores the clamped colour and raises isDirty even when the new colour equals the old one.
// Writing AmbienceColor directly, as its reflected property allows, skips both the clamp and the
// flag.
void cGlobalLightTrigger::SetAmbienceColor(MathLib::Vector4D color)
{
    AmbienceColor = ClampColor(color);
    isDirty = true;
}

// There is a lower limit but no upper one. The test is written so that NaN also ends up as 0,
// because any comparison with NaN is false.
void cGlobalLightTrigger::SetAmbienceIntensity(float intensity)
{
    AmbienceIntensity = intensity > 0.0f ? intensity : 0.0f;
}

void cGlobalLightTrigger::SetFogColor(MathLib::Vector4D color)
{
    FogColor = ClampColor(color);
    isDirty = true;
}

namespace
{
    // Serves two tests: the shortest vector UnitOr will divide by its length, and the shortest
    // lerpMaxTime for which a transit is played.
    constexpr float EPSILON = 1.1920929e-7f;
    // Distance at which a puff counts as having arrived. Steps depend on the frame time, so an
    // exact match with the end position could not be relied on.
    constexpr float REACHED = 0.01f; // world units
    constexpr float PI = 3.1415927f;

    // v scaled to length 1; a vector too short to have a direction gives fallback.
    MathLib::Vector3D UnitOr(const MathLib::Vector3D& v, const MathLib::Vector3D& fallback)
    {
        const float length = MathLib::Vector3DLength(v);
        return length > EPSILON ? v / length : fallback;
    }

    // Picks a new target from origin and restarts the cycle.
    void PickFrom(cLightPuffs* puffs, const MathLib::Vector3D& origin)
    {
        puffs->lerpEndPosition = cLightPuffs::PickLerpAwayTarget(puffs, origin);
        // Without this reset an idle puff whose cycle had run out would keep failing the timer
        // test in UpdateMovement, choosing a new target every frame and never moving. The state is
        // left alone; callers that end a transit set it themselves.
        puffs->lerpTimer = 0.0f;
    }
}

// Turns the stored direction by a random angle about the z axis, gives it the length
// maxDistanceFromPlayer and returns origin plus the result. It overwrites lerpDirectionVector but
// not lerpEndPosition, which PickFrom stores. With direction (1, 0, 0), distance 4, an angle of 90
// degrees and origin (2, 3, 0), the direction becomes (0, 4, 0) and the target (2, 7, 0). A null
// puff gives the origin back.
MathLib::Vector3D cLightPuffs::PickLerpAwayTarget(cLightPuffs* puffs, MathLib::Vector3D origin)
{
    if (!puffs)
        return origin;
    const double angle = MathLib::RandomUnit() * 360.0 * (3.14159265358979323846 / 180.0);
    const float cosA = static_cast<float>(std::cos(angle));
    const float sinA = static_cast<float>(std::sin(angle));
    // The stored direction already has the length of the last pick, so it must be brought back to
    // length 1 first; otherwise a distance of 4 would give 4, then 16, then 64. A zero direction
    // starts from the x axis instead.
    const MathLib::Vector3D d =
        UnitOr(puffs->lerpDirectionVector, MathLib::Vector3D(1.0f, 0.0f, 0.0f)) * puffs->maxDistanceFromPlayer;
    // The rotation touches x and y only, so a z part of the direction survives every pick.
    puffs->lerpDirectionVector = MathLib::Vector3D(d.x * cosA - d.y * sinA, d.x * sinA + d.y * cosA, d.z);
    return origin + puffs->lerpDirectionVector;
}

// Moves the puff by one frame. Without a puff or a transform nothing changes, and the timer does
// not advance either.
void cLightPuffs::UpdateMovement(cLightPuffs* puffs, Entity entity)
{
    if (!puffs)
        return;
    cTransform* transform = Core::Get().GetComponent<cTransform>(entity);
    if (!transform)
        return;
    const MathLib::Vector3D p = transform->GetGlobalPosition();
    const float m = puffs->lerpMaxTime;
    const float s = puffs->speedFactor;
    const float dt = FrameTimer::GetDeltaTime();

    // A transit uses the first half of the cycle only. With lerpMaxTime 2 it is over once the
    // timer has passed 1 second; that is tested before the frame time is added, so the last step
    // may overshoot slightly and the next call switches to idle without moving.
    if (puffs->puffState == TRANSITING_AWAY)
    {
        // A cycle without length has no transit to play.
        if (puffs->lerpTimer < 0.0f || puffs->lerpTimer > m * 0.5f || m <= EPSILON)
        {
            PickFrom(puffs, p);
            puffs->puffState = PUFF_IDLE;
            return;
        }
        puffs->lerpTimer += dt;
        const float tau = puffs->lerpTimer;
        // The position is computed from the start position and the timer rather than added to the
        // current one, so frame-rate differences do not accumulate. For m = 2 and s = 4, the
        // factor on the direction is 0.75 at 0.5 seconds and 1 at 1 second, the full direction
        // vector.
        float progress = tau / m;
        MathLib::ClampRef(progress, 0.0f, 1.0f);
        // Ease-out: s / 4 of the direction vector at tau = m / 2, where the transit ends.
        const MathLib::Vector3D next = puffs->lerpStartPosition + puffs->lerpDirectionVector * ((m - tau) * s / m * progress);
        transform->SetGlobalPosition(next, true);
        // Ends the transit early on arrival. A fast puff can step over this small radius between
        // two frames, and then the timer test above ends the transit instead.
        if (MathLib::Vector3DDistance(next, puffs->lerpEndPosition) <= REACHED)
        {
            // Starts from next, since p still holds the position from before this frame's move.
            PickFrom(puffs, next);
            puffs->puffState = PUFF_IDLE;
        }
        return;
    }

    if (puffs->puffState != PUFF_IDLE)
        return;
    // Arriving restarts the cycle and falls through, so with a positive lerpMaxTime the puff
    // already moves towards the new target in this same frame.
    if (MathLib::Vector3DDistance(p, puffs->lerpEndPosition) < REACHED)
        PickFrom(puffs, p);
    // Also guards the divisions by m below: with a cycle length of 0 and a timer at 0 the test
    // fails, and the puff stays in place.
    if (puffs->lerpTimer < m)
    {
        puffs->lerpTimer += dt;
        const MathLib::Vector3D& d = puffs->lerpDirectionVector;
        // The direction turned a quarter clockwise in the xy plane: (0, 1, 0) gives (1, 0, 0). The
        // z part is copied, so the two are at right angles only while the direction has no z. The
        // fallback is what the default direction (1, 0, 0) would give.
        const MathLib::Vector3D side =
            UnitOr(MathLib::Vector3D(d.y, -d.x, d.z), MathLib::Vector3D(0.0f, -1.0f, 0.0f));
        // Steady travel along the direction plus a sideways sway. At s = 1 the forward part covers
        // the whole direction vector in one cycle, which is the distance to the target. The sine
        // is positive in the first half and negative in the second, so the sway cancels out over a
        // full cycle. idleMaxRadius acts as the peak sideways speed: with 1 and m = 2 the puff
        // strays about 0.64 units (radius * m / PI) from its line.
        const MathLib::Vector3D velocity =
            d * (s / m) + side * (puffs->idleMaxRadius * std::sin(2.0f * PI * puffs->lerpTimer / m));
        transform->SetGlobalPosition(p + velocity * dt, true);
        return;
    }
    // The cycle is over: a new target from here, no movement this frame.
    PickFrom(puffs, p);
}

// Runs during static initialisation, before main. Properties with as_reference_wrapper hand out a
// reference to the member, so a change through it reaches the component at once; the others are
// read and set by value. The registered strings are what lookups by name use, and some differ from
// the C++ names, such as "IDLE" for PUFF_IDLE and "FLOAT" for CONDITION_FLOAT.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<LightBallState>("LightBallState")(
        value("IDLING", LIGHTBALL_IDLING), value("THROWN", THROWN), value("RETURNING", RETURNING));
    registration::class_<cLightBall>("LightBall Component")
        .property("currentState", &cLightBall::currentState)
        .property("_attachedPlayer", &cLightBall::_attachedPlayerID)
        .property("homePosition", &cLightBall::homePosition)(policy::prop::as_reference_wrapper)
        .property("homePivot", &cLightBall::homePivot)(policy::prop::as_reference_wrapper)
        .property("_homePivotOffSetFromPlayer", &cLightBall::_homePivotOffSetFromPlayer)(
            policy::prop::as_reference_wrapper)
        .property("canThrow", &cLightBall::canThrow)(policy::prop::as_reference_wrapper)
        .property("throwCooldownTimeCounter", &cLightBall::throwCooldownTimeCounter)(policy::prop::as_reference_wrapper)
        .property("_throwCooldownTime", &cLightBall::_throwCooldownTime)(policy::prop::as_reference_wrapper)
        .property("homeAngle", &cLightBall::homeAngle)(policy::prop::as_reference_wrapper)
        .property("_moveSpeed", &cLightBall::_moveSpeed)(policy::prop::as_reference_wrapper)
        .property("_followSpeed", &cLightBall::_followSpeed)(policy::prop::as_reference_wrapper)
        .property("_idlingAngularVelocity", &cLightBall::_idlingAngularVelocity)(policy::prop::as_reference_wrapper)
        .property("_maxThrownDistance", &cLightBall::_maxThrownDistance)(policy::prop::as_reference_wrapper)
        .property("_maxRadiusAroundPlayer", &cLightBall::_maxRadiusAroundPlayer)(policy::prop::as_reference_wrapper)
        .property("_minGlow", &cLightBall::_minGlow)(policy::prop::as_reference_wrapper)
        .property("_maxGlow", &cLightBall::_maxGlow)(policy::prop::as_reference_wrapper)
        .property("_glowRate", &cLightBall::_glowRate)(policy::prop::as_reference_wrapper)
        .property("_curveAngle", &cLightBall::_curveAngle)(policy::prop::as_reference_wrapper)
        .property("collisionAudio", &cLightBall::collisionAudio)
        .method("Set_homePivotOffSetFromPlayer", &cLightBall::Set_homePivotOffSetFromPlayer);

    registration::class_<cLightTrigger>("LightTrigger Component")
        .property("isTriggered", &cLightTrigger::isTriggered)(policy::prop::as_reference_wrapper)
        .property("isAttractLightPuff", &cLightTrigger::isAttractLightPuff)(policy::prop::as_reference_wrapper)
        .property("isWithinDetectionRadius", &cLightTrigger::isWithinDetectionRadius)(policy::prop::as_reference_wrapper)
        .property("lightTriggerEntityName", &cLightTrigger::lightTriggerEntityName)
        .property("inRangeSprite", &cLightTrigger::inRangeSprite)
        .property("outRangeSprite", &cLightTrigger::outRangeSprite);

    registration::enumeration<LightPuffState>("LightPuffState")(value("IDLE", PUFF_IDLE),
                                                                value("TRANSITING_AWAY", TRANSITING_AWAY));
    registration::class_<cLightPuffs>("LightPuffs Component")
        .constructor(&cLightPuffs::CreateShared)
        .property("idleMaxRadius", &cLightPuffs::idleMaxRadius)(policy::prop::as_reference_wrapper)
        .property("lerpDirectionVector", &cLightPuffs::lerpDirectionVector)(policy::prop::as_reference_wrapper)
        .property("lerpEndPosition", &cLightPuffs::lerpEndPosition)(policy::prop::as_reference_wrapper)
        .property("lerpingAway", &cLightPuffs::lerpingAway)(policy::prop::as_reference_wrapper)
        .property("lerpMaxTime", &cLightPuffs::lerpMaxTime)(policy::prop::as_reference_wrapper)
        .property("lerpTimer", &cLightPuffs::lerpTimer)(policy::prop::as_reference_wrapper)
        .property("maxDistanceFromPlayer", &cLightPuffs::maxDistanceFromPlayer)(policy::prop::as_reference_wrapper)
        .property("puffState", &cLightPuffs::puffState)
        .property("speedFactor", &cLightPuffs::speedFactor)(policy::prop::as_reference_wrapper);

    registration::enumeration<ConditionComparator>("ConditionComparator")(
        value("LESSER_THAN", LESSER_THAN), value("MORE_THAN", MORE_THAN), value("EQUAL_TO", EQUAL_TO));
    registration::enumeration<ConditionType>("ConditionType")(
        value("FLOAT", CONDITION_FLOAT), value("INT", CONDITION_INT), value("BOOL", CONDITION_BOOL));
    registration::class_<cConditions>("Conditions Component")
        .property("_conditionComparator", &cConditions::_conditionComparator)
        .property("_conditionType", &cConditions::_conditionType)
        .property("_value", &cConditions::_value)(policy::prop::as_reference_wrapper)
        .property("_targetEntityID", &cConditions::_targetEntityID)(policy::prop::as_reference_wrapper);

    registration::class_<cGlobalLightTrigger>("GlobalLightTrigger Component")
        .constructor(&cGlobalLightTrigger::CreateShared)
        .property("AmbienceColor", &cGlobalLightTrigger::AmbienceColor)(policy::prop::as_reference_wrapper)
        .property("AmbienceIntensity", &cGlobalLightTrigger::AmbienceIntensity)(policy::prop::as_reference_wrapper)
        .property("FogColor", &cGlobalLightTrigger::FogColor)(policy::prop::as_reference_wrapper)
        .property("transitionTimeCounter", &cGlobalLightTrigger::transitionTimeCounter)(
            policy::prop::as_reference_wrapper)
        .property("_transitionTime", &cGlobalLightTrigger::_transitionTime)(policy::prop::as_reference_wrapper)
        .property("realGlobalLightID", &cGlobalLightTrigger::realGlobalLightID)
        .method("SetAmbienceColor", &cGlobalLightTrigger::SetAmbienceColor)
        .method("SetAmbienceIntensity", &cGlobalLightTrigger::SetAmbienceIntensity)
        .method("SetFogColor", &cGlobalLightTrigger::SetFogColor);

    registration::enumeration<RockColliderMode>("RockColliderMode")(
        value("None", RockColliderMode::None), value("ActivateRocks", RockColliderMode::ActivateRocks),
        value("DeactivateRocks", RockColliderMode::DeactivateRocks));
    registration::class_<cRockActivation>("RockActivation Component")
        .property("maxSizeMultiplier", &cRockActivation::maxSizeMultiplier)(policy::prop::as_reference_wrapper)
        .property("minSizeMultiplier", &cRockActivation::minSizeMultiplier)(policy::prop::as_reference_wrapper)
        .property("NumOfRocks", &cRockActivation::NumOfRocks)(policy::prop::as_reference_wrapper)
        .property("positionOffset", &cRockActivation::positionOffset)(policy::prop::as_reference_wrapper)
        .property("rockColliderMode", &cRockActivation::rockColliderMode)
        .property("delayTime", &cRockActivation::delayTime)(policy::prop::as_reference_wrapper)
        .property("totalTimeLerp", &cRockActivation::totalTimeLerp)(policy::prop::as_reference_wrapper);

    registration::enumeration<TotemTextState>("TotemTextState")(
        value("BASIC", BASIC), value("NOT_ENOUGH_STAMINA", NOT_ENOUGH_STAMINA), value("ENOUGH_STAMINA", ENOUGH_STAMINA));
    registration::class_<cTotemAttribute>("cTotemAttribute Component")
        .property("_basicText", &cTotemAttribute::_basicText)
        .property("_notEnoughStaminaText", &cTotemAttribute::_notEnoughStaminaText)
        .property("_enoughStaminaText", &cTotemAttribute::_enoughStaminaText)
        .property("_requiredStaminaLevel", &cTotemAttribute::_requiredStaminaLevel)(policy::prop::as_reference_wrapper)
        .property("_attachedTextID", &cTotemAttribute::_attachedTextID)
        .property("isActivated", &cTotemAttribute::isActivated)(policy::prop::as_reference_wrapper)
        .property("currentTextState", &cTotemAttribute::currentTextState)
        .property("previousTextState", &cTotemAttribute::previousTextState)
        .property("_notEnoughStaminaAudio", &cTotemAttribute::_notEnoughStaminaAudio)
        .property("_activationAudio", &cTotemAttribute::_activationAudio);
}
