#pragma once
// Rooms, attachments, ambience, effect instances and the animator test.
// Registered by name and bound by the operations each class overrides.

#include "Math/Vector3D.h"
#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/VFXInstanceScript.h"

#include <set>

class cMechanim;
class cRigidBody;
class cTransform;

class RoomScript : public KVR_Behaviour
{
};

// Keeps a follower at an offset from its anchor (the entity's cAttachAttribute says which is
// which); with a relative direction the offset's x turns with the anchor's walking direction.
class AttachedEntityScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    MathLib::Vector3D lastOffset{0.0f, 0.0f, 0.0f};

private:
    cTransform* _anchorTransform = nullptr;
    cRigidBody* _anchorBody = nullptr;
    cTransform* _followerTransform = nullptr;
};

// Water drops fall at random from the top edge of the entity's area and splash at its bottom.
class Ambience_WaterDropletsScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    float topY = 0.0f;
    float bottomY = 0.0f;
    float centreX = 0.0f;
    float areaWidth = 0.0f;
    float minInterval = 0.0f;    // seconds
    float maxInterval = 0.0f;    // seconds
    float spawnCountdown = 0.0f; // seconds
    std::set<Entity> fallingDrops;
    std::set<Entity> landedDrops;

private:
    void SpawnDrop();
    void Splash(const cTransform& drop);

    cTransform* _transform = nullptr;
};

// Keys 1, 2 and 3 set the test parameters "Trigger", "Bool" and "MyInteger" of the graph.
class TestingAnimatorGraph : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cMechanim* _mechanim = nullptr;
};
