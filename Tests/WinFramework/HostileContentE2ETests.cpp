// The whole program on a copy of the assembled content whose font, splash logo, window icon
// and "ContentSource.txt" are FIFOs: nothing waits on them, each is reported, the splash is
// drawn and the program ends with 0; and a splash scene that does not parse, said once.

#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Platform/Window.h"
#include "Support/GameCopy.h"
#include "Support/GameWindowFixture.h"
#include "Support/HostileFiles.h"
#include "Support/OutputLines.h"
#include "WinFramework/GameProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace TestSupport;

TEST(HostileContentE2E, PipesInPlaceOfContentFilesAreReportedAndTheSplashIsDrawn)
{
    ASSERT_TRUE(RequireDisplay());
    ASSERT_FALSE(GameCopy::BuiltGameRoot().empty()) << "The content tree was not built.";
    GameCopy game;
    // The content source lies one folder above the run folder, which is why the program's message
    // calls it "../ContentSource.txt".
    const fs::path pipes[] = {
        game.Assets() / "Fonts" / "Gaegu-Bold.ttf",
        game.Assets() / "Fonts" / "Ruda-Bold.ttf",
        game.Assets() / "Sprites" / "UI" / "CorvaneLogo.DDS",
        game.Assets() / "Sprites" / "UI_GameIcon_1.ico",
        game.RunFolder().parent_path() / "ContentSource.txt",
    };
    // A plain open of a FIFO for reading blocks until a writer appears, and this test opens no
    // writing end. A loader that opened one that way would hang the run.
    for (const fs::path& pipe : pipes)
        MakeFifo(pipe);
    // Without its content source the program takes the default root, "../Assets/".
    fs::create_directory_symlink(game.Assets(), game.RunFolder().parent_path() / "Assets");

    int presented = 0;
    GameProgramHooks hooks;
    // The request comes after frame 2 was presented. Frames 0, 1 and 2 make the three expected
    // below, so no further frame may be drawn.
    hooks.onPresented = [&](std::uint64_t frame) {
        presented = static_cast<int>(frame) + 1;
        if (frame == 2)
            GameSceneManager::Get()->RequestQuit();
    };
    testing::internal::CaptureStdout();
    int code = -1;
    {
        WorkingFolder folder(game.RunFolder());
        code = RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, hooks);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(presented, 3) << out;
    // These texts are matched word for word, so rewording a message in the program means changing
    // it here. The icon is looked for by its file name alone.
    const std::string said[] = {
        "\"../ContentSource.txt\" is not a regular file; the default asset root is used.",
        "Gaegu-Bold.ttf (Gaegu-Bold.ttf) is not a regular file",
        "CorvaneLogo.DDS (CorvaneLogo.DDS) is not a regular file",
    };
    for (const std::string& line : said)
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_NE(out.find("UI_GameIcon_1.ico"), std::string::npos) << out;
    // Asks for the file type only and does not open the pipe, so the check itself cannot block.
    for (const fs::path& pipe : pipes)
        EXPECT_TRUE(fs::is_fifo(pipe)) << pipe << " is left where it was";
}

TEST(HostileContentE2E, ASplashSceneThatDoesNotParseIsReportedOnce)
{
    ASSERT_TRUE(RequireDisplay());
    ASSERT_FALSE(GameCopy::BuiltGameRoot().empty()) << "The content tree was not built.";
    GameCopy game;
    // Cut off after the colon, so the parser meets the end of the file where a value should be.
    // The temporary stream closes the file before the run.
    std::ofstream(game.Assets() / "Scene" / "Splash_Screen.scene") << "{\"Game World\":";
    GameProgramHooks hooks;
    // Three updates are run rather than one, so a load that was tried again in each frame would
    // print its error more than once.
    hooks.onUpdate = [](std::uint64_t frame) {
        if (frame == 2)
            GameSceneManager::Get()->RequestQuit();
    };
    testing::internal::CaptureStdout();
    int code = -1;
    {
        WorkingFolder folder(game.RunFolder());
        code = RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, hooks);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    // Exactly one: none would mean the damage went unreported, and two that it was reported at
    // more than one place.
    EXPECT_EQ(CountLines(out, "json parse error in"), 1) << out;
}
