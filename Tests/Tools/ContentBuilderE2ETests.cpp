// The content builder as the build runs it: the same descriptions give the same bytes, and a
// description with a problem fails the build and leaves the assembled tree as it was.

#include "Support/ContentBuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
    namespace fs = std::filesystem;
    using TestSupport::TempDir;
    const auto RunBuilder = TestSupport::RunContentBuilder;
    const auto Tree = TestSupport::TreeFiles;
}

TEST(ContentDescriptionBuild, TwoBuildsGiveByteIdenticalTreesWithoutTheDescriptions)
{
    // Both builds read the same source but write to separate folders and logs, so a difference
    // between the trees can only come from the builder's own work, such as an unstable order or a
    // time stamp.
    TempDir dir;
    ASSERT_EQ(RunBuilder(BREVITANE_ASSETS_SOURCE, dir.Path() / "A", dir.Path() / "a.log"), 0);
    ASSERT_EQ(RunBuilder(BREVITANE_ASSETS_SOURCE, dir.Path() / "B", dir.Path() / "b.log"), 0);
    const auto a = Tree(dir.Path() / "A");
    const auto b = Tree(dir.Path() / "B");
    EXPECT_TRUE(a == b);
    // Two empty trees would also compare equal, so the named scenes prove that the builds produced
    // something.
    for (const char* scene : {"Scene/Splash_Screen.scene", "Scene/LoadingScreenScene.scene", "Scene/MainMenu.scene"})
        EXPECT_EQ(a.count(scene), 1u) << scene;
    // Searching backwards from position 0 makes this a prefix test: "Content/A.json" gives 0 and
    // fails, while a path with "Content" further in gives npos and passes.
    for (const auto& file : a)
        EXPECT_NE(file.first.rfind("Content", 0), 0u) << file.first << " was copied into the tree";
}

TEST(ContentDescriptionBuild, ABrokenDescriptionFailsAndKeepsTheTree)
{
    TempDir dir;
    const fs::path source = dir.Path() / "Source";
    fs::copy(BREVITANE_ASSETS_SOURCE, source, fs::copy_options::recursive);
    const fs::path out = dir.Path() / "Out";
    // The first build has to succeed, because its tree is the baseline the failed build is
    // compared with.
    ASSERT_EQ(RunBuilder(source, out, dir.Path() / "first.log"), 0);
    const auto before = Tree(out);

    dir.WriteFile("Source/Content/Broken.json",
                  "{\"Scene\": \"Broken.scene\", \"Entities\": [\n  {\"Name\": \"A\",\n   \"cSprite\": {\"Layer\": true}}]}");
    EXPECT_NE(RunBuilder(source, out, dir.Path() / "second.log"), 0);
    const std::string log = TempDir::ReadFile(dir.Path() / "second.log");
    EXPECT_NE(log.find("Broken.json:3: /Entities/0/cSprite/Layer: the value is a boolean, not an integer"),
              std::string::npos)
        << log;
    EXPECT_TRUE(Tree(out) == before);
    EXPECT_FALSE(fs::exists(dir.Path() / "Out.assembling"));
}
