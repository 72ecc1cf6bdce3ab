#pragma once
// The player character's components: movement attributes, key bindings, inventory and the
// collectible items it picks up.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Core/cTransform.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum PlayerMovementState : std::int32_t
{
    FREEMOVING = 0,
    WALKING = 1,
    IDLING = 2,
    JUMPING = 3,
    FLYING = 4,
    FALLSTANDUP = 5,
    PANIC = 6,
    TALKING = 7,
    FINISHEDTALKING = 8,
};

enum PlayerDirection : std::int32_t
{
    LEFT_DIRECTION = 0,
    RIGHT_DIRECTION = 1,
};

class cPlayerAttribute : public Component
{
public:
    float moveForce = 2.0f;
    float jumpTime = 0.35f;
    float jumpForce = 250.0f;
    float flyForce = 5.0f;
    float jumpMaxHeight = 1.0f;
    float normalGravityScale = 1.0f;
    float flyGravityScale = 0.5f;
    float flyBurstForce = 10.0f;
    float unsavedFactor1 = 1.0f;
    float unsavedFactor2 = 1.0f;
    float unsavedFactor3 = 1.0f;
    float unsavedFactor4 = 20.0f;
    MathLib::Vector3D maxVelocity{10.0f, 10.0f, 0.0f};
    float jumpTimeCounter = 0.0f;
    float stunTimeCounter = 0.0f;
    bool isLimitVelocity = true;
    bool canMove = true;
    bool canJump = true;
    bool isBlockedLeft = false;
    bool isBlockedRight = false;
    bool isBlockedAbove = true;
    bool isBlockedBelow = true;
    bool controlsEnabled = true;
    PlayerMovementState currentState = WALKING;
    PlayerMovementState prevState = IDLING;
    PlayerDirection currentDirection = LEFT_DIRECTION;
    std::vector<std::int32_t> stateStack;
    std::string prevAnim;
    std::string prevSprite;
    bool prevAnimLoop = false;
};

class cPlayerInput : public Component
{
public:
    // Windows virtual-key codes.
    std::uint8_t KEY_LEFT = 37;
    std::uint8_t KEY_RIGHT = 39;
    std::uint8_t KEY_UP = 32;
    std::uint8_t KEY_DOWN = 40;
    std::uint8_t KEY_USE = 88;
    // Controller slots of the input state table.
    std::uint8_t KEY_LEFT2 = 19;
    std::uint8_t KEY_RIGHT2 = 18;
    std::uint8_t KEY_UP2 = 20;
    std::uint8_t KEY_USE2 = 11;
};

enum CollectibleTypes : std::int32_t
{
    Flower = 0,
    AirOrbs = 1,
};

enum CollectionMode : std::int32_t
{
    RETRIEVE_ITEM = 0,
    REMOVE_ITEMS = 1,
    RESET_ITEM = 2,
};

class cCollectibleItem : public Component
{
public:
    CollectibleTypes itemType = Flower;
    bool oneTime = true;
    std::string TextureName;
    MathLib::Vector3D ItemInvPosition;
    MathLib::Vector3D ItemInvScale;
    CollectionMode collectionMode = RETRIEVE_ITEM;
    std::int32_t itemState = 0; // 0 in place, 1 just picked up, 2 returning, 3 held
    float returnTimer = 0.0f;   // seconds
};

class cPlayerInventory : public Component
{
public:
    std::map<Entity, cCollectibleItem> collectedItems;
    std::map<Entity, cTransform> itemTransforms; // items that are not one-time
    std::map<Entity, std::int32_t> removedItems; // entity -> item type
    std::uint32_t InventoryCount = 0;
};

DECLARE_COMPONENT(cPlayerAttribute);
DECLARE_COMPONENT(cPlayerInput);
DECLARE_COMPONENT(cCollectibleItem);
DECLARE_COMPONENT(cPlayerInventory);
