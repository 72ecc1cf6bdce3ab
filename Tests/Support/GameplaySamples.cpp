/*
 * Overwrites the fields of game components, in place, with fixed values that a save and load can
 * be checked against. There is one explicit specialisation for each component type, and the header
 * declares the template without a body, so a type lacking one compiles but does not link. Related
 * fields mostly get different numbers, so that two swapped by a reader or writer show up. The
 * entity argument goes only into handle fields; specialisations that do not use it leave it
 * unnamed, and plain number ids are fixed here.
 */
#include "Support/GameplaySamples.h"

namespace TestSupport
{
    using MathLib::Vector3D;
    using MathLib::Vector4D;

    template <>
    void SetSampleValues(cPlayerAttribute& c, Entity)
    {
        c.moveForce = 3.5f;
        c.jumpTime = 0.5f;
        c.jumpForce = 300.25f;
        c.flyForce = 6.0f;
        c.jumpMaxHeight = 2.0f;
        c.normalGravityScale = 1.5f;
        c.flyGravityScale = 0.25f;
        c.flyBurstForce = 12.0f;
        c.jumpTimeCounter = 0.125f;
        // Current and previous state differ, so reading one into the other would be noticed.
        c.currentState = FALLSTANDUP;
        c.prevState = FLYING;
        c.currentDirection = RIGHT_DIRECTION;
        // A bool has only two values, so a sample must be the opposite of the field's default;
        // when a default changes, the value here has to change with it.
        c.isLimitVelocity = false;
        c.canJump = false;
        c.canMove = false;
        // Three different components, so that mixed-up axes change the result.
        c.maxVelocity = Vector3D(8, 9, 1.5f);
        c.stunTimeCounter = 0.75f;
        // walkingAudio is a static member (GameplayScene reads it through the class name), so this
        // value stays for every cPlayerAttribute in the process after the component is gone. A
        // GameplayScene built afterwards compares its sound names with "Walk.audio" unless the old
        // value is put back.
        c.walkingAudio = "Walk.audio";
        c.jumpingAudio = "Hop.audio";
        c.landedAudio = "Land.audio";
    }

    template <>
    void SetSampleValues(cPlayerInput& c, Entity)
    {
        // The numbers are cast to the key type, so a code needs no named enumerator; all nine
        // differ, which shows up two bindings stored under each other's name.
        c.KEY_LEFT = GameInput::InputKeycode(65);
        c.KEY_RIGHT = GameInput::InputKeycode(68);
        c.KEY_UP = GameInput::InputKeycode(87);
        c.KEY_DOWN = GameInput::InputKeycode(83);
        c.KEY_USE = GameInput::InputKeycode(69);
        c.KEY_LEFT2 = GameInput::InputKeycode(1);
        c.KEY_RIGHT2 = GameInput::InputKeycode(2);
        c.KEY_UP2 = GameInput::InputKeycode(3);
        c.KEY_USE2 = GameInput::InputKeycode(255);
    }

    template <>
    void SetSampleValues(cCollectibleItem& c, Entity)
    {
        c.itemType = AirOrbs;
        c.oneTime = false;
        c.TextureName = "Orb.dds";
        c.ItemInvPosition = Vector3D(4, 2, 1);
        c.ItemInvScale = Vector3D(0.5f, 0.5f, 0);
        c.collectionMode = RESET_ITEM;
    }

    // Sets nothing, but has to exist: code that calls SetSampleValues for a cPlayerInventory would
    // not link without it.
    template <>
    void SetSampleValues(cPlayerInventory&, Entity)
    {
    }

    template <>
    void SetSampleValues(cStamina& c, Entity)
    {
        // Each running value stays below its limit: 42.5 of 300 stamina, 12 of 150 experience and
        // 1.25 of a cooldown of 2.5, which also keeps the two fields of a pair apart.
        c.currentStamina = 42.5f;
        c.maxStamina = 300.0f;
        c.drainImmuneCooldownTimeCounter = 1.25f;
        c._drainImmuneCooldownTime = 2.5f;
        c.decreaseRate = 40.0f;
        c.increaseRate = 45.0f;
        c.currentExp = 12.0f;
        c._expToNextLevel = 150.0f;
        c.staminaLevel = 3;
        c._staminaLevelUpIncreaseAmount = 110.0f;
        c.isLevellingUp = true;
        c.isRegenOn = false;
        c.levelUpTriggerName = "LevelUpZone";
        c.preventRegenTriggerName = "NoRegenZone";
    }

    template <>
    void SetSampleValues(cStaminaDrainAttribute& c, Entity)
    {
        c._drainPerHit = 33.0f;
    }

    template <>
    void SetSampleValues(cStaminaRechargeAtrribute& c, Entity)
    {
        c._rechargeRate = 7.5f;
    }

    template <>
    void SetSampleValues(cStaminaExpAttribute& c, Entity)
    {
        c._expAmount = 5.5f;
        c.isCollected = true;
    }

    template <>
    void SetSampleValues(cBubblePitAttribute& c, Entity)
    {
        c._intensity = 2.25f;
    }

    template <>
    void SetSampleValues(cPushForceAttribute& c, Entity)
    {
        c._pushForce = 3.0f;
        // Not of unit length (about 1.118), so a load that normalised the direction would give
        // other numbers.
        c._pushDirection = Vector3D(1, 0, 0.5f);
    }

    template <>
    void SetSampleValues(cLightBall& c, Entity target)
    {
        c.homeAngle = 1.5f;
        c.homePosition = Vector3D(1, 2, 1);
        c.homePivot = Vector3D(3, 4, 1);
        c._homePivotOffSetFromPlayer = Vector3D(0.5f, 1, 1);
        c.canThrow = false;
        c.throwCooldownTimeCounter = 0.5f;
        c._throwCooldownTime = 2.0f;
        c._moveSpeed = 4.0f;
        c._followSpeed = 6.0f;
        c._idlingAngularVelocity = 0.2f;
        c._maxThrownDistance = 150.0f;
        c._maxRadiusAroundPlayer = 0.75f;
        c._curveAngle = 0.3f;
        c.currentState = RETURNING;
        // The only field here that takes the caller's id; pass a live entity when the component
        // goes into a world where the handle will be followed.
        c._attachedPlayerID.handleID = target;
        c._minGlow = 10.0f;
        c._maxGlow = 150.75f;
        c._glowRate = 25.0f;
        c.collisionAudio = "Bump.audio";
    }

    template <>
    void SetSampleValues(cLightTrigger& c, Entity)
    {
        c.isTriggered = true;
        c.isAttractLightPuff = true;
        c.isWithinDetectionRadius = true;
        c.lightTriggerEntityName = "PlayerZuz";
        c.inRangeSprite = "Near.dds";
        c.outRangeSprite = "Far.dds";
    }

    template <>
    void SetSampleValues(cLightPuffs& c, Entity)
    {
        // The timer is part-way, 0.5 of 3.0, so it differs from both a fresh and a finished lerp.
        c.lerpTimer = 0.5f;
        c.lerpMaxTime = 3.0f;
        c.lerpingAway = true;
        c.lerpDirectionVector = Vector3D(1, 2, 0);
        c.lerpEndPosition = Vector3D(5, 6, 1);
        c.puffState = TRANSITING_AWAY;
        c.maxDistanceFromPlayer = 4.0f;
        c.idleMaxRadius = 0.5f;
        c.speedFactor = 2.0f;
    }

    template <>
    void SetSampleValues(cConditions& c, Entity)
    {
        c._value = 2.5f;
        // A plain number and not a handle, so the caller's id is not used and nothing here checks
        // that entity 9 exists.
        c._targetEntityID = 9;
        c._conditionType = CONDITION_BOOL;
        c._conditionComparator = EQUAL_TO;
    }

    template <>
    void SetSampleValues(cGlobalLightTrigger& c, Entity target)
    {
        // The two colours share no channel value: 0.1 to 0.4 here and 0.5 to 0.8 for the fog, so a
        // swapped colour or channel is seen.
        c.AmbienceColor = Vector4D(0.1f, 0.2f, 0.3f, 0.4f);
        c.AmbienceIntensity = 1.5f;
        c.FogColor = Vector4D(0.5f, 0.6f, 0.7f, 0.8f);
        c.transitionTimeCounter = 1.0f;
        c._transitionTime = 4.0f;
        c.realGlobalLightID.handleID = target;
    }

    template <>
    void SetSampleValues(cRockActivation& c, Entity)
    {
        c.NumOfRocks = 5;
        c.minSizeMultiplier = Vector3D(0.5f, 0.25f, 0);
        c.maxSizeMultiplier = Vector3D(1.5f, 1.25f, 0);
        c.positionOffset = Vector3D(2, 0, 0);
        c.rockColliderMode = RockColliderMode::DeactivateRocks;
        c.delayTime = 1.5f;
        c.totalTimeLerp = 2.5f;
    }

    template <>
    void SetSampleValues(cTotemAttribute& c, Entity target)
    {
        c._basicText = "A totem.";
        c._notEnoughStaminaText = "Too weak.";
        c._enoughStaminaText = "Strong enough.";
        c._requiredStaminaLevel = 4;
        c._attachedTextID.handleID = target;
        c.isActivated = true;
        c.currentTextState = ENOUGH_STAMINA;
        c.previousTextState = NOT_ENOUGH_STAMINA;
        c._notEnoughStaminaAudio = "Weak.audio";
        c._activationAudio = "Lit.audio";
    }

    template <>
    void SetSampleValues(cEpisodeLevelDirector& c, Entity)
    {
        // The entity ids in this component run from 11 to 17 without a repeat, each beside a
        // matching name field, so an id stored in the wrong place is caught.
        c.playerEntityID = 11;
        // The three totem counts, easily confused, get 2, 5 and 3.
        c.collectedTotemCount = 2;
        c.fadeToBlackEntityID = 12;
        c.winTotemCount = 5;
        c.BGMAudio = "Cave.audio";
        c.isPlayingBGM = true;
        c.totemName = "Pillar";
        c.endTriggerName = "End";
        c.fadeToBlackName = "Black";
        c.playerName = "PlayerZuz";
        c.cutscene_baby_name = "Baby";
        c.cutscene_critter_name = "Critter";
        c.cutscene_critterTrigger_name = "CritterTrigger";
        c.cutscene_babyTrigger_name = "BabyTrigger";
        c.is_cutscene_LevelStart_played = true;
        c.liftName = "Lift";
        c.endingCutsceneGrandmothName = "Grandmoth";
        c.endingCutsceneGrandmothID = 13;
        c.endingCutsceneRockName = "Rock";
        c.endingCutsceneRockID = 14;
        c.endingCutsceneTriggerName = "EndingTrigger";
        c.endingCutsceneTriggerID = 15;
        c.endingCutsceneCameraName = "EndingCamera";
        c.endingCutsceneCameraID = 16;
        c.endingCutsceneStatueName = "Statue";
        c.endingCutsceneStatueID = 17;
        c.endingCutsceneTotemRequirement = 3;
        c.endingCutsceneState = GRANDMOTH_AFTER_EARTHBEND;
    }

    template <>
    void SetSampleValues(cRoom& c, Entity)
    {
        c.RoomCameraPosition = Vector3D(1, 2, 1);
        c.RoomScale = Vector3D(10, 5, 0);
        c.RoomCameraOffSet = Vector3D(0, 1, 0);
        c.ZoomLevel = 1.5f;
        c.ZoomTime = 3.0f;
        c.DelayTime = 0.5f;
        c.PlayOnce = true;
        c.NextCondition = true;
        c.RoomType = LevelUpBlur;
    }

    template <>
    void SetSampleValues(cCameraController& c, Entity)
    {
        // Both flags are on, so a writer that leaves out the values of a flag that is off would
        // still write them.
        c.ZoomOutFlag1 = true;
        c.ZoomOutFlag1Value = 2.0f;
        c.ZoomOutFlag1Delay = 0.5f;
        c.RoomCameraFlag1 = true;
        c.RoomCameraFlag1Position = Vector3D(3, 4, 1);
    }

    template <>
    void SetSampleValues(cFadeEffect& c, Entity)
    {
        c.fadeEffectType = FADE_OUT;
        c.currentFadeState = DISPLAYING;
        c._fadeDelayTime = 0.5f;
        c._fadeTime = 1.5f;
        // Each counter is half of its limit: 0.25 of 0.5, 0.75 of 1.5 and 1.0 of 2.0, so a counter
        // and a limit exchanged on load no longer match.
        c.fadeDelayTimeCounter = 0.25f;
        c.fadeTimeCounter = 0.75f;
        c.displayTimeCounter = 1.0f;
        c._displayTime = 2.0f;
        c._minAlphaPercent = 30.0f;
        c._maxAlphaPercent = 50.0f;
        c.isPlayingEffect = true;
    }

    template <>
    void SetSampleValues(cTriggerPlayerThought& c, Entity)
    {
        c.DialogType = STAMINA_THOUGHTS;
        c.attachedID = 21;
    }

    template <>
    void SetSampleValues(cBouncyAttribute& c, Entity)
    {
        c.intensityX = 15.0f;
        c.intensityY = 25.0f;
        // 0.2 and 0.05 have no exact binary form, so they come back equal only if the stored text
        // keeps enough digits.
        c._feedbackCurrentValue = 0.2f;
        c._feedbackIntensity = 0.75f;
        c._feedbackIncrement = 0.05f;
        c.feedbackTimeCounter = 0.25f;
        c._stunTime = 0.6f;
        c._feedbackTime = 1.0f;
        c.isHit = true;
    }

    template <>
    void SetSampleValues(cCrumblingAttribute& c, Entity)
    {
        c.crumblingTimeCounter = 1.0f;
        c.crumblingCoolDownTimeCounter = 2.0f;
        c.crumblingRateCounter = 0.1f;
        c._crumblingRate = 0.3f;
        c._crumblingTime = 4.0f;
        c._crumblingCooldownTime = 5.0f;
        c._crumblingIntensity = Vector3D(0.25f, 0.5f, 0);
        c._originalPosition = Vector3D(7, 8, 1);
        c.currentState = CRUMBLED;
        c.crumbleMode = RIGHT_PUFF_ACTIVATED;
        c.isOneTimeUse = true;
        c.isNoMoreUse = true;
    }

    template <>
    void SetSampleValues(cLinearMovementAttribute& c, Entity)
    {
        c.timeBeforeReset = 4.0f;
        c.timeBeforeResetCounter = 1.5f;
        // Lies between 0 and the 4 units that separate the two end points below, which differ in x
        // alone.
        c.currDistance = 2.5f;
        c._triggerDistance = 6.0f;
        c._speed = 3.0f;
        c._originalPosition = Vector3D(1, 1, 1);
        c._endPosition = Vector3D(5, 1, 1);
        c.isAwake = true;
        c.isFlipOnReturn = true;
        c.isJumpBack = true;
        c.isAutoReturn = false;
        c.isLoop = true;
        c.isCrushingPlayer = true;
        c.currentState = PAUSE_TRAVEL;
    }

    template <>
    void SetSampleValues(cTriggerSwitch& c, Entity target)
    {
        c.currentState = ON;
        c.previousState = ON;
        c.triggerType = BY_ENTITY_NAME;
        c.toggleBackMode = REMAIN_IN_STATE;
        c.toggleBackTimeCounter = 0.5f;
        c._toggleBackDelayTime = 1.0f;
        c.cooldownTimeCounter = 1.5f;
        c._cooldownTime = 3.0f;
        c._triggerDelayTime = 0.25f;
        c.triggerDelayTimeCounter = 0.125f;
        c.isTriggered = true;
        c.entityName = "PlayerZuz";
        c.entityID.handleID = target;
        c._isWaitCooldown = true;
        c.isContactedByTriggerEntity = true;
        c.prev_isContactedByTriggerEntity = true;
        // A fixed id, different from the default argument 7 that entityID gets, so the two handles
        // can be told apart; a caller that passes 99 loses that.
        c.contactedTriggerEntityID.handleID = 99;
        c._isOneTimeUse = true;
        c.isNoMoreUse = true;
        c._isLockPlayerMovement = true;
        c.isActive = false;
    }

    template <>
    void SetSampleValues(cAttachAttribute& c, Entity target)
    {
        c._attachedEntityID.handleID = target;
        c._offset = Vector3D(1, -1, 0);
        // Negative values here and in the offset check that the sign survives.
        c._directionModifier = -1.0f;
        c._attachMode = ATTACHED_TO;
        c._isRelativeDirection = false;
    }

    template <>
    void SetSampleValues(cAITrigger& c, Entity)
    {
        c.a = 5.0f; // not saved
    }

    template <>
    void SetSampleValues(cCritterAI& c, Entity)
    {
        c.stateChangeCooldown = 0.25f;
        c.speed = 5.0f;
        c._maxSpeed = 6.0f;
        c.currentState = DEFENSIVE;
        c.movementType = UP_DOWN;
        c.walkTimeCounter = 1.0f;
        c.idleTimeCounter = 2.0f;
        // The ranges are ordered, 4 to 8 for walking and 1 to 3 for idling, so code that draws a
        // random time between the two gets a valid interval.
        c._walkTimeMin = 4.0f;
        c._walkTimeMax = 8.0f;
        c._idleTimeMin = 1.0f;
        c._idleTimeMax = 3.0f;
        c.defenseTimeCounter = 0.5f;
        c._defenseTime = 2.0f;
    }
}
