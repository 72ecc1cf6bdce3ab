/*
 * Subscribes static handlers to a bus and lets them find the living log through one shared
 * pointer. Create the log, have it watch each bus, trigger the work, then read the two vectors,
 * which keep events in order of arrival.
 */
#pragma once
// Records the hierarchy refreshes and selection changes published on the buses it watches.
// One log at a time; the handlers do nothing once it is gone.

#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/EditorEvents.h"

#include <cstdint>
#include <vector>

namespace TestSupport
{
    class EditorEventLog
    {
    public:
        // The newest log receives the events, and destroying any log clears the pointer, hence one
        // at a time.
        EditorEventLog() { Current() = this; }
        ~EditorEventLog() { Current() = nullptr; }
        EditorEventLog(const EditorEventLog&) = delete;
        EditorEventLog& operator=(const EditorEventLog&) = delete;

        void WatchRefreshes(EventHandlerMap& bus) { bus.Subscribe<Editor_UI::OnHeirachyRecreate>(&OnRefresh, 0); }
        void WatchSelections(EventHandlerMap& bus) { bus.Subscribe<Editor_UI::OnSelectedEntityHeirachy>(&OnSelection, 0); }

        std::vector<Editor_UI::OnHeirachyRecreate> refreshes;
        std::vector<Entity> selections;

    private:
        // Returned by reference so that the constructor and destructor can assign it.
        static EditorEventLog*& Current()
        {
            static EditorEventLog* log = nullptr;
            return log;
        }
        static bool OnRefresh(std::int32_t, Editor_UI::OnHeirachyRecreate* event)
        {
            // The destructor leaves the subscriptions in place, so an event may arrive with no log
            // alive.
            if (Current() != nullptr)
                Current()->refreshes.push_back(*event);
            return true;
        }
        static bool OnSelection(std::int32_t, Editor_UI::OnSelectedEntityHeirachy* event)
        {
            if (Current() != nullptr)
                Current()->selections.push_back(event->entity);
            return true;
        }
    };
}
