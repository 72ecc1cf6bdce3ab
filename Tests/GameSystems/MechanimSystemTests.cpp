// The animation state machine over the fixture graph (Fixtures/Mechanim/Villager.animgraph:
// Idle -> Walk on the bool "Walking" after an exit time of 6/64 s, Walk -> Idle on "Walking"
// false, Idle -> Talk on the int "Mood" = 2, Talk -> Idle on the float "Speed" > 0.5, and the
// "Any State" edge to Wave on the trigger "Wave", back to Idle once it is no longer set).
// Entering a state applies its clip, its sound through cAudioSource and its timelines; two
// entities in one state keep their own timers; bad graph data fails with one line.

#include "GameSystems/MechanimSystem.h"

#include "EditorHub/AudioEvents.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Serialization/Serializer.h"
#include "Support/AnimationFixtures.h"
#include "Support/ComponentJsonText.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using TestSupport::CountLines;

namespace
{
    // Steps MechanimSystem over a small graph and checks which state each machine lands in and
    // what entering it does to the entity's other components. The fixture loads the graph, clips,
    // sheet and timeline and records sound requests from the global bus; Tick moves the time,
    // updates the system and returns one machine's state name. Entities share the graph and state
    // records, so a test that runs several cases puts edited records back between them. A
    // parameterized suite replaces records between two switches, and a table checks condition
    // evaluation alone, without a world.
    constexpr double FRAME = 1.0 / 64.0; // exact, so six frames make the exit time 0.09375 exactly

    class StateMachine : public ::testing::Test
    {
    protected:
        StateMachine()
        {
            assets.AddFixtureGraph();
            for (const char* clip : {"Idle.anim", "Walk.anim", "Talk.anim", "Wave.anim"})
                assets.AddClip(clip, TestSupport::ClipText(3, true));
            assets.AddSprite("Villager.sprite", 3);
            assets.AddTimeline("Timeline_1.timeline", "WalkGlow");
            system = world().GetSystemManager().GetSystem<MechanimSystem>().get();
            // The sound requests the audio source's setters publish, in order.
            sounds.clear();
            auto& bus = assets.ecs.globalBus;
            bus.Subscribe<Editor_UI::OnSetAudioStop>([](std::int32_t, Editor_UI::OnSetAudioStop*) { return Heard("stop"); }, 90);
            bus.Subscribe<Editor_UI::OnSetAudioPlay>([](std::int32_t, Editor_UI::OnSetAudioPlay*) { return Heard("play"); }, 90);
            bus.Subscribe<Editor_UI::OnSetAudioLoop>(
                [](std::int32_t, Editor_UI::OnSetAudioLoop* e) { return Heard(e->component->Loop ? "loop on" : "loop off"); },
                90);
            bus.Subscribe<Editor_UI::OnSetComponentSoundFile>(
                [](std::int32_t, Editor_UI::OnSetComponentSoundFile* e) { return Heard("file " + e->name); }, 90);
        }

        static bool Heard(const std::string& what)
        {
            sounds.push_back(what);
            return true;
        }
        World& world() { return assets.ecs.WorldAt(0); }

        Entity Make(bool withParts = true)
        {
            const Entity entity = world().CreateEntity("Villager", false);
            if (withParts)
                for (COMPONENTID id : {COMPONENT_SPRITE, COMPONENT_ANIMATION, COMPONENT_AUDIOSOURCE, COMPONENT_TIMELINE})
                    world().AddComponent(entity, id);
            world().AddComponent(entity, COMPONENT_MECHANIM);
            // The graph is only named here. Parameters and the starting state come with the first
            // update, so tests Tick once before they set parameters.
            Machine(entity).SetAnimationGraph("Villager.animgraph");
            return entity;
        }
        cMechanim& Machine(Entity e) { return *world().GetComponentManager().GetComponent<cMechanim>(e); }
        template <typename T>
        T& Part(Entity e)
        {
            return *world().GetComponentManager().GetComponent<T>(e);
        }
        // One frame of the system; the state name after it.
        std::string Tick(Entity e)
        {
            assets.Frame(FRAME);
            // Updates all machines of the world, not just e's, so a test with two entities steps
            // both by ticking one of them.
            system->Update();
            return Machine(e).GetStateName();
        }
        float Parameter(Entity e, const std::string& name)
        {
            // Starts at -1 so that a parameter which was not found cannot pass for one that holds
            // 0.
            float value = -1.0f;
            EXPECT_TRUE(Machine(e).TryGetParameter(name, value)) << name;
            return value;
        }

        TestSupport::AnimationAssets assets;
        MechanimSystem* system = nullptr;
        // Static because the bus handlers capture nothing and reach it through the static Heard;
        // the constructor empties it, since it outlives each test.
        static std::vector<std::string> sounds;
    };
    std::vector<std::string> StateMachine::sounds;
}

TEST_F(StateMachine, ConditionsOfEveryTypeSwitchStatesAndApplyThem)
{
    const Entity e = Make();
    EXPECT_EQ(Tick(e), "Idle") << "set up at the first update in the starting state";
    EXPECT_TRUE(Machine(e).IsSetUp());
    EXPECT_EQ(Part<cAnimation>(e).animationDataName, "Idle.anim");
    EXPECT_EQ(Part<cSprite>(e).SpriteMetaName, "Villager.sprite");
    EXPECT_TRUE(sounds.empty()) << "Idle has no sound";

    // Bool, with an exit time of 6 frames: the sixth update in which it holds switches.
    Machine(e).SetBool("Walking", true);
    int updates = 0;
    // Counts the updates that stay in Idle, five of them; the one that switches is not counted,
    // hence the + 1 below. The limit of 20 ends the loop if the switch does not come.
    while (Tick(e) == "Idle" && updates < 20)
        ++updates;
    EXPECT_EQ(updates + 1, 6);
    // Node indices of the fixture graph, as these tests use them: 1 Idle, 2 Walk, 3 Talk, 4 Wave.
    EXPECT_EQ(Machine(e).GetStateIndex(), 2u);
    EXPECT_EQ(Part<cAnimation>(e).animationDataName, "Walk.anim");
    // The order matters: the old sound is stopped first, and play comes last, when the new file
    // and its loop flag are in place.
    EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "file Step.audio", "loop off", "play"}));
    EXPECT_EQ(Part<cTimeline>(e).timelineNames, std::vector<std::string>{"Timeline_1.timeline"});
    EXPECT_EQ(Part<cTimeline>(e).referenceNames, std::vector<std::string>{"Color"});
    // The names were just replaced, so the timelines behind them still have to be bound.
    EXPECT_FALSE(Part<cTimeline>(e).binded);

    Machine(e).SetBool("Walking", false);
    EXPECT_EQ(Tick(e), "Idle") << "exit time 0: the first update switches";
    EXPECT_TRUE(Part<cTimeline>(e).timelineNames.empty()) << "Idle binds no timelines";

    // Int equal, then float greater.
    Machine(e).SetInt("Mood", 1);
    EXPECT_EQ(Tick(e), "Idle");
    Machine(e).SetInt("Mood", 2);
    EXPECT_EQ(Tick(e), "Talk");
    // Taken off 2 before Talk is left; otherwise Idle's edge on "Mood" would hold again and lead
    // straight back to Talk.
    Machine(e).SetInt("Mood", 0);
    Machine(e).SetFloat("Speed", 0.5f);
    EXPECT_EQ(Tick(e), "Talk") << "0.5 is not greater than 0.5";
    Machine(e).SetFloat("Speed", 0.75f);
    EXPECT_EQ(Tick(e), "Idle");
    EXPECT_EQ(Parameter(e, "Speed"), 0.75f);

    // A trigger from any state, at once; the evaluation consumes it.
    sounds.clear();
    Machine(e).SetTrigger("Walking", 1); // a bool: triggers never touch it
    EXPECT_EQ(Parameter(e, "Walking"), 0.0f);
    Machine(e).SetTrigger("Wave", 2);
    EXPECT_EQ(Tick(e), "Wave");
    // The update that tests the trigger also sets it back to 0. That is what lets Wave's own edge,
    // which waits for the trigger not to be set, fire in the next update.
    EXPECT_EQ(Parameter(e, "Wave"), 0.0f);
    EXPECT_FALSE(Part<cAnimation>(e).Loop) << "Wave's loop flag goes to the clip";
    EXPECT_EQ(Tick(e), "Idle") << "back once the trigger is not set";
    float absent = 0.0f;
    EXPECT_FALSE(Machine(e).TryGetParameter("Nope", absent));
}

TEST_F(StateMachine, EntitiesInOneStateKeepTheirOwnTimers)
{
    const Entity a = Make();
    const Entity b = Make();
    // One tick sets up both machines, as the system runs over the whole world.
    Tick(a);
    // With one record behind both machines, a timer kept in the record would be advanced twice per
    // update and b would inherit a's waiting time; the two sequences below come apart only if each
    // machine counts for itself.
    ASSERT_EQ(Machine(a).GetCurrentState(), Machine(b).GetCurrentState()) << "both share the Idle record";

    Machine(a).SetBool("Walking", true);
    std::vector<std::string> seenA, seenB;
    for (int update = 1; update <= 9; ++update)
    {
        if (update == 3)
            Machine(b).SetBool("Walking", true);
        Tick(a);
        seenA.push_back(Machine(a).GetStateName());
        seenB.push_back(Machine(b).GetStateName());
    }
    // a holds from update 1 and switches on its sixth; b from update 3, on update 8.
    const std::vector<std::string> expectA = {"Idle", "Idle", "Idle", "Idle", "Idle", "Walk", "Walk", "Walk", "Walk"};
    const std::vector<std::string> expectB = {"Idle", "Idle", "Idle", "Idle", "Idle", "Idle", "Idle", "Walk", "Walk"};
    EXPECT_EQ(seenA, expectA);
    EXPECT_EQ(seenB, expectB);
}

TEST_F(StateMachine, StatesThatFinishPlayingWaitForTheirClipUnlessTheDelayIsNegative)
{
    AnimState& idle = *assets.states.GetState("Idle.animstate");
    idle.finishPlaying = true;
    // A state's timing lists run parallel to the graph's edges, and edge 0 is Idle -> Walk. With
    // its exit time at 0, only the unfinished clip can hold the switch back.
    idle.exitTimes[0] = 0.0f;
    const Entity e = Make();
    Tick(e);
    Machine(e).SetBool("Walking", true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Tick(e), "Idle") << "the clip has not finished";
    // Set by hand, with nothing else changed since the last tick, so the switch can only be due to
    // the flag.
    Part<cAnimation>(e).finishedAnimationFlag = true;
    EXPECT_EQ(Tick(e), "Walk");

    Machine(e).SetBool("Walking", false);
    EXPECT_EQ(Tick(e), "Idle");
    // Cleared again before the delay is made negative, so that the next switch cannot be credited
    // to a finished clip.
    Part<cAnimation>(e).finishedAnimationFlag = false;
    idle.transitionDelays[0] = -1.0f;
    Machine(e).SetBool("Walking", true);
    EXPECT_EQ(Tick(e), "Walk") << "a negative delay is not held back by the clip";
}

TEST_F(StateMachine, FirstPausedUpdateStartsEveryMachineOverWithoutSound)
{
    const Entity e = Make();
    Tick(e);
    Machine(e).SetBool("Walking", true);
    Machine(e).SetStateByIndex(2); // Walk, not applied
    sounds.clear();
    // The first update after this sets all machines back; the updates that follow while paused
    // must not do so again.
    system->paused = true;
    EXPECT_EQ(Tick(e), "Idle") << "back in the starting state";
    EXPECT_EQ(Parameter(e, "Walking"), 0.0f) << "parameters zeroed";
    Machine(e).SetStateByIndex(2);
    // Applying a state while paused still stops the old sound and sets file and loop flag; the one
    // request missing from the usual four is "play".
    system->ApplyState(e);
    EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "file Step.audio", "loop off"})) << "applied, but not started";
    sounds.clear();
    // "Walking" is 0 here, which would take a running machine from Walk back to Idle. Staying in
    // Walk shows that no edge is tested while paused.
    EXPECT_EQ(Tick(e), "Walk") << "later paused updates leave the machine alone";
    system->paused = false;
    Tick(e);
    EXPECT_TRUE(Machine(e).IsSetUp());
}

TEST_F(StateMachine, ComponentSurvivesJsonAndStartsOverFromItsGraph)
{
    const Entity e = Make();
    Tick(e);
    Machine(e).SetMechanimStateName("Nope");
    EXPECT_EQ(Machine(e).GetStateName(), "Idle") << "no such state: nothing changes";
    Machine(e).SetStateByIndex(99);
    EXPECT_EQ(Machine(e).GetStateIndex(), 1u) << "an index outside the graph changes nothing";
    // A valid index takes effect without an update: the name and the state record can be read
    // right away.
    Machine(e).SetStateByIndex(3);
    EXPECT_EQ(Machine(e).GetStateName(), "Talk");
    EXPECT_NE(Machine(e).GetCurrentState(), nullptr);

    // This component belongs to no entity, so no system update sets it up; only what the setters
    // do by themselves can show.
    cMechanim fresh;
    fresh.SetTrigger("Wave", 1); // no graph: nothing
    EXPECT_TRUE(fresh.GetParameters().empty());
    // The graph is looked up as soon as its name is set, while the parameter list has to wait for
    // the system's set-up.
    fresh.SetAnimationGraph("Villager.animgraph");
    EXPECT_EQ(fresh.GetGraph(), assets.graphs.GetGraph("Villager.animgraph"));
    fresh.SetTrigger("Wave", 1); // graph bound, parameters not built yet: nothing
    EXPECT_TRUE(fresh.GetParameters().empty());
    // No graph of this name is loaded, so the component keeps the graph it has, name included.
    fresh.SetAnimationGraph("Other.animgraph");
    EXPECT_EQ(fresh.GetGraphName(), "Villager.animgraph");
}

TEST_F(StateMachine, BadGraphDataFailsWithOneLineAndNoSwitch)
{
    struct Case
    {
        const char* name;
        // A plain function pointer: the spoiling lambdas capture nothing and get the graph and the
        // state manager handed to them.
        void (*spoil)(AnimationGraph&, AnimStateResourceManager&);
        const char* expectedState; // after the spoiled update; "" when never set up
    };
    const Case cases[] = {
        {"condition type differs from its parameter",
         [](AnimationGraph& g, AnimStateResourceManager&) {
             g.Change([](AnimationGraph::Contents& c) {
                 // edgeConditions is indexed by edge, then by parameter position. Here that is
                 // edge 0 and "Mood" at 2, after "Walking" at 0 and "Wave" at 1.
                 c.edgeConditions[0][2].SetFloat(0.0f); // "Mood" is an int
                 c.edgeConditions[0][2].comparator = 3;
             });
         },
         "Idle"},
        {"graph declares another type than the parameter",
         [](AnimationGraph& g, AnimStateResourceManager&) {
             g.Change([](AnimationGraph::Contents& c) {
                 // The condition and the machine's parameter are left alone apart from the
                 // comparator; the disagreement comes from the type the graph declares for
                 // position 0.
                 c.edgeConditions[0][0].comparator = 1;
                 c.parameterTypes[0] = 0;
             });
         },
         "Idle"},
        {"no condition list for the edge", [](AnimationGraph& g, AnimStateResourceManager&) {
             g.Change([](AnimationGraph::Contents& c) { c.edgeConditions.resize(0); });
         },
         "Idle"},
        {"timing lists shorter than the edges",
         [](AnimationGraph&, AnimStateResourceManager& s) {
             for (const char* name : {"Idle.animstate", "Any State_Villager.animstate"})
                 s.GetState(name)->exitTimes.clear();
         },
         "Idle"},
        {"edge to a node that is no state", [](AnimationGraph& g, AnimStateResourceManager&) {
             // Edge 0 still holds once "Walking" is true, but node 40 is no state to enter, so the
             // machine has to stay in Idle.
             g.Change([](AnimationGraph::Contents& c) { c.graph.edges[0].to = 40; });
         },
         "Idle"},
        {"starting index out of range", [](AnimationGraph& g, AnimStateResourceManager&) { g.SetStartingIndex(9); }, " "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationGraph* graph = assets.graphs.GetGraph("Villager.animgraph");
        // Full copies of the graph and of both state records, put back at the end of the round so
        // that each case starts from the same data with one fault of its own.
        const AnimationGraph saved = *graph;
        AnimState idle = *assets.states.GetState("Idle.animstate");
        AnimState any = *assets.states.GetState("Any State_Villager.animstate");
        c.spoil(*graph, assets.states);

        // Made after the spoiling, so that set-up already reads the bad data. The case with the
        // starting index depends on this: its machine is never set up and has no state name to
        // show.
        const Entity e = Make();
        testing::internal::CaptureStdout();
        Tick(e);
        Machine(e).SetBool("Walking", true);
        // Ten updates are more than the six of the exit time, so with sound data the machine would
        // be in Walk by the end.
        for (int i = 0; i < 10; ++i)
            Tick(e);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Machine(e).GetStateName(), c.expectedState);
        // The parameter-type case also counts the edge whose conditions no longer match.
        EXPECT_GE(CountLines(printed, "[MechanimSystem]"), 1) << printed;
        // Over eleven updates, an upper bound of two lines shows that a fault is reported once and
        // not again in each frame.
        EXPECT_LE(CountLines(printed, "[MechanimSystem]"), 2) << printed;

        *graph = saved;
        *assets.states.GetState("Idle.animstate") = idle;
        *assets.states.GetState("Any State_Villager.animstate") = any;
        world().DestroyEntity(e, false);
    }
}

// A state index read from a file may be anything: outside the graph it enters no state and
// makes nothing of that size, with one line per entity, and a reused entity id hears it again.
// A parameter written by position with another type than the graph declares is still a type
// error for every edge that tests it, however the graph's edges are prepared.
TEST_F(StateMachine, AParameterWrittenWithAnotherTypeFailsItsConditions)
{
    const Entity e = Make();
    Tick(e);
    MechanimParameter walking;
    // An int 1 has the same bits as a bool that is true, so nothing but the type can make the
    // condition fail.
    walking.SetInt(1); // "Walking" is a bool
    Machine(e).SetParameterAt(0, walking);
    testing::internal::CaptureStdout();
    // Goes past the six updates of exit time; a single line for all ten shows that the report is
    // not repeated.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Tick(e), "Idle");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(printed, "does not match the type of its parameter"), 1) << printed;
}

TEST_F(StateMachine, AReadStateIndexOutsideTheGraphEntersNoStateWithOneLine)
{
    Entity previous = 0;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        const Entity e = Make();
        // The second round needs the same id: a report remembered by id alone would stay silent
        // for the new machine.
        if (round > 0)
            ASSERT_EQ(e, previous) << "the id is reused";
        previous = e;
        Tick(e);
        ASSERT_EQ(Machine(e).GetStateName(), "Idle");
        {
            const auto lock = Serializer::LockShared();
            // 4294967295 is the largest 32-bit unsigned value, so code that adds 1 to it wraps to
            // 0, and a list grown to fit it would exhaust memory.
            TestSupport::LoadJsonText("{\"M\":{\"Curr Anim State Index\":4294967295}}");
            // Reads over a machine that is already set up; "/M" is the path of the object in the
            // text just loaded, which is why the lock covers both calls.
            Deserialize<cMechanim>(Machine(e), "/M");
        }
        Machine(e).SetBool("Walking", true);
        testing::internal::CaptureStdout();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Tick(e), "Idle");
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(CountLines(printed, "[MechanimSystem]"), 1) << printed;
        // Numbering starts again at 1, so the next round's machine has this one's id.
        world().DestroyAllEntities();
    }
}

// A graph file may list fewer names than parameter types: the held trigger has no name to be
// consumed by, and nothing is read past the names.
TEST_F(StateMachine, TriggerWithoutANameInTheGraphIsNotConsumed)
{
    const Entity e = Make();
    EXPECT_EQ(Tick(e), "Idle");
    // Set while the graph still has all its names, because SetTrigger finds its parameter by name
    // and would miss it after the cut below.
    Machine(e).SetTrigger("Wave", 2);
    AnimationGraph* graph = assets.graphs.GetGraph("Villager.animgraph");
    const AnimationGraph saved = *graph;
    graph->Change([](AnimationGraph::Contents& c) {
        c.parameterNames.resize(1); // "Walking" only; "Wave" is the second
        // Asks the vector to give up its spare capacity, so that a read past the one remaining
        // name leaves the allocation instead of meeting leftover storage.
        c.parameterNames.shrink_to_fit();
    });

    // The switch still happens: conditions find their parameter by position, and only the clearing
    // goes through the names.
    EXPECT_EQ(Tick(e), "Wave");
    EXPECT_EQ(Machine(e).GetParameters()[1].GetTrigger(), 2); // still set: nothing named it
    *graph = saved;
}

// The system consumes a held trigger through the names it prepared per graph, not through
// SetTrigger: it must clear what SetTrigger(its name, 0) clears, the first trigger of that name,
// and nothing of another type that shares the name.
TEST_F(StateMachine, AHeldTriggerIsClearedAsSetTriggerOfItsNameWouldClearIt)
{
    AnimationGraph* graph = assets.graphs.GetGraph("Villager.animgraph");
    const AnimationGraph saved = *graph;
    {
        SCOPED_TRACE("an earlier bool of the same name");
        const Entity e = Make();
        EXPECT_EQ(Tick(e), "Idle");
        // Positions 0 and 1 now share a name, so a clear that looked at the name alone would hit
        // the bool first.
        graph->Change([](AnimationGraph::Contents& c) { c.parameterNames[1] = "Walking"; }); // the trigger, after the bool
        Machine(e).SetTrigger("Walking", 2);
        // Confirms that SetTrigger itself passed over the bool and reached position 1, the
        // behaviour the system's clearing is compared with.
        ASSERT_EQ(Machine(e).GetParameters()[1].GetTrigger(), 2);
        EXPECT_EQ(Tick(e), "Wave");
        EXPECT_EQ(Machine(e).GetParameters()[1].GetTrigger(), 0);
        // The bool's value was 0 before the tick as well, so the type is the check that can tell
        // whether a trigger was written over it.
        EXPECT_EQ(Machine(e).GetParameters()[0].type, MECHANIM_BOOL) << "the bool is no trigger to clear";
        EXPECT_EQ(Machine(e).GetParameters()[0].value, 0u);
        world().DestroyEntity(e, false);
    }
    *graph = saved;
    {
        SCOPED_TRACE("an earlier trigger of the same name");
        graph->Change([](AnimationGraph::Contents& c) {
            // Changed before Make this time: the machine builds its parameters from these types,
            // so it gets two triggers named "Wave".
            c.parameterTypes[0] = MECHANIM_TRIGGER;
            c.parameterNames[0] = "Wave";
        });
        const Entity e = Make();
        EXPECT_EQ(Tick(e), "Idle");
        MechanimParameter set;
        set.SetTrigger(2);
        Machine(e).SetParameterAt(1, set); // the second "Wave", which SetTrigger never reaches
        // The edge tests position 1 and holds, while the clearing by name goes to position 0. The
        // two differ here on purpose.
        EXPECT_EQ(Tick(e), "Wave");
        EXPECT_EQ(Machine(e).GetParameters()[0].GetTrigger(), 0);
        EXPECT_EQ(Machine(e).GetParameters()[1].GetTrigger(), 2) << "SetTrigger(\"Wave\", 0) clears the first only";
        world().DestroyEntity(e, false);
    }
    *graph = saved;
}

TEST_F(StateMachine, AMachineAtRestSeesEveryLaterChange)
{
    AnimationGraph* graph = assets.graphs.GetGraph("Villager.animgraph");
    // Walk with "Walking" false goes back to Idle.
    const auto toWalkDirectly = [](cMechanim& m) { m.SetStateByIndex(2); };
    // Each case is one way to change something that a resting machine's edges depend on. The
    // machine has found no edge to take and may be spared further tests, so a change that fails to
    // wake it would leave it in its state for good.
    struct Case
    {
        const char* name;
        std::function<void(Entity)> change;
        const char* expectedState; // within 8 updates after the change; Idle rests on all of them
    };
    const Case cases[] = {
        {"condition value edited in place", [graph](Entity) { graph->Change([](AnimationGraph::Contents& c) { c.edgeConditions[3][2].SetInt(0); }); }, "Talk"},
        {"comparator edited in place", [graph](Entity) { graph->Change([](AnimationGraph::Contents& c) { c.edgeConditions[0][0].comparator = 5; }); }, "Walk"},
        {"edge added by the editor",
         [graph](Entity) {
             graph->Change([](AnimationGraph::Contents& c) {
                 // Conditions and timings are matched to edges by index, so they have to grow with
                 // the edge list: the conditions are added here, the timings by the resize in the
                 // loop below. The zeros appended there give the new edge no exit time.
                 c.graph.AddEdge(1, 4);
                 c.edgeConditions.push_back(c.edgeConditions[0]);
                 // Only the copy is changed: it asks for "Walking" false, which holds, while edge
                 // 0 goes on asking for true and stays closed.
                 c.edgeConditions.back()[0].comparator = 5;
             });
         },
         "Wave"},
        {"state set from outside", [this](Entity e) { Machine(e).SetStateByIndex(3); }, "Idle"},
        {"state set by name", [this](Entity e) { Machine(e).SetMechanimStateName("Walk"); }, "Idle"},
        {"parameter set", [this](Entity e) { Machine(e).SetInt("Mood", 2); }, "Talk"},
        {"trigger set", [this](Entity e) { Machine(e).SetTrigger("Wave", 1); }, "Wave"},
        {"parameter set on the list",
         [this](Entity e) {
             MechanimParameter walking;
             walking.SetBool(true);
             // Replaces the whole parameter by position, without the setters that take a name, so
             // this path has to wake the machine by itself.
             Machine(e).SetParameterAt(0, walking);
         },
         "Walk"},
        {"copy stored over the component",
         [&, this](Entity e) {
             cMechanim copy = Machine(e);
             // The copy is taken from a resting machine and then moved to Walk. Once stored, it
             // must have Walk's edge tested, which leads to Idle as "Walking" is false; a rest
             // carried over from the original would leave it in Walk.
             toWalkDirectly(copy);
             world().GetComponentManager().GetTypedStorage<cMechanim>()->CopyData(e, copy);
         },
         "Idle"},
        {"copy assigned to the component",
         [&, this](Entity e) {
             cMechanim copy = Machine(e);
             toWalkDirectly(copy);
             Machine(e) = copy;
         },
         "Idle"},
        {"JSON read into the component",
         [this](Entity e) {
             const auto lock = Serializer::LockShared();
             TestSupport::LoadJsonText("{\"M\":{\"Curr Anim State Name\":\"Walk\",\"Curr Anim State Index\":2}}");
             Deserialize<cMechanim>(Machine(e), "/M");
         },
         "Idle"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AnimationGraph saved = *graph;
        AnimState& idle = *assets.states.GetState("Idle.animstate");
        const AnimState savedIdle = idle;
        // Timings for the edge the editor adds.
        for (std::vector<float>* list : {&idle.exitTimes, &idle.entryWaits, &idle.transitionDelays, &idle.clipStartTimes})
            list->resize(graph->Graph().edges.size() + 1, 0.0f);

        const Entity e = Make();
        // The first tick sets the machine up; the two after it find no edge to take, which puts
        // the machine at rest before the change.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Tick(e), "Idle");
        Machine(e).SetBool("Walking", false); // the value it holds: still at rest
        // 0.75 is greater than the 0.5 Talk's edge asks for, so a machine put into Talk from
        // outside leaves for Idle at once. If it still rested, it would be seen in Talk.
        Machine(e).SetFloat("Speed", 0.75f);  // read by Talk's edge only
        ASSERT_EQ(Tick(e), "Idle");
        c.change(e);
        std::string state;
        // Stops at the first sight of the expected state, since Talk and Wave are left again soon
        // after. Eight updates cover the six of Idle's exit time for the cases that end in Walk.
        for (int i = 0; i < 8 && state != c.expectedState; ++i)
            state = Tick(e);
        EXPECT_EQ(state, c.expectedState);

        *graph = saved;
        idle = savedIdle;
        world().DestroyEntity(e, false);
    }

    // A graph given again starts the machine over at the next update.
    const Entity e = Make();
    Tick(e);
    Tick(e);
    // The same name as before, yet not without effect: the set-up is dropped at once and the next
    // update does it again.
    Machine(e).SetAnimationGraph("Villager.animgraph");
    ASSERT_FALSE(Machine(e).IsSetUp());
    Tick(e);
    EXPECT_TRUE(Machine(e).IsSetUp());
}

namespace
{
    // Walk's records as a switch into Walk applies them, after each is replaced or removed once
    // the machine has switched into Walk and back (so the system has found and kept them).
    struct KeptRecordCase
    {
        const char* name;
        void (*before)(TestSupport::AnimationAssets&); // before the first switch into Walk
        void (*change)(TestSupport::AnimationAssets&);
        const char* stateFile; // the record the machine must run, "" for none
        const char* clip;      // the clip the entity's cAnimation must have bound
        const char* sheet;     // the sprite sheet the entity's cSprite must have
    };

    std::string WalkStateText(const std::string& clip)
    {
        // Starts from the fixture's own record, so that the text differs from it in the clip name
        // alone.
        std::ifstream in(std::filesystem::path(TESTS_SOURCE_DIR) / "GameSystems/Fixtures/Mechanim/States/Walk.animstate");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find("\"Walk.anim\"");
        // 11 is the length of the name with its two quotes, 9 + 2. If the file is missing or does
        // not name the clip, find gives npos and replace throws std::out_of_range, so no unchanged
        // text slips through.
        return text.replace(at, 11, "\"" + clip + "\"");
    }
    void StoreWalk(TestSupport::AnimationAssets& assets, const std::string& clip)
    {
        // The file is named after the clip, so two versions do not overwrite each other on disk,
        // but the record is stored under "Walk.animstate" whichever file it comes from.
        const auto path = TestSupport::WriteAsset(assets.dir.Path(), "States/" + clip + ".animstate", WalkStateText(clip));
        assets.states.Load("Walk.animstate", path.string().c_str());
    }
    // Stands in the table for cases that need no preparation before the first switch.
    void Nothing(TestSupport::AnimationAssets&) {}
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    void PrintTo(const KeptRecordCase& c, std::ostream* out) { *out << c.name; }

    // The cases work on one kind of record at a time, state, clip or sheet: new contents under the
    // old name, removal, or an owner that names another record. A pointer or a name kept from the
    // first switch would go stale in each.
    const KeptRecordCase KEPT_RECORD_CASES[] = {
        {"state stored again in place", Nothing, [](TestSupport::AnimationAssets& a) { StoreWalk(a, "Talk.anim"); },
         "Walk.animstate", "Talk.anim", "Villager.sprite"},
        {"state removed and stored anew", Nothing,
         [](TestSupport::AnimationAssets& a) {
             // Unloading first makes the stored record a new one, where the first case puts new
             // contents under a name still in use.
             a.states.Unload("Walk.animstate");
             StoreWalk(a, "Wave.anim");
         },
         "Walk.animstate", "Wave.anim", "Villager.sprite"},
        {"state removed", Nothing, [](TestSupport::AnimationAssets& a) { a.states.Unload("Walk.animstate"); }, "", "Idle.anim",
         "Villager.sprite"},
        {"state renamed in the graph", Nothing,
         [](TestSupport::AnimationAssets& a) {
             // The node keeps index 2 and its edges; only its name changes, and with it the record
             // file, as "Talk" leads to Talk.animstate.
             a.graphs.GetGraph("Villager.animgraph")->Change([](AnimationGraph::Contents& c) { c.stateNames[2] = "Talk"; });
         },
         "Talk.animstate", "Talk.anim", "Villager.sprite"},
        {"clip stored after the state named it",
         [](TestSupport::AnimationAssets& a) { a.states.GetState("Walk.animstate")->spriteSheetAnimation = "Run.anim"; },
         [](TestSupport::AnimationAssets& a) { a.AddClip("Run.anim", TestSupport::ClipText(5, true)); }, "Walk.animstate",
         "Run.anim", "Villager.sprite"},
        {"clip swapped", Nothing,
         [](TestSupport::AnimationAssets& a) {
             // A clip of another length under the old name. The checks on the bound clip and on
             // totalDuration show whether the component took over the new 0.5 s.
             AnimMetaDataType longer;
             longer.frameTimings = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
             longer.totalTime = 0.5f;
             a.clips.SwapAnimation("Walk.anim", longer);
         },
         "Walk.animstate", "Walk.anim", "Villager.sprite"},
        {"sheet removed and stored anew", Nothing,
         [](TestSupport::AnimationAssets& a) {
             a.sprites.Unload("Villager.sprite");
             a.AddSprite("Villager.sprite", 5);
         },
         "Walk.animstate", "Walk.anim", "Villager.sprite"},
        {"sheet renamed in the state", Nothing,
         [](TestSupport::AnimationAssets& a) {
             a.AddSprite("Elder.sprite", 2);
             // The state record itself is edited in place, so the state stays the same and only
             // the sheet it names has to be looked up anew.
             a.states.GetState("Walk.animstate")->spriteSheetTexture = "Elder.sprite";
         },
         "Walk.animstate", "Walk.anim", "Elder.sprite"},
    };

    // Builds on the whole StateMachine fixture, so each case runs with a world and assets of its
    // own and has nothing to put back.
    class KeptRecords : public StateMachine, public ::testing::WithParamInterface<KeptRecordCase>
    {
    };
}

TEST_P(KeptRecords, ASwitchAppliesTheRecordsStoredNow)
{
    const KeptRecordCase& c = GetParam();
    // Runs before the entity exists, so the first switch into Walk already works with the prepared
    // records.
    c.before(assets);
    const Entity e = Make();
    ASSERT_EQ(Tick(e), "Idle");
    // Into Walk (six updates of exit time) and back, so Walk's records are kept.
    Machine(e).SetBool("Walking", true);
    for (int i = 0; i < 6; ++i)
        Tick(e);
    ASSERT_EQ(Machine(e).GetStateIndex(), 2u);
    Machine(e).SetBool("Walking", false);
    ASSERT_EQ(Tick(e), "Idle");

    c.change(assets);
    Machine(e).SetBool("Walking", true);
    // Again the six updates of exit time: the last of them switches and must apply the records as
    // they are after the change.
    for (int i = 0; i < 6; ++i)
        Tick(e);
    EXPECT_EQ(Machine(e).GetStateIndex(), 2u);
    const std::string stateFile = c.stateFile;
    // A removed state can still be switched to: the index becomes 2, but with no record to run the
    // pointer is null, and the components keep what Idle gave them. That is why this case expects
    // Idle.anim.
    EXPECT_EQ(Machine(e).GetCurrentState(), stateFile.empty() ? nullptr : assets.states.GetState(stateFile));
    const cAnimation& animation = Part<cAnimation>(e);
    EXPECT_EQ(animation.animationDataName, c.clip);
    ASSERT_EQ(animation.clip, assets.clips.GetAnimation(c.clip));
    EXPECT_EQ(animation.totalDuration, animation.clip->totalTime);
    EXPECT_EQ(Part<cSprite>(e).SpriteMetaName, c.sheet);
    EXPECT_EQ(Part<cSprite>(e).SpriteMeta, assets.sprites.GetSpriteMetaData(c.sheet));
}

INSTANTIATE_TEST_SUITE_P(AfterAReplaceOrRemoval, KeptRecords, ::testing::ValuesIn(KEPT_RECORD_CASES),
                         [](const ::testing::TestParamInfo<KeptRecordCase>& info) {
                             std::string name = info.param.name;
                             // Parameterized test names may hold only ASCII letters, digits and
                             // underscores, so "clip swapped" becomes clip_swapped. The cast is
                             // needed because std::isalnum is undefined for negative char values.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

namespace
{
    // Fills the fields directly instead of through the typed setters, so that a case can pair a
    // type with bits or a comparator that do not belong to it.
    EdgeCondition Condition(std::int32_t comparator, std::uint8_t type, std::uint32_t bits)
    {
        EdgeCondition c;
        c.comparator = comparator;
        c.type = type;
        c.value = bits;
        return c;
    }
    MechanimParameter Parameter(std::uint8_t type, std::uint32_t bits)
    {
        MechanimParameter p;
        p.type = type;
        p.value = bits;
        return p;
    }
    // Goes through SetFloat so that the cases use the very bit pattern a parameter stores for a
    // float.
    std::uint32_t Bits(float f)
    {
        MechanimParameter p;
        p.SetFloat(f);
        return p.value;
    }
    // The conversion is modulo 2^32, so -4 becomes 4294967292 and reads back as -4 where the value
    // is taken as an int.
    std::uint32_t Bits(std::int32_t i) { return static_cast<std::uint32_t>(i); }
}

// Comparators 1 greater, 2 less, 3 equal, 4 true, 5 false, 6 trigger set, 7 trigger not set.
TEST(MechanimConditions, EveryTypeAndComparatorHoldsAsItsTypedComparison)
{
    struct Case
    {
        const char* name;
        // Signed, so that the table can also hold -1 for a parameter whose type the graph does not
        // list.
        std::int32_t declared;
        EdgeCondition condition;
        MechanimParameter parameter;
        bool holds;
        bool typeError;
    };
    // Ordered comparisons with a NaN are false, so "less than 1" must not hold for it.
    const float nan = std::nanf("");
    // The values sit at the edges of each type. 4000000000 exceeds the int maximum of 2147483647
    // and would read as -294967296 if taken as signed, failing "greater than 3". A bool looks at
    // its low byte: 0x100 counts as false, and 2 is not true, since true means exactly 1. In the
    // first row comparator 0 holds although the three types all differ, so it is decided before
    // any type check.
    const Case cases[] = {
        {"no comparator holds whatever the types", MECHANIM_INT, Condition(0, MECHANIM_FLOAT, 0), Parameter(MECHANIM_BOOL, 1), true, false},
        {"int greater", MECHANIM_INT, Condition(1, MECHANIM_INT, Bits(2)), Parameter(MECHANIM_INT, Bits(3)), true, false},
        {"int greater, equal", MECHANIM_INT, Condition(1, MECHANIM_INT, Bits(2)), Parameter(MECHANIM_INT, Bits(2)), false, false},
        {"int greater than the largest", MECHANIM_INT, Condition(1, MECHANIM_INT, Bits(INT32_MAX)), Parameter(MECHANIM_INT, Bits(INT32_MAX)), false, false},
        {"int less, negative", MECHANIM_INT, Condition(2, MECHANIM_INT, Bits(-4)), Parameter(MECHANIM_INT, Bits(-5)), true, false},
        {"int less than the smallest", MECHANIM_INT, Condition(2, MECHANIM_INT, Bits(INT32_MIN)), Parameter(MECHANIM_INT, Bits(INT32_MIN)), false, false},
        {"int equal", MECHANIM_INT, Condition(3, MECHANIM_INT, Bits(-7)), Parameter(MECHANIM_INT, Bits(-7)), true, false},
        {"int with a bool comparator", MECHANIM_INT, Condition(4, MECHANIM_INT, 1), Parameter(MECHANIM_INT, 1), false, false},
        {"uint greater, past the int range", MECHANIM_UINT, Condition(1, MECHANIM_UINT, 3), Parameter(MECHANIM_UINT, 4000000000u), true, false},
        {"uint greater than the largest", MECHANIM_UINT, Condition(1, MECHANIM_UINT, UINT32_MAX), Parameter(MECHANIM_UINT, UINT32_MAX), false, false},
        {"uint less than 0", MECHANIM_UINT, Condition(2, MECHANIM_UINT, 0), Parameter(MECHANIM_UINT, 0), false, false},
        {"uint less", MECHANIM_UINT, Condition(2, MECHANIM_UINT, 4000000000u), Parameter(MECHANIM_UINT, 5), true, false},
        {"uint equal", MECHANIM_UINT, Condition(3, MECHANIM_UINT, 4000000000u), Parameter(MECHANIM_UINT, 4000000000u), true, false},
        {"float greater", MECHANIM_FLOAT, Condition(1, MECHANIM_FLOAT, Bits(0.5f)), Parameter(MECHANIM_FLOAT, Bits(0.75f)), true, false},
        {"float greater, equal", MECHANIM_FLOAT, Condition(1, MECHANIM_FLOAT, Bits(0.5f)), Parameter(MECHANIM_FLOAT, Bits(0.5f)), false, false},
        {"float less, negative", MECHANIM_FLOAT, Condition(2, MECHANIM_FLOAT, Bits(-1.0f)), Parameter(MECHANIM_FLOAT, Bits(-2.5f)), true, false},
        {"float never equal", MECHANIM_FLOAT, Condition(3, MECHANIM_FLOAT, Bits(1.0f)), Parameter(MECHANIM_FLOAT, Bits(1.0f)), false, false},
        {"float not a number", MECHANIM_FLOAT, Condition(2, MECHANIM_FLOAT, Bits(1.0f)), Parameter(MECHANIM_FLOAT, Bits(nan)), false, false},
        {"bool true", MECHANIM_BOOL, Condition(4, MECHANIM_BOOL, 0), Parameter(MECHANIM_BOOL, 1), true, false},
        {"bool true takes 1 only", MECHANIM_BOOL, Condition(4, MECHANIM_BOOL, 1), Parameter(MECHANIM_BOOL, 2), false, false},
        {"bool false, upper bits ignored", MECHANIM_BOOL, Condition(5, MECHANIM_BOOL, 0), Parameter(MECHANIM_BOOL, 0x100), true, false},
        {"bool, its condition's type not read", MECHANIM_BOOL, Condition(5, MECHANIM_INT, 0), Parameter(MECHANIM_BOOL, 0), true, false},
        {"bool with a value comparator", MECHANIM_BOOL, Condition(1, MECHANIM_BOOL, 0), Parameter(MECHANIM_BOOL, 1), false, false},
        {"trigger set at 2", MECHANIM_TRIGGER, Condition(6, MECHANIM_TRIGGER, 1), Parameter(MECHANIM_TRIGGER, 2), true, false},
        {"trigger set at 0", MECHANIM_TRIGGER, Condition(6, MECHANIM_TRIGGER, 1), Parameter(MECHANIM_TRIGGER, 0), false, false},
        {"trigger not set", MECHANIM_TRIGGER, Condition(7, MECHANIM_TRIGGER, 0), Parameter(MECHANIM_TRIGGER, 0), true, false},
        {"trigger with a bool comparator", MECHANIM_TRIGGER, Condition(4, MECHANIM_TRIGGER, 0), Parameter(MECHANIM_TRIGGER, 1), false, false},
        {"condition of another type", MECHANIM_INT, Condition(3, MECHANIM_FLOAT, 0), Parameter(MECHANIM_INT, 0), false, true},
        {"parameter of another type", MECHANIM_UINT, Condition(3, MECHANIM_UINT, 0), Parameter(MECHANIM_INT, 0), false, true},
        {"bool parameter of another type", MECHANIM_BOOL, Condition(4, MECHANIM_BOOL, 1), Parameter(MECHANIM_TRIGGER, 1), false, true},
        {"declared type unknown", 7, Condition(3, MECHANIM_INT, 0), Parameter(MECHANIM_INT, 0), false, false},
        {"declared type missing", -1, Condition(4, MECHANIM_BOOL, 1), Parameter(MECHANIM_BOOL, 1), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset for each case, so an error flagged by one cannot carry over into the next.
        bool typeError = false;
        EXPECT_EQ(MechanimSystem::EvaluateCondition(c.declared, c.condition, c.parameter, typeError), c.holds);
        // A false result alone does not mean an error: types that disagree raise the flag, while
        // an unknown declared type or a comparator foreign to the type just does not hold.
        EXPECT_EQ(typeError, c.typeError);
    }
}

// One machine's test that found nothing is not repeated for another in the same state with the
// same values; an edit of the graph, or a fault in its data, still reaches every machine.
TEST_F(StateMachine, MachinesWithTheSameValuesShareNoStaleOrFaultyTest)
{
    // Without an exit time on edge 0, a switch comes in the very update in which its condition
    // holds, so one tick is enough to see it.
    assets.states.GetState("Idle.animstate")->exitTimes[0] = 0.0f;
    const Entity a = Make();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Tick(a), "Idle");
    // "Walking" is false in a, and a's earlier test found nothing with that value; the edit turns
    // the same value into a match.
    assets.graphs.GetGraph("Villager.animgraph")->Change(
        [](AnimationGraph::Contents& c) { c.edgeConditions[0][0].comparator = 5; }); // Walking false
    const Entity b = Make();
    // This tick updates both machines: b is set up and switches within it, and a leaves its rest
    // because the graph has changed.
    EXPECT_EQ(Tick(b), "Walk") << "set up, then the edit holds for b: a's test before it does not count";
    EXPECT_EQ(Machine(a).GetStateName(), "Walk");

    AnimationGraph& graph = *assets.graphs.GetGraph("Villager.animgraph");
    graph.Change([](AnimationGraph::Contents& c) {
        // Back to asking for true, so edge 0 stays closed for all three machines and the fault on
        // edge 3 is what their tests run into.
        c.edgeConditions[0][0].comparator = 4;
        c.edgeConditions[3][2].SetFloat(0.0f); // "Mood" is an int
        c.edgeConditions[3][2].comparator = 3;
    });
    Machine(a).SetBool("Walking", false);
    Machine(b).SetBool("Walking", false);
    // Takes both machines from Walk to Idle, where the faulty edge lies ahead of them.
    Tick(a);
    ASSERT_EQ(Machine(a).GetStateName(), "Idle");
    ASSERT_EQ(Machine(b).GetStateName(), "Idle");
    // Capture starts with a and b in Idle, so that their first reports of the fault fall into it
    // together with c's.
    testing::internal::CaptureStdout();
    const Entity c = Make();
    for (int i = 0; i < 3; ++i)
        Tick(c);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Three machines over three ticks: nine lines would mean a report in each update, and a single
    // line would mean that one machine's faulty test had been taken as the answer for the others.
    EXPECT_EQ(CountLines(printed, "condition 2 of edge 3"), 3) << "one line for each machine\n" << printed;
}
