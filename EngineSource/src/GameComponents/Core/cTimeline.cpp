#include "GameComponents/Core/cTimeline.h"

#include "Managers/ResourceManager/TimelineResourceManager.h"

TimelineData* GetTimelineByName(const std::string& fileName)
{
    TimelineResourceManager* timelines = TimelineResourceManager::Get();
    return timelines ? timelines->GetTimeline(fileName) : nullptr;
}

void cTimeline::BindTimelines(const std::vector<std::string>& fileNames, cTimeline* component)
{
    if (component == nullptr)
        return;
    component->binded = false;
    component->boundTargets.clear();
    component->referenceNames.clear();
    component->timelineRecords.clear();
    component->timelineNames.clear();
    for (const std::string& name : fileNames)
    {
        TimelineData* record = GetTimelineByName(name);
        component->timelineNames.push_back(name);
        component->timelineRecords.push_back(record);
        component->referenceNames.push_back(record ? record->variableName : std::string());
    }
    component->currentTime = 0.0f;
}

COMPONENT_JSON_EMPTY(cTimeline)
COMPONENT_STORAGE_INSTANCES(cTimeline);
