/*
 * Runs scene frames on a clock that moves by a fixed number of ticks, so a run's timing follows
 * from its frame count. RunFrames, PressKey and Play all go through RunFrame, which puts the scene
 * driver's frame between the frame timer's start and end. Key events reach the game in two ways:
 * as recording text played by the shared InputPlayer, or straight into the shared InputManager
 * from a message hook.
 */
#include "Support/InputReplayDriver.h"

#include "EditorHub/InputPlayer.h"
#include "EditorHub/InputRecorder.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/InputManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace TestSupport
{
    namespace
    {
        // The hook with the frame's number counted from the first frame of the call.
        SceneFrameDriver::FrameHook NumberedFrom(int frame, const SceneFrameDriver::FrameHook& hook)
        {
            // An empty hook must stay empty: a wrapper around it would count as set, and the call
            // inside it would fail.
            if (!hook)
                return {};
            // Holds hook by reference, so the wrapper may only be used while the caller's hook
            // lives, here within one RunFrame call.
            return [frame, &hook](int) { hook(frame); };
        }
    }

    std::string KeyRecordingText(const std::vector<RecordedKey>& events)
    {
        // An entry: kind 1 (key), code, state (2 pressed, 1 released), value, time stamp.
        std::ostringstream sizes, loggings;
        sizes.precision(17);
        loggings.precision(17);
        for (std::size_t i = 0; i < events.size(); ++i)
        {
            const RecordedKey& e = events[i];
            const char* separator = i == 0 ? "" : ", ";
            sizes << separator << 1;
            // Key 39 pressed at 0.5 seconds becomes "1, 39, 2, 1.0, 0.5".
            loggings << separator << "1, " << e.key << ", " << (e.down ? "2, 1.0, " : "1, 0.0, ") << e.seconds;
        }
        return "{\"Number of Unique KeyLog\": " + std::to_string(events.size()) + ", \"Sources Per KeyLog\": [" +
               sizes.str() + "], \"All Loggings\": [" + loggings.str() + "]}";
    }

    // Whole ticks keep the frame starts free of drift: 1/60 s rounds to 16666667 ticks, and frame
    // n starts exactly n times that after the first.
    InputReplayDriver::InputReplayDriver(SceneFrameDriver& frames, double frameSeconds)
        : _frames(frames),
          _frameTicks(static_cast<std::int64_t>(std::llround(frameSeconds * TICKS_PER_SECOND)))
    {
        FrameTimer::Init();
        _frameStart = _clock.Ticks();
        CreateInputDevices();
    }

    InputReplayDriver::~InputReplayDriver()
    {
        DestroyInputDevices();
    }

    bool InputReplayDriver::RunFrame(const SceneFrameDriver::FrameHook& messages)
    {
        _clock.Set(_frameStart);
        FrameTimer::StartFrame();
        const bool goOn = _frames.RunFrame(messages);
        _frameStart += _frameTicks;
        // Setting the end outright, instead of advancing to it, absorbs whatever
        // AdvanceWithinFrame added during the frame.
        _clock.Set(_frameStart);
        FrameTimer::EndFrame();
        return goOn;
    }

    int InputReplayDriver::RunFrames(int count, const SceneFrameDriver::FrameHook& messages)
    {
        int frames = 0;
        while (frames < count)
        {
            const int frame = frames++;
            if (!RunFrame(NumberedFrom(frame, messages)))
                break;
        }
        return frames;
    }

    bool InputReplayDriver::PressKey(std::uint8_t key)
    {
        const bool goOn = RunFrame([key](int) { InputManager::Get()->UpdateKeyboard(key, KEY_STATE_PRESSED, 0, 0); });
        // When the loop ends on the first frame, this one is skipped and no release is sent.
        return goOn && RunFrame([key](int) { InputManager::Get()->UpdateKeyboard(key, KEY_STATE_RELEASED, 0, 0); });
    }

    int InputReplayDriver::Play(const std::string& fileName, int maxFrames,
                                const SceneFrameDriver::FrameHook& messages)
    {
        if (!Player().StartPlayback(fileName))
            return -1;
        int frames = 0;
        while (frames < maxFrames && Player().IsActive())
        {
            const int frame = frames++;
            if (!RunFrame(NumberedFrom(frame, messages)))
                break;
        }
        return frames;
    }

    void InputReplayDriver::AdvanceWithinFrame(double seconds)
    {
        const std::int64_t ticks = static_cast<std::int64_t>(std::llround(seconds * TICKS_PER_SECOND));
        // The bound is strict because the end tick already belongs to the next frame. At 1/60 s
        // one move of 0.01 s passes, and a second in the same frame fails the test.
        EXPECT_LT(_clock.Ticks() + ticks, _frameStart + _frameTicks) << "the clock would leave the frame";
        _clock.Advance(ticks);
    }

    InputRecorder& InputReplayDriver::Recorder()
    {
        return *InputRecorder::Get();
    }

    InputPlayer& InputReplayDriver::Player()
    {
        return *InputPlayer::Get();
    }
}
