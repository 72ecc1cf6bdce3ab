#pragma once
// Timelines bound to an entity and their shared playback clock.

#include "Architecture/ECS/ComponentStorage.h"

#include <cstdint>
#include <string>
#include <vector>

struct TimelineData;

struct TimelineTarget
{
    void* target = nullptr; // address of the driven member
    std::uint8_t kind = 0;
};

class cTimeline : public Component
{
public:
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

DECLARE_COMPONENT(cTimeline);
