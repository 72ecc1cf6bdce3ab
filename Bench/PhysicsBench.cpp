// The physics step next to Box2D 2.4.1 on the same scenes, from the same start: pyramids of
// 210 (20 rows) and 2,926 (76 rows) unit boxes on a static floor, and 200 boxes sliding over a
// row of 500 static tiles. Steps 1 to 300 are timed; contacts per step and whether a pyramid
// still stands at step 300, with the top box's height then, come from an untimed run of the same
// 300 steps. The engine's boxes do not turn (its default body); Box2D runs with fixed rotation
// and, as a second case, with the boxes free to turn; sleeping off, 8 velocity and 3 position
// iterations.

#include "GameSystems/Physics/PhysicsSystem.h"
#include "Support/HeadlessCore.h"
#include "Support/PhysicsScene.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr int STEPS = 300;
    constexpr float GAP = 1.05f; // horizontal spacing of pyramid boxes
    constexpr float FRICTION = 0.9f;
    constexpr float RESTITUTION = 0.1f;

    struct Box
    {
        float x, y, hx, hy;
        bool dynamic;
        float vx;
    };

    // A scene as a list of boxes; the first is the floor for the pyramids.
    std::vector<Box> Pyramid(int rows)
    {
        std::vector<Box> boxes{{0.0f, -0.5f, GAP * static_cast<float>(rows) + 10.0f, 0.5f, false, 0.0f}};
        for (int row = 0; row < rows; ++row)
            for (int i = 0; i < rows - row; ++i)
            {
                const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(rows - row - 1)) * GAP;
                boxes.push_back({x, 0.5f + static_cast<float>(row), 0.5f, 0.5f, true, 0.0f});
            }
        return boxes;
    }

    std::vector<Box> Sliders()
    {
        std::vector<Box> boxes;
        for (int i = 0; i < 500; ++i)
            boxes.push_back({static_cast<float>(i), -0.5f, 0.5f, 0.5f, false, 0.0f});
        for (int i = 0; i < 200; ++i)
            boxes.push_back({2.0f + 2.4f * static_cast<float>(i), 0.5f, 0.4f, 0.5f, true, 4.0f});
        return boxes;
    }

    std::vector<Box> Scene(int which) { return which == 0 ? Pyramid(20) : which == 1 ? Pyramid(76) : Sliders(); }

    // Standing: the top box kept at least 90 % of its height and no box moved half a unit sideways.
    struct Outcome
    {
        double contactsPerStep = 0;
        bool stands = true;
        float topHeight = 0.0f; // of the box that started highest, at the end
    };
    std::size_t TopBox(const std::vector<Box>& start)
    {
        std::size_t top = 0;
        for (std::size_t i = 0; i < start.size(); ++i)
            if (start[i].dynamic && start[i].y > start[top].y)
                top = i;
        return top;
    }
    bool Stands(const std::vector<Box>& start, const std::vector<std::pair<float, float>>& end)
    {
        for (std::size_t i = 0; i < start.size(); ++i)
            if (start[i].dynamic && std::fabs(end[i].first - start[i].x) > 0.5f)
                return false;
        const std::size_t top = TopBox(start);
        return end[top].second >= 0.9f * start[top].y;
    }

    class EngineWorld
    {
    public:
        explicit EngineWorld(const std::vector<Box>& boxes) : scene(ecs.WorldAt(0))
        {
            for (const Box& b : boxes)
            {
                TestSupport::BodyDesc desc;
                desc.position = MathLib::Vector3D(b.x, b.y, 1.0f);
                desc.scale = MathLib::Vector3D(2 * b.hx, 2 * b.hy, 0.0f);
                desc.type = b.dynamic ? BodyType::Dynamic : BodyType::Static;
                const Entity e = scene.Add(desc);
                scene.Body(e).Velocity = MathLib::Vector3D(b.vx, 0, 0);
                scene.Body(e).SetMaterialData(1.0f, RESTITUTION, FRICTION, FRICTION);
                entities.push_back(e);
            }
        }
        void Step() { scene.physics->Update(); }
        std::size_t Contacts() const { return scene.physics->GetContacts().size(); }
        std::vector<std::pair<float, float>> Positions()
        {
            std::vector<std::pair<float, float>> out;
            for (Entity e : entities)
                out.emplace_back(scene.Transform(e).globalPosition.x, scene.Transform(e).globalPosition.y);
            return out;
        }

        TestSupport::HeadlessCore ecs;
        TestSupport::PhysicsScene scene;
        std::vector<Entity> entities;
    };

    // Box2D with the boxes' rotation fixed (the engine's default body) or free.
    template <bool FIXED_ROTATION>
    class Box2DWorldOf
    {
    public:
        explicit Box2DWorldOf(const std::vector<Box>& boxes) : world(b2Vec2(0.0f, -9.81f))
        {
            world.SetAllowSleeping(false);
            for (const Box& b : boxes)
            {
                b2BodyDef def;
                def.type = b.dynamic ? b2_dynamicBody : b2_staticBody;
                def.position.Set(b.x, b.y);
                def.fixedRotation = FIXED_ROTATION;
                def.linearVelocity.Set(b.vx, 0.0f);
                b2Body* body = world.CreateBody(&def);
                b2PolygonShape shape;
                shape.SetAsBox(b.hx, b.hy);
                b2FixtureDef fixture;
                fixture.shape = &shape;
                fixture.density = 1.0f;
                fixture.friction = FRICTION;
                fixture.restitution = RESTITUTION;
                body->CreateFixture(&fixture);
                bodies.push_back(body);
            }
        }
        void Step() { world.Step(1.0f / 60.0f, 8, 3); }
        std::size_t Contacts()
        {
            std::size_t touching = 0;
            for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
                touching += c->IsTouching() ? 1 : 0;
            return touching;
        }
        std::vector<std::pair<float, float>> Positions()
        {
            std::vector<std::pair<float, float>> out;
            for (b2Body* b : bodies)
                out.emplace_back(b->GetPosition().x, b->GetPosition().y);
            return out;
        }

        b2World world;
        std::vector<b2Body*> bodies;
    };
    using Box2DWorld = Box2DWorldOf<true>;
    using Box2DTurningWorld = Box2DWorldOf<false>;

    template <typename W>
    Outcome Simulate(const std::vector<Box>& boxes)
    {
        W world(boxes);
        Outcome outcome;
        std::size_t contacts = 0;
        for (int step = 0; step < STEPS; ++step)
        {
            world.Step();
            contacts += world.Contacts();
        }
        outcome.contactsPerStep = static_cast<double>(contacts) / STEPS;
        const std::vector<std::pair<float, float>> end = world.Positions();
        outcome.stands = Stands(boxes, end);
        outcome.topHeight = end[TopBox(boxes)].second;
        return outcome;
    }

    // range(0): 0 = 210-box pyramid, 1 = 2,926-box pyramid, 2 = sliders.
    template <typename W>
    void BM_PhysicsStep(benchmark::State& state)
    {
        const std::vector<Box> boxes = Scene(static_cast<int>(state.range(0)));
        const Outcome outcome = Simulate<W>(boxes);
        for (auto _ : state)
        {
            state.PauseTiming();
            auto world = std::make_unique<W>(boxes);
            state.ResumeTiming();
            for (int step = 0; step < STEPS; ++step)
                world->Step();
            state.PauseTiming();
            world.reset();
            state.ResumeTiming();
        }
        state.counters["ms_per_step"] = benchmark::Counter(
            STEPS / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["contacts_per_step"] = outcome.contactsPerStep;
        if (state.range(0) < 2)
        {
            state.counters["stands"] = outcome.stands ? 1 : 0;
            state.counters["top_height_end"] = outcome.topHeight;
        }
    }
}

BENCHMARK_TEMPLATE(BM_PhysicsStep, EngineWorld)->ArgName("scene")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_PhysicsStep, Box2DWorld)->ArgName("scene")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_PhysicsStep, Box2DTurningWorld)->ArgName("scene")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
