/*
 * Connects the player, input, collectible and inventory components to JSON, storage and
 * reflection, and implements the movement-state stack, the inventory and the flight of a returning
 * collectible. The stack keeps IDLING at its bottom, so popping has a state to fall back to; its
 * methods return the resulting state and leave currentState for the caller to set. The inventory
 * holds entity numbers rather than item pointers, looks each item up through the ECS when needed
 * and drops entries whose item is gone. UpdateCollectibleItem moves an item in collectState 2 each
 * frame and, on arrival, takes it out of the inventory through RestoreItems.
 */
#include "GameComponents/Gameplay/cPlayerComponents.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/GameplayJson.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Math/MathLib.h"
#include "Renderer/Texture.h"
#include "WinFramework/FrameTimer.h"

#include <rttr/registration>

#include <cmath>
#include <vector>

// The counts agree with the number of names registered for each enum at the end of the file: nine
// movement states, two directions, two item types and three collection modes. They have to change
// together.
GAMEPLAY_ENUM_COUNT(PlayerMovementState, 9);
GAMEPLAY_ENUM_COUNT(PlayerThrowDirection, 2);
GAMEPLAY_ENUM_COUNT(CollectibleTypes, 2);
GAMEPLAY_ENUM_COUNT(CollectionMode, 3);

namespace
{
    using namespace GameplayJson;

    // A state read from a file is refused when popping it would leave the player without a
    // state to return to (the stack holds only what a movement start pushes).
    void MovementState(Out& o, const char* key, PlayerMovementState v) { Field(o, key, v); }
    // The value is read into a copy and handed over after the check, so a refused state does not
    // reach the component even for a moment.
    void MovementState(In& i, const char* key, PlayerMovementState& v)
    {
        // Starting from the current value means that a read which sets nothing writes the same
        // value back.
        PlayerMovementState read = v;
        Field(i, key, read);
        // Both conversation states are refused because StartMovementStates would put the loaded
        // state directly above IDLING, and ending the conversation would then have no earlier
        // movement to return to.
        if (read == TALKING || read == FINISHEDTALKING)
        {
            // The message gives the full path of the field, built from the prefix and the key, and
            // prints the state as its number.
            Debug::Diagnostic(i.source, "\"" + i.prefix + "/" + key + "\" holds " + std::to_string(read) +
                                            ", a conversation state the player cannot start in; the field keeps "
                                            "its value.");
            return;
        }
        v = read;
    }

    // The movement stack is not listed; StartMovementStates rebuilds it from currentState.
    // prevAnim and prevSprite are reflected below but not stored either.
    template <typename IO, typename C>
    void PlayerAttributeFields(IO& io, C& c)
    {
        Field(io, "moveForce", c.moveForce);
        Field(io, "jumpTime", c.jumpTime);
        Field(io, "jumpForce", c.jumpForce);
        Field(io, "flyForce", c.flyForce);
        Field(io, "jumpMaxHeight", c.jumpMaxHeight);
        Field(io, "normalGravityScale", c.normalGravityScale);
        Field(io, "flyGravityScale", c.flyGravityScale);
        Field(io, "flyBurstForce", c.flyBurstForce);
        Field(io, "jumpTimeCounter", c.jumpTimeCounter);
        // This field alone takes the checked route, since the stack is built from it. prevState on
        // the next line does not feed the stack and is read without the check.
        MovementState(io, "currentState", c.currentState);
        Field(io, "prevState", c.prevState);
        Field(io, "currentDirection", c.currentDirection);
        Field(io, "isLimitVelocity", c.isLimitVelocity);
        Field(io, "canJump", c.canJump);
        Field(io, "canMove", c.canMove);
        Field(io, "maxVelocity", c.maxVelocity);
        Field(io, "stunTimeCounter", c.stunTimeCounter);
        Field(io, "walkingAudio", c.walkingAudio);
        Field(io, "jumpingAudio", c.jumpingAudio);
        Field(io, "landedAudio", c.landedAudio);
    }

    // The key bindings go through Byte instead of Field, and none of them is registered with RTTR
    // below, so they cannot be looked up there by name.
    template <typename IO, typename C>
    void PlayerInputFields(IO& io, C& c)
    {
        Byte(io, "KEY_LEFT", c.KEY_LEFT);
        Byte(io, "KEY_RIGHT", c.KEY_RIGHT);
        Byte(io, "KEY_UP", c.KEY_UP);
        Byte(io, "KEY_DOWN", c.KEY_DOWN);
        Byte(io, "KEY_USE", c.KEY_USE);
        Byte(io, "KEY_LEFT2", c.KEY_LEFT2);
        Byte(io, "KEY_RIGHT2", c.KEY_RIGHT2);
        Byte(io, "KEY_UP2", c.KEY_UP2);
        Byte(io, "KEY_USE2", c.KEY_USE2);
    }

    // collectState and returnTimer are not listed, so an item's flight is not saved. Three of the
    // keys differ from their member names.
    template <typename IO, typename C>
    void CollectibleItemFields(IO& io, C& c)
    {
        Field(io, "itemType", c.itemType);
        Field(io, "oneTime", c.oneTime);
        // The key is what stored data uses, while reflection knows the same member as
        // "TextureName". Renaming either one does not affect the other.
        Field(io, "IteminInventorySprite", c.TextureName);
        Field(io, "IteminInventoryPosition", c.ItemInvPosition);
        Field(io, "IteminInventoryScale", c.ItemInvScale);
        Field(io, "collectionMode", c.collectionMode);
    }

    // The item an entity carries, through the ECS (routed to world 0 on the scene-load thread).
    cCollectibleItem* ItemOf(Entity entity) { return Core::Get().GetComponent<cCollectibleItem>(entity); }

    // Hiding and showing act on the sprite alone; the entity and its components stay alive, which
    // is what lets RestoreItems bring an item back. An entity without a sprite is passed over
    // silently.
    void SetVisible(Entity entity, bool visible)
    {
        if (cSprite* sprite = Core::Get().GetComponent<cSprite>(entity))
            sprite->visible = visible;
    }
}

GAMEPLAY_COMPONENT_JSON(cPlayerAttribute, PlayerAttributeFields)
GAMEPLAY_COMPONENT_JSON(cPlayerInput, PlayerInputFields)
GAMEPLAY_COMPONENT_JSON(cCollectibleItem, CollectibleItemFields)
// The inventory is run-time state: saved as an empty object, nothing read.
COMPONENT_JSON_EMPTY(cPlayerInventory)

COMPONENT_STORAGE_INSTANCES(cPlayerAttribute);
COMPONENT_STORAGE_INSTANCES(cPlayerInput);
COMPONENT_STORAGE_INSTANCES(cCollectibleItem);
COMPONENT_STORAGE_INSTANCES(cPlayerInventory);

// Discards any earlier stack and rebuilds it from currentState. WALKING gives {IDLING, WALKING}
// and returns WALKING; IDLING gives {IDLING} and returns IDLING.
PlayerMovementState cPlayerAttribute::StartMovementStates()
{
    movementStateStack.assign(1, IDLING);
    // Without this test an idle player would start with IDLING twice, and the first pop would
    // appear to do nothing.
    if (currentState != IDLING)
        movementStateStack.push_back(currentState);
    return movementStateStack.back();
}

// Returns the state it was given, which is now the top. Pushes are not merged, so each one needs
// its own pop.
PlayerMovementState cPlayerAttribute::PushMovementState(PlayerMovementState state)
{
    // An unstarted stack gets its base first, so pushing JUMPING gives {IDLING, JUMPING}. Pushing
    // IDLING needs no extra entry, because it becomes the base itself.
    if (movementStateStack.empty() && state != IDLING)
        movementStateStack.push_back(IDLING);
    movementStateStack.push_back(state);
    return state;
}

// Changes the current state without adding a level above the base: {IDLING, WALKING} replaced by
// JUMPING becomes {IDLING, JUMPING}, and a later pop still returns to IDLING.
PlayerMovementState cPlayerAttribute::ReplaceMovementState(PlayerMovementState state)
{
    if (movementStateStack.size() > 1)
    {
        movementStateStack.back() = state;
        return state;
    }
    // With an empty stack or just the base there is nothing to overwrite, so the base is set again
    // and the state goes on top: {IDLING} replaced by JUMPING becomes {IDLING, JUMPING}.
    movementStateStack.assign(1, IDLING);
    if (state != IDLING)
        movementStateStack.push_back(state);
    return state;
}

// Returns the state that is uncovered, not the one removed: {IDLING, WALKING, JUMPING} returns
// WALKING. The last entry is not popped but set to IDLING, so the stack is non-empty afterwards
// even if it was empty before.
PlayerMovementState cPlayerAttribute::PopMovementState()
{
    if (movementStateStack.size() > 1)
        movementStateStack.pop_back();
    else
        movementStateStack.assign(1, IDLING);
    return movementStateStack.back();
}

// A const query cannot seed an empty stack, so it reports the IDLING that the other methods would
// put there.
PlayerMovementState cPlayerAttribute::TopMovementState() const
{
    return movementStateStack.empty() ? IDLING : movementStateStack.back();
}

void cCollectibleItem::GetTextureUV(MathLib::Vector2D&, MathLib::Vector2D&) const {}

// Null means either that the entity is not in the inventory or that it no longer carries a
// collectible component. In the second case the entry is dropped, so a lookup can change the set.
cCollectibleItem* cPlayerInventory::HeldItem(Entity entity)
{
    if (collectedItems.count(entity) == 0)
        return nullptr;
    cCollectibleItem* item = ItemOf(entity);
    if (!item)
        collectedItems.erase(entity);
    return item;
}

// Returns the entity on success and 0 when there was none to add, in which case nothing has
// changed.
Entity cPlayerInventory::AddItem(cCollectibleItem* item, Entity entity)
{
    if (entity == 0)
        return 0;
    // Items that are not oneTime are remembered as restorable, and RestoreItems skips the others.
    // A null item is still collected but not marked.
    if (item && !item->oneTime)
        restorableItems.insert(entity);
    collectedItems.insert(entity);
    ++InventoryCount;
    return entity;
}

// Counts from the entities themselves rather than from InventoryCount, and removes entries without
// an item along the way, which is why it is not const.
std::uint32_t cPlayerInventory::CountItemsOfType(std::int32_t type)
{
    std::uint32_t count = 0;
    for (auto it = collectedItems.begin(); it != collectedItems.end();)
    {
        const cCollectibleItem* item = ItemOf(*it);
        if (!item)
        {
            // erase returns the iterator after the removed entry, so the loop continues without
            // advancing again.
            it = collectedItems.erase(it);
            continue;
        }
        if (item->itemType == type)
            ++count;
        ++it;
    }
    return count;
}

// The item supplies the type and the entity says which one to take. With removeAll the entity is
// ignored and everything of that type goes.
void cPlayerInventory::RemoveItem(cCollectibleItem* item, Entity entity, bool removeAll)
{
    // The null test has to come first because the count reads the item's type. Nothing happens
    // when no item of that type is held.
    if (!item || CountItemsOfType(item->itemType) == 0)
        return;
    if (removeAll)
    {
        RemoveItemsOfType(item);
        return;
    }
    // The assertion also yields its condition, so entity 0 ends the call here before the set and
    // the count are touched.
    if (!ENGINE_ASSERT(entity != 0 && "No Entity for the zuz item!"))
        return;
    collectedItems.erase(entity);
    --InventoryCount;
    SetVisible(entity, false);
}

// Walks the set once and hides each matching entity before dropping its entry.
void cPlayerInventory::RemoveItemsOfType(cCollectibleItem* item)
{
    if (!item)
        return;
    const CollectibleTypes type = item->itemType;
    for (auto it = collectedItems.begin(); it != collectedItems.end();)
    {
        const cCollectibleItem* held = ItemOf(*it);
        // Entries whose item is gone are dropped together with the matches; the null test comes
        // first so that the type is read from a live item.
        if (!held || held->itemType == type)
        {
            if (held)
                SetVisible(*it, false);
            it = collectedItems.erase(it);
            continue;
        }
        ++it;
    }
}

// Given an entity, the call takes that one out; given 0, it takes out every restorable item of the
// same type. With 5 and 7 held and both matching, entity 7 leaves 5 in the inventory, while 0
// removes both.
void cPlayerInventory::RestoreItems(cPlayerInventory* inventory, cCollectibleItem* item, Entity entity)
{
    if (!inventory || !item)
        return;
    // Removals wait until the loop is over, because the entity to erase can be a different one
    // from the entry being visited, possibly the one the iterator points to next.
    std::vector<Entity> restored;
    for (auto it = inventory->collectedItems.begin(); it != inventory->collectedItems.end();)
    {
        const Entity held = *it;
        const cCollectibleItem* heldItem = ItemOf(held);
        if (!heldItem)
        {
            it = inventory->collectedItems.erase(it);
            continue;
        }
        // Advanced before the filter, so the continue below cannot leave the loop stuck on the
        // same entry.
        ++it;
        if (heldItem->itemType != item->itemType || inventory->restorableItems.count(held) == 0)
            continue;
        const Entity id = entity != 0 ? entity : held;
        SetVisible(id, true);
        item->collectState = 0;
        restored.push_back(id);
    }
    for (const Entity id : restored)
        inventory->collectedItems.erase(id);
}

// One step per frame, chosen by collectState: 1 becomes 3, 2 flies towards ItemInvPosition, and
// other values do nothing. start must stay the same for the whole flight, since each position is
// computed from it and not from the previous position.
void UpdateCollectibleItem(MathLib::Vector3D start, Entity entity, cCollectibleItem* item, cPlayerInventory* inventory)
{
    if (!item)
        return;
    if (item->collectState == 1)
    {
        item->collectState = 3;
        return;
    }
    if (item->collectState != 2)
        return;

    // The lookups come after the state checks, so items that are not flying cost no component
    // access.
    Core& core = Core::Get();
    cTransform* transform = core.GetComponent<cTransform>(entity);
    cTriggerSwitch* trigger = core.GetComponent<cTriggerSwitch>(entity);
    cFadeEffect* fade = core.GetComponent<cFadeEffect>(entity);
    cSprite* sprite = core.GetComponent<cSprite>(entity);
    // If one of the four is missing the call ends before any change, and the item stays in state 2
    // for the next call.
    if (!ENGINE_ASSERT(transform && trigger && fade && sprite &&
                       "A returning collectible needs a transform, trigger switch, fade effect and sprite."))
        return;

    // The item flies in plain sight.
    sprite->visible = true;
    // Stopping the effect and setting the level to 1 on each call keeps an unfinished fade from
    // leaving the item partly faded during the flight.
    fade->isPlayingEffect = false;
    ApplySpriteFadeLevel(*sprite, 1.0f);

    // The flight takes two seconds.
    float t = item->returnTimer * 0.5f;
    // Half the timer is the fraction covered: 0.5 s gives 0.25, and from (0, 0) to (10, 4) that is
    // (2.5, 1). The clamp keeps a late frame from overshooting, so 2.3 s gives 1 instead of 1.15.
    MathLib::ClampRef(t, 0.0f, 1.0f);
    transform->SetGlobalPosition(start + (item->ItemInvPosition - start) * t, true);
    // Advanced after the position is set, so a flight whose timer begins at 0 shows its first
    // frame exactly at start.
    item->returnTimer += FrameTimer::GetDeltaTime();

    // Arrival is judged by position, not by time, so a start already within the tolerance lands on
    // the first call. Depth is not compared.
    const MathLib::Vector3D now = transform->GetGlobalPosition();
    constexpr float LANDED = 0.01f;
    if (std::fabs(now.x - item->ItemInvPosition.x) < LANDED && std::fabs(now.y - item->ItemInvPosition.y) < LANDED)
    {
        // State and timer are both reset: a timer left near 2 would make the next flight begin at
        // its end.
        item->collectState = 0;
        item->returnTimer = 0.0f;
        trigger->currentState = OFF;
        // Passing the entity takes just this item out of the inventory. RestoreItems accepts a
        // null inventory and does nothing, so the item still lands in that case.
        cPlayerInventory::RestoreItems(inventory, item, entity);
    }
}

// Properties with as_reference_wrapper can be edited in place, while the others, such as the
// states and the strings, are read as copies and written back through set_value. The strings are
// independent of the C++ names: LEFT_DIRECTION is "LEFT", and InventoryCount is found as
// "Inventory Count" with a space. Neither the movement stack nor the set of held entities is
// registered.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<PlayerMovementState>("PlayerMovementState")(
        value("FREEMOVING", FREEMOVING), value("WALKING", WALKING), value("IDLING", IDLING),
        value("JUMPING", JUMPING), value("FLYING", FLYING), value("FALLSTANDUP", FALLSTANDUP), value("PANIC", PANIC),
        value("TALKING", TALKING), value("FINISHEDTALKING", FINISHEDTALKING));
    registration::enumeration<PlayerThrowDirection>("PlayerThrowDirection")(value("LEFT", LEFT_DIRECTION),
                                                                            value("RIGHT", RIGHT_DIRECTION));
    registration::class_<cPlayerAttribute>("PlayerAttribute Component")
        .property("moveForce", &cPlayerAttribute::moveForce)(policy::prop::as_reference_wrapper)
        .property("jumpTime", &cPlayerAttribute::jumpTime)(policy::prop::as_reference_wrapper)
        .property("jumpForce", &cPlayerAttribute::jumpForce)(policy::prop::as_reference_wrapper)
        .property("flyForce", &cPlayerAttribute::flyForce)(policy::prop::as_reference_wrapper)
        .property("normalGravityScale", &cPlayerAttribute::normalGravityScale)(policy::prop::as_reference_wrapper)
        .property("jumpMaxHeight", &cPlayerAttribute::jumpMaxHeight)(policy::prop::as_reference_wrapper)
        .property("flyGravityScale", &cPlayerAttribute::flyGravityScale)(policy::prop::as_reference_wrapper)
        .property("jumpTimeCounter", &cPlayerAttribute::jumpTimeCounter)(policy::prop::as_reference_wrapper)
        .property("currentState", &cPlayerAttribute::currentState)
        .property("currentDirection", &cPlayerAttribute::currentDirection)
        .property("isLimitVelocity", &cPlayerAttribute::isLimitVelocity)(policy::prop::as_reference_wrapper)
        .property("canMove", &cPlayerAttribute::canMove)(policy::prop::as_reference_wrapper)
        .property("canJump", &cPlayerAttribute::canJump)(policy::prop::as_reference_wrapper)
        .property("maxVelocity", &cPlayerAttribute::maxVelocity)(policy::prop::as_reference_wrapper)
        .property("stunTimeCounter", &cPlayerAttribute::stunTimeCounter)(policy::prop::as_reference_wrapper)
        .property("prevAnim", &cPlayerAttribute::prevAnim)
        .property("prevSprite", &cPlayerAttribute::prevSprite)
        .property("flyBurstForce", &cPlayerAttribute::flyBurstForce)(policy::prop::as_reference_wrapper)
        .property("walkingAudio", &cPlayerAttribute::walkingAudio)
        .property("jumpingAudio", &cPlayerAttribute::jumpingAudio)
        .property("landedAudio", &cPlayerAttribute::landedAudio)
        .method("SetmaxVelocity", &cPlayerAttribute::SetmaxVelocity);

    registration::enumeration<GameInput::InputKeycode>("InputKeycode")(
        value("KeyCode_A", GameInput::KeyCode_A), value("KeyCode_D", GameInput::KeyCode_D),
        value("KeyCode_W", GameInput::KeyCode_W), value("KeyCode_S", GameInput::KeyCode_S),
        value("KeyCode_E", GameInput::KeyCode_E));
    registration::class_<cPlayerInput>("PlayerInput Component")
        .property("a", &cPlayerInput::a)(policy::prop::as_reference_wrapper);

    registration::enumeration<CollectibleTypes>("CollectibleTypes")(value("AirOrbs", AirOrbs),
                                                                    value("Flower", Flower));
    registration::enumeration<CollectionMode>("CollectionMode")(
        value("RETRIEVE_ITEM", RETRIEVE_ITEM), value("REMOVE_ITEMS", REMOVE_ITEMS), value("RESET_ITEM", RESET_ITEM));
    registration::class_<cCollectibleItem>("Collectible Item Component")
        .property("Sprite", &cCollectibleItem::Sprite)
        .property("itemType", &cCollectibleItem::itemType)
        .property("TextureName", &cCollectibleItem::TextureName)
        .property("ItemInvPosition", &cCollectibleItem::ItemInvPosition)(policy::prop::as_reference_wrapper)
        .property("ItemInvScale", &cCollectibleItem::ItemInvScale)(policy::prop::as_reference_wrapper)
        .property("oneTime", &cCollectibleItem::oneTime)(policy::prop::as_reference_wrapper)
        .property("collectionMode", &cCollectibleItem::collectionMode)
        .method("GetTextureUV", &cCollectibleItem::GetTextureUV)
        .method("GetTextureID", &cCollectibleItem::GetTextureID)
        .method("SetTexture", &cCollectibleItem::SetTexture)
        .method("SetItemInvPosition", &cCollectibleItem::SetItemInvPosition)
        .method("SetItemInvScale", &cCollectibleItem::SetItemInvScale);

    registration::class_<cPlayerInventory>("Player Inventory Component")
        .property("Inventory Count", &cPlayerInventory::InventoryCount)(policy::prop::as_reference_wrapper);
}
