// An item picked up into the player's inventory, handed in, or sent back to where it lay.

#include "Scripting/TriggerScripts.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Architecture/ECS/GameplayEvents.h"
#include "EditorHub/EditorEvents.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "Scripting/Gameplay/SwitchRules.h"

namespace
{
    constexpr const char* SOURCE = "CollectablesItemScript";
    constexpr const char* EFFECT_PREFAB = "Prefab_VFX.prefab";
    constexpr std::int32_t PULSE = 6;
    constexpr std::int32_t EFFECT_LAYER = -16;
    // These are values of collectState. This script writes PICKED_UP and RETURNING itself, and
    // reads IN_PLACE and HELD to decide what may happen and what is shown.
    constexpr std::int32_t IN_PLACE = 0;
    constexpr std::int32_t PICKED_UP = 1;
    constexpr std::int32_t RETURNING = 2;
    constexpr std::int32_t HELD = 3;
}

void CollectablesItemScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _item = core.GetComponent<cCollectibleItem>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _transform = core.GetComponent<cTransform>(entityID);
    _fade = core.GetComponent<cFadeEffect>(entityID);
    // The player is reached through the entity named by the switch. Without a switch the id is 0
    // and both player pointers stay null, which the check below then reports as missing.
    const Entity player = _switch != nullptr ? _switch->entityID.handleID : 0;
    _inventory = player != 0 ? core.GetComponent<cPlayerInventory>(player) : nullptr;
    _playerTransform = player != 0 ? core.GetComponent<cTransform>(player) : nullptr;
    const bool complete = GameplayScripts::RequireAll(
        SOURCE, entityID,
        {{_switch, "cTriggerSwitch"},
         {_item, "cCollectibleItem"},
         {_sprite, "cSprite"},
         {_transform, "cTransform"},
         {_fade, "cFadeEffect"},
         {_inventory, "a player (cPlayerInventory) named by its cTriggerSwitch"},
         {_playerTransform, "a player (cTransform) named by its cTriggerSwitch"}});
    // A null item keeps Update idle, so none of the other pointers is used when one of them is
    // missing.
    if (!complete)
        _item = nullptr;
}

void CollectablesItemScript::Update()
{
    if (_item == nullptr)
        return;
    if (RisingEdge(*_switch))
    {
        switch (_item->collectionMode)
        {
        case RETRIEVE_ITEM:
            // An item already picked up, held or returning is not added again when its switch
            // fires once more.
            if (_item->collectState == IN_PLACE)
                PickUp();
            break;
        case REMOVE_ITEMS:
            _inventory->RemoveItem(_item, 0, true);
            break;
        case RESET_ITEM:
            // Only the state is changed here; moving the item is left to the UpdateCollectibleItem
            // call below, which runs in the same frame.
            _item->collectState = RETURNING;
            break;
        default:
            break;
        }
    }
    // The inventory works in global positions; equal to local ones for root entities.
    UpdateCollectibleItem(_playerTransform->GetGlobalPosition(), entityID, _item, _inventory);
    // Read after the inventory step, so a change of state made there already counts for the fade
    // and visibility of this frame.
    if (_item->collectState == PICKED_UP || _item->collectState == HELD)
        UpdateSpriteFadeEffect(_sprite, _fade, _switch);
    if (_item->collectState != HELD)
    {
        _sprite->visible = true;
    }
    else if (!_fade->isPlayingEffect)
    {
        // A held item stays visible until its fade has finished, and is hidden then. The fade
        // state is put back to NORMAL so that the finished effect is not carried into the next
        // one.
        _sprite->visible = false;
        _fade->currentFadeState = NORMAL;
    }
}

// Runs in a fixed order: remember the position, show the pulse, add the item to the inventory,
// then mark it as picked up. Update goes on to the inventory step in the same frame and finds the
// new state there.
void CollectablesItemScript::PickUp()
{
    Core& core = Core::Get();
    // Copied before AddItem runs, so the value stored at the end is the place where the item lay.
    const MathLib::Vector3D at = _transform->GetGlobalPosition();
    PrefabResourceManager* prefabs = PrefabResourceManager::Get();
    // Without the prefab the item is still picked up, without its pulse.
    const Entity effect = prefabs != nullptr ? prefabs->Instantiate(EFFECT_PREFAB) : 0;
    if (effect != 0)
    {
        // Neither event is given an entity id here, so the new instance has to be listening before
        // they are published. Unsubscribing it earlier than the second publish would leave it
        // without its size, duration and layer.
        auto* init = new Events_Gameplay::OnInitVFX();
        init->posX = at.x;
        init->posY = at.y;
        init->vfxType = PULSE;
        core.Publish(init);
        auto* look = new Events_Gameplay::OnCustomiseVFX();
        look->targetScaleX = 1.2f;
        look->targetScaleY = 1.2f;
        look->duration = 0.7f;
        look->layer = EFFECT_LAYER;
        look->initialScaleX = 1.0f;
        look->initialScaleY = 1.0f;
        core.Publish(look);
        // Later effects must not reach this instance.
        if (EventHandlerMap* bus = GameplayScripts::CurrentBus())
            bus->Unsubscribe<Events_Gameplay::OnInitVFX>(static_cast<std::int32_t>(effect));
        // This request goes over the global bus, unlike the two effect events, which are published
        // through Core.
        if (EventHandlerMap* global = EventHandlerMap::GetGlobal())
            global->Publish(new Editor_UI::OnModifyParentChildRelations{entityID, effect, false});
    }
    // When AddItem returns an entity with a sprite, fading and hiding act on that sprite from now
    // on. With 0 the script keeps using its present one.
    const Entity added = _inventory->AddItem(_item, entityID);
    if (added != 0)
        if (cSprite* sprite = core.GetComponent<cSprite>(added))
            _sprite = sprite;
    _item->collectState = PICKED_UP;
    // The position in the inventory starts at the pick-up point, so the item sets out from where
    // it lay.
    _item->ItemInvPosition = at;
}
