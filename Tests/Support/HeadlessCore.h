#pragma once
// The ECS as the program entry sets it up, without a window: the EditorHub store, the global
// event bus and a provided, initialised Core with world 0. Torn down in the entry's order.

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/EditorHub.h"
#include "WinFramework/FrameTimer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

        // The names of a name-list packet (empty when it is missing).
        std::vector<std::string> ReadNames(EditorHubHandle handle)
        {
            std::vector<std::string> names;
            const auto count = Read<std::uint64_t>(handle);
            const std::uint64_t slot = EditorHub::NameSlotSize(handle);
            for (std::uint64_t i = 0; i < count; ++i)
            {
                void* block = nullptr;
                if (hub.ModifyData(block, 8 + i * slot, handle))
                    names.emplace_back(static_cast<const char*>(block));
            }
            return names;
        }

        // Publishes a request on the global bus as the front end does; whether a handler took it.
        template <typename E>
        bool Request(E event)
        {
            return globalBus.Publish(new E(std::move(event)));
        }

        EditorHub hub;
        EventHandlerMap globalBus;
        Core core;
    };
}
