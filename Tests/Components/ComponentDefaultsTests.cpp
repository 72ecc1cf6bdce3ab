// A component added by id starts with the defaults every reader relies on; copies are deep.

#include "Architecture/ECS/ComponentManager.h"
#include "GameComponents/AllComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>


namespace
{
    // Compares the fields exactly, without a tolerance. The default tests use these overloads for
    // two and four part vectors, while Vector3D is compared with its own operator.
    bool SameVector(const MathLib::Vector2D& a, const MathLib::Vector2D& b) { return a.x == b.x && a.y == b.y; }
    bool SameVector(const MathLib::Vector4D& a, const MathLib::Vector4D& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
}

namespace
{
    using MathLib::Vector2D;
    using MathLib::Vector3D;
    using MathLib::Vector4D;

    // Exact comparison with 1 at indices 0, 4 and 8 and 0 elsewhere. The identity is the same read
    // by rows or by columns, so the storage order does not matter here.
    bool IsIdentity(const MathLib::Matrix3x3& m)
    {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i)
            if (m.m[i] != identity[i])
                return false;
        return true;
    }

    // Casts to the type a row expects. On a wrong type or a null pointer it records a failure and
    // returns a default object, so the row can go on without dereferencing null. The checks after
    // that describe the fallback, so read the cast failure first. The static is built on the first
    // call even when the cast succeeds, so T needs a default constructor.
    template <typename T>
    T& As(Component* c)
    {
        T* typed = dynamic_cast<T*>(c);
        EXPECT_NE(typed, nullptr);
        static T fallback;
        return typed ? *typed : fallback;
    }

    // One row of the table: the id to add by, and a check that gets the new component through its
    // base class.
    struct DefaultCase
    {
        COMPONENTID id;
        std::function<void(Component*)> check;
    };

    // The table is built once and used for both modes. Its order does not matter, since each row
    // is looked up by its id. The test compares its size with the number of registered types, so a
    // newly registered type needs a row here, and ids must not repeat for the count to mean one
    // row per type.
    const std::vector<DefaultCase>& DefaultCases()
    {
        static const std::vector<DefaultCase> cases = {
            {COMPONENT_TRANSFORM, [](Component* c) {
                 // Position has z 1 but scale has z 0, and the global values start equal to the
                 // local ones.
                 auto& t = As<cTransform>(c);
                 EXPECT_EQ(t.localPosition, Vector3D(0, 0, 1));
                 EXPECT_EQ(t.localScale, Vector3D(1, 1, 0));
                 EXPECT_EQ(t.localRotation, 0.0f);
                 EXPECT_EQ(t.globalPosition, Vector3D(0, 0, 1));
                 EXPECT_EQ(t.globalScale, Vector3D(1, 1, 0));
                 EXPECT_TRUE(IsIdentity(t.localMatrix) && IsIdentity(t.parentMatrix) && IsIdentity(t.worldMatrix));
                 // This flag belongs to the transform and starts true. It is not the isDirty of
                 // the base class, which the test expects to be false for the same component.
                 EXPECT_TRUE(t.dirty);
                 EXPECT_FALSE(t.resetGlobal);
             }},
            {COMPONENT_RECTTRANSFORM, [](Component* c) {
                 auto& r = As<cRectTransform>(c);
                 EXPECT_EQ(r.Scale, Vector3D(1, 1, 0));
                 EXPECT_EQ(r.Anchor, Vector3D(0.5f, 0.5f, 0));
                 // Compared with a default-constructed vector and not with numbers, so the
                 // expectation follows that constructor.
                 EXPECT_EQ(r.Position, Vector3D());
                 EXPECT_EQ(r.Pivot, Vector3D());
                 EXPECT_TRUE(IsIdentity(r.localMatrix) && IsIdentity(r.parentMatrix));
             }},
            {COMPONENT_RIGIDBODY, [](Component* c) {
                 auto& b = As<cRigidBody>(c);
                 EXPECT_EQ(b.materialData.density, 1.0f);
                 EXPECT_EQ(b.materialData.restitution, 0.1f);
                 EXPECT_EQ(b.materialData.frictionStatic, 0.9f);
                 EXPECT_EQ(b.materialData.frictionDynamic, 0.9f);
                 EXPECT_EQ(b.GravityScale, 1.0f);
                 EXPECT_EQ(b.BodyType, BodyType::Static);
                 EXPECT_EQ(b.RotateType, RotateType::NonRotatable);
                 EXPECT_TRUE(b.isCullable);
                 // Mass is 0 although density is 1, so a new body has no mass worked out from its
                 // material. The body starts as static.
                 EXPECT_EQ(b.massData.mass, 0.0f);
                 // The body carries a transform of its own, which has to start with the same
                 // values as cTransform.
                 EXPECT_EQ(b.Transform.localPosition, Vector3D(0, 0, 1));
                 EXPECT_TRUE(IsIdentity(b.Transform.worldMatrix));
             }},
            {COMPONENT_COLLIDER, [](Component* c) {
                 auto& k = As<cCollider>(c);
                 EXPECT_EQ(k.extentOffset, 1.0f);
                 // The extents are half sizes around the origin: from -0.5 to 0.5 gives a box one
                 // unit wide and high.
                 EXPECT_EQ(k.AABB.MaxExtent, Vector3D(0.5f, 0.5f, 0));
                 EXPECT_EQ(k.AABB.MinExtent, Vector3D(-0.5f, -0.5f, 0));
                 EXPECT_EQ(k.VerticesCount, 4u);
                 // Vertices 0 and 2 are opposite corners and match the maximum and minimum extent
                 // in x and y. Their z is 1, while the extents have z 0.
                 EXPECT_EQ(k.vertices[0], Vector3D(0.5f, 0.5f, 1));
                 EXPECT_EQ(k.vertices[2], Vector3D(-0.5f, -0.5f, 1));
                 // Only four vertices count, but the container has further slots. Slot 7 lies
                 // beyond the count and holds (0, 0, 1).
                 EXPECT_EQ(k.vertices[7], Vector3D(0, 0, 1));
                 EXPECT_EQ(k.worldVertices, k.vertices);
                 EXPECT_EQ(k.colliderShape, ColliderShape::AABB);
                 // One expectation covers both flags: it holds only if both are false, and a
                 // failure does not say which one was set.
                 EXPECT_FALSE(k.isTrigger || k.isCollided);
                 EXPECT_EQ(k.entityID, 0u);
                 EXPECT_TRUE(k.contactMap.empty());
             }},
            {COMPONENT_ANIMATION, [](Component* c) {
                 auto& a = As<cAnimation>(c);
                 // The play flag starts true while the finished flag is false, so a new animation
                 // counts as playing before anyone starts it.
                 EXPECT_TRUE(a.playAnimationFlag);
                 EXPECT_FALSE(a.Loop || a.playInReverse || a.finishedAnimationFlag);
                 // The length is given because a plain "\0" literal would turn into an empty
                 // string. The default has length 1 and is not equal to an empty one.
                 EXPECT_EQ(a.animationDataName, std::string(1, '\0'));
             }},
            {COMPONENT_MECHANIM, [](Component* c) {
                 auto& m = As<cMechanim>(c);
                 // The placeholder is a single space, so a test for an empty string does not
                 // recognise an unset name. Scripts and sprite textures use the same placeholder.
                 EXPECT_EQ(m.GetStateName(), " ");
                 EXPECT_EQ(m.GetGraphName(), " ");
             }},
            {COMPONENT_TILEMAP, [](Component* c) {
                 auto& t = As<cTilemap>(c);
                 EXPECT_TRUE(t.enableTilemap);
                 EXPECT_EQ(t.gridDimension, 256.0f);
             }},
            {COMPONENT_SCRIPTABLE, [](Component* c) { EXPECT_EQ(As<cScriptable>(c).CPPScriptName, " "); }},
            {COMPONENT_TIMELINE, [](Component* c) {
                 auto& t = As<cTimeline>(c);
                 // A new timeline is already playing from time 0, and plays once, since looping is
                 // off.
                 EXPECT_TRUE(t.isPlaying);
                 EXPECT_FALSE(t.looping);
                 EXPECT_EQ(t.currentTime, 0.0f);
             }},
            {COMPONENT_PLAYERATTRIBUTE, [](Component* c) {
                 auto& p = As<cPlayerAttribute>(c);
                 EXPECT_EQ(p.moveForce, 2.0f);
                 EXPECT_EQ(p.jumpTime, 0.35f);
                 EXPECT_EQ(p.jumpForce, 250.0f);
                 EXPECT_EQ(p.flyForce, 5.0f);
                 EXPECT_EQ(p.jumpMaxHeight, 1.0f);
                 EXPECT_EQ(p.normalGravityScale, 1.0f);
                 // Gravity while flying is half the normal scale of 1.
                 EXPECT_EQ(p.flyGravityScale, 0.5f);
                 EXPECT_EQ(p.flyBurstForce, 10.0f);
                 EXPECT_EQ(p.maxVelocity, Vector3D(10, 10, 0));
                 EXPECT_TRUE(p.isLimitVelocity && p.canMove && p.canJump);
                 EXPECT_EQ(p.currentState, WALKING);
                 // The previous state differs from the current one from the start, so comparing
                 // the two already reads as a change before the first update.
                 EXPECT_EQ(p.prevState, IDLING);
                 EXPECT_EQ(p.currentDirection, LEFT_DIRECTION);
             }},
            {COMPONENT_PLAYERINPUT, [](Component* c) {
                 auto& i = As<cPlayerInput>(c);
                 // The bindings are compared as plain numbers. The names ending in 2 form a second
                 // set with codes of its own: left is 37 in the first and 19 in the second.
                 EXPECT_EQ(i.KEY_LEFT, 37);
                 EXPECT_EQ(i.KEY_RIGHT, 39);
                 EXPECT_EQ(i.KEY_UP, 32);
                 EXPECT_EQ(i.KEY_DOWN, 40);
                 EXPECT_EQ(i.KEY_USE, 88);
                 EXPECT_EQ(i.KEY_LEFT2, 19);
                 EXPECT_EQ(i.KEY_RIGHT2, 18);
                 EXPECT_EQ(i.KEY_UP2, 20);
                 EXPECT_EQ(i.KEY_USE2, 11);
                 EXPECT_EQ(i.a, 0.0f);
             }},
            {COMPONENT_STAMINA, [](Component* c) {
                 auto& s = As<cStamina>(c);
                 EXPECT_EQ(s.maxStamina, 100.0f);
                 // Stamina starts empty and not full: 0 against a maximum of 100, with
                 // regeneration switched on.
                 EXPECT_EQ(s.currentStamina, 0.0f);
                 EXPECT_EQ(s._drainImmuneCooldownTime, 2.0f);
                 EXPECT_EQ(s._staminaLevelUpIncreaseAmount, 100.0f);
                 EXPECT_EQ(s.decreaseRate, 50.0f);
                 EXPECT_EQ(s.increaseRate, 50.0f);
                 EXPECT_EQ(s._expToNextLevel, 100.0f);
                 // Levels count from 1, so a required level of 0, the totem's default, is met from
                 // the start.
                 EXPECT_EQ(s.staminaLevel, 1u);
                 EXPECT_TRUE(s.isRegenOn);
                 EXPECT_FALSE(s.isLevellingUp);
             }},
            {COMPONENT_LIGHTBALL, [](Component* c) {
                 auto& l = As<cLightBall>(c);
                 // Throwing is allowed at once, although the cooldown time is 1.0.
                 EXPECT_TRUE(l.canThrow);
                 EXPECT_EQ(l._throwCooldownTime, 1.0f);
                 EXPECT_EQ(l._moveSpeed, 3.0f);
                 EXPECT_EQ(l._followSpeed, 5.0f);
                 EXPECT_EQ(l._idlingAngularVelocity, 0.1f);
                 EXPECT_EQ(l._maxThrownDistance, 200.0f);
                 EXPECT_EQ(l._maxRadiusAroundPlayer, 0.5f);
                 EXPECT_EQ(l._curveAngle, 0.2f);
                 EXPECT_EQ(l._maxGlow, 100.0f);
                 EXPECT_EQ(l._glowRate, 50.0f);
                 // The home position, the pivot and the pivot's offset all start at (0, 0, 1), the
                 // same point as a new transform's position.
                 EXPECT_EQ(l.homePosition, Vector3D(0, 0, 1));
                 EXPECT_EQ(l.homePivot, Vector3D(0, 0, 1));
                 EXPECT_EQ(l._homePivotOffSetFromPlayer, Vector3D(0, 0, 1));
                 EXPECT_EQ(l.currentState, LIGHTBALL_IDLING);
             }},
            {COMPONENT_LIGHTPUFFS, [](Component* c) {
                 auto& l = As<cLightPuffs>(c);
                 EXPECT_EQ(l.lerpMaxTime, 2.0f);
                 EXPECT_EQ(l.speedFactor, 1.0f);
                 EXPECT_EQ(l.puffState, PUFF_IDLE);
             }},
            {COMPONENT_STAMINADRAINATTRIBUTE, [](Component* c) { EXPECT_EQ(As<cStaminaDrainAttribute>(c)._drainPerHit, 20.0f); }},
            {COMPONENT_STAMINAEXPATTRIBUTE, [](Component* c) {
                 EXPECT_EQ(As<cStaminaExpAttribute>(c)._expAmount, 20.0f);
                 EXPECT_FALSE(As<cStaminaExpAttribute>(c).isCollected);
             }},
            {COMPONENT_STAMINARECHARGEATTRIBUTE, [](Component* c) { EXPECT_EQ(As<cStaminaRechargeAtrribute>(c)._rechargeRate, 20.0f); }},
            {COMPONENT_BOUNCYATTRIBUTE, [](Component* c) {
                 auto& b = As<cBouncyAttribute>(c);
                 EXPECT_EQ(b.intensityX, 20.0f);
                 EXPECT_EQ(b.intensityY, 20.0f);
                 EXPECT_EQ(b._feedbackIntensity, 0.5f);
                 EXPECT_EQ(b._feedbackIncrement, 0.1f);
                 // The counter starts at the full feedback time of 0.5 and not at 0. Whoever
                 // changes the default time has to change both.
                 EXPECT_EQ(b.feedbackTimeCounter, 0.5f);
                 EXPECT_EQ(b._feedbackTime, 0.5f);
                 EXPECT_EQ(b._stunTime, 0.4f);
                 EXPECT_FALSE(b.isHit);
                 // Both flags are true, so the present and the former state agree and no change is
                 // seen at the start.
                 EXPECT_TRUE(b.isBounceActive && b.wasBounceActive);
             }},
            {COMPONENT_BUBBLEPITATTRIBUTE, [](Component* c) { EXPECT_EQ(As<cBubblePitAttribute>(c)._intensity, 1.0f); }},
            {COMPONENT_PUSHFORCEATTRIBUTE, [](Component* c) {
                 EXPECT_EQ(As<cPushForceAttribute>(c)._pushForce, 10.0f);
                 // The direction has length 1 along y, and the strength of 10 is kept apart in the
                 // force.
                 EXPECT_EQ(As<cPushForceAttribute>(c)._pushDirection, Vector3D(0, 1, 0));
             }},
            {COMPONENT_ATTACHATTRIBUTE, [](Component* c) {
                 EXPECT_TRUE(As<cAttachAttribute>(c)._isRelativeDirection);
                 EXPECT_EQ(As<cAttachAttribute>(c)._attachMode, ATTACHED_FROM);
                 // Handle id 0 stands for no attached entity.
                 EXPECT_EQ(As<cAttachAttribute>(c)._attachedEntityID.handleID, 0u);
             }},
            {COMPONENT_CRUMBLINGATTRIBUTE, [](Component* c) {
                 auto& k = As<cCrumblingAttribute>(c);
                 EXPECT_EQ(k._crumblingTime, 3.0f);
                 EXPECT_EQ(k._crumblingRate, 0.2f);
                 EXPECT_EQ(k._crumblingCooldownTime, 3.0f);
                 // Only x is set, so the default crumbling intensity has no vertical part.
                 EXPECT_EQ(k._crumblingIntensity, Vector3D(0.5f, 0, 0));
                 // These three are compared with plain numbers. Current and previous state are
                 // equal, so no change of state is pending at the start.
                 EXPECT_EQ(k.currentState, 2);
                 EXPECT_EQ(k.previousState, 2);
                 EXPECT_EQ(k.crumbleMode, 2);
             }},
            {COMPONENT_LINEARMOVEMENTATTRIBUTE, [](Component* c) {
                 auto& l = As<cLinearMovementAttribute>(c);
                 // The counter starts at the full reset time, as the two values of 3.0 show, and
                 // not at 0.
                 EXPECT_EQ(l.timeBeforeResetCounter, 3.0f);
                 EXPECT_EQ(l.timeBeforeReset, 3.0f);
                 EXPECT_EQ(l._triggerDistance, 5.0f);
                 EXPECT_EQ(l._speed, 2.0f);
                 // End and original position are the same point, so a new component has no path
                 // until one of them is set. The zero distance and zero direction below agree with
                 // that.
                 EXPECT_EQ(l._endPosition, Vector3D(0, 0, 1));
                 EXPECT_EQ(l._originalPosition, Vector3D(0, 0, 1));
                 EXPECT_TRUE(l.isAutoReturn);
                 // Five flags in one expectation: a single one that is set makes it fail.
                 EXPECT_FALSE(l.isAwake || l.isLoop || l.isFlipOnReturn || l.isJumpBack || l.isCrushingPlayer);
                 EXPECT_EQ(l.currentState, ORIGINAL_POS);
                 EXPECT_EQ(l.currDistance, 0.0f);
                 EXPECT_EQ(l.currentDirection, Vector3D(0, 0, 0));
             }},
            {COMPONENT_CRITTERAI, [](Component* c) {
                 auto& a = As<cCritterAI>(c);
                 EXPECT_EQ(a.stateChangeCooldown, 0.5f);
                 EXPECT_EQ(a.speed, 4.0f);
                 // Speed starts at the maximum of 4, so there is no run-up from 0.
                 EXPECT_EQ(a._maxSpeed, 4.0f);
                 // The times are ranges whose minimum lies below the maximum: 5 to 10 for walking
                 // and 2 to 4 for idling. Changed defaults have to keep that order.
                 EXPECT_EQ(a._walkTimeMin, 5.0f);
                 EXPECT_EQ(a._walkTimeMax, 10.0f);
                 EXPECT_EQ(a._idleTimeMin, 2.0f);
                 EXPECT_EQ(a._idleTimeMax, 4.0f);
                 EXPECT_EQ(a._defenseTime, 3.0f);
                 EXPECT_EQ(a.currentState, MOVING_LEFT);
                 EXPECT_EQ(a.movementType, LEFT_RIGHT);
             }},
            {COMPONENT_TRIGGERSWITCH, [](Component* c) {
                 auto& s = As<cTriggerSwitch>(c);
                 EXPECT_EQ(s.triggerType, BY_ENTITY_ID);
                 EXPECT_EQ(s.toggleBackMode, ON_EXIT);
                 // The counter starts at the whole cooldown time of 2.0, as it does in the linear
                 // movement row.
                 EXPECT_EQ(s.cooldownTimeCounter, 2.0f);
                 EXPECT_EQ(s._cooldownTime, 2.0f);
                 // Being active and being on are separate: a new switch is active while its state
                 // is OFF.
                 EXPECT_TRUE(s.isActive);
                 EXPECT_EQ(s.currentState, OFF);
                 EXPECT_FALSE(s._isLockPlayerMovement);
             }},
            {COMPONENT_CONDITIONS, [](Component* c) {
                 EXPECT_EQ(As<cConditions>(c)._conditionComparator, 2);
                 EXPECT_EQ(As<cConditions>(c)._conditionType, CONDITION_FLOAT);
             }},
            {COMPONENT_FADEEFFECT, [](Component* c) {
                 auto& f = As<cFadeEffect>(c);
                 EXPECT_EQ(f.currentFadeState, NORMAL);
                 // Alpha is held in percent, from 0 to 100, and not as a fraction from 0 to 1.
                 EXPECT_EQ(f._maxAlphaPercent, 100.0f);
                 EXPECT_EQ(f._minAlphaPercent, 0.0f);
                 EXPECT_EQ(f.fadeEffectType, FADE_IN);
             }},
            {COMPONENT_GLOBALLIGHTTRIGGER, [](Component* c) { EXPECT_EQ(As<cGlobalLightTrigger>(c)._transitionTime, 3.0f); }},
            {COMPONENT_COLLECTIBLEITEM, [](Component* c) {
                 EXPECT_TRUE(As<cCollectibleItem>(c).oneTime);
                 EXPECT_EQ(As<cCollectibleItem>(c).itemType, Flower);
                 EXPECT_EQ(As<cCollectibleItem>(c).collectionMode, RETRIEVE_ITEM);
             }},
            {COMPONENT_ROCKACTIVATION, [](Component* c) {
                 EXPECT_EQ(As<cRockActivation>(c).rockColliderMode, RockColliderMode::ActivateRocks);
                 // Both size multipliers are 0 and not 1, so a rock scaled by the defaults would
                 // have no size.
                 EXPECT_EQ(As<cRockActivation>(c).minSizeMultiplier, Vector3D(0, 0, 0));
                 EXPECT_EQ(As<cRockActivation>(c).maxSizeMultiplier, Vector3D(0, 0, 0));
                 EXPECT_EQ(As<cRockActivation>(c).activationState, 0);
             }},
            {COMPONENT_ROOM, [](Component* c) {
                 EXPECT_EQ(As<cRoom>(c).ZoomLevel, 1.0f);
                 EXPECT_EQ(As<cRoom>(c).ZoomTime, 2.0f);
                 EXPECT_EQ(As<cRoom>(c).RoomType, Zoom);
             }},
            {COMPONENT_TOTEMATTRIBUTE, [](Component* c) {
                 auto& t = As<cTotemAttribute>(c);
                 // Both audio fields start with the same file name, so each needs its own check.
                 EXPECT_EQ(t._notEnoughStaminaAudio, "SFX02.audio");
                 EXPECT_EQ(t._activationAudio, "SFX02.audio");
                 EXPECT_EQ(t.currentTextState, BASIC);
                 EXPECT_EQ(t.previousTextState, BASIC);
                 EXPECT_EQ(t._requiredStaminaLevel, 0u);
             }},
            {COMPONENT_CAMERACONTROLLER, [](Component* c) {
                 EXPECT_FALSE(As<cCameraController>(c).ZoomOutFlag1);
             }},
            {COMPONENT_EPISODELEVELDIRECTOR, [](Component* c) {
                 auto& d = As<cEpisodeLevelDirector>(c);
                 EXPECT_EQ(d.statueCrackWaitTime, 2.0f);
                 EXPECT_EQ(d.maxLineTime, 3.0f);
                 EXPECT_EQ(d.afterPanWaitTime, 2.5f);
                 EXPECT_TRUE(d.totemEntityIDs.empty());
                 EXPECT_EQ(d.endingCutsceneState, STATUE_CRACK);
             }},
            {COMPONENT_AUDIOSOURCE, [](Component* c) {
                 // The default volume is 0, so a new source is silent until a volume is set or
                 // read.
                 EXPECT_EQ(As<cAudioSource>(c).Volume, 0.0f);
                 EXPECT_EQ(As<cAudioSource>(c).ChannelGroup, SFX);
                 EXPECT_TRUE(As<cAudioSource>(c).Audio.empty());
             }},
            {COMPONENT_HEIRACHY, [](Component* c) {
                 auto& h = As<cHeirachy>(c);
                 // The links are ids, with 0 for none. The node below keeps a real pointer, so its
                 // empty value is nullptr.
                 EXPECT_EQ(h.leftChild, 0u);
                 EXPECT_EQ(h.rightSibling, 0u);
                 EXPECT_EQ(h.parent, 0u);
                 EXPECT_EQ(h.node.parentNode, nullptr);
             }},
            {COMPONENT_ENTITYINFO, [](Component* c) {
                 auto& i = As<cEntityInfo>(c);
                 EXPECT_EQ(i.entityName, "Default Entity");
                 EXPECT_EQ(i.entityTags.currentTag, "Untagged");
                 // The prefab flag is true while the prefab's name is "None", so the flag alone
                 // does not prove that a prefab is named.
                 EXPECT_TRUE(i.usingPrefab);
                 EXPECT_EQ(i.prefabName, "None");
             }},
            {COMPONENT_CAMERA, [](Component* c) {
                 auto& k = As<cCamera>(c);
                 EXPECT_EQ(k.orthographicSize, 1.0f);
                 // The smoothing time starts equal to defaultValue, both 0.4.
                 EXPECT_EQ(k.defaultValue, 0.4f);
                 EXPECT_EQ(k.smoothTime, 0.4f);
                 EXPECT_EQ(k.spring, 0.2f);
                 // ASSERT leaves only this lambda, which returns void. That keeps the next line
                 // from dereferencing null, while the test goes on with the next row.
                 ASSERT_NE(k.camera, nullptr);
                 // The inner camera's zoom has to agree with the component's orthographicSize,
                 // which is also 1.0 at the start.
                 EXPECT_EQ(k.camera->zoom, 1.0f);
             }},
            {COMPONENT_GLOBALLIGHT, [](Component* c) {
                 // Goes through SameVector, so a failure reports only that the colours differ and
                 // not their values.
                 EXPECT_TRUE(SameVector(As<cGlobalLight>(c).AmbienceColor, Vector4D(0.8f, 0.9f, 1.0f, 1.0f)));
                 EXPECT_EQ(As<cGlobalLight>(c).LightmapBlendMode, MULTIPLY);
             }},
            {COMPONENT_POINTLIGHT, [](Component* c) { EXPECT_EQ(As<cPointLight>(c).Radius, 20.0f); }},
            {COMPONENT_SPOTLIGHT, [](Component* c) { EXPECT_EQ(As<cSpotLight>(c).UpperLimit, 0.3f); }},
            {COMPONENT_SPRITE, [](Component* c) {
                 auto& s = As<cSprite>(c);
                 EXPECT_EQ(s.TextureName, " ");
                 // All 32 bits are set, so every channel is at its full value.
                 EXPECT_EQ(s.color, 0xFFFFFFFFu);
                 EXPECT_EQ(s.textureUVs.size(), 4u);
                 EXPECT_EQ(s.shaderName, "Default");
             }},
            {COMPONENT_LABEL, [](Component* c) {
                 EXPECT_EQ(As<cLabel>(c).Text, "Empty");
                 EXPECT_EQ(As<cLabel>(c).FontSize, 40u);
             }},
            {COMPONENT_MASK, [](Component* c) { EXPECT_EQ(As<cMask>(c).CornerUVs.size(), 4u); }},
            {COMPONENT_PARTICLEEMITTER, [](Component* c) {
                 // The pool has its full size from construction on, before any particle is
                 // emitted. The index starts at 999 and not at 0.
                 EXPECT_EQ(As<cParticleEmitter>(c).particlePool.size(), cParticleEmitter::POOL_SIZE);
                 EXPECT_EQ(As<cParticleEmitter>(c).poolIndex, 999u);
             }},
            {COMPONENT_DYNAMICBACKGROUND, [](Component* c) {
                 EXPECT_TRUE(SameVector(As<cDynamicBackground>(c).MarginUVs, Vector2D(0.34f, 0.34f)));
                 // The rebuild flag starts true, so a new background asks for its first build by
                 // itself.
                 EXPECT_TRUE(As<cDynamicBackground>(c).rebuild);
             }},
            {COMPONENT_UILOGIC, [](Component* c) { EXPECT_TRUE(SameVector(As<cUiLogic>(c).NewColor, Vector4D(1, 1, 1, 1))); }},
            {COMPONENT_DIALOGUE, [](Component* c) {
                 EXPECT_EQ(As<cDialogue>(c).anchor, 1);
                 EXPECT_TRUE(As<cDialogue>(c).fadedOut);
             }},
            {COMPONENT_STAMINABARUICONTROLLER, [](Component* c) {
                 EXPECT_EQ(As<cStaminaBarUiController>(c).playerHandle.handleID, 0u);
             }},
            {COMPONENT_UICONTROLLER, [](Component* c) { EXPECT_TRUE(As<cUiController>(c).menuList.empty()); }},
            {COMPONENT_PAUSEMENUUICONTROLLER, [](Component* c) {
                 // The handles are indexed by a named slot constant, and an unfilled slot has
                 // handle id 0.
                 EXPECT_EQ(As<cPauseMenuUiController>(c).handles[cPauseMenuUiController::STAMINA_BAR_SLOT].handleID, 0u);
             }},
            {COMPONENT_AITRIGGER, [](Component* c) { EXPECT_EQ(As<cAITrigger>(c).a, 0.0f); }},
            {COMPONENT_ANIMATIONATTRIBUTE, [](Component* c) { EXPECT_FALSE(As<cAnimationAttribute>(c).looping); }},
            {COMPONENT_PLAYERINVENTORY, [](Component* c) { EXPECT_TRUE(As<cPlayerInventory>(c).collectedItems.empty()); }},
            {COMPONENT_TRIGGERPLAYERTHOUGHT, [](Component* c) {
                 EXPECT_EQ(As<cTriggerPlayerThought>(c).attachedID, 0u);
                 EXPECT_EQ(As<cTriggerPlayerThought>(c).DialogType, RANDOM_THOUGHTS);
             }},
            {COMPONENT_LIGHTTRIGGER, [](Component* c) { EXPECT_FALSE(As<cLightTrigger>(c).isTriggered); }},
        };
        return cases;
    }
}

// Adds each type by its id to a new manager and runs that row's check on the component it gets
// back. This covers creation through the id, which does not name the C++ type, and so also shows
// that each id is tied to the right class.
TEST(ComponentDefaults, EveryTypeAddedByIdHasItsDefaults)
{
    // Both modes run the same table, since the defaults must not depend on the mode. Each mode
    // gets a manager of its own, so storages from the first do not carry over.
    for (int mode : {COMPONENT_MODE_WORLD, COMPONENT_MODE_PREFAB})
    {
        ComponentManager manager;
        manager.RegisterAllComponents(mode);
        // Stops the test before the rows run, so a missing or extra row is reported on its own.
        ASSERT_EQ(DefaultCases().size(), REGISTERED_COMPONENT_COUNT) << "one row per type";
        for (const DefaultCase& row : DefaultCases())
        {
            // The checks fail inside lambdas far from this loop. The trace adds the type's name to
            // each failure and lasts until the end of this round.
            SCOPED_TRACE(manager._componentTypeNames[row.id]);
            // The id 7 belongs to no created entity. The manager works with plain ids, so no world
            // is needed.
            manager.AddComponent(7, row.id);
            auto storage = manager.GetStorage(row.id);
            // The two ASSERTs leave the whole test and not just this row, so the rows after a
            // missing storage or component are not checked.
            ASSERT_NE(storage, nullptr);
            Component* component = storage->GetData(7);
            ASSERT_NE(component, nullptr);
            EXPECT_FALSE(component->isDirty);
            row.check(component);
        }
    }
}

// Copies components into the manager's storages, changes the copy and then looks at the source. A
// container shared by both would show the change there. The storages are separate, so entity 3 can
// be used for both the sprite and the tilemap.
TEST(ComponentCopies, TextsAndContainersAreDeepPointersShared)
{
    ComponentManager manager;
    manager.RegisterAllComponents(COMPONENT_MODE_WORLD);
    auto sprites = manager.GetComponentStorage<cSprite>().lock();
    // An address with no texture behind it. It is only stored and compared, and must not be
    // dereferenced. A copy that loaded or cloned the texture would no longer hold this value.
    auto* fakeTexture = reinterpret_cast<Texture*>(0x1000);

    cSprite source;
    source.TextureName = "Rock.dds";
    source.texture = fakeTexture;
    source.textureUVs[1] = MathLib::Vector2D(0.25f, 0.75f);
    // Set on the source to show that a sprite copy takes the flag over. The scriptable at the end
    // behaves differently.
    source.isDirty = true;
    sprites->CopyData(3, source);
    cSprite* copy = sprites->GetTyped(3);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &source);
    EXPECT_TRUE(copy->isDirty);
    EXPECT_EQ(copy->texture, fakeTexture);
    // Both changes go to the copy. The source must still read "Rock.dds" and have its 4
    // coordinates, not 5.
    copy->TextureName += "-changed";
    copy->textureUVs.push_back(MathLib::Vector2D());
    EXPECT_EQ(source.TextureName, "Rock.dds");
    EXPECT_EQ(source.textureUVs.size(), 4u);

    cTilemap map;
    map.tileX = {{1, 2}, {3}};
    map.tileTextureNames = {"a", "b"};
    auto maps = manager.GetComponentStorage<cTilemap>().lock();
    maps->CopyData(3, map);
    // Changes an inner row, which shows that the nested vectors are copied too. The copy's first
    // row becomes {1, 2, 9}, while the source keeps 2 entries.
    maps->GetTyped(3)->tileX[0].push_back(9);
    EXPECT_EQ(map.tileX[0].size(), 2u);

    cCollider collider;
    collider.contactMap[5] = MathLib::Vector3D(0, 1, 0);
    collider.entityID = 12;
    auto colliders = manager.GetComponentStorage<cCollider>().lock();
    colliders->CopyData(4, collider);
    EXPECT_EQ(colliders->GetTyped(4)->entityID, 12u) << "entity ids are copied unchanged";
    // Emptying the copy's map must leave the one contact in the source.
    colliders->GetTyped(4)->contactMap.clear();
    EXPECT_EQ(collider.contactMap.size(), 1u);

    // A camera copy owns a camera of its own with the same state.
    cCamera camera;
    // A size of 2 differs from the default zoom of 1, so the zoom found later in the copy must
    // have been carried over and was not just newly constructed.
    camera.SetOrthographicSize(2.0f);
    auto cameras = manager.GetComponentStorage<cCamera>().lock();
    cameras->CopyData(5, camera);
    cCamera* cameraCopy = cameras->GetTyped(5);
    ASSERT_NE(cameraCopy->camera, nullptr);
    // Two different addresses mean that zooming one camera does not move the other, and that each
    // component frees its own.
    EXPECT_NE(cameraCopy->camera.get(), camera.camera.get());
    EXPECT_EQ(cameraCopy->camera->zoom, 2.0f);

    // Spawned rocks are copied into a map of the copy's own.
    cRockActivation rocks;
    rocks.rockTargets[8] = MathLib::Vector3D(1, 2, 1);
    auto rockStorage = manager.GetComponentStorage<cRockActivation>().lock();
    rockStorage->CopyData(7, rocks);
    // Key 9 is added to the copy only. The source still has its one entry, and the copy still has
    // key 8 with the original value.
    rockStorage->GetTyped(7)->rockTargets[9] = MathLib::Vector3D();
    EXPECT_EQ(rocks.rockTargets.size(), 1u);
    // at() throws when the key is missing, whereas operator[] would insert an entry and hide the
    // loss.
    EXPECT_EQ(rockStorage->GetTyped(7)->rockTargets.at(8), MathLib::Vector3D(1, 2, 1));

    // A scriptable copy starts clean.
    cScriptable scripts;
    scripts.scriptNames = {"PlayerMovementScript"};
    // The source is dirty on purpose, so the false below comes from the copying and not from a
    // source that was clean already. The script names do come across, so only the flag is reset.
    scripts.isDirty = true;
    auto scriptables = manager.GetComponentStorage<cScriptable>().lock();
    scriptables->CopyData(6, scripts);
    EXPECT_FALSE(scriptables->GetTyped(6)->isDirty);
    EXPECT_EQ(scriptables->GetTyped(6)->scriptNames, scripts.scriptNames);
}
