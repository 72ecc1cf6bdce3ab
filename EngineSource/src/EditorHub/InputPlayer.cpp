/*
 * Replays a recorded input file into the InputManager table. StartPlayback finds and reads the
 * file and cuts it at the first group that cannot be replayed, which lets Update index the lists
 * without further checks. Each Update advances the clock, applies the groups that are due, then
 * writes the controller slots that are still down back into the table. Playback ends by itself
 * after the last group, and FreeBuffers has to run before the player is destroyed.
 */
#include "EditorHub/InputPlayer.h"

#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/InputRecorder.h"
#include "EditorHub/RecordingPaths.h"
#include "Platform/FileSystem.h"
#include "Serialization/DataFilePaths.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr const char* LOG_SOURCE = "InputPlayer";

    InputPlayer* g_player = nullptr;

    // The recording's file: the resource path of the name, the recordings folder itself, then
    // its subfolders in sorted order. Empty when none holds it.
    std::string FindRecording(const std::string& fileName)
    {
        // The first match wins, so a file at the resource path hides one of the same name in the
        // recordings folder.
        const std::string direct = Serializer::ResolveResourcePath(fileName);
        if (Platform::FileExists(direct))
            return direct;
        const std::string folder = RecordingPaths::Folder();
        if (Platform::FileExists(folder + "/" + fileName))
            return folder + "/" + fileName;
        for (const std::string& path : Platform::ScanDirectory(folder, true))
        {
            if (Platform::FileNameOf(path) == fileName)
                return path;
        }
        return {};
    }

    // The number of leading groups that replay without reading past the lists or the tables;
    // fault says what is wrong with the first one that does not.
    std::size_t CountPlayableGroups(const InputRecordingData& recording, std::string& fault)
    {
        // The parallel lists may differ in length after a partial read; only indices present in
        // all five count as entries.
        const std::size_t entries = std::min({recording.kinds.size(), recording.codes.size(), recording.states.size(),
                                              recording.values.size(), recording.timeStamps.size()});
        std::size_t first = 0;
        // Carried across groups, so time stamps may not go back from one group to the next either;
        // equal stamps are accepted.
        double lastStamp = -std::numeric_limits<double>::infinity();
        for (std::size_t group = 0; group < recording.groupSizes.size(); ++group)
        {
            const std::uint64_t size = recording.groupSizes[group];
            // An empty group is refused because Update reads the time stamp of a group's first
            // entry to decide whether it is due.
            if (size == 0)
                fault = "holds no entries";
            else if (size > entries - first)
                fault = "holds " + std::to_string(size) + " entries but only " + std::to_string(entries - first) +
                        " are left";
            for (std::size_t i = first; fault.empty() && i < first + size; ++i)
            {
                const std::uint8_t kind = recording.kinds[i];
                const double stamp = recording.timeStamps[i];
                if (kind < InputRecorder::KIND_KEY || kind > InputRecorder::KIND_CONTROLLER)
                    fault = "has an entry of unknown kind " + std::to_string(kind);
                else if (recording.states[i] < KEY_STATE_RELEASED || recording.states[i] > KEY_STATE_HELD)
                    fault = "has an entry of unknown state " + std::to_string(recording.states[i]);
                else if (kind == InputRecorder::KIND_CONTROLLER &&
                         recording.codes[i] >= InputManager::CONTROLLER_SLOT_COUNT)
                    fault = "names controller slot " + std::to_string(recording.codes[i]) + " (slots are 0 to 31)";
                else if (!std::isfinite(stamp) || stamp < lastStamp)
                    fault = "has a time stamp that goes back or is not a number";
                lastStamp = stamp;
            }
            if (!fault.empty())
            {
                fault = "group " + std::to_string(group + 1) + " of " + std::to_string(recording.groupSizes.size()) +
                        " " + fault;
                return group;
            }
            first += size;
        }
        return recording.groupSizes.size();
    }
}

InputPlayer::InputPlayer() = default;

InputPlayer::~InputPlayer()
{
    // Every StartPlayback call, even a failed one, clears this flag, so FreeBuffers is needed
    // again after it.
    ENGINE_ASSERT(_buffersFreed && "InputPlayer::FreeBuffers must run before the player is deleted.");
}

InputPlayer* InputPlayer::Get()
{
    return g_player;
}

void InputPlayer::SetInstance(InputPlayer* player)
{
    // Only replaces the pointer; the previous player is neither stopped nor deleted.
    g_player = player;
}

bool InputPlayer::StartPlayback(const std::string& fileName)
{
    // All playback state is reset before the first check, so a failed start leaves the player
    // inactive with an empty recording instead of continuing the old one.
    _active = false;
    _recording = InputRecordingData();
    _elapsed = 0.0;
    _groupCursor = 0;
    _eventCursor = 0;
    _stepped = false;
    _buffersFreed = false;
    ReleaseReplayedSlots();

    std::string why;
    if (!RecordingPaths::IsAcceptableName(fileName, MAX_FILE_NAME_LENGTH, why))
    {
        Debug::Diagnostic(LOG_SOURCE, "Playback not started for \"" + fileName + "\": " + why + ".");
        return false;
    }
    const std::string path = FindRecording(fileName);
    if (path.empty())
    {
        Debug::Diagnostic(LOG_SOURCE, "Playback not started: \"" + fileName +
                                          "\" is neither in the recordings folder nor in one of its subfolders.");
        return false;
    }
    InputRecordingData recording;
    const bool readWhole = Serializer::ReadRecordingFileAt(recording, path);
    std::string fault;
    const std::size_t playable = CountPlayableGroups(recording, fault);
    if (playable < recording.groupSizes.size())
    {
        Debug::Diagnostic(LOG_SOURCE, "\"" + path + "\": " + fault + "; playback ends before it.");
        // Only the group list is cut; the entries behind it stay in their lists but no group leads
        // to them.
        recording.groupSizes.resize(playable);
    }
    // A partly read file still plays its intact groups. One that was read whole but has no groups
    // starts too, and the first Update ends it.
    if (!readWhole && playable == 0)
    {
        // The reader has said what was wrong with the file.
        Debug::Diagnostic(LOG_SOURCE, "Playback not started: nothing could be read from \"" + path + "\".");
        return false;
    }
    _recording = std::move(recording);
    _active = true;
    return true;
}

void InputPlayer::StopPlayback()
{
    _active = false;
    ReleaseReplayedSlots();
}

void InputPlayer::ReleaseReplayedSlots()
{
    // Clears only the player's own record of the slots; the input table is not touched.
    _replayedDown.reset();
    _replayedSlots.fill(KeyState{});
}

// Replays one entry. Key entries go straight to the table, while controller entries are also
// recorded in _replayedSlots, from which Update rewrites them.
void InputPlayer::Apply(InputManager& table, std::size_t event)
{
    const std::uint8_t code = _recording.codes[event];
    const std::uint8_t state = _recording.states[event];
    const float value = _recording.values[event];
    switch (_recording.kinds[event])
    {
    case InputRecorder::KIND_CONTROLLER:
        if (state == KEY_STATE_PRESSED)
            table.PressControllerButton(code);
        else if (state == KEY_STATE_RELEASED)
            table.ReleaseControllerButton(code);
        table.SetControllerValue(code, value);
        if (state == KEY_STATE_RELEASED)
        {
            // With the bit cleared, the loop at the end of Update skips the slot and leaves the
            // release in the table as it is.
            _replayedDown.reset(code);
        }
        else if (state == KEY_STATE_PRESSED || state == KEY_STATE_HELD)
        {
            // A held sample keeps the state a press gave (the next step promotes it); one of a
            // slot the recording began with down holds it.
            if (state == KEY_STATE_PRESSED || !_replayedDown.test(code))
                _replayedSlots[code].state = state;
            _replayedDown.set(code);
        }
        _replayedSlots[code].value = value;
        break;
    case InputRecorder::KIND_KEY:
        if (state == KEY_STATE_PRESSED)
            table.PressKey(code);
        else if (state == KEY_STATE_RELEASED)
            table.ReleaseKey(code);
        table.SetKeyValue(code, value);
        break;
    default: // mouse buttons are not replayed
        break;
    }
}

void InputPlayer::Update()
{
    if (!_active)
        return;
    InputManager* table = InputManager::Get();
    if (!ENGINE_ASSERT(table != nullptr && "There is no input table to replay into."))
        return;
    // The first step adds no time, so playback starts at 0 and the frame that loaded the file does
    // not skip entries.
    if (_stepped)
        _elapsed += FrameTimer::GetDeltaTimeDouble();
    _stepped = true;

    // A slot pressed on the step before is held now, as the poll would have made it.
    for (std::size_t slot = 0; slot < InputManager::CONTROLLER_SLOT_COUNT; ++slot)
    {
        if (_replayedDown.test(slot) && _replayedSlots[slot].state == KEY_STATE_PRESSED)
            _replayedSlots[slot].state = KEY_STATE_HELD;
    }
    const std::size_t groups = _recording.groupSizes.size();
    // After a long frame several groups can be due, and all are applied in order within this step.
    // Reading the stamp is in range because each remaining group has at least one entry.
    while (_groupCursor < groups && _elapsed + DUE_TOLERANCE >= _recording.timeStamps[_eventCursor])
    {
        const std::uint64_t size = _recording.groupSizes[_groupCursor];
        for (std::uint64_t i = 0; i < size; ++i)
            Apply(*table, _eventCursor + i);
        _eventCursor += size;
        ++_groupCursor;
    }
    // Runs on every step, even when no group is due, so a slot stays down between its press and
    // its release.
    for (std::uint8_t slot = 0; slot < InputManager::CONTROLLER_SLOT_COUNT; ++slot)
    {
        if (!_replayedDown.test(slot))
            continue;
        table->SetControllerState(slot, _replayedSlots[slot].state);
        table->SetControllerValue(slot, _replayedSlots[slot].value);
    }
    // Checked after the slots are written, so the last group still reaches the table before the
    // record is cleared.
    if (_groupCursor >= groups)
    {
        _active = false;
        ReleaseReplayedSlots();
    }
}

void InputPlayer::FreeBuffers()
{
    // Does not clear _active; if playback was still running, the next Update finds no groups and
    // ends it.
    _recording = InputRecordingData();
    _buffersFreed = true;
}

void UpdateInputPlayer()
{
    if (InputPlayer* player = InputPlayer::Get())
        player->Update();
}
