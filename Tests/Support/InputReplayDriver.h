#pragma once
// The headless frame loop with fixed frame times on a fake clock, with the program's input
// devices, recorder and player. Tests script their input as a recording file and play it
// frame for frame, or drive the receivers and record what they did. Each frame: frame timer
// start, the messages hook (the message pump), the input step of the frame loop (controller
// poll, input player, promotion to held), the scene driver's update hook, Core update and
// render, frame timer end. The clock stands still inside a frame unless the test moves it.

#include "Support/FakeClock.h"
#include "Support/SceneFrameDriver.h"

#include <cstdint>
#include <string>
#include <vector>

class InputPlayer;
class InputRecorder;

namespace TestSupport
{
    // One key event of a recording: the key's code, pressed or released, and its time stamp in
    // seconds from the start of playback.
    struct RecordedKey
    {
        int key = 0;
        bool down = true;
        double seconds = 0.0;
    };
    // The file text of a recording that replays the events in their order, one group each
    // (stamps must not go back).
    std::string KeyRecordingText(const std::vector<RecordedKey>& events);

    class InputReplayDriver
    {
    public:
        // Creates the input devices (the controller receiver reports whether a pad is there)
        // and starts the clock at a frame start. frameSeconds: the duration of every frame.
        explicit InputReplayDriver(SceneFrameDriver& frames, double frameSeconds = 1.0 / 60.0);
        // Destroys the input devices; the test shuts the platform down if it wants to.
        ~InputReplayDriver();
        InputReplayDriver(const InputReplayDriver&) = delete;
        InputReplayDriver& operator=(const InputReplayDriver&) = delete;

        // One frame; false when the frame loop would end (see SceneFrameDriver::RunFrame).
        bool RunFrame(const SceneFrameDriver::FrameHook& messages = {});
        // count frames, fewer when the frame loop ends; the number run. Here and in Play the
        // messages hook receives the frame's number counted from 0 at the call.
        int RunFrames(int count, const SceneFrameDriver::FrameHook& messages = {});
        // The key goes down at the message pump of one frame and up at that of the next (so a
        // later press of it counts again); false when the frame loop would end.
        bool PressKey(std::uint8_t key);
        // Starts the program's player on fileName (as the playback request does) and runs
        // frames until the playback has ended, at most maxFrames. The frames run, counting the
        // one in which it ended; -1 when it did not start.
        int Play(const std::string& fileName, int maxFrames, const SceneFrameDriver::FrameHook& messages = {});

        // Moves the clock inside the current frame, for events closer together than a frame;
        // the frame still ends at its fixed duration.
        void AdvanceWithinFrame(double seconds);
        // The frame duration as the clock runs it (rounded to whole nanoseconds).
        double FrameSeconds() const { return static_cast<double>(_frameTicks) / TICKS_PER_SECOND; }

        InputRecorder& Recorder();
        InputPlayer& Player();

    private:
        static constexpr std::int64_t TICKS_PER_SECOND = 1000000000;

        SceneFrameDriver& _frames;
        std::int64_t _frameTicks;
        FakeClock _clock{TICKS_PER_SECOND};
        std::int64_t _frameStart = 0;
    };
}
