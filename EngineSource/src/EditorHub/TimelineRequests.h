#pragma once
// Handlers of the editor's timeline requests: timelines created on an entity's cTimeline (and
// their ".timeline" files), keys received, timelines deleted, and the packets of handles 49, 50
// and 65. They act in the current world.

#include "EditorHub/EditorEvents.h"

#include <cstddef>
#include <cstdint>
#include <string>

class cTimeline;

namespace EditorLink
{
    // Returned by AddTimelineTarget when nothing was added.
    extern const char* const TIMELINE_ADD_FAILED; // "failed"

    // Stores a fresh keyless record of the type and names under fileName (writing its file) and
    // appends it to the component, bound to target (kind 1, 3, 4 or 6 by type; 0 and a null
    // target for the sprite types 7 and 8). "failed", with nothing changed, when the component
    // already binds target with that kind or the record could not be stored.
    std::string AddTimelineTarget(std::int32_t type, void* target, COMPONENTID source, const std::string& variableName,
                                  cTimeline* component, const std::string& topLevelVariableName,
                                  const std::string& fileName, const std::string& timelineName);

    // Inserts one key (time in seconds, value) at index j of the first listed record of that
    // file name: "Timeline Index" stays numbered from 1. False, with nothing changed, when no
    // listed record has the name or j is past its keys.
    bool InsertTimelineKey(const std::string& fileName, cTimeline* component, float time, std::size_t j,
                           const TimelineKeyValue& value);

    // False when the entity is not living or refused: a name that is not plain, a record
    // already stored under the name, a target that is not the component's field for the names.
    bool OnAddNewTimelineData(std::int32_t subscriberId, Editor_UI::OnAddNewTimelineData* event);
    // Afterwards the stored record holds the request's record exactly. False when no record is
    // stored under the name or the entity cannot have a cTimeline.
    bool OnReceiveTimelineData(std::int32_t subscriberId, Editor_UI::OnReceiveTimelineData* event);
    // Removes the listed timeline (and the cTimeline with its last one, saving the scene), logs
    // and deletes the record with its file, unless the name begins with "Missing". False when
    // neither the component listed it nor the manager held it.
    bool OnDeleteTimelineData(std::int32_t subscriberId, Editor_UI::OnDeleteTimelineData* event);
    // Handle 49 = the record's address; invalidated (false) for an unknown name.
    bool OnRequestTimelineData(std::int32_t subscriberId, Editor_UI::OnRequestTimelineData* event);
    // Handle 50 = a byte copy of the entity's cTimeline; invalidated (false) when it has none or
    // it lists no records. The copy's list pointers are valid only until the component's lists
    // next change: read its scalar fields, or walk the lists at once.
    bool OnRequestTimelineComponentData(std::int32_t subscriberId, Editor_UI::OnRequestTimelineComponentData* event);
    // Handle 49 = the next free timeline file name, as a std::string object that lives for the run.
    bool OnFetchNextTimelineName(std::int32_t subscriberId, Editor_UI::OnFetchNextTimelineName* event);
    // Handle 65 = the timeline names as a name list.
    bool OnRequestTimelineList(std::int32_t subscriberId, Editor_UI::OnRequestTimelineList* event);

    // The seven handlers, in the order OnReceiveTimelineData, OnRequestTimelineData,
    // OnAddNewTimelineData, OnRequestTimelineComponentData, OnDeleteTimelineData,
    // OnFetchNextTimelineName, OnRequestTimelineList.
    void SubscribeTimelineEvents();
}
