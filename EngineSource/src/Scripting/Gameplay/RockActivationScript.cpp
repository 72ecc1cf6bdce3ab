// The heap of rocks: spawned one a frame above the entity, later drawn back and hidden.

#include "Scripting/TriggerScripts.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Math/MathLib.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
    constexpr const char* SOURCE = "RockActivationScript";
    constexpr const char* ROCK_FOLDER = "Sprites/Environment/Rocks";
    constexpr const char* ROCK_PREFAB = "TestObject";
    constexpr float FULL_TURN = 6.28f;
    constexpr float ARRIVED = 1.0f;

    // The order of the heap's life. activationState lives in the component as a plain integer, so
    // these values must match what is stored there.
    enum : std::int32_t
    {
        IDLE = 0,
        SPAWNING = 1,
        WAITING = 2,
        DRAWING_BACK = 3,
        DONE = 4,
    };
}

void RockActivationScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _transform = core.GetComponent<cTransform>(entityID);
    _rocks = core.GetComponent<cRockActivation>(entityID);
    // A missing component clears _rocks, and that one pointer is what Update tests. _switch and
    // _transform are therefore used later without checks of their own.
    if (!GameplayScripts::RequireAll(SOURCE, entityID,
                                     {{_switch, "cTriggerSwitch"}, {_transform, "cTransform"}, {_rocks, "cRockActivation"}}))
    {
        _rocks = nullptr;
        return;
    }
    _textures.clear();
    const ResourceFileinfoManager* files = ResourceFileinfoManager::Get();
    const std::filesystem::path folder =
        std::filesystem::path(files != nullptr ? files->GetRootPath() : std::string()) / ROCK_FOLDER;
    // The error_code overloads make a missing or unreadable folder end the loop instead of
    // throwing, which leaves the list empty and leads to the diagnostic below.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            _textures.push_back(it->path().filename().string());
    // Sorted, so a seeded run picks the same textures on every platform.
    std::sort(_textures.begin(), _textures.end());
    if (_textures.empty())
        Debug::Diagnostic(SOURCE, "no rock textures in \"" + folder.string() +
                                      "\"; the rocks keep the prefab's texture.");
}

void RockActivationScript::Update()
{
    if (_rocks == nullptr)
        return;
    cRockActivation& r = *_rocks;
    // Only IDLE and SPAWNING may enter SPAWNING here, so a switch that stays ON cannot restart a
    // heap that is already waiting, being drawn back or done.
    if (_switch->currentState == ON && r.rockColliderMode == RockColliderMode::ActivateRocks &&
        (r.activationState == IDLE || r.activationState == SPAWNING))
        r.activationState = SPAWNING;
    const float dt = FrameTimer::GetDeltaTime();
    switch (r.activationState)
    {
    case SPAWNING:
        // One rock a frame spreads the cost of instantiating. The state remains SPAWNING after the
        // last rock, and this count then makes the frame do nothing.
        if (_spawned < r.NumOfRocks)
            SpawnRock();
        break;
    case WAITING:
        r.timeCounter += dt;
        if (r.timeCounter >= r.delayTime)
        {
            // timeCounter is shared with DrawBack, so it has to return to zero here. Otherwise the
            // draw would begin with the waiting time already counted as progress.
            r.activationState = DRAWING_BACK;
            r.timeCounter = 0.0f;
        }
        break;
    case DRAWING_BACK:
        DrawBack(dt);
        break;
    default:
        break;
    }
}

void RockActivationScript::SpawnRock()
{
    Core& core = Core::Get();
    cRockActivation& r = *_rocks;
    PrefabResourceManager* prefabs = PrefabResourceManager::Get();
    const Entity rock = prefabs != nullptr ? prefabs->Instantiate(ROCK_PREFAB) : 0;
    // Counted even without a prefab, so a missing one is reported once, not every frame.
    ++_spawned;
    if (rock == 0)
        return;
    cTransform* transform = core.GetComponent<cTransform>(rock);
    cCollider* collider = core.GetComponent<cCollider>(rock);
    cRigidBody* body = core.GetComponent<cRigidBody>(rock);
    cSprite* sprite = core.GetComponent<cSprite>(rock);
    cEntityInfo* info = core.GetComponent<cEntityInfo>(rock);
    // A rock lacking a component stays in the scene as the prefab made it, but is not entered in
    // rockTargets, so DrawBack does not handle it.
    if (!GameplayScripts::RequireAll(SOURCE, rock,
                                     {{transform, "cTransform"},
                                      {collider, "cCollider"},
                                      {body, "cRigidBody"},
                                      {sprite, "cSprite"},
                                      {info, "cEntityInfo"}}))
        return;
    info->entityID = static_cast<std::int32_t>(rock);
    body->isCullable = false;
    if (!_textures.empty())
    {
        // With five names last is 4. A draw of 0.6 gives 2.4 and so index 2, while a draw of
        // exactly 1.0 would give 4 and is brought down to 3. A single name gives index 0.
        const std::size_t last = _textures.size() - 1;
        // With two names or more the last is never drawn.
        const std::size_t index = std::min(static_cast<std::size_t>(RandomFloat(0.0f, 1.0f) * static_cast<float>(last)),
                                           last > 0 ? last - 1 : 0);
        sprite->SetTexture(_textures[index].c_str());
    }
    sprite->SetMinUV(MathLib::Vector2D(0.0f, 0.0f));
    sprite->SetMaxUV(MathLib::Vector2D(1.0f, 1.0f));
    const MathLib::Vector3D scale = transform->GetGlobalScale();
    const float size = RandomFloat(r.minSizeMultiplier.x * scale.x, r.maxSizeMultiplier.x * scale.y);
    const float turn = RandomFloat(0.0f, FULL_TURN);
    // The offset spreads rocks to both sides but only upwards. With an offset of 2 and the entity
    // at (10, 5), x falls between 8 and 12 and y between 5 and 7.
    const float w = r.positionOffset.x;
    const MathLib::Vector3D origin = _transform->GetGlobalPosition();
    const MathLib::Vector3D at(RandomFloat(origin.x - w, origin.x + w), RandomFloat(origin.y, origin.y + w), 1.0f);
    transform->SetGlobalPosition(at, true);
    transform->SetGlobalRotation(turn);
    transform->SetGlobalScale(MathLib::Vector3D(size, size, 0.0f));
    // The box is scaled by the same random size as the sprite, so that it keeps fitting the rock.
    // An extent of 0.5 at size 2 becomes 1.
    collider->SetMinExtent(collider->AABB.MinExtent * size);
    collider->SetMaxExtent(collider->AABB.MaxExtent * size);
    // The spawn point is stored as the place the rock returns to, whatever the physics does with
    // it in between.
    r.rockTargets.emplace(rock, at);
}

void RockActivationScript::DrawBack(float dt)
{
    Core& core = Core::Get();
    cRockActivation& r = *_rocks;
    r.timeCounter += dt;
    // Progress through the draw, for example 1.5 of 3 seconds gives 0.5. A duration of zero or
    // less counts as complete, which avoids the division and puts the rocks on their targets in
    // one step.
    const float t = r.totalTimeLerp > 0.0f ? std::clamp(r.timeCounter / r.totalTimeLerp, 0.0f, 1.0f) : 1.0f;
    std::size_t hidden = 0;
    for (const auto& [rock, target] : r.rockTargets)
    {
        cTransform* transform = core.GetComponent<cTransform>(rock);
        cSprite* sprite = core.GetComponent<cSprite>(rock);
        if (transform == nullptr || sprite == nullptr)
        {
            ++hidden; // a rock gone from the scene counts as arrived
            continue;
        }
        // The blend starts from where the rock is now, not from where it lay at first, so the
        // steps compound. A t of 0.1 followed by 0.2 leaves 0.9 * 0.8 = 0.72 of the distance, and
        // t = 1 lands on the target.
        transform->SetGlobalPosition(MathLib::Vector3DLerp(transform->localPosition, target, t), true);
        // Without this, gravity would keep pulling the rock down between two steps.
        if (cRigidBody* body = core.GetComponent<cRigidBody>(rock))
            body->SetGravityScale(0.0f);
        if (cCollider* collider = core.GetComponent<cCollider>(rock))
        {
            // The tiny box keeps the rocks from blocking one another while they converge.
            collider->SetMinExtent(MathLib::Vector3D(-0.1f, -0.1f, 1.0f));
            collider->SetMaxExtent(MathLib::Vector3D(0.1f, 0.1f, 1.0f));
        }
        if (MathLib::Vector3DDistance(transform->localPosition, target) < ARRIVED)
            sprite->visible = false;
        if (!sprite->visible)
            ++hidden;
    }
    // Rocks hidden in earlier frames are counted again each time, so the sum can reach the full
    // size. An empty map gives 0 == 0 and finishes in the first frame.
    if (hidden == r.rockTargets.size())
        r.activationState = DONE;
}
