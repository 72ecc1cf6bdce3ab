// Drawable components and the rendering systems that need no OpenGL: camera culling and binding,
// global-light settings, tile editing, particle emission, speech-bubble layout, sprite and label
// setters, masking, and bad input from files.

#include "Architecture/ECS/Core.h"
#include "GameComponents/AllComponents.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "GameSystems/UiRenderSystem.h"
#include "GameSystems/UiTextSystem.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Math/MathLib.h"
#include "Renderer/CameraSystem.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "Renderer/DebugVisualSystem.h"
#include "Renderer/GlobalLightingSystem.h"
#include "Renderer/ParticleSystem.h"
#include "Renderer/SpriteMaskingSystem.h"
#include "Renderer/TextSystem.h"
#include "Serialization/Serializer.h"
#include "Support/AssetTreeFixture.h"
#include "Support/FakeClock.h"
#include "Support/HeadlessCore.h"
#include "Support/ScopedViewSize.h"
#include "Support/TempDir.h"
#include "WinFramework/FrameTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using MathLib::Vector2D;
using MathLib::Vector3D;
using MathLib::Vector4D;

namespace
{
    // The tolerance is absolute, not relative. Both checks are non-fatal, so a failure in x still
    // reports y, but the failure points at this helper and not at the calling line.
    void ExpectVec2(const Vector2D& v, float x, float y, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(v.x, x, tolerance);
        EXPECT_NEAR(v.y, y, tolerance);
    }

    // Reads JSON text into a component through its reader, as a scene load does.
    template <typename T>
    void ReadInto(T& component, const std::string& json)
    {
        // The parsed document is reached through the serializer and shared, so the lock is held
        // until the function returns and covers the reset, the parse and the read. Components
        // under test are filled while it is held.
        auto lock = Serializer::LockShared();
        Serializer::ResetDocument();
        // The text is wrapped under the key "C" so that the pointer "/C" finds it. A parse failure
        // leaves this helper through ASSERT_TRUE but does not stop the calling test, which then
        // goes on with an unread component.
        ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), "{\"C\": " + json + "}"));
        EXPECT_TRUE(Deserialize<T>(component, "/C"));
    }

    // One frame of the given length through the frame timer.
    void Frame(TestSupport::FakeClock& clock, std::int64_t ticks)
    {
        // The clock has to move between the start and the end of the frame, because that
        // difference is the frame's length. Systems updated afterwards see this length as their
        // time step.
        FrameTimer::StartFrame();
        clock.Advance(ticks);
        FrameTimer::EndFrame();
    }
}

// Visibility compares the distance from the camera with half the view plus half the object. At
// 1280 wide and zoom 1 the half view is 640, so an object 100 wide at 680 still overlaps by 640 +
// 50 - 680 = 10.
TEST(CameraCulling, VisibilityAndBoundsFollowZoomAndMargin)
{
    Camera camera(1280.0f, 720.0f);
    struct Case
    {
        // Zoom 2 halves the half view to 320, which puts the edge between the cases at 330 and
        // 310; their zero size leaves the zoom as the deciding factor. The NaN position must count
        // as not visible, so an object with a broken transform is dropped instead of drawn.
        float zoom, cx, sizeX;
        bool visible;
    } cases[] = {
        {1.0f, 700.0f, 100.0f, false}, // 640 + 50 - 700 < 0
        {1.0f, 680.0f, 100.0f, true},
        {2.0f, 330.0f, 0.0f, false},   // half extents halve
        {2.0f, 310.0f, 0.0f, true},
        {1.0f, NAN, 10.0f, false},
    };
    for (const Case& c : cases)
    {
        camera.zoom = c.zoom;
        EXPECT_EQ(camera.IsVisible(Vector2D(c.cx, 0.0f), Vector2D(c.sizeX, c.sizeX), 1.0f, true), c.visible)
            << c.zoom << " " << c.cx;
    }
    camera.zoom = 1.0f;
    // With culling switched off, the last argument decides: false accepts the far object, true
    // tests it anyway. Callers that pass the wrong value would either lose objects or stop
    // culling.
    camera.cullingEnabled = false;
    EXPECT_TRUE(camera.IsVisible(Vector2D(5000.0f, 0.0f), Vector2D(), 1.0f, false)) << "physics asks unforced";
    EXPECT_FALSE(camera.IsVisible(Vector2D(5000.0f, 0.0f), Vector2D(), 1.0f, true)) << "render passes force culling";
    Vector2D lo, hi;
    camera.x = 100.0f;
    // The margin scales the half extents, not the centre: 640 * 1.6 = 1024 and 360 * 1.6 = 576.
    // The camera's x of 100 then shifts both corners, while y stays around 0.
    camera.GetViewBounds(lo, hi, 1.6f);
    ExpectVec2(lo, 100.0f - 1024.0f, -576.0f);
    ExpectVec2(hi, 100.0f + 1024.0f, 576.0f);
}

TEST(CameraBinding, BindingWorldUsesItsLowestCameraAndLaterWorldsFollowTheRules)
{
    TestSupport::HeadlessCore ecs;
    Core& core = ecs.core;
    // The current camera is static state that outlives a core, so it is cleared here and again at
    // the end. A pointer left by another test would otherwise decide the first checks.
    CameraSystem::ResetCurrentCamera();
    World& first = ecs.WorldAt(0);
    auto addCamera = [](World& world, Vector3D position) {
        const Entity e = world.CreateEntity("Camera", false);
        world.AddComponent(e, COMPONENT_TRANSFORM);
        world.AddComponent(e, COMPONENT_CAMERA);
        world.GetComponentManager().GetComponent<cTransform>(e)->localPosition = position;
        return e;
    };

    // Both updates run inside one capture, so the exact comparison below proves that the second
    // one printed nothing. The output is fetched before the check because capturing must end
    // first.
    testing::internal::CaptureStdout();
    core.Update();
    EXPECT_EQ(CameraSystem::GetCurrentCamera(), nullptr);
    core.Update();
    const std::string warned = testing::internal::GetCapturedStdout();
    EXPECT_EQ(warned, "[CameraSystem]: No camera component to show game view!\n") << "once, then rate-limited";

    const Entity low = addCamera(first, Vector3D(1.0f, 2.0f, 0.0f));
    // The second camera sits elsewhere, so binding the wrong one would show in the position checks
    // as well as in the pointer.
    addCamera(first, Vector3D(5.0f, 5.0f, 0.0f));
    cCamera* lowCamera = first.GetComponentManager().GetComponent<cCamera>(low);
    lowCamera->SetOrthographicSize(2.0f);
    core.Update();
    ASSERT_EQ(CameraSystem::GetCurrentCamera(), lowCamera->camera.get()) << "the binding world takes its lowest id";
    // World units become pixels at 256 per unit: the transform (1, 2) gives (256, 512). The zoom
    // is the orthographic size of 2, copied over by the same update.
    EXPECT_FLOAT_EQ(CameraSystem::GetCurrentCamera()->x, 256.0f);
    EXPECT_FLOAT_EQ(CameraSystem::GetCurrentCamera()->y, 512.0f);
    EXPECT_FLOAT_EQ(CameraSystem::GetCurrentCamera()->zoom, 2.0f);
    EXPECT_EQ(CameraSystem::GetCurrentCamera()->backgroundColor.x, lowCamera->backgroundColor.x);

    // A later world with one camera keeps world 0's camera; with two it blanks the frame.
    const std::uint64_t second = core.CreateWorld();
    // This is fatal on purpose, since the id is used to look up the world on the next line.
    ASSERT_NE(second, Core::NO_WORLD);
    World& later = ecs.WorldAt(second);
    addCamera(later, Vector3D());
    core.Update();
    EXPECT_EQ(CameraSystem::GetCurrentCamera(), lowCamera->camera.get());
    addCamera(later, Vector3D());
    // The capture just keeps this update's output out of the test log; the text is thrown away.
    // What counts is that the binding from world 0 is cleared by a later world with two cameras.
    testing::internal::CaptureStdout();
    core.Update();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(CameraSystem::GetCurrentCamera(), nullptr);
    CameraSystem::ResetCurrentCamera();
}

// The current camera is a raw pointer to an object owned by a camera component. Each of the three
// ways to lose that component here must clear the pointer at once, before another update, or the
// physics step would read freed memory.
TEST(CameraBinding, TheCurrentCameraGoesWithItsComponent)
{
    TestSupport::HeadlessCore ecs;
    Core& core = ecs.core;
    CameraSystem::ResetCurrentCamera();
    World& world = ecs.WorldAt(0);
    auto addCamera = [&world]() {
        const Entity e = world.CreateEntity("Camera", false);
        world.AddComponent(e, COMPONENT_TRANSFORM);
        world.AddComponent(e, COMPONENT_CAMERA);
        return e;
    };
    // A cullable body keeps the physics step reading the current camera.
    const Entity body = world.CreateEntity("Body", false);
    for (const COMPONENTID type : {COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER})
        world.AddComponent(body, type);
    auto physics = world.GetSystemManager().GetSystem<PhysicsSystem>();

    const Entity destroyed = addCamera();
    core.Update();
    ASSERT_NE(CameraSystem::GetCurrentCamera(), nullptr);
    // No core update runs between the destruction and the check, so the clearing has to happen
    // inside the destruction itself and not at the next binding.
    world.DestroyEntity(destroyed, false);
    EXPECT_EQ(CameraSystem::GetCurrentCamera(), nullptr) << "destroyed with its entity";
    // Physics runs here with no camera bound. It must handle the null pointer and still gather the
    // body.
    physics->Update();
    EXPECT_EQ(physics->GetGatheredEntities(), std::vector<Entity>{body}) << "no camera: nothing culled";

    const Entity removed = addCamera();
    core.Update();
    ASSERT_NE(CameraSystem::GetCurrentCamera(), nullptr);
    // Removing the transform leaves the camera component on the entity, but the entity no longer
    // meets the camera system's needs. It also cannot be bound again later, so the next camera
    // added is the one that gets picked.
    world.RemoveComponent(removed, COMPONENT_TRANSFORM);
    EXPECT_EQ(CameraSystem::GetCurrentCamera(), nullptr) << "left the system";

    const Entity copied = addCamera();
    core.Update();
    ASSERT_NE(CameraSystem::GetCurrentCamera(), nullptr);
    cCamera replacement;
    // The entity and its id stay the same, but the component is overwritten and brings a different
    // Camera object. Comparing ids would miss this. The next core update binds the new object, as
    // the last check shows.
    world.InsertComponent(copied, replacement, COMPONENT_CAMERA);
    EXPECT_EQ(CameraSystem::GetCurrentCamera(), nullptr) << "its Camera went with the replaced component";
    physics->Update();
    core.Update();
    EXPECT_EQ(CameraSystem::GetCurrentCamera(), world.GetComponentManager().GetComponent<cCamera>(copied)->camera.get());
    CameraSystem::ResetCurrentCamera();
}

TEST(CameraBinding, TheCameraTakesTheConfiguredViewSize)
{
    // The lambda limits the life of the view size override to the construction. The component is
    // checked after the override has gone, so it must have taken the size when it was built.
    const cCamera component = [] {
        const TestSupport::ScopedViewSize view(1920.0f, 1080.0f);
        return cCamera();
    }();
    EXPECT_EQ(component.camera->width, 1920.0f);
    EXPECT_EQ(component.camera->height, 1080.0f);
    // An orthographic matrix maps the view width onto a clip range of 2, so its first scale is 2 /
    // width. A matrix still built for another width would fail here even if the width field were
    // right.
    EXPECT_FLOAT_EQ(component.camera->orthographic[0][0], 2.0f / 1920.0f) << "the light map is not stretched";
}

TEST(GlobalLighting, DefaultsWithoutALightAndTheLowestLightScaledOtherwise)
{
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    GlobalLightingSystem::ResetWarningTimer();
    std::shared_ptr<GlobalLightingSystem> system = world.GetSystemManager().GetSystem<GlobalLightingSystem>();
    ASSERT_NE(system, nullptr);
    // A value other than the expected default is planted first, so the check below proves that the
    // update wrote the mode.
    system->lightmapBlendMode = ADDITIVE;
    system->Update();
    EXPECT_EQ(system->lightmapBlendMode, LIGHTMAP) << "the no-light defaults differ from the component's";
    EXPECT_EQ(system->lightsBlendMode, PREMULTIPLY);
    EXPECT_FLOAT_EQ(system->fogColor.w, 0.5f);
    EXPECT_FLOAT_EQ(system->ambienceColor.y, 1.0f);

    Entity ids[2];
    // Lights are created in order, which makes ids[0] the lowest and therefore the one the system
    // must use.
    for (Entity& id : ids)
    {
        id = world.CreateEntity("Light", false);
        world.AddComponent(id, COMPONENT_TRANSFORM);
        world.AddComponent(id, COMPONENT_GLOBALLIGHT);
    }
    cGlobalLight* lowest = world.GetComponentManager().GetComponent<cGlobalLight>(ids[0]);
    // The reader clamps the intensity from -3 to 0 and the fog colour to (1, 0, 0.5, 1). The blend
    // mode passes through as 9, which also serves below as a mark of which light was used.
    ReadInto(*lowest, R"({"Ambience Intensity": -3, "Fog Color": [2, -1, 0.5, 1], "Lightmap Blend Mode": 9})");
    EXPECT_FLOAT_EQ(lowest->AmbienceIntensity, 0.0f);
    EXPECT_EQ(lowest->LightmapBlendMode, 9) << "blend modes are stored unchecked";
    lowest->SetAmbienceIntensity(1.0f);
    world.GetComponentManager().GetComponent<cGlobalLight>(ids[1])->SetAmbienceIntensity(2.0f);
    // Intensity 1 gives a colour factor of 0.5, so the clamped fog red 1 becomes 0.5 and blue 0.5
    // becomes 0.25. The second light has intensity 2 and no mode 9, so taking it instead would
    // show.
    system->Update();
    EXPECT_FLOAT_EQ(system->fogColor.x, 0.5f) << "intensity 1 halves the fog's colour";
    EXPECT_FLOAT_EQ(system->fogColor.z, 0.25f);
    EXPECT_FLOAT_EQ(system->fogColor.w, 1.0f) << "alpha is not scaled";
    EXPECT_EQ(system->lightmapBlendMode, 9);
}

TEST(Tilemap, PaintKeepsRowOrderRepaintMovesSetsAndRemoveDropsEmptySets)
{
    cTilemap map;
    const Vector2D origin;
    const Vector2D uv0, uv1(1.0f, 1.0f);
    // The cells are painted out of order on purpose. Each insert must find its place by row first
    // and column second, which gives (0,0), (1,0), (2,0), (0,1) in the parallel x and y lists.
    for (Vector2D cell : {Vector2D(1, 0), Vector2D(0, 0), Vector2D(2, 0), Vector2D(0, 1)})
        map.PaintTile(origin, cell, uv0, uv1, "Ground.png");
    ASSERT_EQ(map.textureCount, 1u);
    EXPECT_EQ(map.tileCount, 4u);
    EXPECT_EQ(map.tileX[0], (std::vector<std::int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(map.tileY[0], (std::vector<std::int32_t>{0, 0, 0, 1}));

    // The position rounds to the nearest cell: 1.2 becomes 1 and -0.4 becomes 0, a cell that
    // Ground.png already holds. A cell belongs to one set at a time, so it is taken out there and
    // the total stays 4.
    map.PaintTile(origin, Vector2D(1.2f, -0.4f), uv0, uv1, "Rock.png");
    EXPECT_EQ(map.tileCount, 4u) << "the cell moved to the second set";
    EXPECT_EQ(map.textureCount, 2u);
    // The value 9 fits neither result, so a hit must overwrite both outputs. They then hold 1 and
    // 0, which the following miss must leave alone.
    std::uint64_t set = 9, index = 9;
    ASSERT_TRUE(map.FindTile(1, 0, set, index));
    EXPECT_EQ(set, 1u);
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(map.FindTile(5, 5, set, index));
    EXPECT_EQ(set, 1u) << "a miss writes nothing";

    map.PaintTile(origin, Vector2D(7, 7), uv0, uv1, "X");
    EXPECT_FALSE(map.HasTile(7, 7)) << "names under 2 characters paint nothing";
    EXPECT_FALSE(map.RemoveTile(9, 9));
    // Rock.png held just this tile, so the set's entry has to leave the name list together with
    // the tile. The counts and the lists must stay in step.
    EXPECT_TRUE(map.RemoveTile(1, 0));
    EXPECT_EQ(map.textureCount, 1u) << "its last tile took the set with it";
    EXPECT_EQ(map.tileTextureNames, std::vector<std::string>{"Ground.png"});

    std::int32_t x = 0, y = 0;
    // Halves round away from zero: 1.5 gives 2 and -1.5 gives -2. A plain floor(x + 0.5) would
    // give -1 for the second, shifting tiles on the negative side by one cell.
    TilemapPositionToCell(Vector3D(1.5f, -1.5f, 0), Vector3D(), x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, -2);
    TilemapPositionToCell(Vector3D(0.49f, 0.5f, 0), Vector3D(), x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
}

TEST(Tilemap, BoundsFollowFirstAndLastTilesOfEachSet)
{
    // A.png runs from (0, 0) to (3, 2), and these remain the corners after B.png adds its tile at
    // (-1, 5).
    cTilemap map;
    map.PaintTile({}, {0, 0}, {}, {1, 1}, "A.png");
    map.PaintTile({}, {3, 2}, {}, {1, 1}, "A.png");
    map.PaintTile({}, {-1, 5}, {}, {1, 1}, "B.png");
    ExpectVec2(map.minCorner, 0, 0);
    ExpectVec2(map.maxCorner, 3, 2);
}

TEST(Tilemap, CountsLargerThanTheListsAreBoundedByTheLists)
{
    cTilemap map;
    testing::internal::CaptureStdout();
    // The counts claim 900 tiles and 6 sets, while the file names two textures and carries tile
    // data for one. Of its two tile entries the second has text where a number belongs, so it is
    // dropped and counted as malformed.
    ReadInto(map, R"({"tileCount": 900, "textureCount": 6, "tilesTexturename": ["A.png", "B.png"],
                      "All Tile Info": ["A.png", [{"posX": 0, "posY": 0, "minUV": [0, 0], "maxUV": [1, 1]},
                                                   {"posX": "bad"}]]})");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[cTilemap]: 1 malformed tile entries"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[cTilemap]: \"textureCount\" 6 is larger"), std::string::npos) << printed;
    EXPECT_EQ(map.textureCount, 6u) << "stored as found";
    // The usable counts come from the lists and not from the stored numbers. Loops that trusted
    // textureCount would run five sets past the end of the tile data.
    EXPECT_EQ(map.UsableSetCount(), 1u) << "only one set is held by every list";
    EXPECT_EQ(map.UsableTileCount(0), 1u);
    // Editing a map with uneven lists stays inside them.
    map.PaintTile({}, {4, 4}, {}, {1, 1}, "C.png");
    EXPECT_TRUE(map.HasTile(4, 4));
    EXPECT_TRUE(map.RemoveTile(0, 0));
}

TEST(ParticleEmission, LoopBoomerangAndBurstOverFixedFrames)
{
    TestSupport::HeadlessCore ecs;
    // The clock starts at 0 with 1000 ticks per second, so a frame of 100 ticks lasts 0.1 s.
    TestSupport::FakeClock clock(1000, 0);
    World& world = ecs.WorldAt(0);
    const Entity e = world.CreateEntity("Emitter", false);
    world.AddComponent(e, COMPONENT_TRANSFORM);
    world.AddComponent(e, COMPONENT_PARTICLEEMITTER);
    cParticleEmitter& emitter = *world.GetComponentManager().GetComponent<cParticleEmitter>(e);
    std::shared_ptr<ParticleSystem> system = world.GetSystemManager().GetSystem<ParticleSystem>();
    auto live = [&emitter] {
        int n = 0;
        for (const Particle& p : emitter.particlePool)
            n += p.active ? 1 : 0;
        return n;
    };
    // A fixed seed makes the random draws below repeat from run to run.
    MathLib::SeedRandom(7);

    // Loop off: one timed emission about Emission Rate.y after the start, then only on Simulate.
    emitter.Loop = false;
    // The first number is how many particles one emission makes, the second is the delay in
    // seconds.
    emitter.EmissionRate = Vector2D(3.0f, 0.5f);
    emitter.TotalDuration = 10.0f;
    // Five frames add up to 0.5 s, exactly the delay. The comparison is strict, so emission waits
    // for the sixth frame at 0.6 s.
    for (int i = 0; i < 5; ++i)
    {
        Frame(clock, 100);
        system->Update();
    }
    EXPECT_EQ(live(), 0) << "0.5 s is not yet exceeded";
    Frame(clock, 100);
    system->Update();
    EXPECT_EQ(live(), 3);
    for (int i = 0; i < 20; ++i)
    {
        Frame(clock, 100);
        system->Update();
    }
    EXPECT_EQ(live(), 3) << "no loop: no second emission";
    // The flag is a one-shot request: it emits three more at once, without waiting for the delay,
    // and the update clears it.
    emitter.Simulate = true;
    system->Update();
    EXPECT_EQ(live(), 6);
    EXPECT_FALSE(emitter.Simulate);

    // Emission Rate.x is truncated toward zero.
    emitter.EmissionRate = Vector2D(-4.7f, 100.0f);
    // The rate -4.7 becomes -4 and its sign is dropped, so four particles join the six already
    // live.
    emitter.Simulate = true;
    system->Update();
    EXPECT_EQ(live(), 10);

    // Boomerang: back along the start direction; at rest it stays finite (no drift direction).
    for (Vector2D velocity : {Vector2D(0.0f, 2.0f), Vector2D(0.0f, 0.0f)})
    {
        cParticleEmitter boomerang;
        boomerang.Boomerang = true;
        boomerang.Velocity = velocity;
        // Zero variance removes the random part, so the end velocity can be compared exactly.
        boomerang.VelocityVariance = Vector2D(0.0f, 0.0f);
        boomerang.EmissionRate = Vector2D(1.0f, 1.0f);
        boomerang.Emit(Vector2D());
        // A new emitter fills its pool from the top, so the first particle is at index 999, the
        // last of 1000.
        Particle& p = boomerang.particlePool[999];
        ExpectVec2(p.endVelocity, -velocity.x, -velocity.y);
        for (int i = 0; i < 10; ++i)
            ParticleSystem::UpdateParticles(boomerang, 0.05f, 0.0f);
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y)) << velocity.y;
        // Here t counts down from 1, and nine earlier steps of 0.05 leave 0.55. Blending start and
        // end gives 0.55v - 0.45v = 0.1v, so a start of 2 has slowed to 0.2 and is about to turn
        // back.
        ExpectVec2(p.velocity, 0.0f, velocity.y * 0.1f, 1e-3f); // t = 0.55 at the last step
    }

    // Burst: each start component drawn from [Velocity.x, Velocity.y].
    cParticleEmitter burst;
    burst.Burst = true;
    burst.Velocity = Vector2D(-2.0f, 3.0f);
    // The variance is far wider than the range, so adding it in burst mode would push values
    // outside [-2, 3] and fail the checks.
    burst.VelocityVariance = Vector2D(50.0f, 50.0f);
    burst.EmissionRate = Vector2D(200.0f, 1.0f);
    burst.Emit(Vector2D());
    // Both start outside the range on the wrong side, so the first value replaces them. With no
    // active particle lo would stay 10 and fail the check that the range is used.
    float lo = 10.0f, hi = -10.0f;
    for (const Particle& p : burst.particlePool)
        if (p.active)
            for (float c : {p.startVelocity.x, p.startVelocity.y})
            {
                lo = std::min(lo, c);
                hi = std::max(hi, c);
            }
    EXPECT_GE(lo, -2.0f);
    EXPECT_LE(hi, 3.0f);
    EXPECT_LT(lo, -1.0f) << "the range is used";
    // 200 particles were taken from index 999 downward: 999 - 200 = 799 is the next slot.
    EXPECT_EQ(burst.poolIndex, 799u) << "the ring runs downward";
}

TEST(ParticleEmission, FinalVelocityFollowsTheReadVelocity)
{
    cParticleEmitter emitter;
    // The file's own final velocity (0, 5) does not survive: the velocity that was read replaces
    // it. The start colour is clamped to the range 0 to 1 on the way in.
    ReadInto(emitter, R"({"Velocity": [1, 1], "Final Velocity": [0, 5], "Color Start": [2, -1, 0.5, 1]})");
    ExpectVec2(emitter.FinalVelocity, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(emitter.ColorStart.x, 1.0f);
    EXPECT_FLOAT_EQ(emitter.ColorStart.y, 0.0f);
}

TEST(SpeechBubble, LayoutNumbersAroundTheAnchor)
{
    cDynamicBackground bubble;
    bubble.anchor = Vector2D(0.0f, -10.0f);
    bubble.textWidth = 200.0f;
    bubble.textHeight = 40.0f;
    bubble.BuildQuads();
    ExpectVec2(bubble.piecePositions[0], 0.0f, -10.0f);
    ExpectVec2(bubble.pieceSizes[0], 200.0f, 40.0f);
    // Border pieces are 50 units across and placed by their centres. This corner is half the text
    // plus half a piece from the anchor: 100 + 25 = 125 and -10 + 20 + 25 = 35.
    ExpectVec2(bubble.piecePositions[2], 125.0f, 35.0f);
    ExpectVec2(bubble.pieceSizes[2], 50.0f, 50.0f);
    ExpectVec2(bubble.pieceUVs[2][0], 0.66f, 0.66f);
    ExpectVec2(bubble.pieceUVs[2][2], 1.0f, 1.0f);
    ExpectVec2(bubble.piecePositions[7], 0.0f, -55.0f);
    ExpectVec2(bubble.pieceSizes[7], 200.0f, 50.0f);
    // The tail sits at the lower edge of the border: -10 - 20 - 50 = -80.
    ExpectVec2(bubble.tailPosition, 0.0f, -80.0f);

    // Padding moves the border pieces 10 units outward, from 125 to 135 and from 35 to 45, while
    // the centre piece stays on the anchor.
    bubble.ShowBorderPadding = true;
    bubble.BuildQuads();
    ExpectVec2(bubble.piecePositions[1], 135.0f, -10.0f);
    ExpectVec2(bubble.piecePositions[4], -135.0f, 45.0f);
    ExpectVec2(bubble.piecePositions[0], 0.0f, -10.0f);

    bubble.SetFadeLevel(1.7f);
    EXPECT_FLOAT_EQ(bubble.colour.w, 1.0f);
    // The fade is clamped to 0 and applies to the colour channels as well as alpha, as
    // premultiplied blending needs.
    bubble.SetFadeLevel(-0.2f);
    EXPECT_FLOAT_EQ(bubble.colour.x, 0.0f);
    // Corner 1 combines the minimum u with the maximum v, so changing the minimum alters its x and
    // leaves its y at 1.
    bubble.SetMinUV(Vector2D(0.5f, 0.0f));
    ExpectVec2(bubble.tailUVs[1], 0.5f, 1.0f);

    cDynamicBackground read;
    // Just two of the four corners are given. The minimum is taken from the first corner and the
    // maximum from the third, which keeps its default.
    ReadInto(read, R"({"Tail Texture UVs": [[0.1, 0.2], [0.3, 0.4]], "Tail Texture Name": "Missing.png"})");
    ExpectVec2(read.tailUVs[1], 0.3f, 0.4f);
    ExpectVec2(read.MinUV, 0.1f, 0.2f);
    ExpectVec2(read.MaxUV, 1.0f, 1.0f); // the third corner is unchanged
    EXPECT_EQ(read.tailTexture, nullptr);
    EXPECT_EQ(read.TailTextureName, "Missing.png") << "a missing tail keeps the requested name";
}

TEST(SpriteAndLabel, SettersClampPackAndKeepFlags)
{
    cSprite sprite;
    EXPECT_EQ(sprite.texture, nullptr);
    ExpectVec2(sprite.size, 0.0f, 0.0f);
    // The colour is clamped to (1, 0, 0.5, 1) and packed with red in the lowest byte and alpha in
    // the highest. 0.5 * 255 = 127.5 is cut to 0x7F.
    sprite.SetSpriteColor(Vector4D(2.0f, -1.0f, 0.5f, 1.0f));
    EXPECT_EQ(sprite.color, 0xFF7F00FFu);
    EXPECT_TRUE(sprite.isDirty);
    sprite.isDirty = false;
    // The fade replaces the packed colour with 0.5 in each channel; scaling the earlier colour
    // would have left green at 0. It also leaves the dirty flag alone, as checked further down.
    sprite.SetFadeLevel(0.5f);
    EXPECT_EQ(sprite.color, 0x7F7F7F7Fu);
    // Scripts write SpriteColor directly, so packing clamps on its own (NaN as 0).
    EXPECT_EQ(GraphicsJson::PackColor(Vector4D(-0.5f, std::nanf(""), 2.0f, 0.5f)), 0x7FFF0000u);
    EXPECT_FALSE(sprite.isDirty);
    sprite.SetMinUV(Vector2D(0.25f, 0.5f));
    sprite.SetMaxUV(Vector2D(0.5f, 1.0f));
    // The corners run min-min, min-max, max-max, max-min. Corners 1 and 3 mix the two settings, so
    // they reveal a swapped order.
    ExpectVec2(sprite.textureUVs[1], 0.25f, 1.0f);
    ExpectVec2(sprite.textureUVs[3], 0.5f, 0.5f);
    // A corner list of another length is rebuilt as the quad's four corners.
    for (const std::size_t length : {std::size_t{0}, std::size_t{6}})
    {
        // The list is public and may have been emptied or overfilled. The 9s must all vanish,
        // which shows that a rebuild starts from the stored minimum and maximum and not from the
        // old corners.
        sprite.textureUVs.assign(length, Vector2D(9.0f, 9.0f));
        sprite.SetMaxUV(Vector2D(0.75f, 1.0f));
        ASSERT_EQ(sprite.textureUVs.size(), 4u) << length;
        ExpectVec2(sprite.textureUVs[0], 0.25f, 0.5f);
        ExpectVec2(sprite.textureUVs[2], 0.75f, 1.0f);
        ExpectVec2(sprite.textureUVs[3], 0.75f, 0.5f);
    }
    sprite.SetTexture("NoSuchTexture.png");
    EXPECT_EQ(sprite.TextureName, " ") << "an unknown texture changes nothing";

    cLabel label;
    EXPECT_FALSE(label.TextChanged);
    // "Empty" is already the label's text, so setting it is no change and needs no new layout.
    label.SetText("Empty");
    EXPECT_FALSE(label.TextChanged);
    label.SetText("Other");
    EXPECT_TRUE(label.TextChanged);
    label.SetFontColor(Vector4D(1.5f, 0.5f, -1.0f, 1.0f));
    label.SetFadeLevel(0.25f);
    EXPECT_FLOAT_EQ(label.DrawColor.x, 0.25f);
    EXPECT_FLOAT_EQ(label.DrawColor.y, 0.125f);
    EXPECT_FLOAT_EQ(label.DrawColor.z, 0.0f);
    // The fade is clamped to 1 and applied to the font colour, not to the last drawn colour. Green
    // therefore returns to 0.5 instead of staying at the faded 0.125.
    label.SetFadeLevel(2.0f);
    EXPECT_FLOAT_EQ(label.DrawColor.y, 0.5f);

    cLabel read;
    ReadInto(read, R"({"Font Color": [2, 2, 2, 2], "Alignment": 1, "Text": "Hi"})");
    EXPECT_FLOAT_EQ(read.DrawColor.x, 1.0f);
    EXPECT_EQ(read.Alignment, CENTER);
    EXPECT_FALSE(read.TextChanged) << "reading a text is not a change";
}

TEST(SpriteSheets, AFrameLessSheetLeavesTheSpriteAndFramesAreBounded)
{
    TestSupport::TempDir dir;
    SpriteMetaDataResourceManager sheets;
    // The manager lives on this test's stack and is installed as the global instance, so the
    // pointer must be cleared before the function ends.
    SpriteMetaDataResourceManager::SetInstance(&sheets);
    const std::string empty = TestSupport::WriteAsset(dir.Path(), "Empty.sprite", TestSupport::SpriteText("Hero.png", 0)).string();
    const std::string four = TestSupport::WriteAsset(dir.Path(), "Four.sprite", TestSupport::SpriteText("Hero.png", 4)).string();
    sheets.Load("Empty.sprite", empty.c_str());
    sheets.Load("Four.sprite", four.c_str());

    cSprite sprite;
    // A non-default maximum is set so that a rejected sheet which still touched the UVs would be
    // noticed.
    sprite.SetMaxUV(Vector2D(0.5f, 0.5f));
    testing::internal::CaptureStdout();
    sprite.SetSpriteMetaData("Empty.sprite");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[cSprite]: sprite sheet \"Empty.sprite\" has no frames"), std::string::npos) << printed;
    EXPECT_EQ(sprite.SpriteMeta, nullptr);
    EXPECT_EQ(sprite.SpriteMetaName, " ");
    ExpectVec2(sprite.MaxUV, 0.5f, 0.5f);

    // Without the texture the sheet is kept but no frame is applied; frames past the end do nothing.
    sprite.SetSpriteMetaData("Four.sprite");
    ASSERT_NE(sprite.SpriteMeta, nullptr);
    // Four frames lie side by side, so frame 3 starts at u = 3 / 4 = 0.75. Frame 4 is one past the
    // end and must leave the number at 3.
    sprite.SetFrameNum(3);
    EXPECT_EQ(sprite.FrameNum, 3u);
    ExpectVec2(sprite.MinUV, 0.75f, 0.0f);
    sprite.SetFrameNum(4);
    EXPECT_EQ(sprite.FrameNum, 3u);
    SpriteMetaDataResourceManager::SetInstance(nullptr);
}

TEST(RenderingSystems, TextPlacementAndAMaskThatGoesAway)
{
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    ComponentManager& components = world.GetComponentManager();
    const Entity text = world.CreateEntity("Text", false);
    world.AddComponent(text, COMPONENT_TRANSFORM);
    world.AddComponent(text, COMPONENT_LABEL);
    components.GetComponent<cTransform>(text)->localPosition = Vector3D(2.0f, 1.0f, 0.0f);
    cLabel& label = *components.GetComponent<cLabel>(text);
    label.TextOffset = Vector2D(10.0f, 0.0f);
    label.TextExtents = {200.0f, 20.0f, 30.0f, -20.0f};
    world.GetSystemManager().GetSystem<TextSystem>()->Update();
    // The position is scaled by 256 and the offset added: 512 + 10 = 522. The height also gains
    // the sum of the third and fourth extents, 30 - 20 = 10, so 256 becomes 266.
    ExpectVec2(label.Position, 522.0f, 266.0f);

    // A screen-space label is placed from its rect transform the same way.
    const Entity uiText = world.CreateEntity("UI Text", false);
    world.AddComponent(uiText, COMPONENT_RECTTRANSFORM);
    world.AddComponent(uiText, COMPONENT_LABEL);
    components.GetComponent<cRectTransform>(uiText)->Position = Vector3D(-1.0f, 0.5f, 0.0f);
    cLabel& uiLabel = *components.GetComponent<cLabel>(uiText);
    uiLabel.TextOffset = Vector2D(0.0f, 4.0f);
    uiLabel.TextExtents = {100.0f, 10.0f, 16.0f, -8.0f};
    world.GetSystemManager().GetSystem<UiTextSystem>()->Update();
    // The same sum in screen space: -1 * 256 = -256 across, and 128 + 4 + (16 - 8) = 140 up.
    ExpectVec2(uiLabel.Position, -256.0f, 140.0f);

    const Entity masked = world.CreateEntity("Masked", false);
    world.AddComponent(masked, COMPONENT_SPRITE);
    world.AddComponent(masked, COMPONENT_MASK);
    components.GetComponent<cMask>(masked)->SetMaxUV(Vector2D(0.5f, 0.5f));
    // The masking system copies the mask's corners into the sprite, so the sprite holds its own
    // copy. Removing the mask must reset that copy straight away, because no later update will
    // visit an entity that has no mask.
    world.GetSystemManager().GetSystem<SpriteMaskingSystem>()->Update();
    cSprite& sprite = *components.GetComponent<cSprite>(masked);
    ExpectVec2(sprite.maskUVs[2], 0.5f, 0.5f);
    world.RemoveComponent(masked, COMPONENT_MASK);
    // The sprite no longer draws with the removed mask.
    ExpectVec2(sprite.maskUVs[2], 1.0f, 1.0f);
    EXPECT_EQ(sprite.maskTexture, nullptr);
}

TEST(DebugVisuals, ListsFollowTheEditorSwitch)
{
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    ComponentManager& components = world.GetComponentManager();
    auto body = [&](ColliderShape shape, bool trigger, Vector3D extents) {
        const Entity e = world.CreateEntity("Body", false);
        for (COMPONENTID id : {COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER})
            world.AddComponent(e, id);
        cCollider& c = *components.GetComponent<cCollider>(e);
        c.colliderShape = shape;
        c.isTrigger = trigger;
        c.Extents = extents;
        return e;
    };
    body(ColliderShape::AABB, true, Vector3D(1, 1, 0));
    const Entity round = body(ColliderShape::Circle, false, Vector3D(1, 3, 0));
    cRigidBody& moving = *components.GetComponent<cRigidBody>(round);
    // The body's own transform is moved, not the entity's transform component, so the line checks
    // show which of the two the debug system reads.
    moving.Transform.localPosition = Vector3D(2, 1, 0);
    moving.Velocity = Vector3D(0, -3, 0);
    DebugVisualSystem& debug = *world.GetSystemManager().GetSystem<DebugVisualSystem>();

    debug.Update();
    EXPECT_TRUE(debug.rectangles.empty() && debug.circles.empty() && debug.lines.empty()) << "off without a packet";
    const std::uint8_t on = 1;
    // One byte in the hub turns drawing on. The packet is then withdrawn before a second update,
    // which must keep the switch and rebuild the lists instead of adding to them: the counts stay
    // at one shape each.
    ASSERT_NE(ecs.hub.WriteData(&on, 1, 1, Hdl_ENABLE_DEBUGDRAW, 0), nullptr);
    debug.Update();
    ecs.hub.InvalidateData(Hdl_ENABLE_DEBUGDRAW, true, 0);
    debug.Update();
    EXPECT_TRUE(debug.debugSwitch) << "the switch stays after the packet goes";
    ASSERT_EQ(debug.rectangles.size(), 1u);
    EXPECT_FLOAT_EQ(debug.rectangles[0].colour.y, 0.1f) << "trigger colour";
    EXPECT_FLOAT_EQ(debug.rectangles[0].thickness, 5.0f);
    ASSERT_EQ(debug.circles.size(), 1u);
    // A circle has one radius, taken as the mean of the x and y extents: (1 + 3) / 2 = 2.
    EXPECT_FLOAT_EQ(debug.circles[0].radius, 2.0f);
    ASSERT_EQ(debug.lines.size(), 2u);
    // A velocity line runs from the position to position plus velocity: 1 - 3 = -2. Index 1
    // belongs to the second body.
    EXPECT_FLOAT_EQ(debug.lines[1].end.y, -2.0f);
    EXPECT_FLOAT_EQ(debug.lines[1].colour.x, 1.0f);

    // The last step's contacts follow the velocity lines, each contact's points last to first.
    PhysicsSystem& physics = *world.GetSystemManager().GetSystem<PhysicsSystem>();
    CollisionContact contact;
    contact.pointCount = 2;
    contact.points[0].position = Vector3D(1, 0, 0);
    contact.points[0].normal = Vector3D(0, 1, 0);
    contact.points[1].position = Vector3D(2, 0, 0);
    contact.points[1].normal = Vector3D(1, 0, 0);
    // The contact is put straight into the physics system's list and just the debug system is
    // updated, since a physics step would produce its own contacts.
    physics.contacts.push_back(contact);
    debug.Update();
    ASSERT_EQ(debug.lines.size(), 4u);
    EXPECT_FLOAT_EQ(debug.lines[2].start.x, 2.0f);
    EXPECT_FLOAT_EQ(debug.lines[2].end.x, 3.0f);
    EXPECT_FLOAT_EQ(debug.lines[3].end.y, 1.0f);
    EXPECT_FLOAT_EQ(debug.lines[3].thickness, 15.0f);
    EXPECT_FLOAT_EQ(debug.lines[3].colour.y, 0.5f);
}
