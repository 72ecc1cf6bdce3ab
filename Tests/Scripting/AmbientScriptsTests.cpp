// Water drops falling in an area and splashing at its floor, an entity following its anchor,
// and the animator test's number keys.

#include "Scripting/AmbientScripts.h"

#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using TestSupport::EventProbe;
using TestSupport::GameplayScene;

namespace
{
    // An entity whose transform is the drip area: the position is its centre and the scale its
    // full size, so y = 2.9 with height 4 spans 0.9 to 4.9.
    Entity Area(GameplayScene& scene, MathLib::Vector3D position, MathLib::Vector3D scale)
    {
        World& w = scene.world();
        const Entity e = w.CreateEntity("Drips", true);
        auto transform = std::make_unique<cTransform>();
        transform->SetGlobalPosition(position, true);
        transform->SetGlobalScale(scale);
        w.AddComponent<cTransform>(e, std::move(transform));
        scene.AddScripts(e, {"Ambience_WaterDropletsScript"});
        return e;
    }

    // The script is dereferenced unchecked, so the entity must come from Area.
    Ambience_WaterDropletsScript& Drips(GameplayScene& scene, Entity e)
    {
        return *scene.Get<cScriptable>(e)->GetScript<Ambience_WaterDropletsScript>();
    }
}

TEST(AmbientScriptsWaterDrops, DropsFallEveryTwoToThreeSecondsAndSplashAsTheyGo)
{
    GameplayScene scene;
    scene.LoadVfxPrefab();
    // Top edge at 4.9, bottom at 0.9: drops land at 1.9.
    const Entity area = Area(scene, MathLib::Vector3D(0.0f, 2.9f, 1.0f), MathLib::Vector3D(4.0f, 4.0f, 0.0f));
    // The probe exists before the first frame, so its records start with the first drop: record 0
    // is the drop and record 1 its splash.
    EventProbe<Events_Gameplay::OnInitVFX> inits(scene.world());
    scene.Frames(1);
    Ambience_WaterDropletsScript& drips = Drips(scene, area);
    EXPECT_FLOAT_EQ(drips.minInterval, 2.0f);
    EXPECT_FLOAT_EQ(drips.maxInterval, 3.0f);
    // The first frame may already have taken its 1/60 s off a countdown drawn at the very minimum.
    EXPECT_GE(drips.spawnCountdown, 2.0f - 1.0f / 60.0f);
    EXPECT_LE(drips.spawnCountdown, 3.0f);

    int frames = 1;
    // The count starts at 1 for the frame already run. The cap of 200 frames is about 3.3 s, past
    // the longest wait of 3 s, so a script that makes no drop fails the assertion below instead of
    // looping forever.
    while (drips.fallingDrops.empty() && frames < 200)
    {
        scene.Frames(1);
        ++frames;
    }
    ASSERT_EQ(drips.fallingDrops.size(), 1u);
    EXPECT_GE(frames / 60.0, 1.9);
    EXPECT_LE(frames / 60.0, 3.05);
    const Entity drop = *drips.fallingDrops.begin();
    ASSERT_EQ(inits.records.size(), 1u);
    EXPECT_EQ(inits.records[0].vfxType, 4);
    // A drop starts on the top edge, 2.9 + 4 / 2 = 4.9, and within half the width, 2, of the
    // centre.
    EXPECT_FLOAT_EQ(inits.records[0].posY, 4.9f);
    EXPECT_LE(std::abs(inits.records[0].posX), 2.0f);
    ASSERT_NE(scene.Get<cRigidBody>(drop), nullptr);
    EXPECT_EQ(scene.Get<cRigidBody>(drop)->BodyType, BodyType::Dynamic);
    EXPECT_NE(scene.Get<cCollider>(drop), nullptr);

    // The effect's clip, not its fall, would end it early.
    scene.Get<cAnimation>(drop)->Loop = true;
    // A clip that has already ended would leave this flag set, and looping alone would not take it
    // back.
    scene.Get<cAnimation>(drop)->finishedAnimationFlag = false;
    // It falls; in the frame its splash is made it is gone.
    int fall = 0;
    // The missing entity info shows that the drop was destroyed. The cap of 120 frames is 2 s, no
    // longer than the shortest wait between drops, so a second drop should not add a record
    // meanwhile.
    while (scene.Get<cEntityInfo>(drop) != nullptr && fall < 120)
    {
        EXPECT_EQ(inits.records.size(), 1u) << "a splash before the drop went";
        scene.Frames(1);
        ++fall;
    }
    EXPECT_EQ(scene.Get<cEntityInfo>(drop), nullptr);
    ASSERT_EQ(inits.records.size(), 2u);
    EXPECT_EQ(inits.records[1].vfxType, 3);
    // The splash is placed one unit above the area's bottom edge: 0.9 + 1 = 1.9.
    EXPECT_FLOAT_EQ(inits.records[1].posY, 1.9f);
    EXPECT_TRUE(drips.fallingDrops.empty());
    EXPECT_TRUE(drips.landedDrops.empty());
}

TEST(AmbientScriptsWaterDrops, EdgesAndMissingPieces)
{
    {
        SCOPED_TRACE("a top edge below the ground line falls from no height");
        GameplayScene scene;
        // The top edge is -10 + 2 / 2 = -9, which gives the shorter wait of 1 to 2 s instead of
        // the 2 to 3 s of the higher area.
        const Entity area = Area(scene, MathLib::Vector3D(0.0f, -10.0f, 1.0f), MathLib::Vector3D(4.0f, 2.0f, 0.0f));
        scene.Frames(1);
        EXPECT_FLOAT_EQ(Drips(scene, area).minInterval, 1.0f);
        EXPECT_FLOAT_EQ(Drips(scene, area).maxInterval, 2.0f);
    }
    {
        SCOPED_TRACE("without the effect prefab no drop is made");
        GameplayScene scene;
        const Entity area = Area(scene, MathLib::Vector3D(0.0f, 2.9f, 1.0f), MathLib::Vector3D(4.0f, 4.0f, 0.0f));
        // 200 frames outlast the longest wait of 3 s, so a drop would have been due by now.
        scene.Frames(200);
        EXPECT_TRUE(Drips(scene, area).fallingDrops.empty());
    }
    {
        SCOPED_TRACE("a drop that ended on its own is forgotten, its id free for others");
        GameplayScene scene;
        scene.LoadVfxPrefab();
        const Entity area = Area(scene, MathLib::Vector3D(0.0f, 2.9f, 1.0f), MathLib::Vector3D(4.0f, 4.0f, 0.0f));
        scene.Frames(1);
        Ambience_WaterDropletsScript& drips = Drips(scene, area);
        // An expired countdown makes the drop come in the next frame, without waiting out the
        // random interval.
        drips.spawnCountdown = 0.0f;
        scene.Frames(1);
        ASSERT_EQ(drips.fallingDrops.size(), 1u);
        const Entity drop = *drips.fallingDrops.begin();
        // The drop is destroyed behind the script's back, so its id is still in the script's set
        // until the next frame.
        scene.world().DestroyEntity(drop, false);
        // A long countdown keeps a new drop out of the set, so an empty set can only mean that the
        // old id was removed.
        drips.spawnCountdown = 100.0f;
        scene.Frames(1);
        EXPECT_TRUE(drips.fallingDrops.empty());
    }
}

TEST(AmbientScriptsAttachedEntity, TheFollowerTakesItsAnchorsSide)
{
    GameplayScene scene;
    const Entity anchor = scene.Body(TestSupport::Desc(0.0f, 0.0f, BodyType::Kinematic, ColliderShape::AABB), "Anchor");
    const Entity follower = scene.world().CreateEntity("Follower", true);
    scene.world().AddComponent<cTransform>(follower, std::make_unique<cTransform>());
    auto attach = std::make_unique<cAttachAttribute>();
    attach->_attachedEntityID.handleID = follower;
    attach->_offset = MathLib::Vector3D(0.5f, 1.0f, 0.0f);
    // In this mode the script and the attachment sit on the anchor, and the attached id names the
    // entity that is moved.
    attach->_attachMode = ATTACHED_FROM;
    attach->_isRelativeDirection = true;
    scene.world().AddComponent<cAttachAttribute>(anchor, std::move(attach));
    scene.AddScripts(anchor, {"AttachedEntityScript"});
    scene.Frames(1);

    struct Step
    {
        float velocityX;
        float expectedDx;
    };
    // The order matters, because a standing anchor keeps the side it last moved to: the zero after
    // -2 expects -0.5, the zero after 3 expects 0.5. A speed of 1e-8 counts as standing, so it
    // does not turn the follower to the right.
    const Step steps[] = {{2.0f, 0.5f}, {-2.0f, -0.5f}, {0.0f, -0.5f}, {1e-8f, -0.5f}, {3.0f, 0.5f}, {0.0f, 0.5f}};
    cTransform& anchorT = *scene.Get<cTransform>(anchor);
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.velocityX);
        scene.Get<cRigidBody>(anchor)->SetVelocityX(s.velocityX);
        anchorT.SetGlobalRotation(0.25f);
        scene.UpdatePass();
        // The offset is measured from the anchor's position after the pass, so the check does not
        // depend on where the anchor stands.
        const MathLib::Vector3D a = anchorT.GetGlobalPosition();
        const cTransform& f = *scene.Get<cTransform>(follower);
        EXPECT_NEAR(f.GetGlobalPosition().x - a.x, s.expectedDx, 1e-5f);
        // Only the x offset changes sides; the height stays 1 whichever way the anchor goes.
        EXPECT_NEAR(f.GetGlobalPosition().y - a.y, 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(f.GetGlobalRotation(), 0.25f);
    }
}

TEST(AmbientScriptsAttachedEntity, FromTheFollowerAndWithoutPieces)
{
    GameplayScene scene;
    // ATTACHED_TO: the script's entity follows; its anchor has no body and counts as standing.
    const Entity anchor = scene.world().CreateEntity("Anchor", true);
    auto at = std::make_unique<cTransform>();
    at->SetGlobalPosition(MathLib::Vector3D(3.0f, 4.0f, 1.0f), true);
    scene.world().AddComponent<cTransform>(anchor, std::move(at));
    const Entity follower = scene.world().CreateEntity("Follower", true);
    scene.world().AddComponent<cTransform>(follower, std::make_unique<cTransform>());
    auto attach = std::make_unique<cAttachAttribute>();
    // The roles are swapped here: the id names the anchor, and the entity holding the script is
    // the one moved.
    attach->_attachedEntityID.handleID = anchor;
    attach->_offset = MathLib::Vector3D(0.5f, 1.0f, 0.0f);
    attach->_attachMode = ATTACHED_TO;
    // The modifier mirrors the x offset but not the height: 3 - 0.5 = 2.5 and 4 + 1 = 5.
    attach->_directionModifier = -1.0f;
    scene.world().AddComponent<cAttachAttribute>(follower, std::move(attach));
    scene.AddScripts(follower, {"AttachedEntityScript"});
    // No attachment at all: nothing happens.
    const Entity lone = scene.world().CreateEntity("Lone", true);
    scene.world().AddComponent<cTransform>(lone, std::make_unique<cTransform>());
    scene.AddScripts(lone, {"AttachedEntityScript"});
    scene.Frames(2);
    EXPECT_EQ(scene.Get<cTransform>(follower)->GetGlobalPosition().x, 2.5f);
    EXPECT_EQ(scene.Get<cTransform>(follower)->GetGlobalPosition().y, 5.0f);
    // The lone entity must still be where a default transform puts it.
    EXPECT_EQ(scene.Get<cTransform>(lone)->GetGlobalPosition(), cTransform().GetGlobalPosition());
}

namespace
{
    // The fixture graph with its bool, trigger and int parameters renamed to the test's ones.
    void AddTestGraph(GameplayScene& scene)
    {
        const std::filesystem::path source = std::filesystem::path(TESTS_SOURCE_DIR) / "GameSystems/Fixtures/Mechanim";
        std::ifstream in(source / "Villager.animgraph");
        std::stringstream text;
        text << in.rdbuf();
        std::string graph = text.str();
        const std::pair<const char*, const char*> renames[] = {
            {"\"Name\": \"Walking\"", "\"Name\": \"Bool\""},
            {"\"Name\": \"Wave\"", "\"Name\": \"Trigger\""},
            {"\"Name\": \"Mood\"", "\"Name\": \"MyInteger\""},
        };
        // Only the first match of each name is replaced. If the fixture lacks one, find returns
        // npos and replace throws, so the test fails here and not later on a missing parameter.
        for (const auto& [from, to] : renames)
            graph.replace(graph.find(from), std::string(from).size(), to);
        const std::filesystem::path file = scene.anim.dir.Path() / "Tester.animgraph";
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before Load reads it.
        std::ofstream(file) << graph;
        scene.anim.graphs.Load("Tester.animgraph", file.string().c_str());
    }
}

TEST(AmbientScriptsAnimatorTest, NumberKeysSetParametersOfTheirType)
{
    struct Case
    {
        std::uint8_t key;
        const char* graph;
        const char* parameter;
        // Parameters of every type are read back as floats: a set bool or trigger is 1, and the
        // integer 59 is 59.0.
        float after;
    };
    // The plain fixture graph has no such names ("Mood" is its int, "Wave" its trigger).
    const Case cases[] = {
        {'1', "Tester.animgraph", "Trigger", 1.0f}, {'2', "Tester.animgraph", "Bool", 1.0f},
        {'3', "Tester.animgraph", "MyInteger", 59.0f}, {'4', "Tester.animgraph", "MyInteger", 0.0f},
        {'1', "Villager.animgraph", "Wave", 0.0f},    {'3', "Villager.animgraph", "Mood", 0.0f},
    };
    // Each case builds its own scene, so no parameter set by an earlier key carries over.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.graph) + " key " + static_cast<char>(c.key));
        GameplayScene scene;
        scene.anim.AddFixtureGraph();
        // Loaded beside the plain fixture graph under its own name, so a case picks either one by
        // file name.
        AddTestGraph(scene);
        const Entity e = scene.world().CreateEntity("Tester", true);
        scene.world().AddComponent<cTransform>(e, std::make_unique<cTransform>());
        auto machine = std::make_unique<cMechanim>();
        machine->SetAnimationGraph(c.graph);
        scene.world().AddComponent<cMechanim>(e, std::move(machine));
        scene.AddScripts(e, {"TestingAnimatorGraph"});
        // The graph must be set up before its parameters can be read, and the key is pressed only
        // after that.
        scene.Frames(2);
        const cMechanim& m = *scene.Get<cMechanim>(e);
        ASSERT_TRUE(m.IsSetUp());
        // Starting from -1 tells a value that was really read as 0 from one that was never
        // written.
        float value = -1.0f;
        ASSERT_TRUE(m.TryGetParameter(c.parameter, value));
        EXPECT_EQ(value, 0.0f);
        scene.Input().PressKey(c.key);
        scene.UpdatePass();
        ASSERT_TRUE(m.TryGetParameter(c.parameter, value));
        // On the plain graph the keys find no parameter of the expected name, so its own trigger
        // and int must stay at 0.
        EXPECT_EQ(value, c.after);
    }

    // No state graph: the keys do nothing.
    GameplayScene scene;
    // This entity has the script but no cMechanim. There is no value to compare; the pass with the
    // key down has only to run to its end.
    const Entity e = scene.world().CreateEntity("Tester", true);
    scene.AddScripts(e, {"TestingAnimatorGraph"});
    scene.Frames(1);
    scene.Input().PressKey('1');
    scene.UpdatePass();
}
