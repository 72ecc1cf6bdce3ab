#include "GameSystems/TimelineSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Serialization/TimelineFiles.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <variant>

namespace
{
    const char* const SOURCE = "TimelineSystem";

    enum TimelineType : std::int32_t
    {
        TYPE_INT = 1,
        TYPE_UINT = 2,
        TYPE_FLOAT = 3,
        TYPE_BOOL = 4,
        TYPE_FUNCTION = 5,
        TYPE_TEXT = 6, // made by the editor; drives nothing
        TYPE_CLIP = 7,
        TYPE_SPRITE = 8,
    };
    // Characters of ".anim" and ".sprite" taken off a key's file name to give the texture.
    constexpr std::size_t CLIP_SUFFIX_LENGTH = 5;
    constexpr std::size_t SPRITE_SUFFIX_LENGTH = 7;

    using TimelineFunction = std::function<void(std::uint32_t)>;

    bool DrivesField(std::int32_t type) { return type >= TYPE_INT && type <= TYPE_FUNCTION; }

    const char* KindName(std::int32_t type)
    {
        static const char* const NAMES[] = {"", "int", "unsigned", "float", "bool", "function"};
        return DrivesField(type) ? NAMES[type] : "";
    }

    // The key value alternative a timeline of that type holds; 0 for types that play no keys.
    std::size_t KeyTag(std::int32_t type)
    {
        if (DrivesField(type))
            return static_cast<std::size_t>(type);
        return type == TYPE_CLIP || type == TYPE_SPRITE ? TIMELINE_VALUE_TEXT : TIMELINE_VALUE_EMPTY;
    }

    // Keys that the record holds in full (time and value).
    std::size_t KeyCount(const TimelineData& record)
    {
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(record.frameCount, std::min(record.frameTimings.size(), record.values.size())));
    }

    // Floored and held inside the integer type's range, which a plain conversion would leave
    // undefined.
    template <typename I>
    I FloorToRange(float value)
    {
        const float floored = std::floor(value);
        // 2^31 and 2^32 are exact floats; the largest integers are not.
        constexpr float ABOVE_MAX = static_cast<float>(std::numeric_limits<I>::max() / 2 + 1) * 2.0f;
        if (floored >= ABOVE_MAX)
            return std::numeric_limits<I>::max();
        if (floored <= static_cast<float>(std::numeric_limits<I>::min()))
            return std::numeric_limits<I>::min();
        return static_cast<I>(floored);
    }

    // The texture of a clip or sprite file name: the name without its suffix, or whole when it
    // is shorter than the suffix.
    std::string Stem(const std::string& name, std::size_t suffixLength)
    {
        return name.size() < suffixLength ? name : name.substr(0, name.size() - suffixLength);
    }
}

void TimelineSystem::Init()
{
    DeclareSystemSignature<TimelineSystem>({COMPONENT_TIMELINE});
    Core& core = Core::Get();
    _world = core.GetCurrentWorld();
    if (_world != nullptr)
        _world->GetEventHandlerMap().Subscribe<Events_Engine::OnTimelineRebind, TimelineSystem>(
            static_cast<std::int32_t>(core.GetCurrentWorldIndex()), this, &TimelineSystem::OnTimelineRebind);
}

bool TimelineSystem::OnTimelineRebind(std::int32_t, Events_Engine::OnTimelineRebind*)
{
    if (_world == nullptr)
        return true;
    auto* timelines = _world->GetComponentManager().GetTypedStorage<cTimeline>();
    if (timelines == nullptr)
        return true;
    entities.ForEach([&](Entity e) {
        if (cTimeline* timeline = timelines->GetTyped(e); timeline != nullptr && !timeline->binded)
            Bind(e, *timeline);
    });
    return true;
}

void TimelineSystem::Bind(Entity entity, cTimeline& timeline)
{
    timeline.boundTargets.clear();
    bool totalSet = false;
    // One target per listed name, so the lengths agree even when the lists do not.
    for (std::size_t a = 0; a < timeline.timelineNames.size(); ++a)
    {
        const std::string& name = timeline.timelineNames[a];
        const TimelineData* record = a < timeline.timelineRecords.size() ? timeline.timelineRecords[a] : nullptr;
        if (record == nullptr)
        {
            Report(entity, name, "no such timeline is loaded; it plays nothing.");
            timeline.boundTargets.push_back({});
            continue;
        }
        // All timelines of one component share the first one's length.
        if (!totalSet)
        {
            SetTotalTime(record->totalTime, &timeline);
            totalSet = true;
        }
        timeline.boundTargets.push_back(Resolve(entity, *record, name));
    }
    timeline.binded = true;
}

TimelineTarget TimelineSystem::Resolve(Entity entity, const TimelineData& record, const std::string& fileName)
{
    ComponentManager& components = _world->GetComponentManager();
    const std::int32_t type = record.timelineType;
    TimelineTarget bound;
    std::string problems;
    auto note = [&problems](const std::string& problem) { problems += (problems.empty() ? "" : "; ") + problem; };

    if (DrivesField(type))
    {
        const COMPONENTID source = static_cast<COMPONENTID>(record.componentSource);
        ComponentStorage_Generic* storage = components.GetStoragePointer(source);
        bound.owner = storage ? storage->GetData(entity) : nullptr;
        bound.kind = static_cast<std::uint8_t>(type);
        bound.target = components.GetComponentPropertyPointer(entity, source, record.variableName,
                                                              record.topLevelVariableName.c_str(), type);
        if (bound.target == nullptr)
        {
            const std::string typeName = source < MAX_COMPONENTS && !components._componentTypeNames[source].empty()
                                             ? components._componentTypeNames[source]
                                             : "component " + std::to_string(record.componentSource);
            const std::string field = record.topLevelVariableName.empty()
                                          ? record.variableName
                                          : record.topLevelVariableName + "\" \"" + record.variableName;
            note(bound.owner == nullptr ? "the entity has no " + typeName
                                        : typeName + " has no " + KindName(type) + " field \"" + field + "\"");
        }
    }
    else if (type != TYPE_CLIP && type != TYPE_SPRITE && type != TYPE_TEXT)
        note("timeline type " + std::to_string(type) + " drives nothing");

    const std::size_t tag = KeyTag(type);
    const std::size_t keys = KeyCount(record);
    if (keys < record.frameCount)
        note("only " + std::to_string(keys) + " of its " + std::to_string(record.frameCount) +
             " keys have a time and a value");
    for (std::size_t i = 0; tag != TIMELINE_VALUE_EMPTY && i < keys; ++i)
        if (record.values[i].index() != tag)
        {
            note("key " + std::to_string(i) + " holds a value of type " + std::to_string(record.values[i].index()) +
                 ", not " + std::to_string(tag) + "; such keys are skipped");
            break;
        }
    if (type == TYPE_INT || type == TYPE_UINT || type == TYPE_FLOAT)
        for (std::size_t i = 0; i + 1 < keys; ++i)
            if (!(record.frameTimings[i] < record.frameTimings[i + 1]))
            {
                note("key times do not ascend at key " + std::to_string(i + 1) + "; segments without length are skipped");
                break;
            }
    if (!problems.empty())
        Report(entity, fileName, problems + (bound.target == nullptr && DrivesField(type) ? "; it drives nothing." : "."));
    return bound;
}

void TimelineSystem::Report(Entity entity, const std::string& fileName, const std::string& message) const
{
    Debug::Diagnostic(SOURCE, "entity " + std::to_string(entity) + ", \"" + fileName + "\": " + message);
}

void TimelineSystem::RequestRebind(cTimeline& timeline)
{
    timeline.binded = false;
    _world->Publish(new Events_Engine::OnTimelineRebind());
}

void TimelineSystem::Update()
{
    if (paused || _world == nullptr)
        return;
    auto* timelines = _world->GetComponentManager().GetTypedStorage<cTimeline>();
    if (timelines == nullptr)
        return;
    const float dt = FrameTimer::GetDeltaTime();
    entities.ForEach([&](Entity e) {
        cTimeline* timeline = timelines->GetTyped(e);
        if (timeline == nullptr)
            return;
        // A list that no longer matches its targets is bound again, whoever marked it bound:
        // playing it would index past the targets. Publishing binds at once.
        if (!timeline->binded || timeline->boundTargets.size() != timeline->timelineNames.size())
            RequestRebind(*timeline);
        Play(e, *timeline, dt);
    });
}

void TimelineSystem::Play(Entity entity, cTimeline& timeline, float dt)
{
    if (!timeline.isPlaying)
        return;
    if (timeline.currentTime + dt > timeline.totalTime)
    {
        // Without looping the clock stops at the last value whose step did not pass the total
        // (so the total itself is reached only when the steps add up to it exactly), and no key
        // is applied until the clock, the total or the flag changes.
        if (!timeline.looping)
            return;
        timeline.currentTime -= timeline.totalTime;
    }
    timeline.currentTime += dt;
    const float now = timeline.currentTime;

    ComponentManager& components = _world->GetComponentManager();
    for (std::size_t a = 0; a < timeline.timelineRecords.size() && a < timeline.boundTargets.size(); ++a)
    {
        const TimelineData* record = timeline.timelineRecords[a];
        if (record == nullptr)
            continue;
        ComponentStorage_Generic* storage = components.GetStoragePointer(static_cast<COMPONENTID>(record->componentSource));
        Component* driven = storage ? storage->GetData(entity) : nullptr;
        if (driven == nullptr)
            continue;
        // A driven component removed and added again, or replaced by a copy, is another
        // object: the target is resolved in it again before anything is written.
        if (DrivesField(record->timelineType) && driven != timeline.boundTargets[a].owner)
        {
            RequestRebind(timeline);
            if (a >= timeline.boundTargets.size())
                break;
        }
        driven->isDirty = true;
        ApplyKeys(entity, *record, timeline.boundTargets[a], now, dt);
    }
}

void TimelineSystem::ApplyKeys(Entity entity, const TimelineData& record, const TimelineTarget& target, float now,
                               float dt)
{
    const std::size_t keys = KeyCount(record);
    const std::vector<float>& times = record.frameTimings;
    const std::vector<TimelineKeyValue>& values = record.values;
    const std::int32_t type = record.timelineType;

    if (type == TYPE_INT || type == TYPE_UINT || type == TYPE_FLOAT)
    {
        if (target.target == nullptr || target.kind != type)
            return;
        // Every key before the clock would write its segment in turn; the last one's write is
        // the one that stays, so it alone is made. Past the last key the last segment goes on.
        for (std::size_t i = keys < 2 ? 0 : keys - 1; i-- > 0;)
        {
            const float span = times[i + 1] - times[i];
            if (!(times[i] < now) || !(span > 0.0f))
                continue; // before this key, or a segment without length (no interpolation of its own)
            const TimelineKeyValue& from = values[i];
            const TimelineKeyValue& to = values[i + 1];
            if (from.index() != KeyTag(type) || to.index() != from.index())
                continue;
            const float f = (now - times[i]) / span;
            float value = 0.0f;
            if (type == TYPE_FLOAT)
                value = std::get<TIMELINE_VALUE_FLOAT>(from) + (std::get<TIMELINE_VALUE_FLOAT>(to) - std::get<TIMELINE_VALUE_FLOAT>(from)) * f;
            else if (type == TYPE_INT)
            {
                const float v0 = static_cast<float>(std::get<TIMELINE_VALUE_INT>(from));
                value = v0 + (static_cast<float>(std::get<TIMELINE_VALUE_INT>(to)) - v0) * f;
            }
            else
            {
                const std::uint32_t v0 = std::get<TIMELINE_VALUE_UINT>(from);
                const std::int64_t difference = static_cast<std::int64_t>(std::get<TIMELINE_VALUE_UINT>(to)) - v0;
                value = static_cast<float>(v0) + static_cast<float>(difference) * f;
            }
            if (std::isnan(value))
                return; // keys at the float limits: nothing sensible to write
            if (type == TYPE_FLOAT)
                *static_cast<float*>(target.target) = value;
            else if (type == TYPE_INT)
                *static_cast<std::int32_t*>(target.target) = FloorToRange<std::int32_t>(value);
            else
                *static_cast<std::uint32_t*>(target.target) = FloorToRange<std::uint32_t>(value);
            return;
        }
        return;
    }

    for (std::size_t i = 0; i < keys; ++i)
    {
        // Passed in this frame: the clock went past the key during this frame's step.
        if (!(times[i] < now && now - times[i] < dt))
            continue;
        const TimelineKeyValue& value = values[i];
        switch (type)
        {
        case TYPE_BOOL:
            if (target.target != nullptr && target.kind == TYPE_BOOL && value.index() == TIMELINE_VALUE_BOOL)
                *static_cast<bool*>(target.target) = std::get<TIMELINE_VALUE_BOOL>(value);
            break;
        case TYPE_FUNCTION:
            if (target.target != nullptr && target.kind == TYPE_FUNCTION && value.index() == TIMELINE_VALUE_FUNCTION_ARGUMENT)
                if (const TimelineFunction& call = *static_cast<const TimelineFunction*>(target.target))
                    call(std::get<TIMELINE_VALUE_FUNCTION_ARGUMENT>(value));
            break;
        case TYPE_CLIP:
        case TYPE_SPRITE:
        {
            if (value.index() != TIMELINE_VALUE_TEXT)
                break;
            const std::string& name = std::get<TIMELINE_VALUE_TEXT>(value);
            ComponentManager& components = _world->GetComponentManager();
            cSprite* sprite = components.GetComponent<cSprite>(entity);
            if (type == TYPE_SPRITE)
            {
                if (sprite == nullptr)
                    break;
                sprite->SetTexture(Stem(name, SPRITE_SUFFIX_LENGTH).c_str());
                sprite->SetSpriteMetaData(name.c_str());
                break;
            }
            // A clip needs a sprite to show on: this key only adds one; the next pass changes the clip.
            if (sprite == nullptr)
            {
                _world->AddComponent(entity, COMPONENT_SPRITE);
                break;
            }
            cAnimation* animation = components.GetComponent<cAnimation>(entity);
            if (animation == nullptr)
                break;
            animation->SetAnimation(name);
            const std::string stem = Stem(name, CLIP_SUFFIX_LENGTH);
            sprite->SetTexture(stem.c_str());
            sprite->SetSpriteMetaData((stem + ".sprite").c_str());
            break;
        }
        default: break;
        }
    }
}
