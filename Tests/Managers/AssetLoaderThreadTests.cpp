// The threaded asset load of a fixture tree of data files (no textures, so no OpenGL) behind
// the loading-screen scene's frames: the split over three workers, what each manager holds
// afterwards, the progress counters, the main-menu request, and malformed or unreadable files
// that are reported one by one while the rest of the load goes on.

#include "Managers/MemoryManager/MemoryManager.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Managers/ResourceManager/AudioResourceManager.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/LayerDataResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceManagers.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Managers/GameSceneManager/SceneJobs.h"
#include "Support/AssetTreeFixture.h"
#include "Support/Descriptors.h"
#include "Support/SceneManagerFixture.h"
#include "WinFramework/GLContextGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>
#include <thread>

namespace fs = std::filesystem;
using TestSupport::WriteAsset;

namespace
{
    // 16u << 20 is 16,777,216 bytes, or 16 MiB, the size of the pool each test gets.
    constexpr std::uint64_t POOL_BYTES = 16u << 20;
    // Upper bound on the frame loop. With a sleep of at least 200 microseconds per frame, 20000
    // frames last four seconds or more, so a load that never finishes ends as a failed assertion
    // and not as a hang.
    constexpr int MAX_WAIT_FRAMES = 20000;
    // The expected output below spells this count out as "Number Of Threads in use: 3" and
    // "JOINED2", so a change here has to be made there too.
    constexpr std::uint64_t WORKERS = 3;

    // JSON that ends inside an open array, so a parser runs out of input before the document is
    // complete.
    const char* const BROKEN = "{\"truncated\":[1,2";
    // Files that each reader fails on; each must be named by one diagnostic line.
    const char* const BROKEN_FILES[] = {
        "Bad/Broken.anim",     "Bad/Broken.sprite",          "Tilemaps/Broken.tilemap",       "Bad/Broken.timeline",
        "AudioMetaData/Broken.audio", "Mechanim/Broken.animgraph", "Mechanim/States/Broken.animstate",
        "Layers/Broken.layers",
    };

    class AssetLoaderThreads : public TestSupport::SceneManagerFixture
    {
    protected:
        AssetLoaderThreads()
        {
            // The instance is set before anything is allocated and cleared only after CleanUp, so
            // it stays reachable for the whole life of the managers.
            MemoryManager::SetInstance(&memory);
            // The index in the pool, as the program makes it, but rooted at the fixture copy.
            void* place = memory.GetLinearAllocator().Allocate(sizeof(ResourceFileinfoManager), 8);
            // Placement new builds the index in pool memory, so it must never be passed to delete.
            // RecordAllocation enters it with the pool under a name.
            ResourceFileinfoManager* index = new (place) ResourceFileinfoManager(assets.Root());
            memory.RecordAllocation(index, "ResourceFile Manager");
            ResourceFileinfoManager::SetInstance(index);
            CreateResourceManagers();
        }
        ~AssetLoaderThreads() override
        {
            // The order matters: workers store into the managers, so they have to finish first.
            // The managers go next, and the pool that holds the index goes last.
            WaitForBackgroundJobs();
            ShutdownResourceManagers();
            memory.CleanUp();
            MemoryManager::SetInstance(nullptr);
            // This flag is global, so a test that stops halfway through a load would otherwise
            // hand it on to the next one.
            AssetLoadingActive = false;
        }

        // Returns the full path of the written file, which lets a test compare it with the path a
        // manager has stored.
        std::string Write(const std::string& relative, const std::string& text)
        {
            return WriteAsset(assets.dir.Path() / "Assets", relative, text).string();
        }

        MemoryManager memory{POOL_BYTES};
    };
}

TEST_F(AssetLoaderThreads, LoadsTheTreeBehindTheLoadingScreenAndRequestsTheMainMenu)
{
    Write("Animation/Walk.anim", TestSupport::ClipText(4, true));
    Write("SpritesMetaData/Grass.sprite", TestSupport::SpriteText("Grass.DDS", 3));
    // The filler tiles name a sprite with an empty stem. Three tiles differ: index 0, index 9 in a
    // sheet of three frames, and index 2, which is the only one that selects a frame.
    std::vector<TestSupport::TileSpec> tiles(64, TestSupport::TileSpec{".sprite", 0});
    tiles[1] = {"Grass.sprite", 0};
    tiles[2] = {"Grass.sprite", 9};
    tiles[5] = {"Grass.sprite", 2};
    Write("Tilemaps/Village.tilemap", TestSupport::TilemapText(tiles));
    // Numbers 0 and 3 are taken, one of them in a subfolder, which leaves 1 and 2 as the gap
    // checked below.
    Write("Timelines/Timeline_0.timeline", TestSupport::TimelineText("Glow"));
    Write("Timelines/Level/Timeline_3.timeline", TestSupport::TimelineText("Fade"));
    const std::string sound = Write("Audio/Deep/Nested/Throw.wav", "RIFF");
    Write("Music/Theme.mp3", "ID3");
    Write("AudioMetaData/Throw.audio", TestSupport::AudioText("Throw.wav", 0));
    Write("Mechanim/Boss.animgraph", TestSupport::AnimGraphText({"Idle", "Attack"}));
    Write("Mechanim/States/Idle.animstate", TestSupport::AnimStateText("Walk.anim"));
    Write("Layers/LayerData.layers", TestSupport::LayersText({{0, 5, 0.5}}));
    Write("Dialog/Intro.dialog", "Hello\nBye");
    Write("Sprites/Tree.png", "not loaded by the workers");
    Write("Shaders/sprite.vert", "ignored");
    Write("Scene/Extra.scene", TestSupport::TempDir::ReadFile(assets.File("Scene/MainMenu.scene")));
    for (const char* file : BROKEN_FILES)
        Write(file, BROKEN);
    // A link that points to itself can never be resolved, so opening it fails whatever rights the
    // test process has.
    fs::create_symlink(assets.File("Loop.anim"), assets.File("Loop.anim"));

    // The splash screen's clip, preloaded from elsewhere: the worker must keep it.
    AnimationMetaDataResourceManager& clips = *AnimationMetaDataResourceManager::Get();
    // This clip has two frames and the one in the tree has four, so the frame count tells
    // afterwards which of the two was kept.
    const std::string preload = WriteAsset(assets.dir.Path(), "Preload/Walk.anim", TestSupport::ClipText(2, false)).string();
    clips.Load("Walk.anim", preload.c_str());
    const AnimMetaDataType* preloaded = clips.GetAnimation("Walk.anim");

    GoTo("Splash_Screen.scene");
    LoadLoadingScreenScene(false);
    scenes.ChangeSceneByIndex(COMMON_LOADING_SCREEN);
    scenes.SetLoadMode(LOAD_MODE_ASSET_LOADER);
    driver.EndScenePass();
    // Fixes the number of workers, so the expected split and the JOINED lines are the same on
    // every machine.
    driver.assetLoader = [] { LoadAssetsWithWorkers(WORKERS); };

    testing::internal::CaptureStdout();
    driver.BeginScenePass();
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_LOADING_SCREEN);
    // The main thread looks records up each frame while the workers store them.
    const int frames = driver.RunFrames(MAX_WAIT_FRAMES, [&](int) {
        AnimGraphResourceManager::Get()->GetGraph("Boss.animgraph");
        TimelineResourceManager::Get()->GetTimelineNames();
        AudioResourceManager::Get()->GetSoundFile("Throw.wav");
        SpriteMetaDataResourceManager::Get()->GetSpriteMetaData("Grass.sprite");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    // Joins what is still running before the capture is read, so the last worker lines are in it
    // and the checks below do not race with a store.
    WaitForBackgroundJobs();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_LT(frames, MAX_WAIT_FRAMES) << out;

    const std::size_t entries = ResourceFileinfoManager::Get()->GetEntryCount();
    EXPECT_EQ(scenes.GetTotalAssetCount(), entries);
    // The loaded counter has to reach the full total although several entries fail, because
    // progress that skipped failures would never complete.
    EXPECT_EQ(scenes.GetLoadedAssetCount(), entries);
    EXPECT_TRUE(scenes.AreAssetsLoaded());
    EXPECT_FALSE(AssetLoadingActive);
    EXPECT_NE(out.find("Number of Asset Entry: " + std::to_string(entries) + "\n"), std::string::npos) << out;
    // Integer division: 32 entries over 3 workers, for instance, would print 10 and leave a
    // remainder of 2.
    EXPECT_NE(out.find("Entry Per Thread: " + std::to_string(entries / WORKERS) + "\n"), std::string::npos);
    EXPECT_NE(out.find("Number Of Threads in use: 3\n"), std::string::npos);
    EXPECT_LT(out.find("JOINED0\n"), out.find("JOINED2\n"));

    for (const char* file : BROKEN_FILES)
        EXPECT_NE(out.find(fs::path(file).filename().string()), std::string::npos) << file << " is reported:\n" << out;
    EXPECT_NE(out.find("Loop.anim"), std::string::npos) << "the unreadable entry is reported";

    EXPECT_EQ(clips.GetAnimation("Walk.anim"), preloaded);
    EXPECT_EQ(preloaded->frameIndices.size(), 2u);
    ASSERT_NE(AnimGraphResourceManager::Get()->GetGraph("Boss.animgraph"), nullptr);
    EXPECT_EQ(AnimStateResourceManager::Get()->GetState("Idle.animstate")->spriteSheetAnimation, "Walk.anim");
    EXPECT_EQ(LayerDataResourceManager::Get()->GetLayers().size(), 1u);
    ASSERT_NE(DialogueResourceManager::Get()->GetDialogue("Intro.dialog"), nullptr);
    EXPECT_EQ(*DialogueResourceManager::Get()->GetDialogue("Intro.dialog"), (DialogueLines{"Hello", "Bye"}));

    // The sound file lies deep in the tree and is known when its setting is loaded.
    AudioResourceManager& audio = *AudioResourceManager::Get();
    ASSERT_NE(audio.GetAudio("Throw.audio"), nullptr);
    // The audioName in the setting is itself the key of the sound file, so this follows the link
    // from one record to the other.
    ASSERT_NE(audio.GetSoundFile(audio.GetAudio("Throw.audio")->audioName), nullptr);
    EXPECT_EQ(*audio.GetSoundFile("Throw.wav"), sound);
    EXPECT_NE(audio.GetSoundFile("Theme.mp3"), nullptr);

    TimelineResourceManager& timelines = *TimelineResourceManager::Get();
    // The highest number in use is 3, so the counter stands at 4 and the unused numbers below it
    // are 1 and 2.
    EXPECT_EQ(timelines.GetNumberCounter(), 4u);
    EXPECT_EQ(timelines.GetFreeNumbers(), (std::vector<std::uint32_t>{1, 2}));

    const TilemapData* village = TilemapResourceManager::Get()->GetTilemap("Village.tilemap");
    ASSERT_NE(village, nullptr);
    EXPECT_EQ(village->name, "Village.tilemap");
    // Asserted, since the checks below index into this vector.
    ASSERT_EQ(village->uvRectangles.size(), TilemapData::TILE_COUNT);
    // Frame indices count from one: index 2 of a three-frame sheet starts at (2 - 1) / 3 of the
    // width.
    EXPECT_NEAR(village->uvRectangles[5].min.x, 1.0f / 3.0f, 1e-5f) << "the sheet's second frame";
    EXPECT_EQ(village->spriteNames[5], "Grass");
    EXPECT_EQ(village->spriteNames[0], "");
    EXPECT_EQ(village->textureIds[5], 0u) << "the sheet's texture is not loaded";
    // No rectangle is set for the filler tile, for index 0, or for index 9, which lies past the
    // last frame.
    for (std::size_t tile : {0, 1, 2})
        EXPECT_EQ(village->uvRectangles[tile].max.x, 0.0f) << tile;

    const std::vector<std::string> sceneList = scenes.GetSceneList();
    EXPECT_NE(std::find_if(sceneList.begin(), sceneList.end(),
                           [](const std::string& key) { return key.find("Extra.scene") != std::string::npos; }),
              sceneList.end());

    // The request for the main menu takes effect at the pass boundary, so the scene index is read
    // only after the next pass has begun.
    driver.EndScenePass();
    driver.BeginScenePass();
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_MAIN_MENU);
}

TEST_F(AssetLoaderThreads, WorkersLeaveNoDescriptorOpenAndTheirLinesReachTheProcessOutput)
{
    // Forty files make a descriptor left open per file show up clearly in the comparison below.
    for (int i = 0; i < 40; ++i)
        Write("SpritesMetaData/Sheet" + std::to_string(i) + ".sprite", TestSupport::SpriteText("Grass.DDS", 3));
    Write("Bad/Broken.timeline", BROKEN);
    // Taken before the capture starts and compared after it ends, because the capture itself holds
    // descriptors open.
    const std::set<int> before = TestSupport::OpenDescriptors();

    testing::internal::CaptureStdout();
    // Called directly on the test thread with no wait afterwards: the joined line and the loaded
    // records are expected as soon as it returns.
    LoadAssetsWithWorkers(WORKERS);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(TestSupport::OpenDescriptors(), before);
    EXPECT_NE(SpriteMetaDataResourceManager::Get()->GetSpriteMetaData("Sheet39.sprite"), nullptr);
    EXPECT_NE(out.find("Broken.timeline"), std::string::npos) << "a worker's diagnostic is in the output:\n" << out;
    EXPECT_NE(out.find("JOINED2\n"), std::string::npos) << out;
}
