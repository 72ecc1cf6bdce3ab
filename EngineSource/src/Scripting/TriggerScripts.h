#pragma once
// Contact, interaction and effect triggers, collectables and puzzles.
// Registered by name and bound by the operations each class overrides; a class whose bodies are
// still empty is a script not built yet.

#include "GameComponents/Graphics/cGlobalLight.h"
#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/TriggerEffectScripts.h"
#include "Scripting/Gameplay/TriggerSwitchScripts.h"
#include "Scripting/Gameplay/PlayerZoneScripts.h"

#include <cstdint>
#include <string>
#include <vector>

class cCollectibleItem;
class cCollider;
class cFadeEffect;
class cSprite;
class cRockActivation;
class cTriggerSwitch;
class cPlayerInventory;
class cTransform;

// Spawns a heap of rocks, one a frame, when its switch turns on; once something sets the
// state to waiting, draws them back to their spawn points and hides them there.
class RockActivationScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    void SpawnRock();
    void DrawBack(float dt);

    cTriggerSwitch* _switch = nullptr;
    cTransform* _transform = nullptr;
    cRockActivation* _rocks = nullptr;
    std::vector<std::string> _textures;
    std::uint64_t _spawned = 0;
};

// An air orb or flower: picked up into the player's inventory, a hand-in point taking every
// item of its type, or an item sent back to where it lay.
class CollectablesItemScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    void PickUp();

    cTriggerSwitch* _switch = nullptr;
    cCollectibleItem* _item = nullptr;
    cSprite* _sprite = nullptr;
    cTransform* _transform = nullptr;
    cFadeEffect* _fade = nullptr;
    cPlayerInventory* _inventory = nullptr;
    cTransform* _playerTransform = nullptr;
};

// On the player: four air orbs gathered in one flight raise the stamina level; landing with
// fewer sends the held ones back.
class AirOrbsPuzzleScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    void Reward();

    cPlayerInventory* _inventory = nullptr;
    cTransform* _transform = nullptr;
    cCollider* _collider = nullptr;
};
