// The program's load-mode-1 pass on a real window: the loading-screen scene runs its frames
// with the main loop's context hand-over while the threaded asset loader creates the fixture
// tree's ".DDS" textures and registers its font; afterwards the counters have met, every
// texture is usable on the main thread and the main menu follows. Also the start-up steps.

#include "Managers/MemoryManager/MemoryManager.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceManagers.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Managers/GameSceneManager/SceneJobs.h"
#include "Platform/WGL.h"
#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"
#include "Support/AssertionWatch.h"
#include "Support/AssetTreeFixture.h"
#include "Support/GameWindowFixture.h"
#include "Support/HeadlessCore.h"
#include "Support/ImageFixtures.h"
#include "Support/SceneFrameDriver.h"
#include "Support/SceneTestAssets.h"
#include "WinFramework/GLContextGlobals.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>

namespace fs = std::filesystem;

namespace
{
    // Loads assets in the background while the main thread keeps drawing, and checks the result on
    // a real GL context. The fixture builds the resource managers over a temporary asset tree, and
    // Frame runs one update and one locked render. A context can be current on only one thread at
    // a time, so the render step takes it under the lock and gives it up while loading is flagged.
    // The load test runs frames until the loading scene ends, waits for the jobs and reads the
    // textures back. The other test calls the start-up functions directly.
    constexpr std::uint64_t POOL_BYTES = 16u << 20;
    // A limit in frames, so a load that does not finish fails the test instead of hanging it.
    constexpr int MAX_WAIT_FRAMES = 20000;
    constexpr int TEXTURES = 24;
    // Not present on all systems; the font checks are left out when it is missing.
    const char* const SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    class AssetLoaderGl : public TestSupport::GameWindowFixture
    {
    protected:
        // The instances are installed before CreateResourceManagers runs. A fatal failure in the
        // base returns early with ecs still null, which tells TearDown that there is nothing of
        // its own to undo.
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            if (HasFatalFailure())
                return;
            ecs = std::make_unique<TestSupport::HeadlessCore>();
            assets = std::make_unique<TestSupport::SceneTestAssets>();
            scenes = std::make_unique<GameSceneManager>(GameScene([] {}, [] {}, "Default Scene"));
            GameSceneManager::SetInstance(scenes.get());
            driver = std::make_unique<TestSupport::SceneFrameDriver>(*scenes, ecs->core);
            for (const char* file : {"Splash_Screen.scene", "LoadingScreenScene.scene", "MainMenu.scene"})
                scenes->RegisterSceneFile(assets->ScenePath(file));
            MemoryManager::SetInstance(&memory);
            // The index is built by placement new in the memory manager's pool, so it must not be
            // deleted, and the pool has to outlive its use.
            void* place = memory.GetLinearAllocator().Allocate(sizeof(ResourceFileinfoManager), 8);
            ResourceFileinfoManager* index = new (place) ResourceFileinfoManager(assets->Root());
            memory.RecordAllocation(index, "ResourceFile Manager");
            ResourceFileinfoManager::SetInstance(index);
            CreateResourceManagers();
        }
        // Users go before what they use: first the background jobs, then the managers, the pool
        // and the scene objects, and the window last.
        void TearDown() override
        {
            if (ecs != nullptr)
            {
                WaitForBackgroundJobs();
                AssetLoadingActive = false;
                // Releasing textures needs a context current on this thread, and the last render
                // step may have given it up.
                Platform::wglMakeCurrent(_dc, _context);
                ShutdownResourceManagers();
                memory.CleanUp();
                MemoryManager::SetInstance(nullptr);
                GameSceneManager::SetInstance(nullptr);
                // The driver was built on the scene manager and the ECS core, so it goes before
                // both.
                driver.reset();
                scenes.reset();
                assets.reset();
                ecs.reset();
            }
            GameWindowFixture::TearDown();
        }

        fs::path Asset(const std::string& relative) const { return assets->dir.Path() / "Assets" / relative; }
        // Writes an 8 x 8 DXT1 image with one level, hence the single colour in the list. The
        // folder is created first, because writing a file does not create it.
        void Dds(const std::string& relative, TestSupport::DdsLevelColour colour)
        {
            fs::create_directories(Asset(relative).parent_path());
            TestSupport::WriteDds(Asset(relative), "DXT1", 8, 8, 1, {colour});
        }

        // One frame as the main loop runs it: update, then under the lock with the context
        // current render and swap, giving the context up again while loading is flagged.
        bool Frame()
        {
            // When the update returns false, && skips the render and Frame returns false, which
            // ends the loop in the test.
            return driver->RunFrame([this](int) {}) && RenderStep();
        }
        // The lock is held until the function returns, so the context is given up before another
        // thread can get the lock. The result is always true, which leaves Frame's value to
        // RunFrame.
        bool RenderStep()
        {
            GLContextLock lock;
            Platform::wglMakeCurrent(_dc, _context);
            glClear(GL_COLOR_BUFFER_BIT);
            Platform::SwapBuffers(_dc);
            if (AssetLoadingActive)
                Platform::wglMakeCurrent(_dc, nullptr);
            return true;
        }

        MemoryManager memory{POOL_BYTES};
        std::unique_ptr<TestSupport::HeadlessCore> ecs;
        std::unique_ptr<TestSupport::SceneTestAssets> assets;
        std::unique_ptr<GameSceneManager> scenes;
        std::unique_ptr<TestSupport::SceneFrameDriver> driver;
    };
}

TEST_F(AssetLoaderGl, ThreadedLoadBehindTheLoadingScreen)
{
    // i % 3 spreads the textures over three folders, eight in each, and i * 10 ends at 230, which
    // fits a byte.
    for (int i = 0; i < TEXTURES; ++i)
        Dds("Sprites/Set" + std::to_string(i % 3) + "/Tex" + std::to_string(i) + ".DDS",
            {static_cast<std::uint8_t>(i * 10), 128, 0, 255});
    Dds("Sprites/Mask_Light.DDS", {255, 255, 255, 255});
    // Shares its stem with Tex0.DDS: it must be indexed but not become a texture of its own.
    TestSupport::WritePng(Asset("Sprites/Tex0.png"), 2, 2, 4, TestSupport::SolidPixels(2, 2, {1, 2, 3, 255}));
    // Names Tex1.png although only Tex1.DDS exists, so the sprite's texture has to be found
    // through the .DDS.
    TestSupport::WriteAsset(assets->dir.Path() / "Assets", "SpritesMetaData/Tex1.sprite",
                            TestSupport::SpriteText("Tex1.png", 2));
    TestSupport::WriteAsset(assets->dir.Path() / "Assets", "Animation/Tex1.anim", TestSupport::ClipText(2, true));
    const bool haveFont = fs::exists(SYSTEM_FONT);
    if (haveFont)
    {
        fs::create_directories(Asset("Fonts"));
        fs::copy_file(SYSTEM_FONT, Asset("Fonts/DejaVuSans.ttf"));
    }

    TestSupport::AssertionWatch watch;
    // The load starts with the next BeginScenePass, so the mode and the loader must both be set
    // before that call.
    scenes->ChangeScene("Splash_Screen.scene");
    driver->EndScenePass();
    scenes->SetLoadMode(LOAD_MODE_ASSET_LOADER);
    driver->assetLoader = [] { LoadAssetsThreaded(); };
    testing::internal::CaptureStdout();
    driver->BeginScenePass();
    EXPECT_EQ(scenes->GetCurrentSceneIndex(), COMMON_LOADING_SCREEN);
    int frames = 0;
    while (frames < MAX_WAIT_FRAMES && Frame())
        ++frames;
    // Output, counters and textures are read only after this wait, when no job can still change
    // them.
    WaitForBackgroundJobs();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_LT(frames, MAX_WAIT_FRAMES) << out;
    EXPECT_EQ(watch.Fired(), 0u) << "no second taker of the context: " << watch.LastCondition();
    EXPECT_FALSE(AssetLoadingActive);

    ResourceFileinfoManager& index = *ResourceFileinfoManager::Get();
    // Both counters must match the number of indexed files, which includes those that were only
    // indexed, such as the .png.
    EXPECT_EQ(scenes->GetLoadedAssetCount(), index.GetEntryCount());
    EXPECT_EQ(scenes->GetTotalAssetCount(), index.GetEntryCount());

    // Every ".DDS" texture is usable on the main thread now; the ".png" was only indexed.
    Platform::wglMakeCurrent(_dc, _context);
    Texture2DResourceManager& textures = *Texture2DResourceManager::Get();
    // 24 numbered textures and the mask make 25; a separate texture for Tex0.png would make 26.
    EXPECT_EQ(textures.GetTextureNames().size(), static_cast<std::size_t>(TEXTURES + 1));
    for (int i = 0; i < TEXTURES; ++i)
    {
        const std::string name = "Tex" + std::to_string(i) + ".DDS";
        const Texture* texture = textures.GetTexture(name);
        ASSERT_NE(texture, nullptr) << name;
        ASSERT_TRUE(glIsTexture(texture->GetID())) << name;
        glBindTexture(GL_TEXTURE_2D, texture->GetID());
        // Starting from 0 makes a query that writes nothing show up as a failed check.
        GLint width = 0, compressed = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        EXPECT_EQ(width, 8) << name;
        EXPECT_TRUE(compressed) << name;
    }
    EXPECT_EQ(textures.GetTexture("Tex0.png"), textures.GetTexture("Tex0.DDS")) << "a .png name finds the .DDS";
    glBindTexture(GL_TEXTURE_2D, textures.GetTexture("Mask_Light.DDS")->GetID());
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // OpenGL gives a new texture GL_REPEAT, so this value must have been set while loading.
    EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(SpriteMetaDataResourceManager::Get()->GetTextureId("Tex1.sprite"), textures.GetTexture("Tex1.DDS")->GetID());
    EXPECT_NE(AnimationMetaDataResourceManager::Get()->GetAnimation("Tex1.anim"), nullptr);
    if (haveFont)
    {
        Font* font = FontManager::Get()->GetFont("DejaVuSans.ttf", 24);
        ASSERT_NE(font, nullptr) << "the font file was registered by the loader";
        EXPECT_TRUE(font->IsLoaded());
    }

    // The test requests no scene here, so the main menu must already be the next one when the
    // loading scene's pass ends.
    driver->EndScenePass();
    driver->BeginScenePass();
    EXPECT_EQ(scenes->GetCurrentSceneIndex(), COMMON_MAIN_MENU);
}

// Calls the two start-up functions in turn, without scene passes or the threaded loader.
TEST_F(AssetLoaderGl, StartUpStepsLoadTheSplashAssetsAndTheEssentials)
{
    Dds("Sprites/UI/CorvaneLogo.DDS", {10, 20, 30, 255});
    Dds("Sprites/Gameplay/SS_Zuz_Run-WHITE2.DDS", {10, 20, 30, 255});
    TestSupport::WriteAsset(assets->dir.Path() / "Assets", "Animation/SS_Zuz_Run-WHITE2.anim",
                            TestSupport::ClipText(3, true));
    if (fs::exists(SYSTEM_FONT))
    {
        fs::create_directories(Asset("Fonts"));
        // One font file under two names is enough, as only names and load state are checked.
        fs::copy_file(SYSTEM_FONT, Asset("Fonts/Gaegu-Bold.ttf"));
        fs::copy_file(SYSTEM_FONT, Asset("Fonts/Ruda-Bold.ttf"));
    }

    testing::internal::CaptureStdout();
    PreloadStartupAssets();
    LoadGraphicsEssentials(7);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Loaded Graphics Essentials\n"), std::string::npos);
    // Compared as text, so the double slash is part of the expected result.
    EXPECT_EQ(GetGameIconPath(), assets->Root() + "/Sprites//UI_GameIcon_1.ico");

    Texture2DResourceManager& textures = *Texture2DResourceManager::Get();
    ASSERT_NE(textures.GetTexture("CorvaneLogo.DDS"), nullptr);
    EXPECT_NE(textures.GetTexture("CorvaneLogo.DDS")->GetID(), 0u) << "Windows-style preload paths open";
    // After start-up the texture manager must be back in its normal mode and ready to load scanned
    // textures.
    EXPECT_EQ(textures.GetLoadMode(), Texture2DResourceManager::LOAD_MODE_NORMAL);
    EXPECT_TRUE(textures.LoadsScannedTextures());
    const AnimMetaDataType* clip = AnimationMetaDataResourceManager::Get()->GetAnimation("SS_Zuz_Run-WHITE2.anim");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frameIndices.size(), 3u);
    if (fs::exists(SYSTEM_FONT))
    {
        Font* first = FontManager::Get()->GetDefaultFont();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetName(), "Gaegu-Bold.ttf");
        EXPECT_TRUE(first->IsLoaded());
        // Found without the .ttf, unlike the lookup in the load test.
        EXPECT_NE(FontManager::Get()->GetFont("Ruda-Bold", 40), nullptr);
    }
}
