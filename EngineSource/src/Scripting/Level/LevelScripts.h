#pragma once
// The level scripts of the village, the episode, the cave column and the ending.
// Registered by name and bound by the operations each class overrides.

#include "Architecture/ECS/ECSTypes.h"
#include "Scripting/KVR_Behaviour.h"

#include <cstddef>
#include <cstdint>
#include <set>

class cAnimation;
class cCamera;
class cDialogue;
class cEpisodeLevelDirector;
class cRoom;
class cTriggerSwitch;

namespace Events_Engine
{
    struct OnEpisodeLevelStart;
}

// The player's throw, movement, jump and control flags on (off); absent components are skipped.
void EnablePlayerControls(Entity player);
void DisablePlayerControls(Entity player);

class VillageLevelScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override;
};

// Directs a level: counts its lit totems, plays its music, shows the closing text once every
// totem is lit and an end trigger touched, runs the ending cut-scene, and offers developer keys.
class EpisodeLevelScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    // Nothing publishes it; the level music starts again when something does.
    bool OnLevelStart(std::int32_t subscriber, Events_Engine::OnEpisodeLevelStart* event);

    bool _isSetUp = true; // every named entity found; Update does nothing while false
    float _debugKeyCooldown = 1.0f; // seconds between two Ctrl+M jumps
    float teleportCooldown = 0.0f;  // seconds
    float toBeContinuedDelay = 2.0f;    // seconds
    float toBeContinuedElapsed = 0.0f;  // seconds
    float toBeContinuedFadeTime = 4.0f; // seconds
    bool toBeContinuedActive = false;

private:
    void StatueCrack(float dt);
    void Conversation(float dt);
    void Earthbend(float dt);
    void AfterEarthbend(float dt);
    void AutoAdvance();
    void ClosingTextFade(float dt);
    void DeveloperKeys(float dt);
    void LevelUp();
    void ResetLevel();
    Entity Moth() const;
    void StartMusic();

    cEpisodeLevelDirector* _director = nullptr;
    std::size_t _totemCursor = 0; // position in the totem set of the next Ctrl+M jump
    cTriggerSwitch* _cutsceneTrigger = nullptr;
    cTriggerSwitch* _grandmothSwitch = nullptr;
    cDialogue* _grandmothDialogue = nullptr;
    cDialogue* _partnerDialogue = nullptr;
    cAnimation* _statueAnimation = nullptr;
    cRoom* _room = nullptr;
    cCamera* _camera = nullptr;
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
