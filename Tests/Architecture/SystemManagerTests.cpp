/*
 * Checks how SystemManager tells systems about entities, first on a bare manager filled with
 * logging probes, then on the manager of a world built by HeadlessCore. The probes append their
 * callbacks to one shared log, so a test makes a change and compares the whole log, order
 * included. Registration order sets both the index for GetSystemAt and the order of the callbacks.
 * Systems have to be registered before they get a signature, and marked initialised before an
 * entity changes; the fixture does both. Tests clear the log between steps so that earlier calls
 * do not mix in.
 */
#include "Architecture/ECS/SystemManager.h"
#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/SystemSignature.h"
#include "EditorHub/GameSceneWindowSystem.h"
#include "GameSystems/AnimationSystem.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "Scripting/ScriptingCSharpSystem.h"
#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TestSupport::AssertionWatch;

namespace
{
    // Shared by all probes, so calls to different systems form one sequence whose order can be
    // compared. It outlives each fixture, hence the clear in SetUp.
    std::vector<std::string> g_log;

    // Logs each callback with whether the entity was a member at that moment.
    template <int N>
    class Probe : public System
    {
    public:
        void Init() override {}
        void Update() override { g_log.push_back(Name() + ".Update"); }
        void Render() override { g_log.push_back(Name() + ".Render"); }
        void OnEntityAdded(Entity e) override { g_log.push_back(Name() + ".Added:" + Describe(e)); }
        void OnEntityRemoved(Entity e) override { g_log.push_back(Name() + ".Removed:" + Describe(e)); }

    private:
        // N is part of the type, so each number is a separate system to the manager, which finds
        // systems by type. Probe<9> serves as a type that was never registered.
        std::string Name() const { return "P" + std::to_string(N); }
        // Looks into the system's own set during the callback. An addition logs "(in)" because the
        // entity is inserted before the call; a removal also logs "(in)" because it is erased
        // after it.
        std::string Describe(Entity e) const
        {
            return std::to_string(e) + (entities.count(e) ? "(in)" : "(out)");
        }
    };

    // Logs bare ids without a membership mark. The manager keeps this kind apart: it takes a
    // signature and hears changes, but GetSystem does not find it and GetSystemCounts leaves it
    // out.
    class QuietProbe : public NonReactiveSystem
    {
    public:
        void Init() override {}
        void Update() override { g_log.push_back("NR.Update"); }
        void OnEntityAdded(Entity e) override { g_log.push_back("NR.Added:" + std::to_string(e)); }
        void OnEntityRemoved(Entity e) override { g_log.push_back("NR.Removed:" + std::to_string(e)); }
    };

    Signature Bits(std::initializer_list<COMPONENTID> ids) { return MakeSignature(ids); }

    // P1 {transform, rigid body, collider}, P2 {animation, sprite}, P3 empty, NR {transform}.
    class DispatchTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_log.clear();
            // The argument says whether the system also joins the render list. Here P2 alone does.
            manager.RegisterSystem<Probe<1>>(false);
            manager.RegisterSystem<Probe<2>>(true);
            manager.RegisterSystem<Probe<3>>(false);
            manager.RegisterNonReactiveSystem<QuietProbe>();
            // P3 gets no signature below, so its own stays empty and matches any entity.
            manager.SetSignature<Probe<1>>(Bits({COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER}));
            manager.SetSignature<Probe<2>>(Bits({COMPONENT_ANIMATION, COMPONENT_SPRITE}));
            manager.SetSignature<QuietProbe>(Bits({COMPONENT_TRANSFORM}));
            // GetSystemAt returns null past the last system, which ends the loop. The flag is set
            // by hand because nothing here runs Init, and a signature change asserts on it.
            for (std::size_t i = 0; manager.GetSystemAt(i) != nullptr; ++i)
                manager.GetSystemAt(i)->isInitalised = true;
        }
        // Takes the old signature before the new one, so calls read in time order; the manager
        // expects them the other way round.
        void Change(Entity e, Signature from, Signature to)
        {
            manager.EntitySignatureChanged(e, to, from);
        }

        SystemManager manager;
    };
}

TEST_F(DispatchTest, MatchingSystemsHearEveryChangeAndLeavingOnesHearRemovalFirst)
{
    const Signature animated = Bits({COMPONENT_ANIMATION, COMPONENT_SPRITE});
    Change(7, Signature{}, animated);
    EXPECT_EQ(g_log, (std::vector<std::string>{"P2.Added:7(in)", "P3.Added:7(in)"}));

    // An unrelated component (audio source) runs P2's OnEntityAdded again; the set holds 7 once.
    g_log.clear();
    // Matching looks at the new signature, not at whether membership changed. OnEntityAdded must
    // therefore cope with an entity it already knows.
    Change(7, animated, animated | Bits({COMPONENT_AUDIOSOURCE}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"P2.Added:7(in)", "P3.Added:7(in)"}));

    const Signature body = Bits({COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER});
    Change(8, Signature{}, body);
    g_log.clear();
    // Without the rigid body P1 lacks one of its three bits and lets 8 go. P3 and NR still match,
    // so they hear another addition.
    Change(8, body, Bits({COMPONENT_TRANSFORM, COMPONENT_COLLIDER}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"P1.Removed:8(in)", "P3.Added:8(in)", "NR.Added:8"}))
        << "removal is called while the entity is still in the set";
    auto* physicsLike = manager.GetSystemAt(0);
    EXPECT_EQ(physicsLike->entities.count(8), 0u);
    const EntitySet& all = manager.GetSystemAt(2)->entities;
    EXPECT_EQ(std::vector<Entity>(all.begin(), all.end()), (std::vector<Entity>{7, 8}))
        << "the empty signature takes every entity";
}

TEST_F(DispatchTest, DestroyTellsOnlyTheSystemsHoldingTheEntity)
{
    Change(3, Signature{}, Bits({COMPONENT_TRANSFORM}));
    g_log.clear();
    // P1 and P2 never took entity 3, so neither is told.
    manager.EntityDestroyed(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"P3.Removed:3(in)", "NR.Removed:3"}));
    EXPECT_TRUE(manager.GetSystemAt(2)->entities.empty());
    g_log.clear();
    manager.EntityDestroyed(3);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(DispatchTest, RegistrationMistakesAreReported)
{
    const Signature first = manager.GetSignature<Probe<1>>();
    struct Case
    {
        const char* what;
        std::function<void()> call;
        // Text expected within the reported condition; null means the call must pass without a
        // report.
        const char* condition;
    };
    const Case cases[] = {
        {"second signature", [&] { manager.SetSignature<Probe<1>>(Bits({COMPONENT_SPRITE})); }, nullptr},
        {"register twice", [&] { manager.RegisterSystem<Probe<2>>(false); }, "Registering system more than once."},
        {"non-reactive twice", [&] { manager.RegisterNonReactiveSystem<QuietProbe>(); },
         "Registering non-reactive system more than once."},
        {"signature of unknown", [&] { manager.SetSignature<Probe<9>>(Signature{}); }, "Using system before registering."},
        {"find unknown", [&] { EXPECT_EQ(manager.GetSystem<Probe<9>>(), nullptr); }, "Cannot find specifed system"},
        {"find non-reactive", [&] { EXPECT_EQ(manager.GetSystem<QuietProbe>(), nullptr); }, "Cannot find specifed system"},
    };
    for (const Case& c : cases)
    {
        // Created before the call so that it catches what the call reports.
        AssertionWatch watch;
        c.call();
        if (c.condition == nullptr)
            EXPECT_EQ(watch.Fired(), 0u) << c.what;
        else
            EXPECT_NE(watch.LastCondition().find(c.condition), std::string::npos) << c.what;
    }
    EXPECT_EQ(manager.GetSignature<Probe<1>>(), first) << "the first signature stays";
    std::size_t systems = 0;
    std::size_t render = 0;
    // The refused second registration of P2 passed false, yet the render count stays 1: a refusal
    // leaves the existing entry as it was.
    manager.GetSystemCounts(systems, render);
    EXPECT_EQ(systems, 3u);
    EXPECT_EQ(render, 1u);
}

TEST_F(DispatchTest, UninitialisedSystemIsReportedOnSignatureChange)
{
    manager.GetSystemAt(1)->isInitalised = false;
    AssertionWatch watch;
    // P2 does not match an empty signature and is reported all the same, so the check does not
    // depend on a match.
    Change(1, Signature{}, Signature{});
    EXPECT_EQ(watch.LastCondition(), "system->isInitalised && \"Trying to add component to uninitalised system\"");
}

TEST_F(DispatchTest, RenderSkipsAndDropsSystemsThatNoLongerExist)
{
    TestSupport::HeadlessCore ecs;
    ecs.core.Update(); // writes the timing packet the records go into
    g_log.clear();
    manager.Render();
    EXPECT_EQ(g_log, (std::vector<std::string>{"P2.Render"}));
    manager.Clear();
    g_log.clear();
    // After Clear this pass calls nothing, and no render key is left once it has run.
    manager.Render();
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(manager.GetRenderSystemKeys().empty());
}

TEST(SystemRegistration, WorldHasTheGameSystemsInTheirFixedOrder)
{
    TestSupport::HeadlessCore ecs;
    SystemManager& systems = ecs.WorldAt(0).GetSystemManager();

    std::size_t updateCount = 0;
    std::size_t renderCount = 0;
    systems.GetSystemCounts(updateCount, renderCount);
    EXPECT_EQ(updateCount, 25u);
    EXPECT_EQ(renderCount, 9u);

    // A place in this list is the index for GetSystemAt: AnimationSystem is eighth, so the last
    // check below asks for index 7.
    const std::vector<std::string> updateOrder = {
        "PhysicsSystem", "ScriptingCPPSystem", "ScriptingCSharpSystem", "TimelineSystem", "MechanimSystem",
        "GameHierachySystem", "SpriteMaskingSystem", "AnimationSystem", "CameraSystem", "LightingSystem",
        "SpotLightSystem", "GlobalLightingSystem", "ParticleSystem", "UiRenderSystem", "TextSystem",
        "UiTextSystem", "TotemSystem", "RoomSystem", "DebugVisualSystem", "TilemapSystem", "RenderSystem",
        "DynamicBackgroundSystem", "DialogueSystem", "GameGUI", "StaminaBarUiSystem"};
    const std::vector<std::string> renderOrder = {"GlobalLightingSystem", "UiRenderSystem", "TextSystem",
                                                  "UiTextSystem", "RoomSystem", "DebugVisualSystem",
                                                  "RenderSystem", "GameGUI", "StaminaBarUiSystem"};
    std::vector<std::string> names;
    for (const SystemKey& key : systems.GetSystemKeys())
        names.push_back(*key.name);
    // Key names begin with "class ", as MSVC spells type names, so the prefix is added to the
    // plain names.
    std::vector<std::string> expected;
    for (const std::string& name : updateOrder)
        expected.push_back("class " + name);
    EXPECT_EQ(names, expected);
    names.clear();
    for (const SystemKey& key : systems.GetRenderSystemKeys())
        names.push_back(*key.name);
    expected.clear();
    for (const std::string& name : renderOrder)
        expected.push_back("class " + name);
    EXPECT_EQ(names, expected);

    for (std::size_t i = 0; i < updateCount; ++i)
        EXPECT_TRUE(systems.GetSystemAt(i)->isInitalised) << i;
    EXPECT_TRUE(systems.GetSystem<PhysicsSystem>()->fixedUpdate);
    EXPECT_EQ(systems.GetSignature<PhysicsSystem>(),
              MakeSignature({COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER}));
    // This system is in neither order list but still has a signature, like QuietProbe above.
    EXPECT_EQ(systems.GetSignature<GameSceneWindowSystem>(), MakeSignature({COMPONENT_TRANSFORM}));
    // An empty signature, so each entity reaches the scripting system, whatever its components.
    EXPECT_TRUE(systems.GetSignature<ScriptingCSharpSystem>().none());
    EXPECT_EQ(systems.GetSystem<AnimationSystem>().get(), systems.GetSystemAt(7));
}
