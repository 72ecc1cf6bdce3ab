#pragma once
// Replays a ".recording" file into the input table: each group of logged key and controller
// changes is applied on the first frame whose elapsed playback time reaches its time stamp.
// One instance, created with the input devices; main thread only.

#include "Serialization/RecordingFiles.h"
#include "WinFramework/InputManager.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

class InputPlayer
{
public:
    // The longest file name a request may name: a recording name and its extension.
    static constexpr std::size_t MAX_FILE_NAME_LENGTH = 79;
    // Summed frame durations drift from the recorded stamps by rounding; a group counts as due
    // this much early, far below any frame.
    static constexpr double DUE_TOLERANCE = 1e-6;

    InputPlayer();
    // Asserts that FreeBuffers ran.
    ~InputPlayer();
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;

    bool IsActive() const { return _active; }

    // Loads fileName ("Run.recording") from the recordings folder, or else from the first of
    // its subfolders, in sorted order, that holds it, and starts from the first group. Groups
    // are checked before playing: the first one that runs past the entries, names a kind
    // other than 1 to 3 or a controller slot above 31, or goes back in time ends the
    // recording there, with one diagnostic. False, idle and with a diagnostic for a refused
    // name (as for recordings), a file that is not there, or one that yields nothing to play
    // because it could not be read. A readable recording without groups starts and ends on
    // the first step.
    bool StartPlayback(const std::string& fileName);
    // Clears the active flag; lists and cursors stay until the next start.
    void StopPlayback();
    // One replay step, once per frame after the controller poll and before the promotion of
    // presses to held. From the second step on, the previous frame's duration is added to the
    // elapsed time first, so a group is applied on the first frame whose elapsed time (the
    // durations of the frames before it since playback started) reaches its time stamp.
    void Update();

    // Releases the lists; called before the player is deleted.
    void FreeBuffers();

    const InputRecordingData& GetRecording() const { return _recording; }
    double GetElapsed() const { return _elapsed; }
    std::uint64_t GetGroupCursor() const { return _groupCursor; }
    std::uint64_t GetEventCursor() const { return _eventCursor; }

    // The program's player, created by CreateInputDevices; null before and after.
    static InputPlayer* Get();
    static void SetInstance(InputPlayer* player);

private:
    void Apply(InputManager& table, std::size_t event);
    void ReleaseReplayedSlots();

    bool _active = false;
    bool _stepped = false; // a step has run since the start
    double _elapsed = 0.0;
    std::uint64_t _groupCursor = 0;
    std::uint64_t _eventCursor = 0;
    InputRecordingData _recording;
    // Controller slots the recording holds down. The poll before each step rewrites every
    // slot from the pad, so the player restates these, promoting a press to held on the next
    // step as the poll does.
    std::array<KeyState, InputManager::CONTROLLER_SLOT_COUNT> _replayedSlots{};
    std::bitset<InputManager::CONTROLLER_SLOT_COUNT> _replayedDown;
    bool _buffersFreed = false;
};

// The frame loop's replay step: InputPlayer::Update on the program's player, if there is one.
// Called after PollController and before InputManager::AdvanceFrame.
void UpdateInputPlayer();
