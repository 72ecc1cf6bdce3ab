#pragma once
// Logs the changes the keyboard, mouse and controller receivers apply to the input table,
// with time stamps in seconds since the recording began, and writes them as a ".recording"
// file into the recordings folder. One instance, created with the input devices; main
// thread only.

#include "Serialization/RecordingFiles.h"
#include "WinFramework/InputManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

class InputRecorder
{
public:
    // Event kinds of the lists.
    static constexpr std::uint8_t KIND_KEY = 1;
    static constexpr std::uint8_t KIND_MOUSE_BUTTON = 2;
    static constexpr std::uint8_t KIND_CONTROLLER = 3;

    static constexpr double SAMPLING_INTERVAL = 0.01; // seconds between held samples
    static constexpr char FILE_EXTENSION[] = ".recording";
    // The file name buffer, terminating zero included, and the longest name that leaves room
    // for the extension in it (69 characters).
    static constexpr std::size_t FILE_NAME_SIZE = 80;
    static constexpr std::size_t MAX_NAME_LENGTH = FILE_NAME_SIZE - sizeof(FILE_EXTENSION);

    InputRecorder();
    // Asserts that FreeBuffers ran.
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    bool IsActive() const { return _active; }

    // Starts a recording into name + ".recording". A name that could leave the recordings
    // folder or not fit the file name (not a plain file name, see Platform::IsPlainFileName, or
    // more than 69 characters) is refused with a diagnostic and nothing changes.
    bool StartRecording(const std::string& name);
    // Ends the recording, prints the logged events and writes the file. False when nothing
    // was recording or the write failed (the old file is then kept); the lists stay either way.
    bool StopRecording();

    // Hooks of the receivers, called after they updated the input table. changes holds the
    // controller receiver's report per slot (0 no change, 1 released, 2 pressed, 3 held); the
    // values are the trigger (0 to 1) and stick (-1 to 1) readings it stored.
    void RecordControllerButtons(const std::uint8_t (&changes)[InputManager::CONTROLLER_SLOT_COUNT],
                                 float leftTrigger, float rightTrigger, float leftX, float leftY, float rightX,
                                 float rightY);
    void RecordKeys(std::uint8_t key, std::uint8_t state, std::uint8_t secondKey, std::uint8_t secondState);
    // The position and wheel are not logged.
    void RecordMouse(std::uint8_t buttonCode, std::uint8_t state, std::uint8_t ctrlState, std::uint8_t shiftState,
                     float x, float y, float wheel);

    // Releases the lists; called before the recorder is deleted.
    void FreeBuffers();

    const InputRecordingData& GetRecording() const { return _recording; }
    // The name the file is written under ("Run.recording"); empty before the first start.
    const char* GetFileName() const { return _fileName; }
    std::uint64_t GetEventCount() const { return _eventCount; }
    std::uint64_t GetGroupCount() const { return _groupCount; }

    // The program's recorder, created by CreateInputDevices; null before and after.
    static InputRecorder* Get();
    static void SetInstance(InputRecorder* recorder);

private:
    struct PendingEvent
    {
        std::uint8_t kind;
        std::uint8_t code;
        std::uint8_t state;
        float value;
    };
    // The most one hook call can log: 24 controller slots.
    static constexpr std::size_t MAX_EVENTS_PER_CALL = 32;

    void Log(PendingEvent* events, std::size_t count);
    void Append(const PendingEvent& event, double timeStamp);

    bool _active = false;
    double _startTime = 0.0;        // seconds since program start
    double _lastSampleTime = -1.0;  // seconds since the recording began
    double _samplingInterval = SAMPLING_INTERVAL;
    std::uint64_t _lastSampleFrame = 0; // frame in which the last group was logged
    std::uint64_t _eventCount = 0;
    std::uint64_t _groupCount = 0;
    char _fileName[FILE_NAME_SIZE] = {};
    InputRecordingData _recording;
    bool _buffersFreed = false;
};
