// The player's content as the content builder assembles it: the spark prefab from its
// description plays as the light ball's spark, and the four sounds the scripts name are there
// with their settings.

#include "Scripting/Gameplay/VFXInstanceScript.h"
#include "Support/GameplayScene.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{
    namespace fs = std::filesystem;

    // The tree the builder assembles from the repository's content, in dir.
    fs::path Assemble(const TestSupport::TempDir& dir)
    {
        const fs::path out = dir.Path() / "Assets";
        // The paths stand in single quotes so that spaces in them survive the shell. "2>&1" comes
        // after the redirection to the log, which sends errors to the same file.
        const std::string command = std::string("'") + BREVITANE_CONTENT_BUILDER + "' '" + BREVITANE_ASSETS_SOURCE +
                                    "' '" + BREVITANE_FONT_DIR + "' '" + out.string() + "' > '" +
                                    (dir.Path() / "build.log").string() + "' 2>&1";
        // std::system gives a wait status, not the exit code, so the macros first check for a
        // normal exit and then take the code out.
        const int status = std::system(command.c_str());
        // An ASSERT can't be used in a function that returns a value, so a failed build is
        // reported with its log and the path is returned all the same.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TestSupport::TempDir::ReadFile(dir.Path() / "build.log");
        return out;
    }
}

TEST(GameplayContent, TheSparkPrefabAndThePlayersSounds)
{
    TestSupport::TempDir dir;
    const fs::path assets = Assemble(dir);

    TestSupport::GameplayScene scene;
    // The prefab is loaded from the assembled tree first and then instantiated by its file name.
    scene.LoadPrefab(assets / "Prefabs" / "Prefab_VFX.prefab");
    const Entity spark = scene.prefabs.Instantiate("Prefab_VFX.prefab");
    ASSERT_NE(spark, 0u);
    ASSERT_NE(scene.Get<cScriptable>(spark)->GetScript<VFXInstanceScript>(), nullptr);
    auto* event = new Events_Gameplay::OnInitVFX();
    event->posX = 3.0f;
    event->posY = 4.0f;
    event->vfxType = 2;
    EXPECT_TRUE(scene.world().Publish(event));
    // The test sets only posX and posY in the event, yet the spark must end up with z = 1.
    EXPECT_EQ(scene.Get<cTransform>(spark)->GetGlobalPosition(), MathLib::Vector3D(3.0f, 4.0f, 1.0f));
    EXPECT_EQ(scene.Get<cSprite>(spark)->layer, -10);
    EXPECT_FALSE(scene.Get<cAnimation>(spark)->Loop) << "the spark plays once";

    for (const char* sheet : {"SpritesMetaData/SS_PuffSparkVFX_1.sprite", "Animation/SS_PuffSparkVFX_1.anim",
                              "Sprites/Gameplay/SS_PuffSparkVFX_1.DDS"})
        EXPECT_TRUE(fs::exists(assets / sheet)) << sheet;
    for (const char* sound : {"Gravel2", "Jump_SFX", "LandedSFX", "ThrowSFX"})
    {
        SCOPED_TRACE(sound);
        // The usual WAV header takes 44 bytes, so a larger file also holds samples.
        EXPECT_GT(fs::file_size(assets / "Audio" / (std::string(sound) + ".wav")), 44u);
        const std::string settings = TestSupport::TempDir::ReadFile(assets / "AudioMetaData" / (std::string(sound) + ".audio"));
        // The quotes belong to the search, so "Gravel2.wav" must be a whole string and not the end
        // of a longer name.
        EXPECT_NE(settings.find(std::string("\"") + sound + ".wav\""), std::string::npos) << settings;
    }
}
