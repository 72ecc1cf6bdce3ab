#pragma once
// The first connected game pad into the controller slots of the input table, polled once a
// frame. One instance at a time, held by g_ControllerInputReciever.

#include "WinFramework/InputManager.h"
#include "WinFramework/InputReciever.h"

#include <cstdint>

namespace GameInput
{
    class WinConsoleControllerInputReciever : public IInputReciever
    {
    public:
        static constexpr std::uint64_t NO_PAD = ~std::uint64_t(0);
        static constexpr float TRIGGER_THRESHOLD = 0.02f; // a trigger is down from this value
        static constexpr float X_DEAD_ZONE = 0.05f;
        static constexpr float Y_DEAD_ZONE = 0.02f;

        // Looks for a pad at once (writing "Console Controller Unplugged!" when there is none).
        WinConsoleControllerInputReciever();
        ~WinConsoleControllerInputReciever() override;
        WinConsoleControllerInputReciever(const WinConsoleControllerInputReciever&) = delete;
        WinConsoleControllerInputReciever& operator=(const WinConsoleControllerInputReciever&) = delete;

        // The poll (both arguments unused): finds the pad, reads it and writes the table of
        // InputManager::Get. With no pad every slot reads released and every value 0.
        void Receive(Platform::WPARAM first, Platform::LPARAM second) override;
        void ApplyTo(InputManager* table) override;

        // Takes the first pad (0 to 3) that answers; reports pads plugged in or out.
        void FindController();
        std::uint64_t GetPadIndex() const { return _padIndex; }

    private:
        static int _singleInstance;

        std::uint64_t _padIndex = 0;
        std::uint8_t _downFlags[InputManager::CONTROLLER_SLOT_COUNT] = {};
        float _leftTrigger = 0.0f;
        float _rightTrigger = 0.0f;
        float _leftX = 0.0f;
        float _leftY = 0.0f;
        float _rightX = 0.0f;
        float _rightY = 0.0f;
    };

    extern WinConsoleControllerInputReciever* g_ControllerInputReciever;
}

// The frame loop's controller poll. The receiver writes the table of InputManager::Get; the
// argument is not used.
void PollController(InputManager* table);
