// Physics results depend only on the world and the number of steps: not on the world that runs
// them, the frame times that schedule them or the build's optimisation.

#include "GameSystems/Physics/PhysicsSystem.h"

#include "Architecture/ECS/EngineEvents.h"
#include "Support/FakeClock.h"
#include "Support/HeadlessCore.h"
#include "Support/PhysicsScene.h"
#include "WinFramework/FrameTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

using MathLib::Vector3D;
using TestSupport::BodyDesc;
using TestSupport::Desc;
using TestSupport::PhysicsScene;

namespace
{
    // Transforms, velocities and the counted contact points, as bit patterns.
    class StateHash
    {
    public:
        // Takes the bit pattern and not the value, so 0 and -0 count as different and two equal
        // NaN patterns as the same.
        void Add(float f)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            Add(bits);
        }
        void Add(std::uint32_t value)
        {
            // Takes the bytes by shifting, lowest first, so the hash does not depend on the byte
            // order of the machine.
            for (int i = 0; i < 4; ++i)
            {
                _hash ^= (value >> (8 * i)) & 0xFFu;
                _hash *= 1099511628211ull;
            }
            // The words are kept beside the hash, so that a failed comparison can show which one
            // differs.
            _bits.push_back(value);
        }
        void Add(const Vector3D& v)
        {
            Add(v.x);
            Add(v.y);
            Add(v.z);
        }
        std::uint64_t Value() const { return _hash; }
        const std::vector<std::uint32_t>& Bits() const { return _bits; }

    private:
        std::uint64_t _hash = 14695981039346656037ull;
        std::vector<std::uint32_t> _bits;
    };

    // The hash depends on the order of the values added here: adding, dropping or moving one
    // changes the golden number at the end of the file.
    StateHash Snapshot(PhysicsScene& scene, const std::vector<Entity>& bodies)
    {
        StateHash h;
        for (Entity e : bodies)
        {
            const cTransform& t = scene.Transform(e);
            h.Add(t.globalPosition);
            h.Add(t.globalRotation);
            h.Add(t.globalScale);
            h.Add(scene.Body(e).Velocity);
            h.Add(scene.Body(e).AngularVelocity);
        }
        // A copy, because the sort must not reorder the list that belongs to the physics system.
        std::vector<CollisionContact> contacts = scene.physics->GetContacts();
        std::sort(contacts.begin(), contacts.end(), [](const CollisionContact& a, const CollisionContact& b) {
            // Ordering by the entity pair makes the snapshot independent of the order in which
            // contacts were found. It relies on one contact per pair, as std::sort does not fix
            // the order of equal elements.
            return std::tie(a.entityA, a.entityB) < std::tie(b.entityA, b.entityB);
        });
        for (const CollisionContact& c : contacts)
        {
            h.Add(c.entityA);
            h.Add(c.entityB);
            h.Add(c.pointCount);
            // Slots past pointCount hold no result and are left out; the second bound keeps the
            // index inside the two-point array.
            for (std::uint32_t i = 0; i < c.pointCount && i < 2; ++i)
            {
                h.Add(c.points[i].position);
                h.Add(c.points[i].normal);
                h.Add(c.points[i].penetration);
                h.Add(c.points[i].normalImpulse);
                h.Add(c.points[i].tangentImpulse);
            }
        }
        return h;
    }

    // Boxes, circles and turning polygons tumbling onto a floor.
    std::vector<Entity> BuildMixedScene(PhysicsScene& scene)
    {
        std::vector<Entity> bodies;
        bodies.push_back(scene.Add(Desc(0, 0, BodyType::Static, ColliderShape::AABB, Vector3D(20, 1, 0))));
        for (int i = 0; i < 12; ++i)
        {
            // x runs from -3 to 3.05 and y cycles through 1.5, 2.4, 3.3 and 4.2, so neighbours
            // start at different heights and meet while they fall.
            const float x = -3.0f + 0.55f * static_cast<float>(i);
            const float y = 1.5f + 0.9f * static_cast<float>(i % 4);
            BodyDesc s = Desc(x, y, BodyType::Dynamic, i % 3 == 0 ? ColliderShape::Circle : ColliderShape::AABB);
            // Two out of three bodies stay upright; this third may turn and starts tilted, for
            // example by 0.5 at i = 5.
            if (i % 3 == 2)
            {
                s.rotate = RotateType::Rotatable;
                s.rotation = 0.1f * static_cast<float>(i);
            }
            bodies.push_back(scene.Add(s));
        }
        return bodies;
    }

    // Five upright unit boxes stacked on a floor, slightly staggered.
    std::vector<Entity> BuildStack(PhysicsScene& scene)
    {
        std::vector<Entity> bodies;
        bodies.push_back(scene.Add(Desc(0, 0, BodyType::Static, ColliderShape::AABB, Vector3D(10, 1, 0))));
        // Sums of powers of two, like the spacing of 1.0625, so the start positions are exact in a
        // float. The first box stands on the floor's top at 0.5, and each further one starts
        // 0.0625 above the one below.
        const float offsets[] = {0.0f, 0.125f, -0.125f, 0.0625f, 0.0f};
        for (int i = 0; i < 5; ++i)
            bodies.push_back(scene.Add(Desc(offsets[i], 1.0f + 1.0625f * static_cast<float>(i), BodyType::Dynamic)));
        return bodies;
    }

    // A global, since the event handler is a plain function and has nowhere else to count. Each
    // run sets it back to zero.
    int g_fixedSteps = 0;
    bool CountStep(std::int32_t, Events_Engine::OnCPPScriptFixedUpdate*)
    {
        ++g_fixedSteps;
        return true;
    }
}

TEST(PhysicsDeterminism, TwoIdenticalWorldsStayBitIdentical)
{
    TestSupport::HeadlessCore ecs;
    ASSERT_EQ(ecs.core.CreateWorld(), 1u);
    PhysicsScene first(ecs.WorldAt(0));
    PhysicsScene second(ecs.WorldAt(1));
    std::vector<Entity> bodiesA, bodiesB;
    {
        // Makes world 0 the current one until the block ends; the blocks keep the two scopes from
        // overlapping.
        WorldScope scope(0);
        bodiesA = BuildMixedScene(first);
    }
    {
        WorldScope scope(1);
        bodiesB = BuildMixedScene(second);
    }
    // Snapshots contain the entity ids of contacts, so the worlds can only match if they gave out
    // the same ids.
    ASSERT_EQ(bodiesA, bodiesB);
    std::size_t contactsSeen = 0;
    for (int step = 0; step < 600; ++step)
    {
        // The worlds take turns within each step, so state shared between them by mistake would
        // make them drift apart.
        StateHash a, b;
        {
            WorldScope scope(0);
            first.Step();
            a = Snapshot(first, bodiesA);
        }
        {
            WorldScope scope(1);
            second.Step();
            b = Snapshot(second, bodiesB);
        }
        // Stops at the first step that differs, before the difference spreads to other bodies.
        ASSERT_EQ(a.Bits(), b.Bits()) << "step " << step;
        contactsSeen += first.physics->GetContacts().size();
    }
    // Guards against an empty success: bodies that never touch would agree too.
    EXPECT_GT(contactsSeen, 600u) << "the scene does collide";
}

TEST(PhysicsDeterminism, SameStepsFromDifferentFrameTimesGiveTheSameState)
{
    TestSupport::FakeClock clock(1000000000);
    TestSupport::HeadlessCore ecs;
    ecs.WorldAt(0).GetEventHandlerMap().Subscribe<Events_Engine::OnCPPScriptFixedUpdate>(&CountStep, 0);
    PhysicsScene scene(ecs.WorldAt(0));

    const auto run = [&](const std::vector<std::int64_t>& frames, int frameCount, int stopAtSteps) {
        ecs.WorldAt(0).DestroyAllEntities();
        const std::vector<Entity> bodies = BuildMixedScene(scene);
        // Time left over from the run before would shift the first step of this one.
        SystemManager::SetFixedStepAccumulator(0.0f);
        g_fixedSteps = 0;
        // A negative stopAtSteps means that all frames are run; otherwise the loop ends after the
        // frame in which the count is reached.
        for (int frame = 0; frame < frameCount && (stopAtSteps < 0 || g_fixedSteps < stopAtSteps); ++frame)
        {
            FrameTimer::StartFrame();
            // The clock moves between start and end, so the timer measures exactly this amount.
            // The list of times repeats when it runs out.
            clock.Advance(frames[static_cast<std::size_t>(frame) % frames.size()]);
            FrameTimer::EndFrame();
            ecs.core.Update();
        }
        return Snapshot(scene, bodies);
    };
    // Uneven frames: several steps in some, none in others.
    const StateHash uneven = run({33000000, 4000000, 51000000, 16000000, 120000000, 9000000, 27000000}, 90, -1);
    const int steps = g_fixedSteps;
    ASSERT_GT(steps, 150);
    // 16666667 ns is about one sixtieth of a second. 10000 is only an upper bound; the step count
    // of the first run ends the loop.
    const StateHash even = run({16666667}, 10000, steps);
    // A frame can bring more than one step and overshoot the target, and states after different
    // step counts could not be compared.
    ASSERT_EQ(g_fixedSteps, steps);
    EXPECT_EQ(uneven.Bits(), even.Bits());
}

// The stack's upright boxes never turn, so no trigonometry enters: the same bits in every build.
TEST(PhysicsDeterminism, GoldenStackOfUprightBoxes)
{
    TestSupport::HeadlessCore ecs;
    PhysicsScene scene(ecs.WorldAt(0));
    const std::vector<Entity> bodies = BuildStack(scene);
    scene.Step(300);
    for (Entity e : bodies)
        EXPECT_EQ(scene.Transform(e).globalRotation, 0.0f);
    // Five boxes, each resting on the one below or on the floor, give at least five contacts.
    EXPECT_GT(scene.physics->GetContacts().size(), 4u);
    // A settled stack has its top box near y 5; the margin leaves room for a little overlap at
    // each contact.
    EXPECT_GT(scene.Transform(bodies.back()).globalPosition.y, 4.8f) << "the stack still stands";
    // Changes with the solver, the scene or the snapshot order, so it should be replaced only when
    // such a change is intended.
    EXPECT_EQ(Snapshot(scene, bodies).Value(), 4211509017750803287ull);
}
