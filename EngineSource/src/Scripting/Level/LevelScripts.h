#pragma once
// The level scripts of the village, the episode, the cave column and the ending.
// Registered by name and bound by the operations each class overrides.

#include "Architecture/ECS/ECSTypes.h"
#include "Scripting/KVR_Behaviour.h"

class cEpisodeLevelDirector;
class cTriggerSwitch;

// The player's throw, movement, jump and control flags on (off); absent components are skipped.
void EnablePlayerControls(Entity player);
void DisablePlayerControls(Entity player);

class VillageLevelScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override;
};

class EpisodeLevelScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}

    bool _isSetUp = true; // level set-up complete; Update does nothing while false
    float _debugKeyCooldown = 1.0f; // seconds, of the Ctrl+M developer key
};

// The cave level's opening: the player waits while a baby and a critter are let go by their
// triggers and a lift reaches its end; then the level music plays on.
class CaveColumnLevelScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    bool _isSetUp = true; // every named entity found; Update does nothing while false

private:
    cEpisodeLevelDirector* _director = nullptr;
    cTriggerSwitch* _babyTrigger = nullptr;
    cTriggerSwitch* _critterTrigger = nullptr;
};

// Holds the ending level's animated entity in its fixed state.
class EndingLevelScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
};

namespace LevelScripts
{
    // Ctrl held and the letter pressed in this frame.
    bool DeveloperKey(std::uint8_t letter);
    // Every sound of the current world stopped, then the change to scene asked for.
    void SilenceAndChangeScene(const char* scene);
}
