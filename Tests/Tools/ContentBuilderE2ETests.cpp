// The content builder as the build runs it: the same descriptions give the same bytes, and a
// description with a problem fails the build and leaves the assembled tree as it was.

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <string>

namespace
{
    namespace fs = std::filesystem;
    using TestSupport::TempDir;

    // Exit code of the builder on source, writing out; its output lines go to log.
    int RunBuilder(const fs::path& source, const fs::path& out, const fs::path& log)
    {
        const std::string command = std::string("'") + BREVITANE_CONTENT_BUILDER + "' '" + source.string() + "' '" +
                                    BREVITANE_FONT_DIR + "' '" + out.string() + "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Relative path -> bytes of every file below root.
    std::map<std::string, std::string> Tree(const fs::path& root)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), root).string()] = TempDir::ReadFile(entry.path());
        return files;
    }
}

TEST(ContentDescriptionBuild, TwoBuildsGiveByteIdenticalTreesWithoutTheDescriptions)
{
    TempDir dir;
    ASSERT_EQ(RunBuilder(BREVITANE_ASSETS_SOURCE, dir.Path() / "A", dir.Path() / "a.log"), 0);
    ASSERT_EQ(RunBuilder(BREVITANE_ASSETS_SOURCE, dir.Path() / "B", dir.Path() / "b.log"), 0);
    const auto a = Tree(dir.Path() / "A");
    const auto b = Tree(dir.Path() / "B");
    EXPECT_TRUE(a == b);
    for (const char* scene : {"Scene/Splash_Screen.scene", "Scene/LoadingScreenScene.scene", "Scene/MainMenu.scene"})
        EXPECT_EQ(a.count(scene), 1u) << scene;
    for (const auto& file : a)
        EXPECT_NE(file.first.rfind("Content", 0), 0u) << file.first << " was copied into the tree";
}

TEST(ContentDescriptionBuild, ABrokenDescriptionFailsAndKeepsTheTree)
{
    TempDir dir;
    const fs::path source = dir.Path() / "Source";
    fs::copy(BREVITANE_ASSETS_SOURCE, source, fs::copy_options::recursive);
    const fs::path out = dir.Path() / "Out";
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
