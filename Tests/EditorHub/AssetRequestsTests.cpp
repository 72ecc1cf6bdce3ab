// The asset requests over the bus: name lists, records handed over by address, and saves that
// reach the running game's records and read back equal from the files.

#include "EditorHub/EditorSubscriptions.h"

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/AnimationSystem.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Scripting/CPPScriptResourceManager.h"
#include "Support/AssetTreeFixture.h"
#include "Support/HeadlessCore.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
    namespace fs = std::filesystem;

    // A small asset tree indexed as the program indexes it, with every manager the requests use.
    class AssetRequests : public ::testing::Test
    {
    protected:
        // The initialisers rely on the declaration order of the members: dir before root, root
        // before index. The body writes the files first, since the scan can only find what is on
        // disk, and the loads then ask the index for paths.
        AssetRequests() : root(dir.Path() / "Assets"), index(root.string() + "/")
        {
            for (const char* folder : {"Animation", "SpritesMetaData", "Tilemaps", "Mechanim/States"})
                fs::create_directories(root / folder);
            TestSupport::WriteAsset(root, "Animation/Walk.anim", TestSupport::ClipText(2, false));
            TestSupport::WriteAsset(root, "SpritesMetaData/Hero.sprite", TestSupport::SpriteText("Hero.png", 2));
            // Two cells, both on Hero.sprite, with frames 1 and 2. Later tests use them as cells 0
            // and 1.
            TestSupport::WriteAsset(root, "Tilemaps/Cave.tilemap",
                                    TestSupport::TilemapText({{"Hero.sprite", 1}, {"Hero.sprite", 2}}));
            TestSupport::WriteAsset(root, "Mechanim/Villager.animgraph",
                                    TestSupport::AnimGraphText({"Idle", "Walk"}));
            TestSupport::WriteAsset(root, "Mechanim/States/Idle.animstate", TestSupport::AnimStateText("Walk.anim"));
            ResourceFileinfoManager::SetInstance(&index);
            index.ScanAssetTree();
            AnimationMetaDataResourceManager::SetInstance(&clips);
            AnimGraphResourceManager::SetInstance(&graphs);
            AnimStateResourceManager::SetInstance(&states);
            SpriteMetaDataResourceManager::SetInstance(&sprites);
            TilemapResourceManager::SetInstance(&tilemaps);
            Texture2DResourceManager::SetInstance(&textures);
            CPPScriptResourceManager::SetInstance(&scripts);
            clips.Load("Walk.anim", index.GetResourcePath("Walk.anim").c_str());
            sprites.Load("Hero.sprite", index.GetResourcePath("Hero.sprite").c_str());
            // Gives the bare file name where its neighbours give a full path, so finding the file
            // depends on the index and managers set up above.
            tilemaps.Load("Cave.tilemap", "Cave.tilemap");
            graphs.Load("Villager.animgraph", (root / "Mechanim/Villager.animgraph").string().c_str());
            states.Load("Idle.animstate", (root / "Mechanim/States/Idle.animstate").string().c_str());
            scripts.Load("", "");
            // Comes last, so that every manager is installed and loaded before a request can reach
            // a handler.
            EditorLink::SubscribeEditorRequests();
        }
        // Members are destroyed after this body runs, so the global pointers are reset here while
        // the managers still exist. Otherwise they would be left dangling between tests.
        ~AssetRequests() override
        {
            CPPScriptResourceManager::SetInstance(nullptr);
            Texture2DResourceManager::SetInstance(nullptr);
            TilemapResourceManager::SetInstance(nullptr);
            SpriteMetaDataResourceManager::SetInstance(nullptr);
            AnimStateResourceManager::SetInstance(nullptr);
            AnimGraphResourceManager::SetInstance(nullptr);
            AnimationMetaDataResourceManager::SetInstance(nullptr);
            ResourceFileinfoManager::SetInstance(nullptr);
        }

        // Handle 42 as the front end fills it: count, then the frames; extra bytes may follow.
        void WriteFrames(std::uint64_t count, const std::vector<UVRectangle>& frames)
        {
            // An 8-byte count followed by 16 bytes for each rectangle, which is four floats: three
            // frames make 8 + 48 = 56 bytes. The size follows the frames really given and not
            // count, so a test can claim more than it sends.
            std::vector<std::uint8_t> bytes(8 + 16 * frames.size());
            std::memcpy(bytes.data(), &count, 8);
            if (!frames.empty())
                std::memcpy(bytes.data() + 8, frames.data(), 16 * frames.size());
            // A fatal assertion in a helper leaves only the helper; the calling test goes on after
            // it.
            ASSERT_NE(ecs.hub.WriteData(bytes.data(), bytes.size(), bytes.size(), Hdl_SPRITE_FRAMES, 1), nullptr);
        }

        // Walks dir and not root, so that a file written outside the asset tree is listed too. The
        // iterator's order is unspecified, hence the sort before two listings are compared. Only
        // paths are listed, so a change to a file's contents doesn't show.
        std::vector<fs::path> FilesInTree() const
        {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            return files;
        }

        // Destruction runs in reverse order, so the managers go first, then the temporary folder,
        // and ecs last.
        TestSupport::HeadlessCore ecs;
        TestSupport::TempDir dir;
        fs::path root; // the asset tree, one folder below dir so that escapes show
        ResourceFileinfoManager index;
        AnimationMetaDataResourceManager clips;
        AnimGraphResourceManager graphs;
        AnimStateResourceManager states;
        SpriteMetaDataResourceManager sprites;
        TilemapResourceManager tilemaps;
        Texture2DResourceManager textures;
        CPPScriptResourceManager scripts;
    };

    // The size check comes first because std::equal with three iterators would read past the end
    // of a shorter b. Floats are compared exactly, which suits the tests' values: halves and
    // quarters have exact binary forms and short decimal ones, so they can survive being written
    // as text.
    bool SameFrames(const std::vector<UVRectangle>& a, const std::vector<UVRectangle>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const UVRectangle& x, const UVRectangle& y) {
                   return x.min.x == y.min.x && x.min.y == y.min.y && x.max.x == y.max.x && x.max.y == y.max.y;
               });
    }
}

TEST_F(AssetRequests, TheSixListsNameTheLoadedAssets)
{
    struct Case
    {
        bool published;
        EditorHubHandle handle;
        std::vector<std::string> names;
    };
    // The requests are published while this array is being built, in order, and all before the
    // first check. That works because each answer has a handle of its own. The texture list is
    // expected to be empty, as the fixture loads no texture.
    const Case cases[] = {
        {ecs.Request(Editor_UI::OnRequestAvailTextures{}), Hdl_LIST_TEXTURES, {}},
        {ecs.Request(Editor_UI::OnRequestAvailSpriteMetaData{}), Hdl_LIST_SPRITEMETA, {"Hero.sprite"}},
        {ecs.Request(Editor_UI::OnRequestAvailAnimMetaData{}), Hdl_LIST_ANIMMETA, {"Walk.anim"}},
        {ecs.Request(Editor_UI::OnRequestAvailAnimGraph{}), Hdl_LIST_ANIMGRAPHS, {"Villager.animgraph"}},
        {ecs.Request(Editor_UI::OnRequestAvailAnimGraphState{}), Hdl_LIST_ANIMSTATES, {"Idle.animstate"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.published) << EditorHub::GetHandleName(c.handle);
        EXPECT_EQ(ecs.ReadNames(c.handle), c.names) << EditorHub::GetHandleName(c.handle);
    }

    EXPECT_TRUE(ecs.Request(Editor_UI::OnRequestScriptingCPP{}));
    // The script names aren't fixed by the fixture, so the expected list comes from the manager.
    // It is sorted because the published list is expected in sorted order.
    std::vector<std::string> registered = scripts.GetScriptNames();
    std::sort(registered.begin(), registered.end());
    ASSERT_FALSE(registered.empty());
    EXPECT_EQ(ecs.ReadNames(Hdl_LIST_SCRIPTS), registered);
    // Eight bytes ahead of the names, then a fixed slot for each: two scripts would take 8 + 60 =
    // 68 bytes.
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_LIST_SCRIPTS), 8 + 30 * registered.size()) << "30-byte slots";
}

TEST_F(AssetRequests, SingleRecordsAreHandedOverByAddress)
{
    EXPECT_TRUE(ecs.Request(Editor_UI::ReqAnimationDetils{"Walk.anim"}));
    EXPECT_EQ(ecs.Read<AnimMetaDataType*>(Hdl_ANIMMETA_DATA), clips.GetAnimation("Walk.anim"));
    // A miss keeps the handle but overwrites the address with null, so a reader can't go on using
    // the clip that was shown before.
    EXPECT_FALSE(ecs.Request(Editor_UI::ReqAnimationDetils{"Run.anim"}));
    EXPECT_TRUE(ecs.hub.HasHandle(Hdl_ANIMMETA_DATA));
    EXPECT_EQ(ecs.Read<AnimMetaDataType*>(Hdl_ANIMMETA_DATA), nullptr);

    EXPECT_TRUE(ecs.Request(Editor_UI::OnTileMapReq{"Cave.tilemap"}));
    TilemapData* cave = ecs.Read<TilemapData*>(Hdl_TILEMAP_DATA);
    ASSERT_EQ(cave, tilemaps.GetTilemap("Cave.tilemap"));
    EXPECT_EQ(cave->files[1], "Hero.sprite");
    EXPECT_FALSE(ecs.Request(Editor_UI::OnTileMapReq{"Lake.tilemap"}));
    EXPECT_EQ(ecs.Read<TilemapData*>(Hdl_TILEMAP_DATA), nullptr);

    // A sprite record without a texture of its name: only handle 29 is written.
    EXPECT_TRUE(ecs.Request(Editor_UI::OnSpriteDataReq{"Hero.sprite"}));
    EXPECT_EQ(ecs.Read<SpriteMetaData*>(Hdl_SPRITEMETA_DATA), sprites.GetSpriteMetaData("Hero.sprite"));
    EXPECT_FALSE(ecs.hub.HasHandle(Hdl_TEXTURE_INFO));
    // A missing sheet is reported differently from a missing clip or tilemap: the entry stays and
    // its valid flag is cleared, so a reader has to look at the flag and not just at the handle.
    EXPECT_FALSE(ecs.Request(Editor_UI::OnSpriteDataReq{"Nobody.sprite"}));
    EXPECT_TRUE(ecs.hub.HasHandle(Hdl_SPRITEMETA_DATA)) << "invalidated, not freed";
    EXPECT_FALSE(ecs.hub.GetEntry(Hdl_SPRITEMETA_DATA).valid);
}

TEST_F(AssetRequests, UnknownTexturesLeaveHandle39AndEraseHandle40)
{
    const std::uint32_t marker = 77;
    // Fills both handles beforehand with a known value in an entry of 24 bytes, the size of real
    // texture details. An untouched entry can then be told from a rewritten or erased one.
    ecs.hub.WriteData(&marker, 4, 24, Hdl_TEXTURE_INFO, 1);
    ecs.hub.WriteData(&marker, 4, 24, Hdl_SPRITE_TEXTURE_INFO, 1);
    // Keeps whatever the two misses print out of the test log; the text itself isn't checked.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ecs.Request(Editor_UI::OnAnyTextureReq{"Missing.png"}));
    EXPECT_FALSE(ecs.Request(Editor_UI::OnSpriteTextureReq{"Missing.png"}));
    testing::internal::GetCapturedStdout();
    // The two requests treat a miss differently: the first leaves the earlier answer readable, the
    // second removes its handle altogether.
    EXPECT_EQ(ecs.Read<std::uint32_t>(Hdl_TEXTURE_INFO), marker);
    EXPECT_FALSE(ecs.hub.HasHandle(Hdl_SPRITE_TEXTURE_INFO));
}

TEST_F(AssetRequests, ASavedClipIsTheLiveRecordAndReadsBackEqual)
{
    EXPECT_TRUE(ecs.Request(Editor_UI::ReqAnimationDetils{"Walk.anim"}));
    // Keeps the address from before the save, to prove later that the record was changed in place
    // and not replaced by another object.
    AnimMetaDataType* shown = ecs.Read<AnimMetaDataType*>(Hdl_ANIMMETA_DATA);
    const std::vector<float> timings{0.0f, 0.25f, 0.5f};
    // Deliberately out of order, so that a save or load which sorted the indices would fail.
    const std::vector<int> indices{3, 1, 2};
    // The message holds pointers to the two vectors, so they must stay alive until the request has
    // been handled.
    Editor_UI::SaveAnimationDetils save{&timings, &indices, true, 0.75f, "Walk.anim"};
    EXPECT_TRUE(ecs.Request(save));

    ASSERT_EQ(clips.GetAnimation("Walk.anim"), shown) << "handle 30 still names the live record";
    EXPECT_EQ(shown->frameIndices, indices);
    EXPECT_EQ(shown->frameTimings, timings);
    EXPECT_TRUE(shown->looping);
    // A second manager that isn't installed as the instance starts without the live record, so
    // what it returns must come from the file.
    AnimationMetaDataResourceManager fresh;
    fresh.Load("Walk.anim", index.GetResourcePath("Walk.anim").c_str());
    const AnimMetaDataType* read = fresh.GetAnimation("Walk.anim");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->frameIndices, indices);
    EXPECT_EQ(read->frameTimings, timings);
    EXPECT_EQ(read->totalTime, 0.75f);
    EXPECT_TRUE(read->looping);

    // A new clip is written and stored under its name.
    save.name = "Run.anim";
    // Run.anim was neither in the tree nor in the index when the fixture scanned it, so this save
    // has to work out the path by itself and add a record.
    EXPECT_TRUE(ecs.Request(save));
    ASSERT_NE(clips.GetAnimation("Run.anim"), nullptr);
    EXPECT_EQ(clips.GetAnimation("Run.anim")->frameIndices, indices);
    EXPECT_TRUE(fs::exists(root / "Animation/Run.anim"));
}

TEST_F(AssetRequests, ASavedSpriteReplacesTheHeldRecordAndTheFramesPacketGoes)
{
    EXPECT_TRUE(ecs.Request(Editor_UI::OnSpriteDataReq{"Hero.sprite"}));
    SpriteMetaData* shown = ecs.Read<SpriteMetaData*>(Hdl_SPRITEMETA_DATA);
    // Taken before the save. The record keeps its address, so a holder of the pointer can't notice
    // new contents by comparing addresses; the changed generation is what tells it.
    const std::uint64_t generation = sprites.Generation();
    const std::vector<UVRectangle> frames{{{0.0f, 0.0f}, {0.5f, 0.5f}}, {{0.5f, 0.0f}, {1.0f, 0.5f}},
                                          {{0.0f, 0.5f}, {0.5f, 1.0f}}};
    // The frames travel apart from the save message, so the packet has to be in the hub before the
    // request is published.
    WriteFrames(frames.size(), frames);
    EXPECT_TRUE(ecs.Request(Editor_UI::OnSpriteDataRec{0, "Knight.png", 9, "Hero.sprite"}));

    // A successful save uses up the packet, so every further save needs a new one. The refused
    // save at the end of this test relies on that.
    EXPECT_FALSE(ecs.hub.HasHandle(Hdl_SPRITE_FRAMES));
    // Components hold this pointer directly, so the save must fill the existing record and leave
    // its address alone.
    ASSERT_EQ(sprites.GetSpriteMetaData("Hero.sprite"), shown);
    EXPECT_TRUE(SameFrames(shown->uvFrames, frames)) << "the running game sees the saved frames";
    EXPECT_EQ(shown->textureName, "Knight.png");
    EXPECT_NE(sprites.Generation(), generation) << "sprites look their sheet up again";
    SpriteMetaDataResourceManager fresh;
    fresh.Load("Hero.sprite", index.GetResourcePath("Hero.sprite").c_str());
    ASSERT_NE(fresh.GetSpriteMetaData("Hero.sprite"), nullptr);
    EXPECT_TRUE(SameFrames(fresh.GetSpriteMetaData("Hero.sprite")->uvFrames, frames));
    // The texture id 9 from the message is stored in the file as well, not only in the live
    // record.
    EXPECT_EQ(fresh.GetSpriteMetaData("Hero.sprite")->textureId, 9u);

    // Without a packet nothing happens.
    EXPECT_FALSE(ecs.Request(Editor_UI::OnSpriteDataRec{0, "Knight.png", 9, "Other.sprite"}));
    EXPECT_FALSE(fs::exists(root / "SpritesMetaData/Other.sprite"));
}

TEST_F(AssetRequests, ASavedTilemapIsTheLiveRecordAndReadsBackEqual)
{
    EXPECT_TRUE(ecs.Request(Editor_UI::OnTileMapReq{"Cave.tilemap"}));
    TilemapData* shown = ecs.Read<TilemapData*>(Hdl_TILEMAP_DATA);
    Editor_UI::OnTileMapSave save{*shown};
    // Cell 5 becomes a filled tile: file, frame and bit are set together, because the three are
    // separate arrays sharing one index.
    save.tilemap.files[5] = "Hero.sprite";
    save.tilemap.frames[5] = 2;
    save.tilemap.filledTiles.set(5);
    // Cell 0 is emptied by clearing its bit, while its file name is cut down to the bare
    // extension. The name still has to survive the round trip, since the files are compared as a
    // whole below.
    save.tilemap.files[0] = ".sprite";
    save.tilemap.filledTiles.reset(0);
    EXPECT_TRUE(ecs.Request(save));

    ASSERT_EQ(tilemaps.GetTilemap("Cave.tilemap"), shown);
    EXPECT_TRUE(shown->filledTiles.test(5));
    EXPECT_FALSE(shown->filledTiles.test(0));
    EXPECT_EQ(shown->frames[5], 2u);
    TilemapResourceManager fresh;
    fresh.Load("Cave.tilemap", "Cave.tilemap");
    const TilemapData* read = fresh.GetTilemap("Cave.tilemap");
    ASSERT_NE(read, nullptr);
    // Whole containers are compared, so cells the test never touched must come back unchanged too.
    EXPECT_EQ(read->filledTiles, shown->filledTiles);
    EXPECT_EQ(read->files, shown->files);
    EXPECT_EQ(read->frames, shown->frames);
}

TEST_F(AssetRequests, BadSavesWriteNothingAndSayWhy)
{
    const std::vector<float> timings{0.0f};
    const std::vector<int> indices{1};
    const auto before = FilesInTree();
    // A copy and not a pointer: a save that wrongly got through would change the live record, and
    // a pointer would then compare it with itself.
    const AnimMetaDataType walk = *clips.GetAnimation("Walk.anim");
    // A step up out of the folder, a subfolder, a leading dot and an empty name. Each must be
    // refused by all three kinds of save.
    for (const char* name : {"../x", "a/b", ".x", ""})
    {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ecs.Request(Editor_UI::SaveAnimationDetils{&timings, &indices, false, 1.0f, name}));
        // Written anew in each round, so that the sprite save has a proper packet and can only be
        // refused for its name. Without it the missing packet alone would make the request fail.
        WriteFrames(1, {{{0.0f, 0.0f}, {1.0f, 1.0f}}});
        EXPECT_FALSE(ecs.Request(Editor_UI::OnSpriteDataRec{0, "Hero.png", 0, name}));
        Editor_UI::OnTileMapSave tilemap{*tilemaps.GetTilemap("Cave.tilemap")};
        tilemap.tilemap.name = name;
        EXPECT_FALSE(ecs.Request(tilemap));
        const std::string out = testing::internal::GetCapturedStdout();
        // One line for each of the three refused saves, so none fails silently and none reports
        // twice.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
        EXPECT_NE(out.find("[AssetRequests]: "), std::string::npos);
    }
    testing::internal::CaptureStdout();
    // The name is a good one here, so the refusal must come from the null timings, and in the next
    // request from the null indices.
    EXPECT_FALSE(ecs.Request(Editor_UI::SaveAnimationDetils{nullptr, &indices, false, 1.0f, "Walk.anim"}));
    EXPECT_FALSE(ecs.Request(Editor_UI::SaveAnimationDetils{&timings, nullptr, false, 1.0f, "Walk.anim"}));
    // A count beyond the packet: frames that are not there are not read.
    WriteFrames(1000, {{{0.0f, 0.0f}, {1.0f, 1.0f}}});
    // The packet is 24 bytes long, which leaves (24 - 8) / 16 = 1 frame against the 1000 claimed.
    // The save is refused as a whole; it isn't cut down to the frame that is there.
    EXPECT_FALSE(ecs.Request(Editor_UI::OnSpriteDataRec{0, "Hero.png", 0, "Hero.sprite"}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("claims 1000 frames but holds 1"), std::string::npos) << out;

    // Shows that no file was added or removed; the two checks after it cover the live records.
    EXPECT_EQ(FilesInTree(), before);
    EXPECT_EQ(clips.GetAnimation("Walk.anim")->frameIndices, walk.frameIndices);
    EXPECT_EQ(sprites.GetSpriteMetaData("Hero.sprite")->uvFrames.size(), 2u);
}

TEST_F(AssetRequests, APlayingClipAndASpriteOnTheSheetShowTheSavedFrames)
{
    World& world = ecs.WorldAt(0);
    AnimationSystem* system = world.GetSystemManager().GetSystem<AnimationSystem>().get();
    const Entity e = world.CreateEntity("Hero", false);
    world.AddComponent(e, COMPONENT_SPRITE);
    world.AddComponent(e, COMPONENT_ANIMATION);
    // The references are taken only after both components have been added, so that no later
    // addition can move what they refer to.
    cSprite& sprite = *world.GetComponentManager().GetComponent<cSprite>(e);
    cAnimation& anim = *world.GetComponentManager().GetComponent<cAnimation>(e);
    sprite.SpriteMeta = sprites.GetSpriteMetaData("Hero.sprite");
    sprite.SpriteMetaName = "Hero.sprite";
    anim.SetAnimationDataName("Walk.anim");
    // Turns the clip name set above into a pointer to the manager's record, as the next check
    // shows. The saves below happen while the component holds that pointer.
    system->OnEntityAdded(e);
    ASSERT_EQ(anim.clip, clips.GetAnimation("Walk.anim"));

    const std::vector<float> timings{0.0f, 0.25f, 0.5f};
    const std::vector<int> indices{0, 1, 2};
    ASSERT_TRUE(ecs.Request(Editor_UI::SaveAnimationDetils{&timings, &indices, true, 0.75f, "Walk.anim"}));
    const std::vector<UVRectangle> frames{{{0.0f, 0.0f}, {0.25f, 1.0f}}, {{0.25f, 0.0f}, {0.5f, 1.0f}},
                                          {{0.5f, 0.0f}, {0.75f, 1.0f}}};
    // Three quarter-wide columns. The sheet had two frames when the sprite took its pointer, so
    // index 2 exists only once this save has reached the same record.
    WriteFrames(frames.size(), frames);
    ASSERT_TRUE(ecs.Request(Editor_UI::OnSpriteDataRec{0, "Hero.png", 0, "Hero.sprite"}));

    // The component keeps its own total time (saved with the entity); the frames are the clip's.
    ASSERT_EQ(anim.clip, clips.GetAnimation("Walk.anim"));
    anim.SetTotalAnimationDuration(anim.clip->totalTime);
    anim.Play();
    anim.SetLoopAnimationFlag(true);
    // Frames start at 0, 0.25 and 0.5, so steps of 0.25 come to the third one at 0.5 seconds. The
    // loop stops as soon as frame 2 shows, because the clip loops and further steps would wrap
    // round to the start; the limit of three steps ends the test if it never shows.
    for (int step = 0; step < 3 && anim.frameCounter != 2; ++step)
        system->Step(e, anim, sprite, 0.25f);
    EXPECT_EQ(anim.frameCounter, 2) << "the saved clip has a third frame";
    // Index 2 picks the third rectangle, which spans 0.5 to 0.75 in x. That takes both saves: the
    // clip must supply the index and the sheet the rectangle.
    EXPECT_EQ(sprite.MinUV.x, 0.5f) << "the sprite shows the saved sheet's third frame";
    EXPECT_EQ(sprite.MaxUV.x, 0.75f);
}
