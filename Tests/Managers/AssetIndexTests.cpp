// The asset index: the root from "../ContentSource.txt", the sorted scan of a fixture tree
// (extensions, duplicates, links, unreadable entries, absolute and Windows-style roots), the
// folder-by-extension rule and file deletion.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Platform/FileSystem.h"
#include "Support/AssetTreeFixture.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // Runs a test from dir/work, so "../ContentSource.txt" is dir/ContentSource.txt.
    class WorkingDirectory
    {
    public:
        // The old directory is saved by the initializer before the change. The target is created
        // first, because current_path fails on a folder that does not exist.
        explicit WorkingDirectory(const fs::path& path) : _previous(fs::current_path())
        {
            fs::create_directories(path);
            fs::current_path(path);
        }
        // Going back has to happen before the temporary folder is removed. Declare this object
        // after its TempDir, as the tests do: locals are destroyed in reverse order, so this
        // destructor runs first.
        ~WorkingDirectory() { fs::current_path(_previous); }

    private:
        // The working directory belongs to the whole process, so it must be restored for the tests
        // that follow.
        fs::path _previous;
    };

    // Keeps the order of the entries, so comparing the result checks the sorting too.
    std::vector<std::string> NamesOf(const std::vector<FileInfo>& entries)
    {
        std::vector<std::string> names;
        for (const FileInfo& entry : entries)
            names.push_back(entry.fileName);
        return names;
    }
}

// GetResourcePath only builds text: root, folder by extension, a backslash and the name. The files
// named here need not exist.
TEST(AssetIndex, FolderByExtensionIsExactAndCaseSensitive)
{
    const ResourceFileinfoManager index("R/");
    // Names that differ only in case pin the exact match: .png goes to Sprites but .PNG to the
    // root, and .DDS to Sprites but .dds to the root. An unlisted or absent extension also falls
    // back to the root.
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"Walk.anim", "R/Animation\\Walk.anim"},       {"Boss.animgraph", "R/Boss.animgraph"},
        {"Run.animstate", "R/Run.animstate"},          {"Tree.png", "R/Sprites\\Tree.png"},
        {"Tree.PNG", "R/Tree.PNG"},                    {"Tree.DDS", "R/Sprites\\Tree.DDS"},
        {"Tree.dds", "R/Tree.dds"},                    {"Tree.jpg", "R/Sprites\\Tree.jpg"},
        {"Zuz.sprite", "R/SpritesMetaData\\Zuz.sprite"}, {"Bush.prefab", "R/Prefabs\\Bush.prefab"},
        {"Cave.tilemap", "R/Tilemaps\\Cave.tilemap"},  {"Level1.scene", "R/Scene\\Level1.scene"},
        {"Old.mechanim", "R/Mechanim\\Old.mechanim"},  {"Glow.timeline", "R/Timelines\\Glow.timeline"},
        {"Throw.wav", "R/Audio\\Throw.wav"},           {"Intro.mp4", "R/Audio\\Intro.mp4"},
        {"Music.mp3", "R/Music.mp3"},                  {"Throw.audio", "R/AudioMetaData\\Throw.audio"},
        {"Run.recording", "R/Recordings\\Run.recording"}, {"Hello.dialog", "R/Dialog\\Hello.dialog"},
        {"Font.ttf", "R/Font.ttf"},                    {"Script.cs", "R/Script.cs"},
        {"README", "R/README"},                        {"LayerData.layers", "R/LayerData.layers"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.GetResourcePath(c.name), c.path) << c.name;
    // A rooted path only gets the root in front; its folder and slash stay as given.
    EXPECT_EQ(index.GetRootedPath("Data/GameTags.json"), "R/Data/GameTags.json");
}

// The default constructor looks for the file relative to the working directory, so that is changed
// first. A missing file gives ../Assets/, while an existing empty one gives an empty root.
TEST(AssetIndex, RootComesFromTheFirstLineOfContentSource)
{
    TestSupport::TempDir dir;
    {
        WorkingDirectory work(dir.Path() / "work");
        EXPECT_EQ(ResourceFileinfoManager().GetRootPath(), "../Assets/") << "no ContentSource.txt";
        // The closing slash is part of the root, because folder and name are added to it without a
        // separator.
        const std::string absolute = (dir.Path() / "Content").string() + "/";
        dir.WriteFile("ContentSource.txt", absolute + "\r\nsecond line\r\n");
        const ResourceFileinfoManager index;
        EXPECT_EQ(index.GetRootPath(), absolute) << "the carriage return is trimmed";
        EXPECT_EQ(index.GetResourcePath("Walk.anim"), absolute + "Animation\\Walk.anim");
        dir.WriteFile("ContentSource.txt", "");
        EXPECT_EQ(ResourceFileinfoManager().GetRootPath(), "");
    }
}

TEST(AssetIndex, ScanIsSortedKeepsTheFirstOfEqualNamesAndRecordsPathsAsWalked)
{
    TestSupport::TempDir dir;
    const fs::path root = dir.Path() / "Assets";
    TestSupport::WriteAsset(root, "Sprites/Tree.DDS", "second");
    // Both files share a name. Sprites/A sorts before Sprites/Tree.DDS, so this one is kept
    // although it was written later; the order of creation must not decide.
    TestSupport::WriteAsset(root, "Sprites/A/Tree.DDS", "first");
    TestSupport::WriteAsset(root, "Animation/Walk.anim", TestSupport::ClipText(2, true));
    TestSupport::WriteAsset(root, "Data/.hidden", "x");
    TestSupport::WriteAsset(root, "Data/NoExtension", "x");
    TestSupport::WriteAsset(root, "Data/archive.tar.gz", "x");
    // A link to a folder is not followed; a link to a file is a file; a link to itself cannot
    // be read and is skipped with a report.
    fs::create_directory_symlink(root / "Sprites", root / "LinkedSprites");
    fs::create_symlink(root / "Animation/Walk.anim", root / "Linked.anim");
    // Following this link leads back to itself, so the type of its target cannot be found.
    fs::create_symlink(root / "Loop.anim", root / "Loop.anim");

    // An absolute root: every recorded path starts with it.
    ResourceFileinfoManager index(root.string() + "/");
    testing::internal::CaptureStdout();
    const std::vector<FileInfo> entries = index.ScanAssetTree();
    const std::string out = testing::internal::GetCapturedStdout();

    // The order follows the path by byte value: Animation, Data, the link, Sprites, and within
    // Data the dot before N and N before a. The second Tree.DDS and LinkedSprites leave no entry.
    EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{"Walk.anim", ".hidden", "NoExtension", "archive.tar.gz",
                                                          "Linked.anim", "Tree.DDS"}));
    EXPECT_NE(out.find("[ResourceFileinfoManager]: Cannot read \"" + (root / "Loop.anim").string()), std::string::npos)
        << out;
    const FileInfo* tree = index.FindEntry("Tree.DDS");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->path, (root / "Sprites/A/Tree.DDS").string());
    // The extension starts at the last dot and includes it, so archive.tar.gz has .gz; a leading
    // dot alone, as in .hidden, makes none.
    EXPECT_EQ(tree->extension, ".DDS");
    EXPECT_EQ(index.FindEntry(".hidden")->extension, "");
    EXPECT_EQ(index.FindEntry("NoExtension")->extension, "");
    EXPECT_EQ(index.FindEntry("archive.tar.gz")->extension, ".gz");
    EXPECT_EQ(index.FindEntry("Missing.anim"), nullptr);

    // A second scan adds nothing new; Load adds regular files only, once.
    EXPECT_EQ(index.ScanAssetTree().size(), entries.size());
    // Lies outside the root, so a scan cannot find it and only Load can add it.
    TestSupport::WriteAsset(dir.Path(), "Outside/Extra.sprite", "{}");
    index.Load("Extra.sprite", (dir.Path() / "Outside/Extra.sprite").string().c_str());
    index.Load("Ghost.sprite", (dir.Path() / "Outside/Ghost.sprite").string().c_str());
    // One more than the scan found: Extra.sprite counts, while Ghost.sprite was not written and is
    // refused.
    EXPECT_EQ(index.GetEntryCount(), entries.size() + 1);
    EXPECT_EQ(index.FindEntry("Ghost.sprite"), nullptr);
}

// Seen from the work folder, the root leads to the sibling folder Content. The scan must open it
// despite the backslashes and record its paths with forward slashes.
TEST(AssetIndex, WindowsStyleRelativeRootOpensThroughThePathHelper)
{
    TestSupport::TempDir dir;
    TestSupport::WriteAsset(dir.Path(), "Content/Animation/Walk.anim", TestSupport::ClipText(2, true));
    WorkingDirectory work(dir.Path() / "work");
    dir.WriteFile("ContentSource.txt", "..\\Content\\\r\n");
    ResourceFileinfoManager index;
    const std::vector<FileInfo> entries = index.ScanAssetTree();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "../Content/Animation/Walk.anim");
    // GetResourcePath puts a backslash after the folder. On POSIX systems that is an ordinary
    // character in a file name, so the path goes through NormalizePath before it is opened.
    EXPECT_TRUE(fs::is_regular_file(Platform::NormalizePath(index.GetResourcePath("Walk.anim"))));
    EXPECT_EQ(index.MakeRelativePath(entries[0].path), "Animation/Walk.anim");
}

// Keeps dropping a resource apart from deleting its file: Unload and Clear leave the disk as it
// is, and DeleteAssetFile removes the file.
TEST(AssetIndex, OnlyTheNamedDeletionRemovesFiles)
{
    TestSupport::TempDir dir;
    const fs::path file = TestSupport::WriteAsset(dir.Path(), "Assets/Boss.animgraph", "{}");
    ResourceFileinfoManager index(dir.Path().string() + "/Assets/");
    index.ScanAssetTree();

    IResourceManager& generic = index;
    generic.Unload("Boss.animgraph");
    generic.Clear();
    EXPECT_TRUE(fs::exists(file)) << "the generic interface never deletes asset files";

    // An unknown name counts as success, as there is nothing to delete.
    EXPECT_TRUE(index.DeleteAssetFile("Unknown.animgraph"));
    EXPECT_TRUE(index.DeleteAssetFile("Boss.animgraph"));
    EXPECT_FALSE(fs::exists(file));
    // Deletion does not update the index, so an entry is no proof that its file still exists.
    EXPECT_NE(index.FindEntry("Boss.animgraph"), nullptr) << "the entry stays";
    EXPECT_TRUE(index.DeleteAssetFile("Boss.animgraph")) << "a file already gone is no error";
    EXPECT_EQ(generic.GetMemoryUsage(), 0u);
}
