/*
 * Keeps an entity's list of timelines and edits the records behind it. Names, reference names and
 * records are parallel lists in which one index means one timeline, so they are cleared and filled
 * together. BindTimelines and Deserialize both rebuild them by looking up each name with the
 * timeline manager, and drop the bound targets, which belonged to the old list. The setters write
 * into the manager's records, so a change reaches other components that list the same timeline.
 */
#include "GameComponents/Core/cTimeline.h"

#include "GameComponents/Core/ComponentJson.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"

#include <rttr/registration>

namespace
{
    // The first listed timeline of that name with a record, or null.
    TimelineData* FindListedRecord(const std::string& fileName, cTimeline& component)
    {
        // The start is passed by value and the result by reference, so one variable can serve as
        // both, and the increment resumes after the last match. For the names a, b, a with a null
        // first record, a search for a finds 0, goes on from 1 and returns the record at 2.
        for (std::size_t at = 0; FindTimelineIndex(fileName, &component, at, at); ++at)
            if (at < component.timelineRecords.size() && component.timelineRecords[at] != nullptr)
                return component.timelineRecords[at];
        return nullptr;
    }
}

TimelineData* GetTimelineByName(const std::string& fileName)
{
    TimelineResourceManager* timelines = TimelineResourceManager::Get();
    return timelines ? timelines->GetTimeline(fileName) : nullptr;
}

std::string StoreTimeline(const TimelineData& record, const std::string& fileName)
{
    TimelineResourceManager* timelines = TimelineResourceManager::Get();
    // The returned name is the one to look the record up by later, since it comes from the manager
    // and not from the argument.
    return timelines ? timelines->AddTimeline(record, fileName) : std::string();
}

void cTimeline::BindTimelines(const std::vector<std::string>& fileNames, cTimeline* component)
{
    if (component == nullptr)
        return;
    // Everything is emptied before fileNames is read, so the caller must not pass the component's
    // own timelineNames.
    component->binded = false;
    component->boundTargets.clear();
    component->referenceNames.clear();
    component->timelineRecords.clear();
    component->timelineNames.clear();
    for (const std::string& name : fileNames)
    {
        TimelineData* record = GetTimelineByName(name);
        component->timelineNames.push_back(name);
        // A null record is pushed as well, to keep the three lists in step.
        component->timelineRecords.push_back(record);
        component->referenceNames.push_back(record ? record->variableName : std::string());
    }
    // Only the clock is reset; totalTime, looping and isPlaying keep their values.
    component->currentTime = 0.0f;
}

void SetTotalTime(float total, cTimeline* component)
{
    if (component != nullptr)
        component->totalTime = total;
}

void SetTimelineStartTime(const std::string& fileName, float start, cTimeline* component)
{
    if (component == nullptr)
        return;
    if (TimelineData* record = FindListedRecord(fileName, *component))
        record->startTime = start;
}

void SetTimelineLooping(const std::string& fileName, bool looping, cTimeline* component)
{
    if (component == nullptr)
        return;
    if (TimelineData* record = FindListedRecord(fileName, *component))
    {
        record->looping = looping;
        // Reached only when a record was found, so an unknown name leaves the component's own flag
        // alone too.
        component->looping = looping;
    }
}

// On false, index keeps its old value. A start past the end is allowed and finds nothing, which
// lets callers go on from the last match plus one.
bool FindTimelineIndex(const std::string& fileName, const cTimeline* component, std::size_t start, std::size_t& index)
{
    if (component == nullptr)
        return false;
    for (std::size_t at = start; at < component->timelineNames.size(); ++at)
        if (component->timelineNames[at] == fileName)
        {
            index = at;
            return true;
        }
    return false;
}

bool IsTargetBound(const void* target, std::uint8_t kind, const cTimeline* component)
{
    if (component == nullptr)
        return false;
    for (const TimelineTarget& bound : component->boundTargets)
        if (bound.kind == kind && bound.target == target)
            return true;
    return false;
}

template <>
bool Serialize<cTimeline>(JsonWriter& writer, const cTimeline& timeline)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Curr Time", timeline.currentTime);
    Write(writer, "Looping", timeline.looping);
    Write(writer, "Playing", timeline.isPlaying);
    writer.Key("Timeline Info", true).StartArray(true);
    // The records set the number of entries, and the two name lists are checked against it. An
    // entry with a null record is still written, so a timeline the manager does not hold keeps its
    // place in the file.
    const std::size_t count = timeline.timelineRecords.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // A named empty string lets both branches of the choices below yield a reference, so no
        // name is copied.
        static const std::string NONE;
        writer.StartObject(true);
        Write(writer, "Reference Name", i < timeline.referenceNames.size() ? timeline.referenceNames[i] : NONE);
        Write(writer, "Timeline Name", i < timeline.timelineNames.size() ? timeline.timelineNames[i] : NONE);
        writer.EndObject(true);
    }
    writer.EndArray(true);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cTimeline>(cTimeline& timeline, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadFloat(prefix, "Curr Time", timeline.currentTime);
    ReadBool(prefix, "Looping", timeline.looping);
    ReadBool(prefix, "Playing", timeline.isPlaying);
    const rapidjson::Value* info = Find(prefix, "Timeline Info");
    // Without the key, or with a value of the wrong type, the present timelines and their bindings
    // stay; the lists are cleared only once an array is certain.
    if (info == nullptr)
        return true;
    if (!info->IsArray())
    {
        ComponentReadReport::NoteWrongType("Timeline Info");
        return true;
    }
    // Unlike BindTimelines, this keeps the clock, which was read above, so a saved timeline
    // resumes where it stood.
    timeline.binded = false;
    timeline.boundTargets.clear();
    timeline.referenceNames.clear();
    timeline.timelineRecords.clear();
    timeline.timelineNames.clear();
    bool malformed = false;
    for (const rapidjson::Value& entry : info->GetArray())
    {
        // An entry needs its timeline name; the reference name is the record's, for the editor.
        const auto name = entry.IsObject() ? entry.FindMember("Timeline Name") : rapidjson::Value::ConstMemberIterator();
        // The object test comes first because rapidjson allows MemberEnd only on an object; for
        // other values the iterator above is just a placeholder.
        if (!entry.IsObject() || name == entry.MemberEnd() || !name->value.IsString())
        {
            malformed = true;
            // A skipped entry leaves no gap: if the second of three has no name, the third lands
            // at index 1 in all lists.
            continue;
        }
        const auto reference = entry.FindMember("Reference Name");
        const bool hasReference = reference != entry.MemberEnd() && reference->value.IsString();
        // A missing reference name is accepted silently. One of the wrong type is reported, but
        // its entry is kept with an empty reference name.
        malformed = malformed || (reference != entry.MemberEnd() && !hasReference);
        timeline.timelineNames.emplace_back(name->value.GetString(), name->value.GetStringLength());
        timeline.referenceNames.push_back(
            hasReference ? std::string(reference->value.GetString(), reference->value.GetStringLength()) : std::string());
        // The lookup happens now, so a timeline the manager does not hold at this moment gets a
        // null record.
        timeline.timelineRecords.push_back(GetTimelineByName(timeline.timelineNames.back()));
    }
    // Entries without a timeline name are left out.
    if (malformed)
        ComponentReadReport::NoteWrongType("Timeline Info");
    return true;
}

COMPONENT_STORAGE_INSTANCES(cTimeline);

// Only the clock and the flags are reflected. The lists are not, so their shared indexing cannot
// be upset through reflection.
RTTR_REGISTRATION
{
    using namespace rttr;
    using T = cTimeline;
    registration::class_<T>("Timeline Component")
        .constructor(&T::CreateShared)
        .property("Current Time", &T::currentTime)(policy::prop::as_reference_wrapper)
        .property("Total Time", &T::totalTime)(policy::prop::as_reference_wrapper)
        .property("Looping", &T::looping)(policy::prop::as_reference_wrapper)
        .property("IsPlaying", &T::isPlaying)(policy::prop::as_reference_wrapper)
        .property("Binded (Do not Modify)", &T::binded)(policy::prop::as_reference_wrapper);
}
