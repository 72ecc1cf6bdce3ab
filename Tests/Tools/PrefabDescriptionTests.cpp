// A description that makes a prefab: "Prefab" names the file in place of "Scene".

#include "Support/GameplayScene.h"
#include "Tools/ContentDescription/ContentDescription.h"

#include <gtest/gtest.h>

// Reads two in-memory descriptions against one world: the first, naming only a prefab, must
// succeed, and the second, naming both kinds of file, must be refused.
TEST(PrefabDescription, NamesThePrefabFileAndNeverBothFiles)
{
    TestSupport::GameplayScene scene;
    const ContentDescription::Result prefab = ContentDescription::ReadText(
        scene.world(), R"({"Prefab": "Prefab_VFX.prefab", "Entities": [{"Name": "VFX", "cTransform": {}}]})", "VFX.json",
        ContentDescription::Options());
    EXPECT_TRUE(prefab.ok);
    EXPECT_EQ(prefab.prefabFile, "Prefab_VFX.prefab");
    // The prefab's name must not show up as a scene name too.
    EXPECT_TRUE(prefab.sceneFile.empty());
    EXPECT_EQ(prefab.entities.size(), 1u);

    // The refusal's wording is checked on standard output, so capture has to start before the
    // call.
    testing::internal::CaptureStdout();
    const ContentDescription::Result both = ContentDescription::ReadText(
        scene.world(), R"({"Scene": "A.scene", "Prefab": "Prefab_A.prefab", "Entities": [{"Name": "A"}]})", "A.json",
        ContentDescription::Options());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(both.ok);
    // Matching a fragment leaves any text around it free to change.
    EXPECT_NE(out.find("a scene or a prefab, not both"), std::string::npos) << out;
}
