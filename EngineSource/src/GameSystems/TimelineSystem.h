#pragma once
// Plays the timelines of every entity with a cTimeline: resolves each listed record to the
// value it drives (the bound target), advances the component's clock by the frame time and
// applies the keys: interpolated into int, unsigned and float fields, set into bool fields or
// passed to functions when a key's time is passed, and changing the entity's clip and sprite
// for the two sprite types. Skipped while the world is paused.
//
// Bad records (not loaded, a target that does not resolve to a field of the timeline's type,
// keys whose values do not match it, key times that do not ascend) get one line each time the
// component is bound, and play nothing where they cannot.

#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/System.h"

#include <cstdint>
#include <string>

class World;
class cTimeline;
struct TimelineData;
struct TimelineTarget;

class TimelineSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // Binds every component of the system that is not bound; true.
    bool OnTimelineRebind(std::int32_t subscriberId, Events_Engine::OnTimelineRebind* event);

private:
    void Bind(Entity entity, cTimeline& timeline);
    TimelineTarget Resolve(Entity entity, const TimelineData& record, const std::string& fileName);
    // One line naming the entity and the timeline file.
    void Report(Entity entity, const std::string& fileName, const std::string& message) const;
    void Play(Entity entity, cTimeline& timeline, float dt);
    void ApplyKeys(Entity entity, const TimelineData& record, const TimelineTarget& target, float now, float dt);
    // Asks the world's bus for a rebind of the component (and every other unbound one).
    void RequestRebind(cTimeline& timeline);

    World* _world = nullptr;
};
