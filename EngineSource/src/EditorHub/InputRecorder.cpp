/*
 * Turns the changes reported by the input receivers into time-stamped groups and writes them out
 * when the recording ends. Each Record hook filters its input into a small stack array and passes
 * it to Log, which decides whether the events wait, join the last group or open a new one, and
 * Append stores them in the parallel lists of _recording. Hooks do nothing unless StartRecording
 * has set the active flag. StopRecording prints and writes the lists but keeps them, so
 * FreeBuffers still has to run before destruction.
 */
#include "EditorHub/InputRecorder.h"

#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/RecordingPaths.h"
#include "WinFramework/FrameTimer.h"

#include <cstring>
#include <sstream>

namespace
{
    constexpr const char* LOG_SOURCE = "InputRecorder";
    constexpr const char* EVENT_SEPARATOR = "-----------------";

    // Controller slots the hook looks at: the buttons and stick presses report presses and
    // releases; the triggers and stick directions also report every held poll.
    constexpr std::uint8_t LAST_BUTTON_SLOT = 13;
    constexpr std::uint8_t FIRST_ANALOG_SLOT = 15;
    constexpr std::uint8_t LAST_ANALOG_SLOT = 24;

    InputRecorder* g_recorder = nullptr;

    // Any state other than pressed gives 0, so a release carries the value 0.
    float ButtonValue(std::uint8_t state)
    {
        return state == KEY_STATE_PRESSED ? 1.0f : 0.0f;
    }

    bool IsPressOrRelease(std::uint8_t state)
    {
        return state == KEY_STATE_PRESSED || state == KEY_STATE_RELEASED;
    }
}

InputRecorder::InputRecorder() = default;

InputRecorder::~InputRecorder()
{
    ENGINE_ASSERT(_buffersFreed && "InputRecorder::FreeBuffers must run before the recorder is deleted.");
}

InputRecorder* InputRecorder::Get()
{
    return g_recorder;
}

// Stores the pointer only; a recorder set earlier is not deleted here.
void InputRecorder::SetInstance(InputRecorder* recorder)
{
    g_recorder = recorder;
}

bool InputRecorder::StartRecording(const std::string& name)
{
    std::string why;
    if (!RecordingPaths::IsAcceptableName(name, MAX_NAME_LENGTH, why))
    {
        Debug::Diagnostic(LOG_SOURCE, "Recording not started for \"" + name + "\": " + why + ".");
        return false;
    }
    _active = true;
    // The new recording fills the lists again, so the destructor demands another FreeBuffers even
    // if one ran before.
    _buffersFreed = false;
    Debug::WriteLine("Start Recording");
    _recording = InputRecordingData();
    _eventCount = 0;
    _groupCount = 0;
    _startTime = FrameTimer::GetTimeSinceStartDouble();
    // With -1 the sampling gate ends at -0.99, so the first events open a group even at time 0.
    _lastSampleTime = -1.0;
    // The longest accepted name has 69 characters; with the 10 of the extension and the
    // terminating zero it fills the 80 bytes exactly.
    const std::string fileName = name + FILE_EXTENSION;
    // The name check guarantees the whole name fits: it is never cut into another file's name.
    std::memcpy(_fileName, fileName.c_str(), fileName.size() + 1);
    return true;
}

bool InputRecorder::StopRecording()
{
    if (!_active)
        return false;
    _startTime = 0.0;
    Debug::WriteLine("Stop Recording");
    for (std::size_t i = 0; i < _recording.codes.size(); ++i)
    {
        std::ostringstream stamp;
        stamp << _recording.timeStamps[i];
        Debug::WriteLine(EVENT_SEPARATOR);
        Debug::WriteLine(std::to_string(_recording.codes[i]));
        Debug::WriteLine(stamp.str());
    }
    // The result only reports whether the file was written; the recording ends below in either
    // case.
    const bool written = Serializer::WriteRecordingFile(_recording, _fileName);
    _active = false;
    return written;
}

// The five lists grow together, so one index describes one event in all of them. Callers must also
// add to groupSizes, whose sum has to equal the length of these lists.
void InputRecorder::Append(const PendingEvent& event, double timeStamp)
{
    _recording.kinds.push_back(event.kind);
    _recording.codes.push_back(event.code);
    _recording.states.push_back(event.state);
    _recording.values.push_back(event.value);
    _recording.timeStamps.push_back(timeStamp);
}

void InputRecorder::Log(PendingEvent* events, std::size_t count)
{
    if (count == 0)
        return;
    // All events of one call share this time, measured from the start of the recording.
    const double now = FrameTimer::GetTimeSinceStartDouble() - _startTime;
    const std::uint64_t frame = FrameTimer::GetFrameNumber();
    if (now < _lastSampleTime + _samplingInterval)
    {
        // Inside the gate only held samples wait; presses and releases are never dropped.
        std::size_t kept = 0;
        // Compacts the array in place: kept never runs ahead of i, so no unread event is
        // overwritten.
        for (std::size_t i = 0; i < count; ++i)
        {
            if (IsPressOrRelease(events[i].state))
                events[kept++] = events[i];
        }
        if (kept == 0)
            return;
        count = kept;
        // They join the last group when it was logged in this frame, so that they replay
        // together with it; a group of an earlier frame would replay them a frame early.
        if (_groupCount > 0 && frame == _lastSampleFrame)
        {
            // A nonzero _groupCount guarantees that groupSizes has a last entry. It also keeps
            // _lastSampleFrame, which StartRecording does not reset, from matching a frame of the
            // previous recording.
            for (std::size_t i = 0; i < count; ++i)
                Append(events[i], _lastSampleTime);
            _recording.groupSizes.back() += count;
            _eventCount += count;
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        Append(events[i], now);
    // Group sizes 2 and 3 mean that events 0 to 1 form the first group and events 2 to 4 the
    // second.
    _recording.groupSizes.push_back(count);
    _eventCount += count;
    ++_groupCount;
    // A press inside the gate moves it too: after a group at 0.500, a press at 0.506 in a later
    // frame opens its own group, and held samples then wait until 0.516.
    _lastSampleTime = now;
    _lastSampleFrame = frame;
}

void InputRecorder::RecordControllerButtons(const std::uint8_t (&changes)[InputManager::CONTROLLER_SLOT_COUNT],
                                            float leftTrigger, float rightTrigger, float leftX, float leftY,
                                            float rightX, float rightY)
{
    if (!_active)
        return;
    // The value each analog slot carries, as the receiver stored it (slot 16 is never pressed).
    const float analogValues[LAST_ANALOG_SLOT - FIRST_ANALOG_SLOT + 1] = {
        leftTrigger, 0.0f, rightTrigger, leftX, leftX, leftY, leftY, rightX, rightX, rightY};
    // Slots 0 to 13 and 15 to 24 give at most 14 + 10 = 24 events, which fit the 32 places; wider
    // slot ranges must stay within that size.
    PendingEvent events[MAX_EVENTS_PER_CALL];
    std::size_t count = 0;
    for (std::uint8_t slot = 0; slot <= LAST_BUTTON_SLOT; ++slot)
    {
        if (IsPressOrRelease(changes[slot]))
            events[count++] = {KIND_CONTROLLER, slot, changes[slot], ButtonValue(changes[slot])};
    }
    // Held reports pass here as well, and Log thins them out. Slot 18, for example, reads index 3
    // of the table, leftX, which slot 19 shares.
    for (std::uint8_t slot = FIRST_ANALOG_SLOT; slot <= LAST_ANALOG_SLOT; ++slot)
    {
        if (changes[slot] != 0)
            events[count++] = {KIND_CONTROLLER, slot, changes[slot], analogValues[slot - FIRST_ANALOG_SLOT]};
    }
    Log(events, count);
}

void InputRecorder::RecordKeys(std::uint8_t key, std::uint8_t state, std::uint8_t secondKey, std::uint8_t secondState)
{
    if (!_active)
        return;
    PendingEvent events[2];
    std::size_t count = 0;
    // Key 0 means no key; auto-repeats (held) are not logged.
    if (key != 0 && IsPressOrRelease(state))
        events[count++] = {KIND_KEY, key, state, ButtonValue(state)};
    if (secondKey != 0 && IsPressOrRelease(secondState))
        events[count++] = {KIND_KEY, secondKey, secondState, ButtonValue(secondState)};
    // Two keys from one call land in the same group; if both were filtered out, the count is 0 and
    // no group is made.
    Log(events, count);
}

void InputRecorder::RecordMouse(std::uint8_t buttonCode, std::uint8_t state, std::uint8_t ctrlState,
                                std::uint8_t shiftState, float, float, float)
{
    if (!_active)
        return;
    PendingEvent events[3];
    std::size_t count = 0;
    // A button is taken in whatever state it reports, but inside the sampling gate Log keeps it
    // only for a press or release.
    if (buttonCode != 0)
        events[count++] = {KIND_MOUSE_BUTTON, buttonCode, state, ButtonValue(state)};
    // Ctrl and shift are stored as key events under their table slots, in the same form as events
    // from RecordKeys.
    if (IsPressOrRelease(ctrlState))
        events[count++] = {KIND_KEY, InputManager::CTRL_SLOT, ctrlState, ButtonValue(ctrlState)};
    if (IsPressOrRelease(shiftState))
        events[count++] = {KIND_KEY, InputManager::SHIFT_SLOT, shiftState, ButtonValue(shiftState)};
    Log(events, count);
}

void InputRecorder::FreeBuffers()
{
    // Assigning an empty recording drops the lists, while the counts and the file name keep their
    // values.
    _recording = InputRecordingData();
    _buffersFreed = true;
}
