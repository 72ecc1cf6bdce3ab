#pragma once
// The ECS as the program entry sets it up, without a window: the EditorHub store, the global
// event bus and a provided, initialised Core with world 0. Torn down in the entry's order.

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/EditorHub.h"
#include "WinFramework/FrameTimer.h"

#include <cstdint>
#include <cstring>

namespace TestSupport
{
    class HeadlessCore
    {
    public:
        HeadlessCore()
        {
            FrameTimer::Init();
            EditorHub::SetInstance(&hub);
            EventHandlerMap::SetGlobal(&globalBus);
            Core::Provide(&core);
            core.Init();
        }
        ~HeadlessCore()
        {
            core.Shutdown();
            Core::Provide(nullptr);
            globalBus.Clear();
            EventHandlerMap::SetGlobal(nullptr);
            hub.Cleanup();
            EditorHub::SetInstance(nullptr);
        }
        HeadlessCore(const HeadlessCore&) = delete;
        HeadlessCore& operator=(const HeadlessCore&) = delete;

        World& WorldAt(std::uint64_t index) { return *core.GetWorld(index); }

        // A value of type T at byte offset of a packet; T{} when the packet is missing.
        template <typename T>
        T Read(EditorHubHandle handle, std::uint64_t offset = 0)
        {
            T value{};
            void* block = nullptr;
            if (hub.GetDataSize(handle) >= offset + sizeof(T) && hub.ModifyData(block, offset, handle))
                std::memcpy(&value, block, sizeof(T));
            return value;
        }

        EditorHub hub;
        EventHandlerMap globalBus;
        Core core;
    };
}
