/*
 * Checks that paths written with either separator work on the running system, from plain text
 * handling up to real files. Normalising and name splitting are tested on text alone, scanning and
 * removal on a temporary folder, and the scene paths on an asset root held as shared state. Scan
 * results come back normalised, so they are compared with a normalised root.
 */
#include "Platform/FileSystem.h"

#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

TEST(SceneManagerPaths, GamePathTextsOpenOnThisSystem)
{
    // Backslashes become slashes and a run of separators shrinks to one, even at the start:
    // "//server" becomes "/server". Leading ".." parts and a trailing separator stay.
    const struct
    {
        const char* text;
        const char* normalised;
    } cases[] = {
        {"..\\Assets\\Scene\\Level1.scene", "../Assets/Scene/Level1.scene"},
        {"../../Assets//Data/GameConfig.json", "../../Assets/Data/GameConfig.json"},
        {"C:\\\\Game\\/Assets\\", "C:/Game/Assets/"},
        {"//server/share", "/server/share"},
        {"Plain.scene", "Plain.scene"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::NormalizePath(c.text), c.normalised) << c.text;
}

TEST(SceneManagerPaths, FileNameIsTheTextAfterTheLastSeparatorOfEitherKind)
{
    EXPECT_EQ(Platform::FileNameOf("..\\Assets\\Scene\\Splash_Screen.scene"), "Splash_Screen.scene");
    EXPECT_EQ(Platform::FileNameOf("/tmp/x/Assets/Scene\\MainMenu.scene"), "MainMenu.scene");
    EXPECT_EQ(Platform::FileNameOf("Scene\\Sub/Level.scene"), "Level.scene");
    EXPECT_EQ(Platform::FileNameOf("NoFolder.scene"), "NoFolder.scene");
    EXPECT_EQ(Platform::FileNameOf("Folder\\"), "");
}

TEST(SceneManagerPaths, ScansAreSortedAndFilesCanBeRemoved)
{
    TestSupport::TempDir dir;
    for (const char* name : {"b.scene", "a.scene", "Sub/c.scene", "Sub/Deeper/A.scene", "C.scene"})
        dir.WriteFile(name, "{}");
    const std::string root = dir.Path().string() + "\\";
    const std::vector<std::string> flat = Platform::ScanDirectory(root, false);
    const std::string base = Platform::NormalizePath(root);
    // The order is by character code, so "C" (67) comes before "a" (97). The flat scan leaves out
    // the files below Sub.
    EXPECT_EQ(flat, (std::vector<std::string>{base + "C.scene", base + "a.scene", base + "b.scene"}));
    const std::vector<std::string> deep = Platform::ScanDirectory(root, true);
    ASSERT_EQ(deep.size(), 5u);
    EXPECT_TRUE(std::is_sorted(deep.begin(), deep.end()));
    EXPECT_TRUE(Platform::ScanDirectory(root + "Missing", true).empty());

    std::string error;
    EXPECT_TRUE(Platform::FileExists(root + "Sub\\c.scene"));
    EXPECT_TRUE(Platform::RemoveFile(root + "Sub\\c.scene", error));
    EXPECT_FALSE(Platform::FileExists(root + "Sub\\c.scene"));
    EXPECT_TRUE(Platform::RemoveFile(root + "Sub\\c.scene", error)) << "a file that is not there is no error";
    EXPECT_FALSE(Platform::RemoveFile(root + "Sub", error)) << "a folder with files is not removed";
    EXPECT_FALSE(error.empty());
}

TEST(SceneManagerPaths, SceneFilesResolveBelowTheAssetRoot)
{
    // The root outlives this test, so the old value is put back at the end.
    const std::string previous = SceneAssetPaths::GetRootPath();
    SceneAssetPaths::SetRootPath("../Assets/");
    EXPECT_EQ(SceneAssetPaths::GetResourcePath("Splash_Screen.scene"), "../Assets/Scene\\Splash_Screen.scene");
    // Without the .scene ending the name gets the root but no Scene folder.
    EXPECT_EQ(SceneAssetPaths::GetResourcePath("Default Scene"), "../Assets/Default Scene");
    EXPECT_EQ(SceneAssetPaths::GetRootedPath("Data/GameSceneManager.json"), "../Assets/Data/GameSceneManager.json");
    EXPECT_EQ(SceneAssetPaths::MakeRelativePath("../Assets/Scene\\Level1.scene"), "Scene/Level1.scene");
    SceneAssetPaths::SetRootPath(previous);
}
