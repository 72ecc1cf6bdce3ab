#pragma once
// Timelines bound to an entity and their shared playback clock. The timeline records belong to
// the timeline manager; TimelineSystem resolves each one's target (the address of the value it
// drives) and plays the keys into it.

#include "Architecture/ECS/ComponentStorage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TimelineData;

// Kinds of a bound target: what its address holds.
enum TimelineTargetKind : std::uint8_t
{
    TIMELINE_TARGET_NONE = 0, // nothing (sprite timelines, unknown types)
    TIMELINE_TARGET_INT = 1,
    TIMELINE_TARGET_UINT = 2,
    TIMELINE_TARGET_FLOAT = 3,
    TIMELINE_TARGET_BOOL = 4,
    TIMELINE_TARGET_FUNCTION = 5, // a std::function<void(std::uint32_t)>
    TIMELINE_TARGET_STRING = 6,   // made by the editor; never played
};

struct TimelineTarget
{
    void* target = nullptr; // address of the driven member
    std::uint8_t kind = TIMELINE_TARGET_NONE;
    // The component the target was resolved in (null when the entity had none): when the
    // entity's component of that type is another one, the target is resolved again.
    const Component* owner = nullptr;
};

class cTimeline : public Component
{
public:
    static std::shared_ptr<cTimeline> CreateShared() { return std::make_shared<cTimeline>(); }

    // Replaces the component's timelines by those of the given file names, in order (a name the
    // timeline manager does not hold keeps its entry with a null record), unbound, with the
    // clock back at 0 so the new timelines play from their start. Nothing for a null component.
    static void BindTimelines(const std::vector<std::string>& fileNames, cTimeline* component);

    float currentTime = 0.0f;  // seconds
    float totalTime = 0.0f;    // seconds
    bool looping = false;
    bool isPlaying = true;
    bool binded = false;
    std::vector<TimelineTarget> boundTargets;
    std::vector<std::string> referenceNames;
    std::vector<TimelineData*> timelineRecords; // owned by the timeline manager
    std::vector<std::string> timelineNames;
};

// The timeline manager's record of that file name, or null.
TimelineData* GetTimelineByName(const std::string& fileName);
// Stores a copy of record under fileName with the timeline manager, which writes its
// ".timeline" file; returns the name it is stored under ("" without a manager).
std::string StoreTimeline(const TimelineData& record, const std::string& fileName);

// The component's "Total Time" (seconds); the records keep their own totals, which other
// components share. Nothing for a null component.
void SetTotalTime(float total, cTimeline* component);
// On the record of the first listed timeline of that name that has one (entries without a
// record are passed over); nothing when none has, or for a null component.
void SetTimelineStartTime(const std::string& fileName, float start, cTimeline* component);
// As SetTimelineStartTime for the record's "Looping"; also sets the component's.
void SetTimelineLooping(const std::string& fileName, bool looping, cTimeline* component);
// The first index at or after start whose timeline name is fileName.
bool FindTimelineIndex(const std::string& fileName, const cTimeline* component, std::size_t start, std::size_t& index);
// Whether some bound target of the component has that kind and that address.
bool IsTargetBound(const void* target, std::uint8_t kind, const cTimeline* component);

DECLARE_COMPONENT(cTimeline);
