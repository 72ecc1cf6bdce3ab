#pragma once
// Adds a component to an entity of a gameplay scene and returns the one the world stores, and
// the few set-ups several gameplay tests share.

#include "Support/GameplayScene.h"

#include <memory>
#include <string>

namespace TestSupport
{
    template <typename T>
    T& Add(GameplayScene& scene, Entity e, std::unique_ptr<T> component = std::make_unique<T>())
    {
        scene.world().AddComponent<T>(e, std::move(component));
        return *scene.Get<T>(e);
    }

    // A switch that a contact with the entity named toucher turns on and the contact's end
    // turns off, without cooldown.
    inline std::unique_ptr<cTriggerSwitch> ContactSwitch(const std::string& toucher = "Key")
    {
        auto s = std::make_unique<cTriggerSwitch>();
        s->triggerType = BY_ENTITY_NAME;
        s->entityName = toucher;
        s->toggleBackMode = ON_EXIT;
        s->_cooldownTime = 0.0f;
        s->cooldownTimeCounter = 0.0f;
        return s;
    }

    // A trigger whose switch names player, with PlayerAnimTrigger playing the fixtures' one-shot
    // panic clip and sheet on it.
    inline Entity PanicAnimTrigger(GameplayScene& scene, Entity player)
    {
        const Entity trigger = scene.ColliderEntity("PanicZone");
        Add<cTriggerSwitch>(scene, trigger).entityID.handleID = player;
        cAnimationAttribute& attribute = Add<cAnimationAttribute>(scene, trigger);
        attribute.animationClip = "SS_Zuz_Panic.anim";
        attribute.spriteName = "SS_Zuz_Panic.sprite";
        attribute.looping = false;
        scene.AddScripts(trigger, {"PlayerAnimTrigger"});
        return trigger;
    }
}
