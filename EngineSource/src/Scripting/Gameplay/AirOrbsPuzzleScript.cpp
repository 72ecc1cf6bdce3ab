// Four air orbs in one flight: the reward; landing with fewer: the held orbs fly back.

#include "Scripting/TriggerScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"

#include <vector>

namespace
{
    constexpr const char* SOURCE = "AirOrbsPuzzleScript";
    // Compared for equality in Update, so the payout happens at exactly this count.
    constexpr std::uint32_t ORBS_NEEDED = 4;
}

void AirOrbsPuzzleScript::Start()
{
    Core& core = Core::Get();
    _inventory = core.GetComponent<cPlayerInventory>(entityID);
    _transform = core.GetComponent<cTransform>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    const bool complete = GameplayScripts::RequireAll(
        SOURCE, entityID,
        {{_inventory, "cPlayerInventory"},
         {_transform, "cTransform"},
         {_collider, "cCollider"},
         {core.GetComponent<cStamina>(entityID), "cStamina"},
         {core.GetComponent<cAudioSource>(entityID), "cAudioSource"},
         {core.GetComponent<cAnimation>(entityID), "cAnimation"},
         {core.GetComponent<cSprite>(entityID), "cSprite"}});
    // A null inventory is the off switch: Update tests it first and then leaves the other pointers
    // alone.
    if (!complete)
        _inventory = nullptr;
}

void AirOrbsPuzzleScript::Update()
{
    if (_inventory == nullptr)
        return;
    const std::uint32_t orbs = _inventory->CountItemsOfType(AirOrbs);
    // Tested before the ground check, so the fourth orb pays out in mid-air as well as on landing.
    if (orbs == ORBS_NEEDED)
    {
        Reward();
        return;
    }
    // While the player is airborne the count may still grow, so nothing is sent back until the
    // collider reports ground.
    if (orbs > ORBS_NEEDED || !_collider->IsGrounded())
        return;
    // Landed orbs leave the inventory during the walk.
    const std::vector<Entity> held(_inventory->collectedItems.begin(), _inventory->collectedItems.end());
    for (const Entity item : held)
    {
        cCollectibleItem* collectible = _inventory->HeldItem(item);
        // The list is a copy taken before the walk, so an earlier step may already have removed
        // this item; it is looked up again and skipped when gone.
        if (collectible == nullptr)
            continue;
        // State 3 is held and 2 is returning. An orb in state 1, still on its way in, is left
        // alone here and can be turned back in a later frame once it is held.
        if (collectible->itemType == AirOrbs && collectible->collectState == 3)
            collectible->collectState = 2;
        // The inventory works in global positions; equal to local ones for a root player.
        UpdateCollectibleItem(_transform->GetGlobalPosition(), item, collectible, _inventory);
    }
}

// Update calls this in each frame that counts exactly four orbs, so the removal at the end is what
// keeps the reward from being paid again in the next frame.
void AirOrbsPuzzleScript::Reward()
{
    Core& core = Core::Get();
    cStamina* stamina = core.GetComponent<cStamina>(entityID);
    // Components are fetched anew and tested one by one, so one removed after Start costs its own
    // part of the reward and not the rest.
    if (stamina != nullptr)
    {
        cStamina& s = *stamina;
        s.currentExp = 0.0f;
        s.currentStamina = s.maxStamina;
        s.staminaLevel += 1;
        // Worked out from the level already raised above, not added to the old maximum: going from
        // level 2 to 3 at 50 per level gives 150.
        s.maxStamina = static_cast<float>(s.staminaLevel) * s._staminaLevelUpIncreaseAmount;
        s.isLevellingUp = true;
    }
    if (cAudioSource* audio = core.GetComponent<cAudioSource>(entityID))
    {
        audio->SetAudioFile("LevelUpSFX.audio");
        audio->SetisPlaying(true);
    }
    if (cAnimation* animation = core.GetComponent<cAnimation>(entityID))
    {
        animation->SetAnimation("Spritesheet_Zuz_LevelUp.anim");
        animation->SetLoopAnimationFlag(false);
    }
    if (cSprite* sprite = core.GetComponent<cSprite>(entityID))
        sprite->SetSpriteMetaData("Spritesheet_Zuz_LevelUp.sprite");
    // A local item that describes the orbs and is not itself in the inventory. Its address is good
    // for the length of the RemoveItem call and no longer.
    cCollectibleItem orb;
    orb.itemType = AirOrbs;
    orb.oneTime = true;
    orb.collectionMode = RESET_ITEM;
    _inventory->RemoveItem(&orb, 0, true);
}
