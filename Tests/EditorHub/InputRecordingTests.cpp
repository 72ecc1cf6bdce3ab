// Input recorded through the receivers, written to a file, and replayed into a fresh table
// frame for frame.

#include "EditorHub/InputPlayer.h"
#include "EditorHub/InputRecorder.h"
#include "Platform/Window.h"
#include "Serialization/RecordingFiles.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/WindowKeyboard.h"
#include "WinFramework/WindowMouse.h"

#include "Support/DataFileRoot.h"
#include "Support/HeadlessCore.h"
#include "Support/InputReplayDriver.h"
#include "Support/SceneFrameDriver.h"
#include "Support/VirtualPad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using Platform::LPARAM;
    using Platform::WPARAM;

    constexpr std::uint8_t KEY_RIGHT = 39;
    constexpr std::uint8_t KEY_SPACE = 32;
    constexpr std::uint8_t KEY_CTRL = 17;
    constexpr std::uint8_t MOUSE_LEFT = 1;
    constexpr std::uint8_t LEFT_TRIGGER = 15;
    constexpr WPARAM LEFT_BUTTON_FLAG = 0x01;
    constexpr WPARAM CTRL_FLAG = 0x08;

    void KeyDown(std::uint8_t key)
    {
        GameInput::WinKeyboardInputReciever::Get()->Receive(key, 1);
    }

    void KeyUp(std::uint8_t key)
    {
        GameInput::WinKeyboardInputReciever::Get()->Receive(key, 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31));
    }

    void Mouse(WPARAM flags)
    {
        GameInput::WinMouseInputReciever::Get()->Receive(flags, Platform::MAKELPARAM(100, 50));
    }

    // What the frame's update reads of the slots the script touches.
    struct Seen
    {
        std::uint8_t right, space, ctrl, mouse, trigger;
        float triggerValue;
        bool operator==(const Seen& o) const
        {
            return right == o.right && space == o.space && ctrl == o.ctrl && mouse == o.mouse &&
                   trigger == o.trigger && triggerValue == o.triggerValue;
        }
    };

    std::ostream& operator<<(std::ostream& out, const Seen& s)
    {
        return out << "right " << int(s.right) << " space " << int(s.space) << " ctrl " << int(s.ctrl) << " mouse "
                   << int(s.mouse) << " trigger " << int(s.trigger) << "/" << s.triggerValue;
    }

    Seen Look()
    {
        const InputManager& t = *InputManager::Get();
        return {t.GetKeyState(KEY_RIGHT).state,      t.GetKeyState(KEY_SPACE).state,
                t.GetKeyState(KEY_CTRL).state,       t.GetKeyState(MOUSE_LEFT).state,
                t.GetControllerState(LEFT_TRIGGER).state, t.GetControllerValue(LEFT_TRIGGER)};
    }

    struct Entry
    {
        int kind, code, state;
        float value;
        double frames; // time stamp in frames of the script
    };

    class InputRecordingTest : public ::testing::Test
    {
    protected:
        void Start(double frameSeconds)
        {
            GameSceneManager::SetInstance(&_scenes);
            _pad = std::make_unique<TestSupport::VirtualPad>();
            testing::internal::CaptureStdout();
            _input = std::make_unique<TestSupport::InputReplayDriver>(_frames, frameSeconds);
            _frames.BeginScenePass();
            // The first poll releases every controller slot; the recordings start after it.
            _input->RunFrame();
            testing::internal::GetCapturedStdout();
            _frames.updateHook = [this](int) { _seen.push_back(Look()); };
        }

        void TearDown() override
        {
            _input.reset();
            _pad.reset();
            GameSceneManager::SetInstance(nullptr);
            Platform::ShutdownPlatform();
        }

        // Records the script of frames through the receivers and the pad and writes the file;
        // returns what the update read in each frame.
        std::vector<Seen> Record(const std::string& name, int frames, const std::function<void(int)>& script)
        {
            _seen.clear();
            testing::internal::CaptureStdout();
            EXPECT_TRUE(_input->Recorder().StartRecording(name));
            _input->RunFrames(frames, script);
            EXPECT_TRUE(_input->Recorder().StopRecording());
            _stopOutput = testing::internal::GetCapturedStdout();
            return _seen;
        }

        // A fresh table and no pad, then the file played, and as many frames after it as needed
        // to make frames in all.
        std::vector<Seen> Replay(const std::string& fileName, int frames)
        {
            _pad->Unplug();
            *InputManager::Get() = InputManager();
            _seen.clear();
            testing::internal::CaptureStdout();
            const int played = _input->Play(fileName, frames);
            EXPECT_GT(played, 0);
            _input->RunFrames(frames - played);
            testing::internal::GetCapturedStdout();
            return _seen;
        }

        void ExpectRecording(const std::vector<std::uint64_t>& groups, const std::vector<Entry>& entries)
        {
            const InputRecordingData& r = _input->Recorder().GetRecording();
            EXPECT_EQ(r.groupSizes, groups);
            ASSERT_EQ(r.kinds.size(), entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i)
            {
                SCOPED_TRACE("entry " + std::to_string(i));
                EXPECT_EQ(r.kinds[i], entries[i].kind);
                EXPECT_EQ(r.codes[i], entries[i].code);
                EXPECT_EQ(r.states[i], entries[i].state);
                EXPECT_FLOAT_EQ(r.values[i], entries[i].value);
                EXPECT_NEAR(r.timeStamps[i], entries[i].frames * _input->FrameSeconds(), 1e-9);
            }
        }

        TestSupport::HeadlessCore _ecs;
        TestSupport::DataFileRoot _root;
        GameSceneManager _scenes{GameScene([] {}, [] {}, "Default Scene")};
        TestSupport::SceneFrameDriver _frames{_scenes, _ecs.core};
        std::unique_ptr<TestSupport::VirtualPad> _pad;
        std::unique_ptr<TestSupport::InputReplayDriver> _input;
        std::vector<Seen> _seen;
        std::string _stopOutput;
    };

    // Right and jump together, jump let go as the trigger goes down, the trigger held, Ctrl
    // with a click, then everything let go.
    void PlayScript(TestSupport::InputReplayDriver& input, TestSupport::VirtualPad& pad, int frame)
    {
        switch (frame)
        {
        case 0:
            KeyDown(KEY_RIGHT);
            input.AdvanceWithinFrame(0.004);
            KeyDown(KEY_SPACE);
            break;
        case 1:
            KeyUp(KEY_SPACE);
            pad.SetTriggerByte(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 128);
            break;
        case 3:
            KeyDown(KEY_CTRL);
            break;
        case 4:
            Mouse(LEFT_BUTTON_FLAG | CTRL_FLAG);
            pad.SetTriggerByte(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
            break;
        case 5:
            Mouse(CTRL_FLAG);
            KeyUp(KEY_CTRL);
            KeyUp(KEY_RIGHT);
            break;
        default:
            break;
        }
    }
}

TEST_F(InputRecordingTest, ReceiversAreLoggedInGroupsAndReplayFrameForFrame)
{
    Start(1.0 / 60.0);
    ASSERT_TRUE(_pad->IsPlugged());
    const std::vector<Seen> original =
        Record("Run", 8, [this](int frame) { PlayScript(*_input, *_pad, frame); });

    const float half = 128 / 255.0f;
    // Changes inside the 0.01 s gate join the group before them; the held trigger is sampled
    // only in frame 2, where nothing else was logged in the 0.01 s before its poll.
    ExpectRecording({2, 2, 1, 1, 3, 4}, {
                                            {1, KEY_RIGHT, 2, 1.0f, 0},
                                            {1, KEY_SPACE, 2, 1.0f, 0},
                                            {1, KEY_SPACE, 1, 0.0f, 1},
                                            {3, LEFT_TRIGGER, 2, half, 1},
                                            {3, LEFT_TRIGGER, 3, half, 2},
                                            {1, KEY_CTRL, 2, 1.0f, 3},
                                            {2, MOUSE_LEFT, 2, 1.0f, 4},
                                            {1, KEY_CTRL, 2, 1.0f, 4},
                                            {3, LEFT_TRIGGER, 1, 0.0f, 4},
                                            {2, MOUSE_LEFT, 1, 0.0f, 5},
                                            {1, KEY_CTRL, 2, 1.0f, 5},
                                            {1, KEY_CTRL, 1, 0.0f, 5},
                                            {1, KEY_RIGHT, 1, 0.0f, 5},
                                        });
    EXPECT_EQ(_input->Recorder().GetGroupCount(), 6u);
    EXPECT_EQ(_input->Recorder().GetEventCount(), 13u);

    // Stopping printed one dashed block per event and the file name, and the file holds the lists.
    EXPECT_EQ(_stopOutput.rfind("Start Recording\n", 0), 0u);
    EXPECT_NE(_stopOutput.find("Stop Recording\n-----------------\n39\n0\n-----------------\n32\n0\n"),
              std::string::npos);
    EXPECT_NE(_stopOutput.find("-----------------\n39\n0.0833333\nRun.recording\n"), std::string::npos);
    InputRecordingData file;
    ASSERT_TRUE(Serializer::ReadRecordingFile(file, "Recordings/Run.recording"));
    EXPECT_EQ(file.groupSizes, _input->Recorder().GetRecording().groupSizes);
    EXPECT_EQ(file.codes, _input->Recorder().GetRecording().codes);
    ASSERT_EQ(file.timeStamps.size(), 13u);
    for (std::size_t i = 0; i < file.timeStamps.size(); ++i)
        EXPECT_DOUBLE_EQ(file.timeStamps[i], _input->Recorder().GetRecording().timeStamps[i]);

    const std::vector<Seen> replayed = Replay("Run.recording", 8);
    ASSERT_EQ(replayed.size(), original.size());
    for (std::size_t frame = 0; frame < original.size(); ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Seen expected = original[frame];
        expected.mouse = KEY_STATE_NONE; // mouse buttons are not replayed
        EXPECT_EQ(replayed[frame], expected);
    }
    // The script's frames as the update read them: pressed, then held, and the pad slot
    // pressed, held while no poll saw the pad, released.
    EXPECT_EQ(original[0].right, KEY_STATE_PRESSED);
    EXPECT_EQ(original[0].space, KEY_STATE_PRESSED);
    EXPECT_EQ(original[1].right, KEY_STATE_HELD);
    EXPECT_EQ(original[1].trigger, KEY_STATE_PRESSED);
    EXPECT_EQ(original[3].trigger, KEY_STATE_HELD);
    EXPECT_EQ(original[4].mouse, KEY_STATE_PRESSED);
    EXPECT_EQ(original[4].trigger, KEY_STATE_RELEASED);
    EXPECT_FALSE(_input->Player().IsActive());
}

TEST_F(InputRecordingTest, ChangesInFramesShorterThanTheGateKeepTheirOwnFrame)
{
    // 4 ms frames: a release one frame after its press is inside the gate, but joining the
    // press's group would replay both in the press's frame and lose the press.
    Start(0.004);
    const std::vector<Seen> original = Record("Tap", 7, [this](int frame) {
        if (frame == 0)
            KeyDown(KEY_SPACE);
        if (frame == 1)
        {
            KeyUp(KEY_SPACE);
            _pad->SetTriggerByte(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 255);
        }
        if (frame == 5)
            _pad->SetTriggerByte(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    });
    // The trigger's press joins the release polled in its frame; its held polls 4 and 8 ms
    // after that group wait, the one 12 ms after is logged; its release gets a group of its own.
    ExpectRecording({1, 2, 1, 1}, {
                                      {1, KEY_SPACE, 2, 1.0f, 0},
                                      {1, KEY_SPACE, 1, 0.0f, 1},
                                      {3, LEFT_TRIGGER, 2, 1.0f, 1},
                                      {3, LEFT_TRIGGER, 3, 1.0f, 4},
                                      {3, LEFT_TRIGGER, 1, 0.0f, 5},
                                  });
    const std::vector<Seen> replayed = Replay("Tap.recording", 7);
    ASSERT_EQ(replayed.size(), original.size());
    for (std::size_t frame = 0; frame < original.size(); ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(replayed[frame], original[frame]);
    }
    EXPECT_EQ(replayed[0].space, KEY_STATE_PRESSED);
    EXPECT_EQ(replayed[1].space, KEY_STATE_RELEASED);
    EXPECT_EQ(replayed[3].trigger, KEY_STATE_HELD);
}
