// The texture manager over real GL textures: name fallbacks, wrap and compression rules, the
// first of two loads kept, records that stay valid after Unload and Clear, concurrent loads of
// one name under the context hand-over; and the sprite sheets' texture ids through it, and
// kept sheet bindings following the textures under their names.

#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/SpriteFrames.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Platform/WGL.h"
#include "Serialization/TextureTableFile.h"
#include "Support/AssetTreeFixture.h"
#include "Support/AssertionWatch.h"
#include "Support/GameWindowFixture.h"
#include "Support/ImageFixtures.h"
#include "Support/TempDir.h"
#include "WinFramework/GLContextGlobals.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace
{
    // Gives each test a real GL context, a texture manager of its own and a temporary folder. The
    // manager is also the global instance, which the code under test reaches without being handed
    // it.
    class TextureManagerGl : public TestSupport::GameWindowFixture
    {
    protected:
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            Texture2DResourceManager::SetInstance(&textures);
        }
        void TearDown() override
        {
            // Reset first, so that nothing can reach the manager of a finished test through the
            // global pointer.
            Texture2DResourceManager::SetInstance(nullptr);
            textures.Clear();
            GameWindowFixture::TearDown();
        }

        // Writes a one-level 4 x 4 DXT1 file, a single compressed block of one colour, under the
        // temporary folder and returns its path. The case of the extension matters to the callers:
        // ".DDS" is taken as compressed, ".dds" is not.
        std::string Dds(const std::string& relative, TestSupport::DdsLevelColour colour = {255, 0, 0, 255})
        {
            const auto path = dir.Path() / relative;
            std::filesystem::create_directories(path.parent_path());
            TestSupport::WriteDds(path, "DXT1", 4, 4, 1, {colour});
            return path.string();
        }
        // Leaves the texture bound. The start value -1 is no wrap mode, so a query that fails
        // cannot pass for one.
        static GLint Wrap(const Texture& texture)
        {
            glBindTexture(GL_TEXTURE_2D, texture.GetID());
            GLint value = -1;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
            return value;
        }

        TestSupport::TempDir dir;
        Texture2DResourceManager textures;
    };
}

TEST_F(TextureManagerGl, LookUpsForgiveTheExtensionAndReportWhatIsMissing)
{
    textures.Load("Tree.DDS", Dds("Sprites/Tree.DDS").c_str());
    const auto bush = dir.Path() / "Sprites/Bush.png";
    TestSupport::WritePng(bush, 2, 2, 4, TestSupport::SolidPixels(2, 2, {0, 255, 0, 255}));
    textures.Load("Bush.png", bush.string().c_str());
    Texture* tree = textures.GetTexture("Tree.DDS");
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(tree->GetID(), 0u);
    EXPECT_TRUE(tree->IsDDS());

    // Fallbacks work both ways: "Tree.png" finds the stored DDS and "Bush.DDS" the stored PNG. The
    // pair listed twice asks again for a name already answered.
    const struct
    {
        const char* request;
        const char* found;
    } cases[] = {
        {"Tree.png", "Tree.DDS"},          {"Tree", "Tree.DDS"},          {"Tree.jpg", "Tree.DDS"},
        {"Bush.DDS", "Bush.png"},          {"Bush", "Bush.png"},
        // No key matches after the extension swap: the stem of a stored texture's path does.
        {"Other/Folder/Tree.jpeg", "Tree.DDS"}, {"Tree.DDS", "Tree.DDS"}, {"Tree.DDS", "Tree.DDS"},
    };
    for (const auto& c : cases)
    {
        const Texture* found = textures.GetTexture(c.request);
        ASSERT_NE(found, nullptr) << c.request;
        EXPECT_EQ(found->GetName(), c.found) << c.request;
    }

    testing::internal::CaptureStdout();
    EXPECT_EQ(textures.GetTexture("ab"), nullptr);
    EXPECT_EQ(textures.GetTexture(""), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "short names give null without a line";
    testing::internal::CaptureStdout();
    // Long enough to be looked up, so this miss prints a line, unlike the two above.
    EXPECT_EQ(textures.GetTexture("Rock.DDS"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Resource Not Found: Rock.DDS\n");
}

TEST_F(TextureManagerGl, CreationRulesAndTheFirstLoadOfANameStays)
{
    textures.Load("Mask_Circle.DDS", Dds("Sprites/Mask_Circle.DDS").c_str());
    textures.Load("Plain.DDS", Dds("Sprites/Plain.DDS").c_str());
    // A lower-case ".dds" path is not taken as compressed: it goes to the image decoder.
    testing::internal::CaptureStdout();
    textures.Load("Lower.dds", Dds("Sprites/Lower.dds").c_str());
    testing::internal::GetCapturedStdout();

    ASSERT_NE(textures.GetTexture("Mask_Circle.DDS"), nullptr);
    // The two files have the same content, so the different wrap modes must come from the name.
    EXPECT_EQ(Wrap(*textures.GetTexture("Mask_Circle.DDS")), GL_CLAMP_TO_BORDER);
    EXPECT_EQ(Wrap(*textures.GetTexture("Plain.DDS")), GL_REPEAT);
    const Texture* lower = textures.GetTexture("Lower.dds");
    ASSERT_NE(lower, nullptr) << "an unreadable texture is stored all the same";
    EXPECT_FALSE(lower->IsDDS());

    const Texture* plain = textures.GetTexture("Plain.DDS");
    const std::uint32_t id = plain->GetID();
    // Same name, but another file in another folder, so a replacement would show in the record's
    // address or in its GL id.
    textures.Load("Plain.DDS", Dds("Other/Plain.DDS", {0, 0, 255, 255}).c_str());
    EXPECT_EQ(textures.GetTexture("Plain.DDS"), plain);
    EXPECT_EQ(plain->GetID(), id);
    // Three records are left, as the refused second Plain.DDS adds none. The figure counts the
    // Texture objects, not the pixels on the GPU.
    EXPECT_EQ(textures.GetMemoryUsage(), 3 * sizeof(Texture));
    EXPECT_EQ(textures.GetTextureNames().size(), 3u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureManagerGl, UnloadedTexturesStayValidForTheirHolders)
{
    textures.Load("Held.DDS", Dds("Sprites/Held.DDS").c_str());
    textures.Load("Other.DDS", Dds("Sprites/Other.DDS").c_str());
    // This look-up also puts the name in the cache, so Unload has to drop the cached pointer as
    // well as the record, or the next request would still be answered.
    Texture* held = textures.GetTexture("Held.DDS");
    Texture* other = textures.GetTexture("Other.DDS");
    ASSERT_NE(held, nullptr);
    const std::uint32_t id = held->GetID();

    textures.Unload("Held.DDS");
    textures.Unload("Never.DDS");
    testing::internal::CaptureStdout();
    EXPECT_EQ(textures.GetTexture("Held.DDS"), nullptr) << "the cache was forgotten";
    testing::internal::GetCapturedStdout();
    // Reading through the old pointer is valid only because Unload takes the record out of the
    // look-up without destroying it; a holder is not told of the unload.
    EXPECT_EQ(held->GetID(), id);
    EXPECT_TRUE(glIsTexture(id)) << "the GPU texture lives while a holder may use it";

    textures.Clear();
    EXPECT_TRUE(textures.GetTextureNames().empty());
    // Zero although the GPU textures remain: retained records are not counted.
    EXPECT_EQ(textures.GetMemoryUsage(), 0u);
    EXPECT_TRUE(glIsTexture(other->GetID()));
}

// Workers loading one name at once while loading is flagged: one texture is kept, the others
// are made and deleted with the context held, and the context is never current on two threads.
TEST_F(TextureManagerGl, ConcurrentLoadsOfOneNameKeepOne)
{
    const std::string path = Dds("Sprites/Shared.DDS");
    TestSupport::AssertionWatch watch;
    AssetLoadingActive = true;
    {
        // A GL context can be current on one thread at a time, so the main thread gives it up
        // before the workers need it. The block ends the lock before they start; held across the
        // joins, it would keep them waiting forever.
        GLContextLock lock;
        Platform::wglMakeCurrent(_dc, nullptr);
    }
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] { textures.Load("Shared.DDS", path.c_str()); });
    for (std::thread& worker : workers)
        worker.join();
    // The flag is lowered only once every worker has ended, and then the main thread takes the
    // context back, since the GL queries below need it.
    AssetLoadingActive = false;
    Platform::wglMakeCurrent(_dc, _context);

    EXPECT_EQ(watch.Fired(), 0u) << watch.LastCondition();
    const Texture* shared = textures.GetTexture("Shared.DDS");
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(glIsTexture(shared->GetID()));
    EXPECT_EQ(textures.GetTextureNames().size(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureManagerGl, SpriteSheetsFindTheirTextureIds)
{
    textures.Load("Grass.DDS", Dds("Sprites/Grass.DDS").c_str());
    SpriteMetaDataResourceManager sprites;
    // The sheet names Grass.png while the stored texture is Grass.DDS: the id comes through the
    // extension fallback, the name is returned as the sheet spells it.
    const auto grass = TestSupport::WriteAsset(dir.Path(), "SpritesMetaData/Grass.sprite", TestSupport::SpriteText("Grass.png", 2));
    const auto lost = TestSupport::WriteAsset(dir.Path(), "SpritesMetaData/Lost.sprite", TestSupport::SpriteText("Lost.DDS", 1));
    sprites.Load("Grass.sprite", grass.string().c_str());
    sprites.Load("Lost.sprite", lost.string().c_str());
    // Loads the other sheet's file under a taken name. The first record has two frames and this
    // file has one, so the frame count below tells them apart.
    sprites.Load("Grass.sprite", lost.string().c_str());

    EXPECT_EQ(sprites.GetTextureId("Grass.sprite"), textures.GetTexture("Grass.DDS")->GetID());
    EXPECT_EQ(sprites.GetTextureName("Grass.sprite"), "Grass.png") << "the first record stays";
    ASSERT_NE(sprites.GetSpriteMetaData("Grass.sprite"), nullptr);
    EXPECT_EQ(sprites.GetSpriteMetaData("Grass.sprite")->uvFrames.size(), 2u);
    testing::internal::CaptureStdout();
    // Three failing calls print two lines: the known sheet's missing texture is reported by name,
    // and the two calls for the unknown sheet yield one line between them.
    EXPECT_EQ(sprites.GetTextureId("Lost.sprite"), 0u);
    EXPECT_EQ(sprites.GetTextureId("Unknown.sprite"), 0u);
    EXPECT_EQ(sprites.GetTextureName("Unknown.sprite"), "INVALID");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Resource Not Found: Lost.DDS\nSpriteMetaData resource was not found\n");
    EXPECT_EQ(sprites.GetSpriteMetaData("Unknown.sprite"), nullptr);
    sprites.Unload("Lost.sprite");
    EXPECT_EQ(sprites.GetSpriteMetaDataNames(), std::vector<std::string>{"Grass.sprite"});
}

TEST_F(TextureManagerGl, LightWeightModeLoadsEachWorkersRowsOfTheList)
{
    ResourceFileinfoManager index(dir.Path().string() + "/");
    ResourceFileinfoManager::SetInstance(&index);
    std::filesystem::create_directories(dir.Path() / "Data");
    std::vector<std::string> requested, resolved, paths;
    for (int i = 0; i < 10; ++i)
    {
        const std::string n = std::to_string(i);
        Dds("Sprites/Row" + n + ".DDS");
        // Request and resolved name differ, so the names found after loading show that textures
        // are stored under the resolved one.
        requested.push_back("Row" + n + ".png");
        resolved.push_back("Row" + n + ".DDS");
        paths.push_back("Sprites/Row" + n + ".DDS");
    }
    ASSERT_TRUE(Serializer::WriteLightWeightTextureFile(requested, resolved, paths, {"Scene/A.scene"}, {{0, 10}}, 3));

    textures.SetLoadMode(6);
    EXPECT_FALSE(textures.LoadsScannedTextures());
    EXPECT_EQ(textures.GetReducedTextureCount(), 3u);
    textures.SetThreadCount(4);
    // Ten rows over four workers give 10 / 4 = 2 each, and the last worker also takes the
    // remainder: worker 3 starts at row 3 * 2 = 6 and loads rows 6 to 9. Worker 0 then adds rows 0
    // and 1, which makes 6 names.
    textures.LoadThreadShare(3);
    std::vector<std::string> names = textures.GetTextureNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Row6.DDS", "Row7.DDS", "Row8.DDS", "Row9.DDS"}));
    textures.LoadThreadShare(0);
    EXPECT_EQ(textures.GetTextureNames().size(), 6u);
    EXPECT_NE(textures.GetTexture("Row1.DDS")->GetID(), 0u);
    // The index is a local object, so the global pointer must be reset before it goes out of
    // scope.
    ResourceFileinfoManager::SetInstance(nullptr);
}

TEST_F(TextureManagerGl, RecordModeWritesTheTexturesEachSceneUsed)
{
    ResourceFileinfoManager index(dir.Path().string() + "/");
    ResourceFileinfoManager::SetInstance(&index);
    std::filesystem::create_directories(dir.Path() / "Data");
    GameSceneManager scenes(GameScene([] {}, [] {}, "Default Scene"));
    GameSceneManager::SetInstance(&scenes);
    textures.Load("Tree.DDS", Dds("Sprites/Tree.DDS").c_str());
    textures.Load("Rock.DDS", Dds("Sprites/Rock.DDS").c_str());
    textures.Load("Bush.DDS", Dds("Sprites/Bush.DDS").c_str());
    textures.SetLoadMode(2);

    textures.GetTexture("Rock.DDS"); // before the assets are loaded: not recorded
    scenes.SetAssetsLoaded(true);
    BeginSceneTextures("Scene/Level1.scene");
    textures.GetTexture("Tree.png");
    textures.GetTexture("Tree.png"); // a cache hit records nothing
    textures.GetTexture("Tree.DDS");
    // Closes the scene's range before the table is saved; its two rows give the range {0, 2}.
    EndSceneTextures("Scene/Level1.scene");
    textures.SaveTextureTable();

    std::vector<std::string> requested, resolved, paths, sceneNames;
    std::vector<Serializer::TextureRange> ranges;
    std::uint64_t reduced = 99;
    ASSERT_TRUE(Serializer::ReadLightWeightTextureFile(requested, resolved, paths, sceneNames, ranges, reduced));
    EXPECT_EQ(requested, (std::vector<std::string>{"Tree.png", "Tree.DDS"}));
    // The second column repeats the request; only the path tells that Tree.png was answered by
    // Tree.DDS.
    EXPECT_EQ(resolved, (std::vector<std::string>{"Tree.png", "Tree.DDS"}));
    EXPECT_EQ(paths, (std::vector<std::string>{"Sprites/Tree.DDS", "Sprites/Tree.DDS"}));
    EXPECT_EQ(sceneNames, std::vector<std::string>{"Scene/Level1.scene"});
    EXPECT_EQ(ranges, (std::vector<Serializer::TextureRange>{{0, 2}}));
    // Listed rows are subtracted, not distinct textures: both rows lead to the same Tree.DDS, yet
    // 3 - 2 = 1.
    EXPECT_EQ(reduced, 1u) << "3 stored, 2 listed";
    GameSceneManager::SetInstance(nullptr);
    ResourceFileinfoManager::SetInstance(nullptr);
}

// A caller that keeps what a sprite sheet's application found sees textures stored, replaced
// and removed under the sheet's texture name at its next application.
TEST_F(TextureManagerGl, KeptSheetBindingsFollowTheTexturesUnderTheirNames)
{
    SpriteMetaDataResourceManager sprites;
    SpriteMetaDataResourceManager::SetInstance(&sprites);
    const auto sheet = TestSupport::WriteAsset(dir.Path(), "SpritesMetaData/Grass.sprite", TestSupport::SpriteText("Grass.DDS", 2));
    sprites.Load("Grass.sprite", sheet.string().c_str());
    // Kept across all applications, together with the sprite, so each step starts from what the
    // one before it left.
    SpriteFrames::SheetBinding binding;
    cSprite sprite;
    const auto apply = [&] { SpriteFrames::ApplySpriteSheet(sprite, "Grass.sprite", binding); };

    testing::internal::CaptureStdout();
    apply();
    apply();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Resource Not Found: Grass.DDS\nResource Not Found: Grass.DDS\n")
        << "a texture not found is asked for at every application";
    EXPECT_EQ(sprite.texture, nullptr);
    // The sheet's data reaches the sprite even when its texture is missing.
    EXPECT_EQ(sprite.SpriteMeta, sprites.GetSpriteMetaData("Grass.sprite"));

    // Writes a square texture whose side tells later which file the sprite is showing.
    const auto write = [&](const std::string& name, int size) {
        const auto path = dir.Path() / "Sprites" / name;
        std::filesystem::create_directories(path.parent_path());
        TestSupport::WriteDds(path, "DXT1", size, size, 1, {{0, 255, 0, 255}});
        return path.string();
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int size; // of the texture the sprite must have, 0 for none
    };
    const Step steps[] = {
        {"stored", [&] { textures.Load("Grass.DDS", write("Grass.DDS", 4).c_str()); }, 4},
        {"kept", [] {}, 4},
        {"removed and stored anew", [&] {
             // Needed first, because a load under a name still in use keeps the old record. The
             // new file is 8 wide instead of 4, so a stale binding would show in the sprite's
             // size.
             textures.Unload("Grass.DDS");
             textures.Load("Grass.DDS", write("Grass8.DDS", 8).c_str());
         }, 8},
        {"cleared", [&] { textures.Clear(); }, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        testing::internal::CaptureStdout();
        apply();
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        Texture* stored = textures.GetTexture("Grass.DDS");
        testing::internal::GetCapturedStdout();
        // Covers the cleared step as well, where both sides are null and a kept old pointer would
        // fail.
        EXPECT_EQ(sprite.texture, stored);
        if (step.size != 0)
        {
            ASSERT_NE(sprite.texture, nullptr);
            EXPECT_EQ(sprite.Dimension.x, static_cast<float>(step.size));
            // The sheet splits the width in two, so a texture 8 wide gives a frame 4 wide.
            EXPECT_EQ(sprite.size.x, static_cast<float>(step.size) / 2.0f) << "frame 0 of two";
        }
    }
    SpriteMetaDataResourceManager::SetInstance(nullptr);
}
