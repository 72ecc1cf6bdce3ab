#pragma once
// The player character's components: movement attributes, key bindings, inventory and the
// collectible items it picks up.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"
#include "WinFramework/InputManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Texture;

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

// Registered as "LEFT" and "RIGHT".
enum PlayerThrowDirection : std::int32_t
{
    LEFT_DIRECTION = 0,
    RIGHT_DIRECTION = 1,
};

class cPlayerAttribute : public Component
{
public:
    void SetmaxVelocity(MathLib::Vector3D v) { maxVelocity = v; }

    // The movement-state stack always keeps IDLING at its bottom, so no sequence of pushes,
    // replacements and pops can leave it empty. Each returns the new top.
    // Start: the stack becomes IDLING with currentState on top (once when the movement starts).
    PlayerMovementState StartMovementStates();
    PlayerMovementState PushMovementState(PlayerMovementState state);
    // Pop, then push; replacing the bottom IDLING keeps an IDLING beneath the new state.
    PlayerMovementState ReplaceMovementState(PlayerMovementState state);
    // Pops the top; popping the last state leaves IDLING.
    PlayerMovementState PopMovementState();
    PlayerMovementState TopMovementState() const;

    float moveForce = 2.0f;
    float jumpTime = 0.35f;   // seconds
    float jumpForce = 250.0f;
    float flyForce = 5.0f;
    float jumpMaxHeight = 1.0f; // world units
    float normalGravityScale = 1.0f;
    float flyGravityScale = 0.5f;
    float flyBurstForce = 10.0f;
    MathLib::Vector3D maxVelocity{10.0f, 10.0f, 0.0f};
    float jumpTimeCounter = 0.0f; // seconds
    float stunTimeCounter = 0.0f; // seconds
    bool isLimitVelocity = true;
    bool canMove = true;
    bool canJump = true;
    bool canControl = true;
    PlayerMovementState currentState = WALKING;
    PlayerMovementState prevState = IDLING;
    PlayerThrowDirection currentDirection = LEFT_DIRECTION;
    std::vector<PlayerMovementState> movementStateStack; // last element is the top
    bool isLeftBlocked = false;
    bool isRightBlocked = false;
    bool isUpBlocked = false;
    bool isDownBlocked = false;
    std::string prevAnim;
    std::string prevSprite;
    bool prevAnimLoop = false;

    // Shared by every player attribute; replaced by any read that carries them.
    static inline std::string walkingAudio = "Gravel2.audio";
    static inline std::string jumpingAudio = "Jump_SFX.audio";
    static inline std::string landedAudio = "LandedSFX.audio";
};

class cPlayerInput : public Component
{
public:
    float a = 0.0f; // reflected only
    // Virtual-key codes of the keyboard keys.
    GameInput::InputKeycode KEY_LEFT = GameInput::InputKeycode(37);
    GameInput::InputKeycode KEY_RIGHT = GameInput::InputKeycode(39);
    GameInput::InputKeycode KEY_UP = GameInput::InputKeycode(32);
    GameInput::InputKeycode KEY_DOWN = GameInput::InputKeycode(40);
    GameInput::InputKeycode KEY_USE = GameInput::InputKeycode(88);
    // Controller slots of the input state table.
    GameInput::InputKeycode KEY_LEFT2 = GameInput::InputKeycode(19);
    GameInput::InputKeycode KEY_RIGHT2 = GameInput::InputKeycode(18);
    GameInput::InputKeycode KEY_UP2 = GameInput::InputKeycode(20);
    GameInput::InputKeycode KEY_USE2 = GameInput::InputKeycode(11);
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
    void GetTextureUV(MathLib::Vector2D& min, MathLib::Vector2D& max) const;
    std::uint32_t GetTextureID() const { return 0; }
    void SetTexture(const std::string& name) { TextureName = name; }
    void SetItemInvPosition(MathLib::Vector3D v) { ItemInvPosition = v; }
    void SetItemInvScale(MathLib::Vector3D v) { ItemInvScale = v; }

    Texture* Sprite = nullptr; // owned by the texture manager
    CollectibleTypes itemType = Flower;
    bool oneTime = true;
    std::string TextureName;
    MathLib::Vector3D ItemInvPosition{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D ItemInvScale{0.0f, 0.0f, 0.0f};
    CollectionMode collectionMode = RETRIEVE_ITEM;
    std::int32_t collectState = 0; // 0 in the world, 1 picked up this frame, 2 flying back, 3 held
    float returnTimer = 0.0f;      // seconds of the current return flight
};

// The items a player holds. Items are kept by entity id and looked up through the ECS when
// used, so an item whose entity or component is gone is dropped instead of followed.
class cPlayerInventory : public Component
{
public:
    // Records a pick-up; returns entity (0: nothing recorded).
    Entity AddItem(cCollectibleItem* item, Entity entity);
    // Held items whose itemType equals type.
    std::uint32_t CountItemsOfType(std::int32_t type);
    void RemoveItem(cCollectibleItem* item, Entity entity, bool removeAll);
    void RemoveItemsOfType(cCollectibleItem* item);
    static void RestoreItems(cPlayerInventory* inventory, cCollectibleItem* item, Entity entity);

    // The held item of entity, or null (and the entry dropped) when it no longer exists.
    cCollectibleItem* HeldItem(Entity entity);

    std::set<Entity> collectedItems;  // entities of the held items, ascending
    std::set<Entity> restorableItems; // picked up while not one-time; never removed
    std::int32_t InventoryCount = 0;

};

// One frame of an item's pick-up and return flight (frame time of the frame timer).
// start: the collecting entity's global position this frame.
void UpdateCollectibleItem(MathLib::Vector3D start, Entity entity, cCollectibleItem* item, cPlayerInventory* inventory);

DECLARE_COMPONENT(cPlayerAttribute);
DECLARE_COMPONENT(cPlayerInput);
DECLARE_COMPONENT(cCollectibleItem);
DECLARE_COMPONENT(cPlayerInventory);
