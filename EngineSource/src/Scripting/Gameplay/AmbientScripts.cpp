/*
 * Runs drops that fall through an area and splash near its bottom, keeps one entity at an offset
 * from another, and sets animator parameters from number keys. A drop is a prefab instance dressed
 * by published events and given a dynamic body; physics moves it while Update watches its height.
 * The set fallingDrops carries ids from SpawnDrop to Update, and landedDrops holds those to
 * destroy within the same frame. The Start methods cache component pointers, and the Update
 * methods return early when one they need is null.
 */
#include "Scripting/AmbientScripts.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/GameplayEvents.h"
#include "Architecture/ECS/World.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Math/MathLib.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/InputManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    constexpr const char* DROP_PREFAB = "Prefab_VFX.prefab";
    constexpr float GRAVITY = 9.8f;
    // Height above the area's bottom edge at which a drop counts as landed, and at which its
    // splash is placed.
    constexpr float LANDING_MARGIN = 1.0f;
    constexpr std::int32_t FALLING_DROP_LOOK = 4;
    constexpr std::int32_t SPLASH_LOOK = 3;
    constexpr float STANDING = 1.1920929e-7f;

    Entity InstantiateDrop()
    {
        PrefabResourceManager* prefabs = PrefabResourceManager::Get();
        // Entity 0 stands for no instance; both callers test for it and give up before publishing
        // anything.
        return prefabs != nullptr ? prefabs->Instantiate(DROP_PREFAB) : 0;
    }
}

void Ambience_WaterDropletsScript::Start()
{
    _transform = Core::Get().GetComponent<cTransform>(entityID);
    if (_transform == nullptr)
        return;
    const MathLib::Vector3D p = _transform->GetGlobalPosition();
    const MathLib::Vector3D s = _transform->GetGlobalScale();
    // The position is the centre of the area, so the edges lie half the scale away: y 10 with
    // scale 4 gives a top of 12 and a bottom of 8.
    topY = p.y + s.y / 2.0f;
    bottomY = p.y - s.y / 2.0f;
    centreX = p.x;
    areaWidth = s.x;
    // A top edge below the ground line falls from no height at all.
    minInterval = std::sqrt(2.0f * std::max(topY, 0.0f) / GRAVITY) + 1.0f;
    // The shortest wait is the free-fall time from topY to height 0, the square root of 2h/g, plus
    // one second. A top at 19.6 falls for 2 seconds, so waits are drawn from 3 to 4 seconds.
    maxInterval = minInterval + 1.0f;
    spawnCountdown = RandomFloat(minInterval, maxInterval);
}

void Ambience_WaterDropletsScript::SpawnDrop()
{
    // Spread over the full width of the area: centre 10 and width 6 give an x from 7 to 13.
    const float x = centreX + RandomFloat(-0.5f * areaWidth, 0.5f * areaWidth);
    const Entity drop = InstantiateDrop();
    if (drop == 0)
        return;
    Core& core = Core::Get();
    // A prefab that brings its own body keeps it, made to fall.
    if (cRigidBody* body = core.GetComponent<cRigidBody>(drop))
        body->SetBodyType(static_cast<int>(BodyType::Dynamic));
    else
    {
        auto fresh = std::make_unique<cRigidBody>();
        // The type is set before the body is handed over, so the core receives it already dynamic.
        fresh->SetBodyType(static_cast<int>(BodyType::Dynamic));
        core.AddComponent<cRigidBody>(drop, std::move(fresh));
    }
    if (core.GetComponent<cCollider>(drop) == nullptr)
        core.AddComponent<cCollider>(drop, std::make_unique<cCollider>());

    // The drop starts as a square of side d and narrows as it falls: 0.45 shrinks towards 0.25
    // wide and 0.35 high over minInterval seconds.
    const float d = RandomFloat(0.4f, 0.5f);
    auto* init = new Events_Gameplay::OnInitVFX();
    init->posX = x;
    init->posY = topY;
    init->vfxType = FALLING_DROP_LOOK;
    core.Publish(init);
    auto* look = new Events_Gameplay::OnCustomiseVFX();
    look->rotationSpeed = 0.0f;
    look->targetScaleX = d - 0.2f;
    look->targetScaleY = d - 0.1f;
    look->targetColor = 1.0f;
    look->delayTime = 0.0f;
    look->duration = minInterval;
    look->layer = 0;
    look->initialScaleX = d;
    look->initialScaleY = d;
    core.Publish(look);
    fallingDrops.insert(drop);
}

// Reads the drop's transform, so it has to run before that drop is destroyed. The height comes
// from the area and not from the drop, so a fast drop that overshot the landing line still
// splashes on it.
void Ambience_WaterDropletsScript::Splash(const cTransform& drop)
{
    const Entity splash = InstantiateDrop();
    if (splash == 0)
        return;
    auto* init = new Events_Gameplay::OnInitVFX();
    init->posX = drop.GetGlobalPosition().x;
    init->posY = bottomY + LANDING_MARGIN;
    init->vfxType = SPLASH_LOOK;
    Core::Get().Publish(init);
    if (cTransform* t = Core::Get().GetComponent<cTransform>(splash))
        t->SetGlobalScale(drop.GetGlobalScale());
}

void Ambience_WaterDropletsScript::Update()
{
    if (_transform == nullptr)
        return;
    spawnCountdown -= FrameTimer::GetDeltaTime();
    if (spawnCountdown <= 0.0f)
    {
        SpawnDrop();
        // A fresh draw replaces the countdown and any overshoot is dropped, so a long frame spawns
        // one drop and not several.
        spawnCountdown = RandomFloat(minInterval, maxInterval);
    }

    Core& core = Core::Get();
    // Ids are handed out again: a drop that ended on its own must not come to name a newcomer.
    if (World* world = core.GetCurrentWorld())
    {
        WorldEntityManager& entities = world->GetEntityManager();
        // erase returns the next element, so the loop moves on in either case without touching an
        // erased iterator.
        for (auto it = fallingDrops.begin(); it != fallingDrops.end();)
            it = entities.IsLiving(*it) ? std::next(it) : fallingDrops.erase(it);
    }
    for (const Entity drop : fallingDrops)
    {
        const cTransform* t = core.GetComponent<cTransform>(drop);
        if (t == nullptr || t->GetGlobalPosition().y > bottomY + LANDING_MARGIN)
            continue;
        // Noted here and erased in the next loop, because erasing from the set while this loop
        // walks it would invalidate the iterator in use.
        landedDrops.insert(drop);
        Splash(*t);
    }
    for (const Entity drop : landedDrops)
    {
        fallingDrops.erase(drop);
        core.DestroyEntity(drop, false);
    }
    landedDrops.clear();
}

void AttachedEntityScript::Start()
{
    Core& core = Core::Get();
    const cAttachAttribute* attach = core.GetComponent<cAttachAttribute>(entityID);
    if (attach == nullptr)
        return;
    const Entity other = attach->_attachedEntityID.handleID;
    // With ATTACHED_FROM this entity leads and the other follows; otherwise the roles are swapped.
    // They are settled here once, so a later change of _attachMode does not swap them, while
    // offset and direction are read again each frame.
    const bool fromHere = attach->_attachMode == ATTACHED_FROM;
    const Entity anchor = fromHere ? entityID : other;
    const Entity follower = fromHere ? other : entityID;
    _anchorTransform = core.GetComponent<cTransform>(anchor);
    _anchorBody = core.GetComponent<cRigidBody>(anchor);
    _followerTransform = core.GetComponent<cTransform>(follower);
}

void AttachedEntityScript::Update()
{
    cAttachAttribute* attach = Core::Get().GetComponent<cAttachAttribute>(entityID);
    if (attach == nullptr || _anchorTransform == nullptr || _followerTransform == nullptr)
        return;
    // A standing anchor keeps the last direction, so the follower stays on the side it was on.
    // Without a body the modifier keeps the value the component holds.
    if (_anchorBody != nullptr)
    {
        if (_anchorBody->Velocity.x > STANDING)
            attach->_directionModifier = 1.0f;
        else if (_anchorBody->Velocity.x < -STANDING)
            attach->_directionModifier = -1.0f;
    }
    const MathLib::Vector3D& o = attach->_offset;
    // Only x is mirrored: an offset of (2, 1, 0) becomes (-2, 1, 0) while the anchor moves left,
    // provided _isRelativeDirection is set.
    lastOffset = MathLib::Vector3D(attach->_isRelativeDirection ? attach->_directionModifier * o.x : o.x, o.y, o.z);
    _followerTransform->SetGlobalPosition(_anchorTransform->GetGlobalPosition() + lastOffset, true);
    _followerTransform->SetGlobalRotation(_anchorTransform->GetGlobalRotation());
}

void TestingAnimatorGraph::Start()
{
    _mechanim = Core::Get().GetComponent<cMechanim>(entityID);
}

// The key tests are independent, so keys pressed in the same frame each set their own parameter.
void TestingAnimatorGraph::Update()
{
    const InputManager* input = InputManager::Get();
    if (_mechanim == nullptr || input == nullptr)
        return;
    if (input->IsKeyPressed('1'))
        _mechanim->SetTrigger("Trigger", 1);
    if (input->IsKeyPressed('2'))
        _mechanim->SetBool("Bool", true);
    if (input->IsKeyPressed('3'))
        _mechanim->SetInt("MyInteger", 59);
}
