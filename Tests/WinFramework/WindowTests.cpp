// Window records and rules that need no display.

#include "WinFramework/Window.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Platform/Window.h"
#include "Support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

TEST(WindowDescTests, NamesAreCutAt31Characters)
{
    struct Case
    {
        const wchar_t* input;
        std::wstring expected;
    };
    const std::wstring exact(31, L'x');
    const Case cases[] = {
        {L"Main Window Class", L"Main Window Class"},
        {exact.c_str(), exact},
        {L"0123456789012345678901234567890123456789", L"0123456789012345678901234567890"},
        {L"", L""},
        {nullptr, L""},
    };
    for (const Case& c : cases)
    {
        WindowDesc desc;
        WindowDesc::Init(desc, c.input, c.input, 1280, 720);
        EXPECT_EQ(std::wstring(desc.className), c.expected);
        EXPECT_EQ(std::wstring(desc.title), c.expected);
        EXPECT_EQ(desc.width, 1280);
        EXPECT_EQ(desc.height, 720);
    }
}

TEST(FocusPauseTests, SoundFollowsTheFocusOnlyInTheFrontEndScenes)
{
    // Index in the common-scenes list: 0 "Loading Screen", 1 "Splash Screen", 2 "Main Menu",
    // 13 "Loading Screen2"; 15 is a scene not in the list.
    const int followers[] = {0, 1, 2, 13};
    const int others[] = {3, 7, 12, 14, 15};
    for (int index : followers)
    {
        EXPECT_TRUE(FocusPauseSoundPaused(true, index)) << index;
        EXPECT_FALSE(FocusPauseSoundPaused(false, index)) << index;
    }
    for (int index : others)
    {
        EXPECT_TRUE(FocusPauseSoundPaused(true, index)) << index;
        EXPECT_TRUE(FocusPauseSoundPaused(false, index)) << index; // stays paused on return
    }
}

TEST(FocusPauseTests, FocusChangesDriveThePauseRequestOnlyWhileEnabled)
{
    GameSceneManager scenes{GameScene([] {}, [] {}, "Default Scene")};
    GameSceneManager::SetInstance(&scenes);

    EXPECT_FALSE(IsFocusPauseEnabled());
    HandleFocusPause(true); // nothing to do while disabled
    EXPECT_FALSE(scenes.IsPaused());

    EnableWindowFocusPause();
    EXPECT_TRUE(IsFocusPauseEnabled());
    HandleFocusPause(false); // the first showing's focus, delivered late, changes nothing
    EXPECT_FALSE(scenes.IsPaused());
    HandleFocusPause(true); // loss sets the request
    EXPECT_TRUE(scenes.IsPaused());
    HandleFocusPause(false); // return inverts it
    EXPECT_FALSE(scenes.IsPaused());
    HandleFocusPause(true);
    HandleFocusPause(true); // a second loss still sets, never flips
    EXPECT_TRUE(scenes.IsPaused());

    DisableWindowFocusPause();
    EXPECT_FALSE(IsFocusPauseEnabled());
    HandleFocusPause(false);
    EXPECT_TRUE(scenes.IsPaused()) << "shut-down focus messages touch nothing";
    GameSceneManager::SetInstance(nullptr);
}

// Losing the focus in a level pauses BGM, SFX and NARRATION (never SFX_PAUSE); they stay paused
// when it comes back, since the level's pause menu is up by then.
TEST(FocusPauseTests, TheWindowProcedurePausesTheSoundGroups)
{
    TestSupport::OfflineSound offline;
    AudioEngine audio;
    audio.Init();
    AudioEngine::SetInstance(&audio);
    GameSceneManager scenes{GameScene([] {}, [] {}, "Default Scene")};
    GameSceneManager::SetInstance(&scenes);
    ASSERT_EQ(scenes.GetCurrentSceneIndex(), NOT_A_COMMON_SCENE);
    auto paused = [&](std::int32_t group) {
        bool value = false;
        audio.GetImplementation()->GetChannelGroup(group)->getPaused(&value);
        return value;
    };

    EnableWindowFocusPause();
    EXPECT_EQ(WindowProc(nullptr, Platform::WM_KILLFOCUS, 0, 0), 0);
    for (std::int32_t group : {BGM, SFX, NARRATION})
        EXPECT_TRUE(paused(group)) << group;
    EXPECT_FALSE(paused(SFX_PAUSE));
    WindowProc(nullptr, Platform::WM_SETFOCUS, 0, 0);
    for (std::int32_t group : {BGM, SFX, NARRATION})
        EXPECT_TRUE(paused(group)) << group;
    EXPECT_FALSE(paused(SFX_PAUSE));
    DisableWindowFocusPause();

    // Without a sound layer the focus still drives the pause request.
    AudioEngine::SetInstance(nullptr);
    audio.Shutdown();
    EnableWindowFocusPause();
    WindowProc(nullptr, Platform::WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(scenes.IsPaused());
    DisableWindowFocusPause();
    GameSceneManager::SetInstance(nullptr);
}

TEST(DebugConsoleTests, ConsoleCallsKeepTheStandardStreams)
{
    EXPECT_FALSE(ReleaseDebugConsole()); // nothing to release
    EXPECT_FALSE(CreateDebugConsole(false));
    EXPECT_TRUE(CreateDebugConsole(true));
    EXPECT_TRUE(ReleaseDebugConsole());
    // Output still reaches the same streams afterwards.
    testing::internal::CaptureStdout();
    std::printf("still here\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here\n");
}
