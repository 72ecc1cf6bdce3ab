/*
 * Links the editor's timeline requests to the timeline manager, which keeps records by file name,
 * and to the cTimeline component of an entity. The component describes each timeline by one index
 * in four lists: targets, reference names, timeline names and records. Adding stores a record and
 * appends to all four, receiving sets times and inserts keys, and deleting erases the same index
 * from each before unloading the record. The remaining handlers answer through the editor hub,
 * partly with raw pointers or object bytes, so the objects behind those packets must stay alive
 * while the front end reads them.
 */
#include "EditorHub/TimelineRequests.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/AssetRequests.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cTimeline.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"

#include <algorithm>
#include <string>

namespace EditorLink
{
    // Takes the place of a stored name in AddTimelineTarget's result; callers detect a failure by
    // comparing the text.
    const char* const TIMELINE_ADD_FAILED = "failed";

    namespace
    {
        constexpr const char* SOURCE = "TimelineRequests";
        constexpr std::uint8_t WRITER_TAG = 1;
        constexpr std::uint8_t READER_TAG = 1;
        // A deleted name may carry an 8-character prefix the front end adds to missing timelines.
        constexpr std::size_t MISSING_PREFIX_LENGTH = 8;
        // Seven characters, one fewer than the length above: the eighth may be any separator, as
        // in "Missing_Door".
        constexpr const char* MISSING_PREFIX = "Missing";

        // These numbers arrive in requests and are stored in the record's timelineType, so
        // existing values must not be renumbered. Numbers not listed here, such as 2 and 5, are
        // refused when a timeline is created.
        enum TimelineType : std::int32_t
        {
            TYPE_INT = 1,
            TYPE_FLOAT = 3,
            TYPE_BOOL = 4,
            TYPE_TEXT = 6,
            TYPE_CLIP = 7,
            TYPE_SPRITE = 8,
        };

        // The two strings handle 49 and the log refer to, kept for the run.
        std::string g_nextName;
        // Kept outside the handler so the name, or the failure text, outlives the request that
        // produced it.
        std::string g_lastAddResult;

        TimelineResourceManager* Timelines()
        {
            TimelineResourceManager* timelines = TimelineResourceManager::Get();
            if (timelines == nullptr)
                Debug::Diagnostic(SOURCE, "There is no timeline manager; the request did nothing.");
            return timelines;
        }

        // Entity 0 means no entity. The test is made against the current world, so an id that
        // lives only in another world counts as missing.
        bool IsLiving(Entity entity)
        {
            World* world = Core::Get().GetCurrentWorld();
            return world != nullptr && entity != 0 && world->GetEntityManager().IsLiving(entity);
        }

        // The entity's cTimeline, added when missing; null (reported) when it cannot have one.
        cTimeline* TimelineOf(Entity entity, const char* request)
        {
            // Tested before the component lookup, so no component is ever added to an entity that
            // is not living.
            if (!IsLiving(entity))
            {
                Debug::Diagnostic(SOURCE, std::string(request) + ": entity " + std::to_string(entity) +
                                              " does not exist in the current world; nothing was changed.");
                return nullptr;
            }
            Core& core = Core::Get();
            if (cTimeline* component = core.GetComponent<cTimeline>(entity))
                return component;
            core.AddComponent(entity, COMPONENT_TIMELINE);
            // The lookup is repeated because finding the component is how the success of the add
            // is judged.
            cTimeline* component = core.GetComponent<cTimeline>(entity);
            if (component == nullptr)
                Debug::Diagnostic(SOURCE, std::string(request) + ": entity " + std::to_string(entity) +
                                              " cannot be given a timeline component.");
            return component;
        }

        // The address a variant holds, for the pointer types the front end sends.
        void* AddressIn(const rttr::variant& target)
        {
            if (target.is_type<int*>())
                return target.get_value<int*>();
            if (target.is_type<float*>())
                return target.get_value<float*>();
            if (target.is_type<bool*>())
                return target.get_value<bool*>();
            if (target.is_type<std::string*>())
                return target.get_value<std::string*>();
            if (target.is_type<void*>())
                return target.get_value<void*>();
            // A variant holding another type gives null, which callers must not take for a usable
            // address.
            return nullptr;
        }

        // The kind tells what sort of field the target pointer leads to. Clips and sprites fall to
        // the default, matching OnAddNewTimelineData, which leaves their target null.
        std::uint8_t KindOf(std::int32_t type)
        {
            switch (type)
            {
            case TYPE_INT: return TIMELINE_TARGET_INT;
            case TYPE_FLOAT: return TIMELINE_TARGET_FLOAT;
            case TYPE_BOOL: return TIMELINE_TARGET_BOOL;
            case TYPE_TEXT: return TIMELINE_TARGET_STRING;
            default: return TIMELINE_TARGET_NONE;
            }
        }

        // The key value tag a timeline type plays; 0 for types that take no keys here.
        std::size_t KeyTagOf(std::int32_t type)
        {
            // The result is compared with the index of a key's variant value, so these constants
            // must follow the order of the alternatives in TimelineKeyValue. Text, clip and sprite
            // keys all carry text.
            switch (type)
            {
            case TYPE_INT: return TIMELINE_VALUE_INT;
            case TYPE_FLOAT: return TIMELINE_VALUE_FLOAT;
            case TYPE_BOOL: return TIMELINE_VALUE_BOOL;
            case TYPE_TEXT:
            case TYPE_CLIP:
            case TYPE_SPRITE: return TIMELINE_VALUE_TEXT;
            default: return TIMELINE_VALUE_EMPTY;
            }
        }

        // The first listed timeline of that name with a record.
        TimelineData* ListedRecord(const std::string& fileName, const cTimeline& component)
        {
            // The variable i is both the place the search starts from and the place the hit is
            // written to, so ++i resumes just after the last hit. Entries with a null record, or
            // beyond the end of the record list, are passed over.
            for (std::size_t i = 0; FindTimelineIndex(fileName, &component, i, i); ++i)
                if (i < component.timelineRecords.size() && component.timelineRecords[i] != nullptr)
                    return component.timelineRecords[i];
            return nullptr;
        }

        // An index past the end is ignored, because the lists of a component can differ in length:
        // one whose targets are not bound yet may have names and records but fewer targets.
        template <typename T>
        void EraseAt(std::vector<T>& list, std::size_t i)
        {
            if (i < list.size())
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Stores a new record with the manager and lists it in the component. Returns the name it was
    // stored under, or the failure text. The lists are touched only after storing has succeeded,
    // so a failure leaves them as they were.
    std::string AddTimelineTarget(std::int32_t type, void* target, COMPONENTID source, const std::string& variableName,
                                  cTimeline* component, const std::string& topLevelVariableName,
                                  const std::string& fileName, const std::string& timelineName)
    {
        // The kind goes into the duplicate test along with the address, and is later kept beside
        // the target in the component.
        const std::uint8_t kind = KindOf(type);
        if (component == nullptr || IsTargetBound(target, kind, component))
            return TIMELINE_ADD_FAILED;
        TimelineData record;
        record.timelineType = type;
        record.componentSource = static_cast<std::uint16_t>(source);
        record.variableName = variableName;
        record.topLevelVariableName = topLevelVariableName;
        record.timelineName = timelineName;
        // The name returned by the store is used from here on instead of fileName, so the
        // component lists the name the record can be found under.
        const std::string stored = StoreTimeline(record, fileName);
        if (stored.empty())
            return TIMELINE_ADD_FAILED;
        // The four appends belong together: deletion and lookup use one index for all lists, and
        // leaving one out would pair a name with another timeline's record or target.
        component->boundTargets.push_back({target, kind, nullptr});
        component->referenceNames.push_back(variableName);
        component->timelineNames.push_back(stored);
        // The local record ends with this call, so the component takes the pointer to the
        // manager's stored one.
        component->timelineRecords.push_back(GetTimelineByName(stored));
        return stored;
    }

    // Inserts before the key at position j, counted from 0; keys already at or after j move back
    // and are not overwritten. The change is made in the record the component points to. Returns
    // false when no record is listed under the name or j is out of range.
    bool InsertTimelineKey(const std::string& fileName, cTimeline* component, float time, std::size_t j,
                           const TimelineKeyValue& value)
    {
        TimelineData* record = component != nullptr ? ListedRecord(fileName, *component) : nullptr;
        if (record == nullptr)
            return false;
        // A position equal to the size is allowed and appends. All three lists are tested before
        // the first insertion, so a refusal cannot leave them with different lengths.
        if (j > record->frameIndices.size() || j > record->frameTimings.size() || j > record->values.size())
        {
            Debug::Diagnostic(SOURCE, "\"" + fileName + "\" has no key position " + std::to_string(j) +
                                          "; the key was not inserted.");
            return false;
        }
        const auto at = static_cast<std::ptrdiff_t>(j);
        // With numbers 1, 2, 3 and j = 1, the insertion gives 1, 1, 2, 3, and the loop then raises
        // everything from position 1 on, giving 1, 2, 3, 4.
        record->frameIndices.insert(record->frameIndices.begin() + at, static_cast<std::int32_t>(j));
        // Keys are numbered from 1: the new one and every later one move up by one.
        for (std::size_t k = j; k < record->frameIndices.size(); ++k)
            ++record->frameIndices[k];
        record->frameTimings.insert(record->frameTimings.begin() + at, time);
        record->values.insert(record->values.begin() + at, value);
        // The count must grow with the lists, since readers of the record such as
        // OnReceiveTimelineData limit their key loop by it.
        ++record->frameCount;
        return true;
    }

    // Runs its checks from the cheapest to the one that changes something: TimelineOf may add a
    // component, so it comes after the name, entity, target and type have been accepted.
    bool OnAddNewTimelineData(std::int32_t, Editor_UI::OnAddNewTimelineData* event)
    {
        TimelineResourceManager* timelines = Timelines();
        if (timelines == nullptr || !IsPlainRequestName(event->fileName, SOURCE, "The new timeline"))
            return false;
        if (!IsLiving(event->entity))
        {
            Debug::Diagnostic(SOURCE, "The new timeline: entity " + std::to_string(event->entity) +
                                          " does not exist in the current world; nothing was created.");
            return false;
        }
        // File names are unique in the manager, so a taken name is refused here and its existing
        // record is kept.
        if (timelines->GetTimeline(event->fileName) != nullptr || !event->target.is_valid())
        {
            Debug::Diagnostic(SOURCE, "The new timeline \"" + event->fileName +
                                          "\" was refused: the name is taken or no target came; nothing was created.");
            return false;
        }
        const std::int32_t type = event->type;
        void* target = nullptr;
        switch (type)
        {
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_BOOL:
        {
            // The timeline writes into this address every frame: it must be the field the
            // names give in the entity's component, not whatever the request says.
            target = Core::Get().GetComponentPropertyPointer(event->entity, event->source, event->variableName,
                                                            event->topLevelVariableName.c_str(), type);
            // Null is tested separately because AddressIn also gives null for types it does not
            // know, and two nulls would otherwise compare as equal.
            if (target == nullptr || target != AddressIn(event->target))
            {
                Debug::Diagnostic(SOURCE, "The new timeline \"" + event->fileName + "\" was refused: \"" +
                                              event->variableName + "\" is not the entity's field at the given address.");
                return false;
            }
            break;
        }
        case TYPE_TEXT: target = AddressIn(event->target); break;
        case TYPE_CLIP:
        case TYPE_SPRITE: break;
        default:
            Debug::Diagnostic(SOURCE, "Timeline type " + std::to_string(type) + " cannot be created; nothing was created.");
            return false;
        }
        cTimeline* component = TimelineOf(event->entity, "The new timeline");
        if (component == nullptr)
            return false;
        // A new target keeps the component bound only when every record already had its target.
        const bool wasBound = component->boundTargets.size() == component->timelineRecords.size() &&
                              (component->binded || component->timelineRecords.empty());
        // Must run after wasBound is worked out, because it lengthens both lists the test
        // compares.
        g_lastAddResult = AddTimelineTarget(type, target, event->source, event->variableName, component,
                                            event->topLevelVariableName, event->fileName, event->timelineName);
        // Two records with two targets and binded set stay bound as three and three. Two records
        // without targets give false, so adding a third does not make the component pass for
        // bound. A component that had no records becomes bound with its first timeline.
        component->binded = wasBound;
        // Failed additions are logged too, with the failure text in place of a name.
        timelines->LogTimelineChange(true, event->entity, Core::Get().GetCurrentWorldIndex(), g_lastAddResult);
        // Compares the text of the two strings, since the left side is a std::string.
        return g_lastAddResult != TIMELINE_ADD_FAILED;
    }

    // Applies the settings and keys of the event's record through the entity's component, then
    // saves that record under the file name. The timeline must already be known to the manager;
    // this request does not create one.
    bool OnReceiveTimelineData(std::int32_t, Editor_UI::OnReceiveTimelineData* event)
    {
        TimelineResourceManager* timelines = Timelines();
        if (timelines == nullptr)
            return false;
        if (timelines->GetTimeline(event->fileName) == nullptr)
        {
            Debug::Diagnostic(SOURCE, "No timeline \"" + event->fileName + "\" to receive keys for; nothing was changed.");
            return false;
        }
        cTimeline* component = TimelineOf(event->entity, "The received timeline");
        if (component == nullptr)
            return false;
        TimelineData& record = event->record;
        // The total time is set on the component as a whole, whereas the start time and looping
        // apply to the timeline with the given name.
        SetTotalTime(record.totalTime, component);
        SetTimelineStartTime(event->fileName, record.startTime, component);
        SetTimelineLooping(event->fileName, record.looping, component);
        const std::size_t tag = KeyTagOf(record.timelineType);
        // The smallest of the three bounds the loop, so a count that disagrees with the lists
        // cannot read past their ends: a frameCount of 5 with 4 timings and 5 values gives 4 keys.
        const std::size_t keys = std::min({static_cast<std::size_t>(record.frameCount), record.frameTimings.size(),
                                           record.values.size()});
        // A type without a key tag skips the loop altogether, but its times and looping are still
        // applied and its record is still saved.
        for (std::size_t j = 0; tag != TIMELINE_VALUE_EMPTY && j < keys; ++j)
        {
            // A key whose value has the wrong type is reported and skipped without ending the
            // request.
            if (record.values[j].index() != tag)
            {
                Debug::Diagnostic(SOURCE, "\"" + event->fileName + "\": key " + std::to_string(j) +
                                              " holds a value of type " + std::to_string(record.values[j].index()) +
                                              ", not " + std::to_string(tag) + "; it was not inserted.");
                continue;
            }
            // For a listed record without keys, positions 0, 1 and 2 become the keys numbered 1, 2
            // and 3.
            InsertTimelineKey(event->fileName, component, record.frameTimings[j], j, record.values[j]);
        }
        timelines->SaveTimeline(event->fileName, record);
        return true;
    }

    // Works in two steps: takes the timeline out of the entity's component, then unloads it from
    // the manager. A missing entity or component does not stop the second step, and the request
    // succeeds if either place knew the name.
    bool OnDeleteTimelineData(std::int32_t, Editor_UI::OnDeleteTimelineData* event)
    {
        TimelineResourceManager* timelines = Timelines();
        if (timelines == nullptr)
            return false;
        Core& core = Core::Get();
        World* world = core.GetCurrentWorld();
        const std::uint64_t worldIndex = core.GetCurrentWorldIndex();
        const std::string& name = event->fileName;
        cTimeline* component = IsLiving(event->entity) ? core.GetComponent<cTimeline>(event->entity) : nullptr;
        bool listed = false;
        if (component != nullptr && world != nullptr)
        {
            world->Publish(new Events_Engine::OnTimelineRebind());
            // For "Missing_Door" this gives "Door", so the request also finds the entry listed
            // under the plain name. Names of fewer than eight characters are compared only as they
            // stand.
            const std::string unprefixed = name.size() >= MISSING_PREFIX_LENGTH ? name.substr(MISSING_PREFIX_LENGTH) : "";
            for (std::size_t i = 0; i < component->timelineNames.size(); ++i)
            {
                const std::string& listedName = component->timelineNames[i];
                if (listedName != name && (name.size() < MISSING_PREFIX_LENGTH || listedName != unprefixed))
                    continue;
                listed = true;
                // The same index is erased from all four lists to keep the remaining timelines
                // aligned. If the second of three goes, the third moves to index 1 in each list.
                EraseAt(component->timelineRecords, i);
                EraseAt(component->referenceNames, i);
                EraseAt(component->boundTargets, i);
                // After this, listedName no longer refers to the deleted entry and must not be
                // read.
                EraseAt(component->timelineNames, i);
                // A component without records is removed as well. The component pointer must not
                // be used after that, and the break below leaves the loop before its condition
                // reads it again.
                if (component->timelineRecords.empty())
                    world->RemoveComponent(event->entity, COMPONENT_TIMELINE);
                // Saved after the lists have changed, so the scene is written without the deleted
                // entry.
                if (GameSceneManager* scenes = GameSceneManager::Get())
                    scenes->SaveCurrentScene();
                // One request removes one entry; a second entry with the same name stays listed.
                break;
            }
        }
        timelines->LogTimelineChange(false, event->entity, worldIndex, name);
        // Looked up before the unload, since the result must tell whether the manager had the
        // timeline when the request came.
        const bool stored = timelines->GetTimeline(name) != nullptr;
        // rfind with position 0 can match only at the start, so this tests for the prefix. A name
        // marked as missing is not passed to Unload.
        if (name.rfind(MISSING_PREFIX, 0) != 0)
            timelines->Unload(name.c_str());
        if (!listed && !stored)
        {
            Debug::Diagnostic(SOURCE, "No timeline \"" + name + "\" to delete for entity " +
                                          std::to_string(event->entity) + ".");
            return false;
        }
        return true;
    }

    // Publishes the address of the manager's record, not a copy of it, so the front end sees later
    // changes and must not use the address once the record is unloaded.
    bool OnRequestTimelineData(std::int32_t, Editor_UI::OnRequestTimelineData* event)
    {
        EditorHub* hub = EditorHub::Get();
        TimelineResourceManager* timelines = Timelines();
        if (hub == nullptr || timelines == nullptr)
            return false;
        TimelineData* record = timelines->GetTimeline(event->fileName);
        if (record == nullptr)
        {
            // Marks the packet as invalid, so that an unknown name does not leave the answer to an
            // earlier request standing.
            hub->InvalidateData(Hdl_TIMELINE, false, READER_TAG);
            return false;
        }
        // The size is that of the pointer, because record is itself a pointer and its own address
        // is passed.
        return hub->WriteData(&record, sizeof record, sizeof record, Hdl_TIMELINE, WRITER_TAG) != nullptr;
    }

    bool OnRequestTimelineComponentData(std::int32_t, Editor_UI::OnRequestTimelineComponentData* event)
    {
        EditorHub* hub = EditorHub::Get();
        if (hub == nullptr)
            return false;
        // The entity is tested first, so the component is looked up only for one that lives in the
        // current world.
        const cTimeline* component = IsLiving(event->entity) ? Core::Get().GetComponent<cTimeline>(event->entity) : nullptr;
        if (component == nullptr || component->timelineRecords.empty())
        {
            // A component without timelines is answered like a missing one: the old packet is
            // invalidated and the request returns false.
            hub->InvalidateData(Hdl_TIMELINE_COMPONENT, false, READER_TAG);
            return false;
        }
        // Raw bytes for the front end in this process; the lists inside are not copied.
        return hub->WriteData(static_cast<const void*>(component), sizeof(cTimeline), sizeof(cTimeline),
                              Hdl_TIMELINE_COMPONENT, WRITER_TAG) != nullptr;
    }

    // Answers on the same handle as OnRequestTimelineData but with a std::string object instead of
    // a record pointer, so the reader must know which request it made last.
    bool OnFetchNextTimelineName(std::int32_t, Editor_UI::OnFetchNextTimelineName*)
    {
        EditorHub* hub = EditorHub::Get();
        TimelineResourceManager* timelines = Timelines();
        if (hub == nullptr || timelines == nullptr)
            return false;
        // The global keeps the text alive after the handler returns. The next fetch assigns it
        // anew, so the front end should read one name before asking for another.
        g_nextName = timelines->NextTimelineFileName();
        return hub->WriteData(static_cast<const void*>(&g_nextName), sizeof g_nextName, sizeof g_nextName, Hdl_TIMELINE,
                              WRITER_TAG) != nullptr;
    }

    bool OnRequestTimelineList(std::int32_t, Editor_UI::OnRequestTimelineList*)
    {
        EditorHub* hub = EditorHub::Get();
        TimelineResourceManager* timelines = Timelines();
        if (hub == nullptr || timelines == nullptr)
            return false;
        hub->PublishNameList(Hdl_LIST_TIMELINES, timelines->GetTimelineNames());
        return true;
    }

    // Registers the seven timeline handlers with subscriber id 0. Without a global bus nothing is
    // registered and nothing is reported, so the bus must exist before this is called.
    void SubscribeTimelineEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        bus->Subscribe<Editor_UI::OnReceiveTimelineData>(&OnReceiveTimelineData, 0);
        bus->Subscribe<Editor_UI::OnRequestTimelineData>(&OnRequestTimelineData, 0);
        bus->Subscribe<Editor_UI::OnAddNewTimelineData>(&OnAddNewTimelineData, 0);
        bus->Subscribe<Editor_UI::OnRequestTimelineComponentData>(&OnRequestTimelineComponentData, 0);
        bus->Subscribe<Editor_UI::OnDeleteTimelineData>(&OnDeleteTimelineData, 0);
        bus->Subscribe<Editor_UI::OnFetchNextTimelineName>(&OnFetchNextTimelineName, 0);
        bus->Subscribe<Editor_UI::OnRequestTimelineList>(&OnRequestTimelineList, 0);
    }
}
