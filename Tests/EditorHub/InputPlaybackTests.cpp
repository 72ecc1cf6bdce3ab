// The input player's checks of the files it plays and the names it is given, and the four
// recording requests through the global bus.

#include "EditorHub/EditorEvents.h"
#include "EditorHub/InputPlayer.h"
#include "EditorHub/InputRecorder.h"
#include "EditorHub/RecordingRequests.h"
#include "Platform/Window.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/WindowKeyboard.h"

#include "Support/DataFileRoot.h"
#include "Support/HeadlessCore.h"
#include "Support/InputReplayDriver.h"
#include "Support/OutputLines.h"
#include "Support/SceneFrameDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using TestSupport::CountLines;

namespace
{
    // A recording of groups of key presses, as a file's text: each group is {key, time stamp}
    // pairs sharing nothing else; sizes as given.
    std::string RecordingText(const std::string& sizes, const std::string& loggings, int groups)
    {
        // The group count, sizes and entries are joined without being compared, which lets a test
        // write a file whose parts disagree.
        return "{\"Number of Unique KeyLog\": " + std::to_string(groups) + ", \"Sources Per KeyLog\": [" + sizes +
               "], \"All Loggings\": [" + loggings + "]}";
    }

    class PlaybackTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The global pointer refers to a member of this fixture, so TearDown has to clear it
            // before the fixture is destroyed.
            GameSceneManager::SetInstance(&_scenes);
            // What the setup frame prints is captured and dropped, so it does not mix with the
            // test's own output.
            testing::internal::CaptureStdout();
            // Created here and not as a plain member, so that it starts after the scene manager is
            // set and TearDown can destroy it while that pointer still holds.
            _input = std::make_unique<TestSupport::InputReplayDriver>(_frames);
            _frames.BeginScenePass();
            _input->RunFrame();
            testing::internal::GetCapturedStdout();
            EditorLink::SubscribePlaybackEvents();
        }

        void TearDown() override
        {
            // The driver goes first, while the scene manager is still reachable, and the platform
            // is shut down last.
            _input.reset();
            GameSceneManager::SetInstance(nullptr);
            Platform::ShutdownPlatform();
        }

        template <typename E>
        bool Publish(E* event)
        {
            return _ecs.globalBus.Publish(event);
        }

        // Gives the list as last written to the hub, so a refresh request has to be published
        // first.
        std::vector<std::string> ListedRecordings() { return _ecs.ReadNames(Hdl_LIST_RECORDINGS); }

        TestSupport::HeadlessCore _ecs;
        TestSupport::DataFileRoot _root;
        GameSceneManager _scenes{GameScene([] {}, [] {}, "Default Scene")};
        // Built from the scenes and the core, so it must stay declared after both; members are
        // constructed in the order of declaration.
        TestSupport::SceneFrameDriver _frames{_scenes, _ecs.core};
        std::unique_ptr<TestSupport::InputReplayDriver> _input;
    };
}

TEST_F(PlaybackTest, BadRecordingsAreCutAtTheFirstBadGroup)
{
    // Group 1 always presses A at 0 s; what follows it is at fault.
    const std::string pressA = "1, 65, 2, 1.0, 0.0";
    struct Case
    {
        const char* name;
        std::string text;
        bool starts;
        // Counts the groups the player still holds after loading, up to but not including the
        // first bad one.
        std::size_t groupsKept;
        int playerLines; // diagnostics of the player
    };
    // A file that parses starts even when no group survives; only text that is not JSON or has
    // wrong types is refused. In the first row the sizes 1 and 5 ask for six events where two
    // exist, so group 1 stays and group 2 goes. In the huge size row, 1 + 4294967295 wraps to 0 in
    // 32 bits, so a sum kept in that width would look harmless. The empty group also cuts off the
    // sound group behind it.
    const Case cases[] = {
        {"sizes past the entries", RecordingText("1, 5", pressA + ", 1, 66, 2, 1.0, 0.1", 2), true, 1, 1},
        {"slot above 31", RecordingText("1, 1", pressA + ", 3, 200, 2, 1.0, 0.1", 2), true, 1, 1},
        {"time going back", RecordingText("1, 1", pressA + ", 1, 66, 2, 1.0, -0.5", 2), true, 1, 1},
        {"key code outside the table", RecordingText("1, 1", pressA + ", 1, 300, 2, 1.0, 0.1", 2), true, 1, 1},
        {"unknown kind", RecordingText("1, 1", pressA + ", 9, 66, 2, 1.0, 0.1", 2), true, 1, 1},
        {"state 0", RecordingText("1, 1", pressA + ", 1, 66, 0, 1.0, 0.1", 2), true, 1, 1},
        {"state 255", RecordingText("1, 1", pressA + ", 1, 66, 255, 1.0, 0.1", 2), true, 1, 1},
        {"state 4", RecordingText("1, 1", pressA + ", 1, 66, 4, 1.0, 0.1", 2), true, 1, 1},
        {"empty group", RecordingText("1, 0, 1", pressA + ", 1, 66, 2, 1.0, 0.1", 3), true, 1, 1},
        {"a huge size", RecordingText("1, 4294967295", pressA, 2), true, 1, 1},
        {"first group bad", RecordingText("3", pressA, 1), true, 0, 1},
        {"no events", RecordingText("", "", 0), true, 0, 0},
        {"not JSON", "{\"Number of Unique KeyLog\": 1, \"Sources", false, 0, 1},
        {"wrong types", "{\"Number of Unique KeyLog\": \"one\"}", false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same file is overwritten for every case, so nothing of the previous text remains.
        _root.Write("Recordings/Bad.recording", c.text);
        *InputManager::Get() = InputManager();
        // Capturing begins before the start, because files that are refused report their fault
        // there.
        testing::internal::CaptureStdout();
        const bool started = _input->Player().StartPlayback("Bad.recording");
        // Enough frames for playback to end by itself. A is pressed in one of them and never
        // released, which is why it is expected as held and not as pressed.
        _input->RunFrames(20);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(started, c.starts);
        EXPECT_EQ(_input->Player().GetRecording().groupSizes.size(), c.groupsKept);
        EXPECT_EQ(CountLines(out, "[InputPlayer]"), c.playerLines) << out;
        EXPECT_FALSE(_input->Player().IsActive()) << "playback ended";
        // Only the first group's press reached the table.
        EXPECT_EQ(InputManager::Get()->GetKeyState(65).state, c.groupsKept > 0 ? KEY_STATE_HELD : KEY_STATE_NONE);
        // B occurs only in groups behind the cut, so any state on it would mean that a dropped
        // group was played.
        EXPECT_EQ(InputManager::Get()->GetKeyState(66).state, KEY_STATE_NONE);
    }
    // A recording without events ends on the first step.
    _root.Write("Recordings/Empty.recording", RecordingText("", "", 0));
    EXPECT_EQ(_input->Play("Empty.recording", 10), 1);
}

TEST_F(PlaybackTest, NamesThatCouldLeaveTheRecordingsFolderAreRefused)
{
    // Exactly at the limit, and accepted; the row with one more character is refused, which pins
    // the limit from both sides.
    const std::string longest(InputRecorder::MAX_NAME_LENGTH, 'n');
    struct Case
    {
        std::string name;
        bool accepted;
    };
    // A leading dot is refused, and so is a double dot anywhere, even in "a..b", which names no
    // other folder. The longest name is the last accepted row, so the recorder must still hold it
    // after the refusals that follow.
    const Case cases[] = {
        {"Run", true},         {longest, true},        {longest + "n", false}, {"", false},
        {"../Run", false},     {"Sub/Run", false},     {"Sub\\Run", false},    {"..", false},
        {".hidden", false},    {"a..b", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("\"" + c.name + "\"");
        testing::internal::CaptureStdout();
        // The request is a toggle. For a good name the first one starts and the second stops,
        // leaving a file. For a bad name neither starts, so the refusal is printed twice.
        Publish(new Editor_UI::OnToggleRecordingMode{c.name});
        const bool recording = _input->Recorder().IsActive();
        Publish(new Editor_UI::OnToggleRecordingMode{c.name});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(recording, c.accepted);
        // For a refused name this looks where the name would have led, such as one folder up for
        // "../Run", and expects nothing there.
        EXPECT_EQ(std::filesystem::exists(_root.PathOf("Recordings/" + c.name + ".recording")), c.accepted);
        EXPECT_EQ(CountLines(out, "[InputRecorder]: Recording not started"), c.accepted ? 0 : 2);

        // The player checks a file name the same way, with room for the extension.
        testing::internal::CaptureStdout();
        // An accepted name finds the file recorded just above. No frame ran in between, yet a
        // recording without events still starts and prints no complaint.
        const bool playing = _input->Player().StartPlayback(c.name + ".recording");
        const std::string playOut = testing::internal::GetCapturedStdout();
        EXPECT_EQ(playing, c.accepted) << playOut;
        EXPECT_EQ(CountLines(playOut, "[InputPlayer]"), c.accepted ? 0 : 1);
        // No frame runs in this loop to end the playback, so it is stopped by hand before the next
        // name.
        _input->Player().StopPlayback();
    }
    // The longest name is written whole, never cut into another name.
    EXPECT_STREQ(_input->Recorder().GetFileName(), (longest + ".recording").c_str());
}

TEST_F(PlaybackTest, RequestsToggleRecordingAndPlaybackAndReportTheirStates)
{
    // Asks for the states anew on each call, then joins the two bytes as digits, recording first:
    // "10" is recording only, "01" playing only.
    auto states = [this] {
        Publish(new Editor_UI::OnRequestRecordPlaybackStates{});
        EXPECT_EQ(_ecs.hub.GetDataSize(Hdl_RECORDPLAYBACK_STATE), 2u);
        EXPECT_EQ(_ecs.hub.GetEntry(Hdl_RECORDPLAYBACK_STATE).writerTag, 1);
        return std::to_string(_ecs.Read<std::uint8_t>(Hdl_RECORDPLAYBACK_STATE)) +
               std::to_string(_ecs.Read<std::uint8_t>(Hdl_RECORDPLAYBACK_STATE, 1));
    };
    EXPECT_EQ(states(), "00");

    // Two key presses a frame apart recorded through the requests.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Publish(new Editor_UI::OnToggleRecordingMode{"Two"}));
    EXPECT_EQ(states(), "10");
    // A arrives in frame 0 and B in frame 1, so they land in separate groups; the third frame
    // brings no key.
    _input->RunFrames(3, [](int frame) {
        if (frame < 2)
            GameInput::WinKeyboardInputReciever::Get()->Receive(frame == 0 ? 'A' : 'B', 1);
    });
    // While recording, the toggle stops whatever its name says, so the file keeps the name given
    // at the start.
    EXPECT_TRUE(Publish(new Editor_UI::OnToggleRecordingMode{"ignored when stopping"}));
    const std::string recordOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(states(), "00");
    EXPECT_EQ(CountLines(recordOut, "-----------------"), 2);
    ASSERT_TRUE(std::filesystem::exists(_root.PathOf("Recordings/Two.recording")));

    // Playing, stopped after the first group, and started again from the first group.
    *InputManager::Get() = InputManager();
    EXPECT_TRUE(Publish(new Editor_UI::OnTogglePlaybackMode{"Two.recording"}));
    EXPECT_EQ(states(), "01");
    _input->RunFrame();
    // The cursor names the next group to play: the first went out in this frame, leaving 1 of the
    // two.
    EXPECT_EQ(_input->Player().GetGroupCursor(), 1u);
    EXPECT_TRUE(Publish(new Editor_UI::OnTogglePlaybackMode{"Two.recording"}));
    EXPECT_EQ(states(), "00");
    EXPECT_EQ(_input->Player().GetGroupCursor(), 1u) << "stopping keeps the cursors";
    *InputManager::Get() = InputManager();
    // Starting is what rewinds the player, since stopping left the cursor at 1. The key table was
    // replaced just before, so that an A still down from the first run could not be taken for a
    // new press.
    EXPECT_TRUE(Publish(new Editor_UI::OnTogglePlaybackMode{"Two.recording"}));
    EXPECT_EQ(_input->Player().GetGroupCursor(), 0u);
    EXPECT_EQ(_input->Player().GetElapsed(), 0.0);
    _input->RunFrame();
    EXPECT_EQ(InputManager::Get()->GetKeyState('A').state, KEY_STATE_PRESSED) << "the first group again";
    // B was recorded one frame after A and comes back one frame after it. The player ends in the
    // same step that plays its last group, so the states read "00" at once.
    _input->RunFrame();
    EXPECT_EQ(InputManager::Get()->GetKeyState('B').state, KEY_STATE_PRESSED);
    EXPECT_EQ(states(), "00") << "ended with its last group";

    // Both at once: replayed input is not recorded.
    testing::internal::CaptureStdout();
    Publish(new Editor_UI::OnToggleRecordingMode{"Both"});
    Publish(new Editor_UI::OnTogglePlaybackMode{"Two.recording"});
    EXPECT_EQ(states(), "11");
    // Three frames cover both groups of the file, so playback ends by itself and the next request
    // only has to stop the recorder.
    _input->RunFrames(3);
    Publish(new Editor_UI::OnToggleRecordingMode{"Both"});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(_input->Recorder().GetEventCount(), 0u);
}

TEST_F(PlaybackTest, RecordingsAreListedAndFoundInSubfolders)
{
    // The two texts press different keys, so the key that goes down tells which of the files named
    // Twice was played.
    const std::string pressA = RecordingText("1", "1, 65, 2, 1.0, 0.0", 1);
    const std::string pressB = RecordingText("1", "1, 66, 2, 1.0, 0.0", 1);
    _root.Write("Recordings/Top.recording", pressA);
    _root.Write("Recordings/Level1/Old.recording", pressA);
    _root.Write("Recordings/Level1/Deep/Twice.recording", pressA);
    _root.Write("Recordings/Level2/Twice.recording", pressB);

    // Level1/Deep/Twice sorts before Level1/Old, then come Level2/Twice and Top. Both files named
    // Twice appear, as equal names are not merged.
    EXPECT_TRUE(Publish(new Editor_UI::OnRefreshPlaybackFiles{}));
    // Sorted by path; names without their folders.
    EXPECT_EQ(ListedRecordings(),
              (std::vector<std::string>{"Twice.recording", "Old.recording", "Twice.recording", "Top.recording"}));

    // A listed name from a subfolder plays; of two, the first subfolder in sorted order wins.
    for (const char* name : {"Old.recording", "Twice.recording"})
    {
        SCOPED_TRACE(name);
        *InputManager::Get() = InputManager();
        // For the doubled name the file in Level1/Deep, which presses A, wins over the one in
        // Level2, which presses B.
        EXPECT_TRUE(_input->Player().StartPlayback(name));
        _input->RunFrame();
        EXPECT_EQ(InputManager::Get()->GetKeyState('A').state, KEY_STATE_PRESSED);
        EXPECT_EQ(InputManager::Get()->GetKeyState('B').state, KEY_STATE_NONE);
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(_input->Player().StartPlayback("Missing.recording"));
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStdout(), "[InputPlayer]"), 1);

    // No folder: an empty list.
    std::filesystem::remove_all(_root.PathOf("Recordings"));
    // A missing folder is not an error: the request is still handled, and it replaces the earlier
    // list of four names.
    EXPECT_TRUE(Publish(new Editor_UI::OnRefreshPlaybackFiles{}));
    // An empty list still takes 8 bytes in the hub, so a size of 0 is not how a reader can
    // recognise one.
    EXPECT_EQ(_ecs.hub.GetDataSize(Hdl_LIST_RECORDINGS), 8u);
    EXPECT_TRUE(ListedRecordings().empty());
}
