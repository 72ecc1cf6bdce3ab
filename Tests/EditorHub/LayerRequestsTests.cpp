// The layer requests over the bus: parallax ranges of the current world's render system, shown
// in handle 67 and saved to the layer file.

#include "EditorHub/EditorSubscriptions.h"

#include "Renderer/RenderSystem.h"
#include "Serialization/SpriteFiles.h"
#include "Support/DataFileRoot.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace
{
    using LayerMap = std::map<RenderSystem::LayerRange, float>;

    // Drives the add, delete, load and save layer requests over a headless core's bus and checks
    // their effect in the RenderSystem's parallax map, in a data handle and in a file on disk. The
    // constructor subscribes the handlers before a test body runs, so the helpers only fill an
    // event and hand back the request's result. Map returns a reference to a world's live map,
    // world 0 by default.
    class LayerRequests : public ::testing::Test
    {
    protected:
        LayerRequests() { EditorLink::SubscribeEditorRequests(); }

        bool Add(std::int32_t first, std::int32_t last, float factor)
        {
            Editor_UI::OnAddLayerInfo event;
            event.firstLayer = first;
            event.lastLayer = last;
            event.factor = factor;
            return ecs.Request(event);
        }
        bool Delete(std::int32_t first, std::int32_t last)
        {
            Editor_UI::OnDeleteLayerInfo event;
            event.firstLayer = first;
            event.lastLayer = last;
            return ecs.Request(event);
        }
        LayerMap& Map(std::uint64_t world = 0)
        {
            return ecs.WorldAt(world).GetSystemManager().GetSystem<RenderSystem>()->GetLayerParallaxMap();
        }

        TestSupport::HeadlessCore ecs;
        TestSupport::DataFileRoot root;
    };
}

TEST_F(LayerRequests, RangesAreSetReplacedAndDeletedInTheCurrentWorld)
{
    // The second world has to exist before the adds, so that the Map(1) check can show they
    // reached world 0 alone.
    ASSERT_EQ(ecs.core.CreateWorld(), 1u);
    EXPECT_TRUE(Add(2, 5, 0.5f));
    EXPECT_TRUE(Add(2, 5, 0.8f));
    EXPECT_TRUE(Add(-3, 0, -0.25f));
    EXPECT_EQ(Map(), (LayerMap{{{-3, 0}, -0.25f}, {{2, 5}, 0.8f}})) << "one entry per range";
    EXPECT_TRUE(Map(1).empty());

    // Neither 2..4 nor the swapped 5..2 equals the stored key 2..5. The request still returns
    // true, so its result does not tell whether anything was erased.
    EXPECT_TRUE(Delete(2, 4));
    EXPECT_TRUE(Delete(5, 2));
    EXPECT_EQ(Map().size(), 2u) << "an absent range changes nothing";
    EXPECT_TRUE(Delete(-3, 0));
    EXPECT_EQ(Map(), (LayerMap{{{2, 5}, 0.8f}}));
}

TEST_F(LayerRequests, LoadShowsTheMapAndSaveWritesAFileThatReadsBackEqual)
{
    Add(0, 5, -0.5f);
    Add(2, 4, 0.25f);
    Add(-10, -1, 1.5f);
    EXPECT_TRUE(ecs.Request(Editor_UI::OnLoadLayerInfo{}));
    const auto* shown = ecs.Read<const LayerMap*>(Hdl_LAYER_DATA);
    // This compares addresses, not contents.
    ASSERT_EQ(shown, &Map()) << "the render system's own map, read in place";
    EXPECT_EQ(shown->size(), 3u);

    ASSERT_FALSE(std::filesystem::exists(root.PathOf("Layers")));
    EXPECT_TRUE(ecs.Request(Editor_UI::OnSaveLayerInfo{}));
    std::set<LayerValueRange> read;
    ASSERT_TRUE(Serializer::ReadLayerFile(read, root.PathOf("Layers/LayerData.layers")));
    LayerMap back;
    for (const LayerValueRange& range : read)
        back[{range.from, range.to}] = range.value;
    EXPECT_EQ(back, Map());

    // Saved again over the old file: still one entry per range.
    Add(0, 5, 2.0f);
    EXPECT_TRUE(ecs.Request(Editor_UI::OnSaveLayerInfo{}));
    // Emptied so that ranges from the first read cannot count towards the three.
    read.clear();
    ASSERT_TRUE(Serializer::ReadLayerFile(read, root.PathOf("Layers/LayerData.layers")));
    ASSERT_EQ(read.size(), 3u);
    // By start the ranges run -10, 0, 2, so the second element is 0..5, whose factor went from
    // -0.5 to 2.0.
    EXPECT_EQ(read.begin()->from, -10);
    EXPECT_FLOAT_EQ(std::next(read.begin())->value, 2.0f);
}
