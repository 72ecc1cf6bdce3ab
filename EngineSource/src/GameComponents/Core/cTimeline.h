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

DECLARE_COMPONENT(cTimeline);
