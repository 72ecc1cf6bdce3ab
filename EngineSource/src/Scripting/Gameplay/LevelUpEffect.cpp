/*
 * Plays the level-up sequence on a player: a lift without gravity, a burst, a special room with
 * more effects, then the return to normal. An event starts it by setting effectTimer, and Update
 * counts that down and fires each stage as its threshold is passed. The flags roomPlaced and
 * roomRemoved make two of the stages happen once per run. One set of fields holds the run, so a
 * new level-up restarts it instead of adding a second.
 */
#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/EditorEvents.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "Scripting/StaminaScripts.h"
#include "WinFramework/FrameTimer.h"

namespace
{
    constexpr const char* ROOM = "ZuzLevelUpRoom";
    constexpr const char* EFFECT_PREFAB = "Prefab_VFX.prefab";
    constexpr const char* LOOP_CLIP = "Spritesheet_Zuz_LevelUp-LOOP.anim";
    constexpr float LIFT = 40.0f;
    constexpr float ROOM_PLACED_AT = 3.0f;  // seconds left
    constexpr float ROOM_REMOVED_AT = 1.0f; // seconds left
    constexpr float LOOP_ENDS_AT = 0.5f;    // seconds left
    // The room is never destroyed, only moved here between uses.
    const MathLib::Vector3D PARKED{-1000.0f, -1000.0f, 1.0f};

    constexpr std::int32_t PULSE = 6;
    constexpr std::int32_t FLOATIES = 7;

    // One set of numbers for Spawn to send; each scale is used for both x and y.
    struct EffectLook
    {
        std::int32_t type;
        float rotationSpeed;
        float targetScale;
        float duration;
        float initialScale;
    };
    constexpr EffectLook BURST{PULSE, 0.0f, 1.2f, 0.7f, 1.0f};
    constexpr EffectLook FLOAT_UP{FLOATIES, 0.15f, 1.8f, 3.0f, 1.2f};
    constexpr EffectLook GLOW{PULSE, 0.15f, 1.8f, 3.0f, 1.2f};
    constexpr std::int32_t EFFECT_LAYER = -16;

    // A fresh effect instance on the player, kept as its child; skipped without the prefab.
    void Spawn(Entity player, const MathLib::Vector3D& at, const EffectLook& look)
    {
        // The instance must exist before the events below are published, as they are how it gets
        // its position, type and look.
        PrefabResourceManager* prefabs = PrefabResourceManager::Get();
        const Entity effect = prefabs != nullptr ? prefabs->Instantiate(EFFECT_PREFAB) : 0;
        if (effect == 0)
            return;
        Core& core = Core::Get();
        auto* init = new Events_Gameplay::OnInitVFX();
        init->posX = at.x;
        init->posY = at.y;
        init->vfxType = look.type;
        core.Publish(init);
        auto* custom = new Events_Gameplay::OnCustomiseVFX();
        custom->rotationSpeed = look.rotationSpeed;
        custom->targetScaleX = look.targetScale;
        custom->targetScaleY = look.targetScale;
        custom->duration = look.duration;
        custom->layer = EFFECT_LAYER;
        custom->initialScaleX = look.initialScale;
        custom->initialScaleY = look.initialScale;
        core.Publish(custom);
        // Later effects must not reach this instance.
        if (EventHandlerMap* bus = GameplayScripts::CurrentBus())
            bus->Unsubscribe<Events_Gameplay::OnInitVFX>(static_cast<std::int32_t>(effect));
        // Parenting goes over the global bus, not the world's bus used for the effect events.
        if (EventHandlerMap* global = EventHandlerMap::GetGlobal())
            global->Publish(new Editor_UI::OnModifyParentChildRelations{player, effect, false});
    }

    // Does nothing when the level has no such room, so the rest of the effect still plays.
    void MoveRoom(Entity room, const MathLib::Vector3D& to)
    {
        if (cTransform* t = room != 0 ? Core::Get().GetComponent<cTransform>(room) : nullptr)
            t->SetGlobalPosition(to, true);
    }
}

void LevelUpEffect::Start()
{
    // Kept so that End unsubscribes from this same bus, even if another world is current by then.
    _bus = GameplayScripts::CurrentBus();
    if (_bus != nullptr)
        _bus->Subscribe<Events_Gameplay::OnTriggerLevelUpEffect>(static_cast<std::int32_t>(entityID), this,
                                                                 &LevelUpEffect::OnLevelUp);
    _room = Core::Get().FindEntityByName(ROOM);
    // Has to be longer than ROOM_PLACED_AT for the burst to show alone first: with 4.0, the room
    // arrives after one second.
    effectDuration = 4.0f;
    effectTimer = 0.0f;
}

void LevelUpEffect::End()
{
    if (_bus != nullptr)
        _bus->Unsubscribe<Events_Gameplay::OnTriggerLevelUpEffect>(static_cast<std::int32_t>(entityID));
    _bus = nullptr;
}

// Starts or restarts the sequence. Without a transform and a body on the player it returns false
// and leaves a running effect untouched.
bool LevelUpEffect::OnLevelUp(std::int32_t, Events_Gameplay::OnTriggerLevelUpEffect* event)
{
    Core& core = Core::Get();
    const Entity player = event->playerEntityID;
    const cTransform* transform = player != 0 ? core.GetComponent<cTransform>(player) : nullptr;
    cRigidBody* body = player != 0 ? core.GetComponent<cRigidBody>(player) : nullptr;
    if (transform == nullptr || body == nullptr)
        return false;
    body->AddForce(MathLib::Vector3D(0.0f, LIFT, 0.0f));
    // A level-up during a running effect keeps the gravity saved before it, which has not been
    // given back yet.
    const bool gravityHeld = effectTimer > 0.0f && !roomRemoved && player == _player;
    // Suppose gravity is 3 and a second level-up comes with 2 seconds left. The scale is 0 by
    // then, so saving it would leave the player weightless for good; the stored 3 is kept instead.
    if (!gravityHeld)
        _savedGravity = body->GravityScale;
    body->SetGravityScale(0.0f);
    _player = player;
    Spawn(player, transform->GetGlobalPosition(), BURST);
    // Timer and flags are reset together, so a restarted run goes through each stage again.
    effectTimer = effectDuration;
    roomPlaced = false;
    roomRemoved = false;
    // The stun lasts as long as the effect, so both run out together.
    if (cPlayerAttribute* attribute = core.GetComponent<cPlayerAttribute>(player))
        attribute->stunTimeCounter = effectDuration;
    return true;
}

// The stages are separate tests in time order, so one long frame that crosses several thresholds
// still runs each of them.
void LevelUpEffect::Update()
{
    if (effectTimer <= 0.0f)
        return;
    effectTimer -= FrameTimer::GetDeltaTime();
    Core& core = Core::Get();
    const cTransform* transform = core.GetComponent<cTransform>(_player);
    // Frame times rarely land on a threshold, so the test is for having passed it, as when 3.01
    // drops to 2.99, and the flag stops it repeating.
    if (effectTimer <= ROOM_PLACED_AT && !roomPlaced)
    {
        roomPlaced = true;
        if (transform != nullptr)
        {
            const MathLib::Vector3D at = transform->GetGlobalPosition();
            MoveRoom(_room, at);
            Spawn(_player, at, FLOAT_UP);
            Spawn(_player, at, GLOW);
        }
    }
    // Gravity returns here, a second before the end, and roomRemoved also tells OnLevelUp that the
    // saved value has been given back.
    if (effectTimer <= ROOM_REMOVED_AT && !roomRemoved)
    {
        roomRemoved = true;
        if (cRigidBody* body = core.GetComponent<cRigidBody>(_player))
            body->SetGravityScale(_savedGravity);
        MoveRoom(_room, PARKED);
    }
    // No flag guards this stage, so it repeats on each frame of the last half second. That is
    // harmless for the bool, which is merely set to false again.
    if (effectTimer <= LOOP_ENDS_AT)
    {
        if (cMechanim* mechanim = core.GetComponent<cMechanim>(_player))
            mechanim->SetBool("LevelUpBool", false);
        else
        {
            cAnimation* animation = core.GetComponent<cAnimation>(_player);
            cSprite* sprite = core.GetComponent<cSprite>(_player);
            const cPlayerAttribute* attribute = core.GetComponent<cPlayerAttribute>(_player);
            // Without a cMechanim the earlier look is put back by hand, and only while the loop
            // clip is still playing, so a clip started by something else is not overwritten.
            if (animation != nullptr && sprite != nullptr && attribute != nullptr &&
                animation->animationDataName == LOOP_CLIP)
            {
                animation->SetAnimation(attribute->prevAnim);
                sprite->SetSpriteMetaData(attribute->prevSprite.c_str());
                animation->SetLoopAnimationFlag(attribute->prevAnimLoop);
            }
        }
    }
    if (effectTimer <= 0.0f)
    {
        roomPlaced = false;
        roomRemoved = false;
    }
}
