// The resource managers' life cycle: created in the memory manager's pool in their order with
// their names and published, the asset root written to the editor store, destroyed in the
// shut-down order; and how the asset loader counts and splits its workers.

#include "Managers/MemoryManager/MemoryManager.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Managers/ResourceManager/AudioResourceManager.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/LayerDataResourceManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceManagers.h"
#include "Managers/ResourceManager/ShaderResourceManager.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Renderer/Font/FontManager.h"
#include "Scripting/CPPScriptResourceManager.h"
#include "Scripting/CSharpScriptResourceManager.h"
#include "Serialization/DataFilePaths.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // 16 shifted left by 20 gives 16,777,216 bytes, the room in which all sixteen managers must
    // fit.
    constexpr std::uint64_t POOL_BYTES = 16u << 20;

    // Keeps the order of GetManagers(), so comparing the result with a literal list checks the
    // creation order as well as the names.
    std::vector<std::string> RecordedNames(const MemoryManager& memory)
    {
        std::vector<std::string> names;
        for (const ManagerEntry& entry : memory.GetManagers())
            names.push_back(entry.name);
        return names;
    }
}

TEST(ResourceManagerLifecycle, CreatedInOrderInThePoolAndShutDownInOrder)
{
    TestSupport::HeadlessCore ecs;
    MemoryManager memory(POOL_BYTES);
    // The create calls take no pool argument, yet their managers must land in this local one, so
    // it is published before the first of them runs.
    MemoryManager::SetInstance(&memory);

    CreateResourceFileinfoManager();
    CreateResourceManagers();
    EXPECT_EQ(RecordedNames(memory),
              (std::vector<std::string>{"ResourceFile Manager", "Texture ResourceManager", "Shader ResourceManager",
                                        "SpriteMetaData ResourceManager", "AnimMetaData ResourceManager",
                                        "TileMap ResourceManager", "Prefab ResourceManager",
                                        "CPPScript ResourceManager", "CSharpScript ResourceManager", "Font Manager",
                                        "Timeline Manager", "Audio ResourceManager", "AnimGraph ResourceManager",
                                        "AnimGraphState ResourceManager", "Dialogue ResourceManager",
                                        "LayerData ResourceManager"}));
    // Each recorded object is the published one, inside the pool.
    const std::vector<const void*> published = {
        ResourceFileinfoManager::Get(),          Texture2DResourceManager::Get(),
        ShaderResourceManager::Get(),            SpriteMetaDataResourceManager::Get(),
        AnimationMetaDataResourceManager::Get(), TilemapResourceManager::Get(),
        PrefabResourceManager::Get(),            CPPScriptResourceManager::Get(),
        CSharpScriptResourceManager::Get(),      FontManager::Get(),
        TimelineResourceManager::Get(),          AudioResourceManager::Get(),
        AnimGraphResourceManager::Get(),         AnimStateResourceManager::Get(),
        DialogueResourceManager::Get(),          LayerDataResourceManager::Get()};
    // Fatal, because the loop indexes both lists with one counter and would read past the end of a
    // shorter record. The published list follows the order of the names above, so entry i must be
    // the very object its Get() returns.
    ASSERT_EQ(memory.GetManagers().size(), published.size());
    for (std::size_t i = 0; i < published.size(); ++i)
        EXPECT_EQ(memory.GetManagers()[i].object, published[i]) << memory.GetManagers()[i].name;

    // Handle 26 holds the root less its last character; the data-file paths and the prefab
    // files resolve through the index.
    void* block = nullptr;
    ASSERT_TRUE(ecs.hub.ReadData(block, Hdl_ASSET_ROOT, false, false, 0));
    EXPECT_STREQ(static_cast<const char*>(block), "../Assets");
    EXPECT_EQ(ecs.hub.GetEntry(Hdl_ASSET_ROOT).writerTag, 1);
    // A bare file name gains both a folder and a backslash, here "Animation\", while a path that
    // already names its folder, as in the next check, gains the root alone.
    EXPECT_EQ(Serializer::ResolveResourcePath("Walk.anim"), "../Assets/Animation\\Walk.anim");
    EXPECT_EQ(Serializer::ResolveRootedPath("Data/GameTags.json"), "../Assets/Data/GameTags.json");
    EXPECT_EQ(PrefabResourceManager::Get()->GetResourcePath("Prefab_Bush.prefab"), "../Assets/Prefabs\\Prefab_Bush.prefab");

    std::vector<std::string> destroyed;
    // The callback gets one name per destroyed manager, so the vector holds the order of
    // destruction. This is not creation reversed: the prefab manager moves from seventh to first,
    // the dialogue manager goes ahead of the two graph managers, and the file-info manager moves
    // from first to last.
    ShutdownResourceManagers([&](const std::string& name) { destroyed.push_back(name); });
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Prefab ResourceManager", "Texture ResourceManager",
                                                   "Shader ResourceManager", "SpriteMetaData ResourceManager",
                                                   "AnimMetaData ResourceManager", "TileMap ResourceManager",
                                                   "CPPScript ResourceManager", "CSharpScript ResourceManager",
                                                   "Font Manager", "Timeline Manager", "Audio ResourceManager",
                                                   "Dialogue ResourceManager", "AnimGraph ResourceManager",
                                                   "AnimGraphState ResourceManager", "LayerData ResourceManager",
                                                   "ResourceFile Manager"}));
    EXPECT_EQ(ResourceFileinfoManager::Get(), nullptr);
    EXPECT_EQ(Texture2DResourceManager::Get(), nullptr);
    EXPECT_EQ(Serializer::ResolveResourcePath("Walk.anim"), "Walk.anim") << "the pass-through is back";
    // A second shut-down finds nothing left to destroy.
    destroyed.clear();
    ShutdownResourceManagers([&](const std::string& name) { destroyed.push_back(name); });
    EXPECT_TRUE(destroyed.empty());
    memory.CleanUp();
    // The instance is withdrawn before the local pool goes out of scope; otherwise the global
    // pointer would dangle for the tests that follow.
    MemoryManager::SetInstance(nullptr);
}

TEST(ResourceManagerLifecycle, BaseOperationsOfManagersThatDoNotProvideThem)
{
    AnimationMetaDataResourceManager clips;
    TilemapResourceManager tilemaps;
    ShaderResourceManager shaders;
    IResourceManager* managers[] = {&clips, &tilemaps, &shaders};
    for (IResourceManager* manager : managers)
    {
        // The calls go through the interface, so each manager answers with what it overrides or
        // inherits. Clear and an Unload of an unknown name need only return; the usage must read
        // 0.
        manager->Clear();
        manager->Unload("Nothing");
        EXPECT_EQ(manager->GetMemoryUsage(), 0u);
    }
    // Two loads under one name fill one record: the .vert path takes the first slot and the .frag
    // path the second. The .glsl path fills neither, so "Other" has a record equal to a
    // default-constructed one.
    shaders.Load("Sprite", "Shaders/sprite.vert");
    shaders.Load("Sprite", "Shaders/sprite.frag");
    shaders.Load("Other", "Shaders/other.glsl");
    ASSERT_NE(shaders.GetSourceFiles("Sprite"), nullptr);
    EXPECT_EQ(*shaders.GetSourceFiles("Sprite"),
              ShaderResourceManager::SourceFiles("Shaders/sprite.vert", "Shaders/sprite.frag"));
    EXPECT_EQ(*shaders.GetSourceFiles("Other"), ShaderResourceManager::SourceFiles());
}

TEST(AssetLoaderSplit, WorkerCountFromHardwareThreads)
{
    // Below four hardware threads the count is used as it is, with 0 (the standard library's
    // answer for "unknown") raised to 1. From four on, four threads are held back and at least one
    // worker stays: 16 gives 12, 6 gives 2, and 4 gives 0, raised to 1. Hence the drop from 3
    // workers to 1 between three and four threads.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1},
                                                             {5, 1}, {6, 2}, {8, 4}, {16, 12}};
    for (const auto& [hardware, workers] : cases)
        EXPECT_EQ(ComputeAssetWorkerCount(hardware), workers) << hardware;
}

// The workers claim runs one claim at a time: every run of the entries is handed out once, and
// claims in a row come from different stretches of the sorted entries.
TEST(AssetLoaderSplit, EveryRunIsClaimedExactlyOnce)
{
    for (const std::size_t entries : {0u, 1u, 8u, 9u, 31u, 33u, 700u})
    {
        SCOPED_TRACE(entries);
        // Rounds up so that a partly filled last run counts: 0 entries give 0 runs and 1 entry
        // gives 1.
        const std::size_t runs = (entries + ASSET_ENTRY_RUN - 1) / ASSET_ENTRY_RUN;
        std::vector<int> claimed(runs, 0);
        std::vector<std::size_t> order;
        // Claims go on past the number of runs, as they do when workers ask after the work is
        // gone. An answer equal to runs means there is nothing to take; a larger one fails at
        // once. With each run handed out once, exactly ASSET_CLAIM_STRETCHES claims get the empty
        // answer.
        for (std::size_t claim = 0; claim < runs + ASSET_CLAIM_STRETCHES; ++claim)
        {
            const std::size_t run = AssetRunOfClaim(claim, entries);
            ASSERT_LE(run, runs);
            if (run < runs)
            {
                ++claimed[run];
                order.push_back(run);
            }
        }
        // A skipped run shows as 0 and a run handed out twice as 2, so one comparison catches
        // both.
        EXPECT_EQ(claimed, std::vector<int>(runs, 1));
        // With fewer than two runs per stretch the spacing is not checked. Otherwise the second
        // claim must land at least one stretch, rounded down, beyond the first.
        if (runs >= 2 * ASSET_CLAIM_STRETCHES)
        {
            EXPECT_GE(order[1], order[0] + runs / ASSET_CLAIM_STRETCHES) << "the second claim starts another stretch";
        }
    }
}
