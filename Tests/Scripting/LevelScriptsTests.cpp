// The cave level's opening (baby, critter, lift and the player's controls), the ending level's
// fixed state, and the level scripts' developer keys.

#include "Scripting/Level/LevelScripts.h"

#include "Support/AssertionWatch.h"
#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::GameplayScene;
using TestSupport::PlayerRig;

namespace
{
    // The class-wide names of the director, set for one test and put back after it.
    struct CaveNames
    {
        // The names are static strings shared by every director, so they have to be set before a
        // script looks its entities up by them.
        CaveNames()
        {
            cEpisodeLevelDirector::cutscene_baby_name = "Baby";
            cEpisodeLevelDirector::cutscene_critter_name = "Critter";
            cEpisodeLevelDirector::cutscene_babyTrigger_name = "BabyTrigger";
            cEpisodeLevelDirector::cutscene_critterTrigger_name = "CritterTrigger";
            cEpisodeLevelDirector::playerName = "PlayerZuz";
            cEpisodeLevelDirector::liftName = "Lift";
        }
        // Empties the strings instead of restoring saved values, so two CaveNames must not overlap
        // in time: the first one destroyed would blank the names the other still needs.
        ~CaveNames()
        {
            // The list holds pointers because a list of std::string would hold copies, and
            // clearing those would leave the statics as they were.
            for (std::string* name : {&cEpisodeLevelDirector::cutscene_baby_name, &cEpisodeLevelDirector::cutscene_critter_name,
                                      &cEpisodeLevelDirector::cutscene_babyTrigger_name,
                                      &cEpisodeLevelDirector::cutscene_critterTrigger_name, &cEpisodeLevelDirector::playerName,
                                      &cEpisodeLevelDirector::liftName})
                name->clear();
        }
    };

    // A level with what the opening needs: the player's rig, baby, critter, two switches, the lift
    // with its bandana, and the director that carries the script. The constructor runs no frame,
    // so a test chooses when time starts.
    struct Cave
    {
        // leaveOut: a name whose entity the level lacks.
        explicit Cave(const std::string& leaveOut = "", bool alreadyPlayed = false)
        {
            rig = scene.AddPlayer();
            World& w = scene.world();
            // An entity that is left out keeps the handle 0 its member starts with. Cave("Baby"),
            // for example, has baby == 0, so such a test must not look components up through it.
            if (leaveOut != "Baby")
            {
                // The body starts Static, so the Dynamic type seen after the trigger can only come
                // from the script.
                baby = scene.Body(TestSupport::Desc(0.0f, 5.0f, BodyType::Static, ColliderShape::AABB), "Baby");
                w.AddComponent<cSprite>(baby, std::make_unique<cSprite>());
            }
            if (leaveOut != "Critter")
            {
                critter = scene.Body(TestSupport::Desc(10.0f, 5.0f, BodyType::Kinematic, ColliderShape::AABB), "Critter");
                w.AddComponent<cCritterAI>(critter, std::make_unique<cCritterAI>());
                w.AddComponent<cSprite>(critter, std::make_unique<cSprite>());
                w.AddComponent<cAnimation>(critter, std::make_unique<cAnimation>());
                // The critter starts out moving, so the opening has to deal with a body that is
                // not at rest.
                scene.Get<cRigidBody>(critter)->SetVelocity(MathLib::Vector3D(3.0f, 0.0f, 0.0f));
            }
            for (const char* name : {"BabyTrigger", "CritterTrigger"})
                if (leaveOut != name)
                {
                    // The conditional below yields one of the two members itself, not a copy, so
                    // the assignment stores the new entity in babyTrigger or critterTrigger
                    // according to the name.
                    const Entity e = w.CreateEntity(name, true);
                    w.AddComponent<cTriggerSwitch>(e, std::make_unique<cTriggerSwitch>());
                    (std::string(name) == "BabyTrigger" ? babyTrigger : critterTrigger) = e;
                }
            lift = w.CreateEntity("Lift", true);
            w.AddComponent<cLinearMovementAttribute>(lift, std::make_unique<cLinearMovementAttribute>());
            bandana = w.CreateEntity("LiftBodyBandana", true);
            // Loop starts true so that the false expected once the lift has arrived proves that
            // the script changed it.
            auto looping = std::make_unique<cAnimation>();
            looping->Loop = true;
            w.AddComponent<cAnimation>(bandana, std::move(looping));

            director = w.CreateEntity("Cave Director", true);
            auto d = std::make_unique<cEpisodeLevelDirector>();
            // Set before the script is attached, so the script finds the flag as it would in a
            // scene saved with the opening behind it.
            d->is_cutscene_LevelStart_played = alreadyPlayed;
            w.AddComponent<cEpisodeLevelDirector>(director, std::move(d));
            w.AddComponent<cAudioSource>(director, std::make_unique<cAudioSource>());
            scene.AddScripts(director, {"CaveColumnLevelScript"});
        }
        cEpisodeLevelDirector& Director() { return *scene.Get<cEpisodeLevelDirector>(director); }
        // Gives one answer for the whole group. A mix of set and cleared flags fails the
        // expectation here and then returns false, so a caller that expects false still gets a
        // failure for a half-switched player.
        bool Controls()
        {
            const cPlayerAttribute& p = *scene.Get<cPlayerAttribute>(rig.player);
            const bool all = p.canControl && p.canMove && p.canJump;
            const bool none = !p.canControl && !p.canMove && !p.canJump;
            EXPECT_TRUE(all || none) << "the four flags go together";
            return all;
        }
        // Writes the state straight into the component, so no body has to touch the trigger and
        // the test decides in which pass the script sees the change.
        void Set(Entity trigger, TriggerState state) { scene.Get<cTriggerSwitch>(trigger)->currentState = state; }
        void LiftAtEnd() { scene.Get<cLinearMovementAttribute>(lift)->currentState = END_POS; }

        // Declared ahead of the scene on purpose: members are built in order and destroyed in
        // reverse, so the names are set before any entity exists and cleared only after the scene
        // is gone.
        CaveNames names;
        GameplayScene scene;
        PlayerRig rig;
        Entity baby = 0, critter = 0, babyTrigger = 0, critterTrigger = 0, lift = 0, bandana = 0, director = 0;
    };
}

TEST(LevelScriptsControls, EnableAndDisableSetTheFourFlagsAndSkipWhatIsMissing)
{
    GameplayScene scene;
    const PlayerRig rig = scene.AddPlayer();
    DisablePlayerControls(rig.player);
    // A reference to the live component, so the checks after EnablePlayerControls read the new
    // values without another lookup.
    const cPlayerAttribute& p = *scene.Get<cPlayerAttribute>(rig.player);
    EXPECT_FALSE(p.canControl || p.canMove || p.canJump);
    EnablePlayerControls(rig.player);
    EXPECT_TRUE(p.canControl && p.canMove && p.canJump);
    // A light ball on the player's own entity is switched with them.
    scene.world().AddComponent<cLightBall>(rig.player, std::make_unique<cLightBall>());
    DisablePlayerControls(rig.player);
    EXPECT_FALSE(scene.Get<cLightBall>(rig.player)->canThrow);
    EnablePlayerControls(rig.player);
    EXPECT_TRUE(scene.Get<cLightBall>(rig.player)->canThrow);
    // These last two calls have no expectation after them. An entity without player components and
    // the entity 0 pass simply by returning normally.
    const Entity bare = scene.world().CreateEntity("Bare", true);
    EnablePlayerControls(bare);
    DisablePlayerControls(0);
}

TEST(LevelScriptsCave, TheOpeningHoldsThePlayerUntilBabyAndLiftAreDone)
{
    Cave cave;
    cave.scene.Frames(2);
    // Start: the baby hidden, the critter parked, the music on the BGM group.
    EXPECT_FALSE(cave.scene.Get<cSprite>(cave.baby)->visible);
    // Held by reference, so the later checks on this critter follow what the script writes in each
    // pass.
    const cCritterAI& critter = *cave.scene.Get<cCritterAI>(cave.critter);
    EXPECT_EQ(critter.currentState, MOVING_IDLE);
    // Equal bounds leave no spread: whatever is picked between 50 and 50 is 50, which keeps the
    // critter idle far longer than this test runs.
    EXPECT_EQ(critter._idleTimeMin, 50.0f);
    EXPECT_EQ(critter._idleTimeMax, 50.0f);
    // CaveNames sets no name for the bandana and the fixture never fills liftBandanaID, so the
    // script must have found this entity by itself.
    EXPECT_EQ(cave.Director().liftBandanaID, cave.bandana);
    const cAudioSource& music = *cave.scene.Get<cAudioSource>(cave.director);
    EXPECT_EQ(music.ChannelGroup, BGM);
    EXPECT_TRUE(music.isPlaying);
    EXPECT_FALSE(cave.Controls());

    // Both triggers in one frame: baby and critter go together.
    cave.Set(cave.babyTrigger, ON);
    cave.Set(cave.critterTrigger, ON);
    // A single pass after both writes, so the script meets the two switches on together and has to
    // serve both before the opening counts as played.
    cave.scene.UpdatePass();
    EXPECT_TRUE(cave.Director().is_cutscene_LevelStart_played);
    EXPECT_TRUE(cave.scene.Get<cSprite>(cave.baby)->visible);
    EXPECT_EQ(cave.scene.Get<cRigidBody>(cave.baby)->BodyType, BodyType::Dynamic);
    EXPECT_FLOAT_EQ(cave.scene.Get<cRigidBody>(cave.baby)->Velocity.x, 10.0f);
    EXPECT_EQ(critter.currentState, MOVING_RIGHT);
    // Compared with the critter's own speed, not with the 3 units the fixture gave the body.
    EXPECT_FLOAT_EQ(cave.scene.Get<cRigidBody>(cave.critter)->Velocity.x, critter.speed);
    EXPECT_TRUE(cave.scene.Get<cSprite>(cave.critter)->mirrored);
    EXPECT_FALSE(cave.Controls()) << "the lift has not arrived";

    // The opening is over: a later critter trigger changes nothing.
    cave.scene.Get<cCritterAI>(cave.critter)->currentState = MOVING_LEFT;
    // The critter's switch is still ON here. Were it handled again, MOVING_RIGHT would overwrite
    // the MOVING_LEFT just written.
    cave.scene.UpdatePass();
    EXPECT_EQ(critter.currentState, MOVING_LEFT);

    // The second of the two conditions. The opening is already marked as played, so the lift's
    // arrival is all that still holds the controls back.
    cave.LiftAtEnd();
    cave.scene.UpdatePass();
    EXPECT_TRUE(cave.Controls());
    EXPECT_TRUE(cave.Director().isLiftDone);
    EXPECT_FALSE(cave.scene.Get<cAnimation>(cave.bandana)->Loop);
}

// The reverse order of the test above: the lift arrives while the opening is unfinished, so its
// arrival must be remembered until the baby's switch goes on.
TEST(LevelScriptsCave, ALiftThatComesFirstStillGivesTheControlsBack)
{
    Cave cave;
    cave.scene.Frames(2);
    cave.LiftAtEnd();
    cave.scene.UpdatePass();
    EXPECT_TRUE(cave.Director().isLiftDone);
    // One more pass after isLiftDone was set, to show that the controls are not handed out late
    // while the opening is still unplayed.
    cave.scene.UpdatePass();
    EXPECT_FALSE(cave.Controls()) << "the unfinished opening withholds them";
    // Only the baby's switch is turned on and the critter's is left as created, so the baby alone
    // is enough to finish the opening.
    cave.Set(cave.babyTrigger, ON);
    cave.scene.UpdatePass();
    EXPECT_TRUE(cave.Controls());
    // A further pass with nothing new to react to: controls once given back are not taken away
    // again.
    cave.scene.UpdatePass();
    EXPECT_TRUE(cave.Controls());
}

TEST(LevelScriptsCave, ASceneSavedAfterTheOpeningStartsWithoutIt)
{
    Cave cave("", true);
    cave.scene.Frames(3);
    // The controls are free although nothing has moved the lift to its end, so with the opening
    // played the script does not wait for the lift either.
    EXPECT_TRUE(cave.Controls());
    cave.Set(cave.babyTrigger, ON);
    cave.scene.UpdatePass();
    // The baby is hidden in this case too, and its switch no longer brings it out because there is
    // no opening left to run.
    EXPECT_FALSE(cave.scene.Get<cSprite>(cave.baby)->visible);
}

TEST(LevelScriptsCave, EachMissingNameAssertsOnceAndLeavesTheScriptInactive)
{
    for (const char* missing : {"Baby", "Critter", "BabyTrigger", "CritterTrigger"})
    {
        SCOPED_TRACE(missing);
        // Created before the level so that it covers the whole setup, and anew for each name so
        // that every count starts from zero.
        TestSupport::AssertionWatch watch;
        Cave cave(missing);
        cave.scene.Frames(3);
        // Three frames have run, so a count of one also shows that the script does not assert
        // again on each update.
        EXPECT_EQ(watch.Fired(), 1u);
        // The message is searched for fixed fragments because the part in between depends on which
        // name is missing.
        EXPECT_NE(Debug::LastAssertion().condition.find(std::string("NO cutscene_")), std::string::npos);
        EXPECT_NE(Debug::LastAssertion().condition.find("Click ignore, add it and restart level"), std::string::npos);
        EXPECT_TRUE(cave.Controls()) << "an inactive opening takes nothing away";
    }
}

TEST(LevelScriptsKeys, CtrlLSilencesEverySoundBeforeItsSceneChange)
{
    struct Case
    {
        const char* script;
        const char* scene;
    };
    const Case cases[] = {{"VillageLevelScript", "CaveColumn2.scene"}, {"CaveColumnLevelScript", "UndergroundL1.scene"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        const bool village = std::string(c.script) == "VillageLevelScript";
        // Without the baby the cave script stays attached to its director but goes inactive, as
        // the missing-name test shows.
        Cave cave(village ? "Baby" : ""); // the village level has no opening to run
        GameplayScene& scene = cave.scene;
        Entity holder = cave.director;
        if (village)
        {
            // The village script gets a holder with its own source, set playing by hand. In the
            // cave case the holder is the director, whose music the script starts itself.
            holder = scene.world().CreateEntity("Village", true);
            scene.world().AddComponent<cAudioSource>(holder, std::make_unique<cAudioSource>());
            scene.Get<cAudioSource>(holder)->isPlaying = true;
            scene.AddScripts(holder, {c.script});
        }
        // Sources on entities that carry no script, to show that the key reaches every sound in
        // the level and not just the holder's.
        std::vector<Entity> sounds;
        for (int i = 0; i < 3; ++i)
        {
            const Entity e = scene.world().CreateEntity("Sound", true);
            auto source = std::make_unique<cAudioSource>();
            source->isPlaying = true;
            scene.world().AddComponent<cAudioSource>(e, std::move(source));
            sounds.push_back(e);
        }
        scene.Frames(2);
        // Capturing starts only after the opening frames, so a scene name printed during startup
        // could not satisfy the search below.
        testing::internal::CaptureStdout();
        scene.DeveloperKey('L');
        const std::string out = testing::internal::GetCapturedStdout();
        for (const Entity e : sounds)
            EXPECT_FALSE(scene.Get<cAudioSource>(e)->isPlaying);
        EXPECT_FALSE(scene.Get<cAudioSource>(holder)->isPlaying);
        // The change is asked for by name (no such scene is registered here).
        EXPECT_NE(out.find(c.scene), std::string::npos) << out;

        // L alone, or Ctrl alone, does nothing.
        scene.Get<cAudioSource>(sounds[0])->isPlaying = true;
        // The source was set playing again because the first key press had stopped it. If L
        // without Ctrl were accepted, it would be silent after this pass.
        scene.Input().PressKey('L');
        scene.UpdatePass();
        scene.Input().ReleaseKey('L');
        scene.Input().AdvanceFrame();
        EXPECT_TRUE(scene.Get<cAudioSource>(sounds[0])->isPlaying);
    }
}

TEST(LevelScriptsEnding, StartHoldsStateThreeWithItsClipAndSheet)
{
    GameplayScene scene;
    // Graph, clip and sprite sheet are registered before the entity exists, so the state machine
    // can find them when the first frame sets it up.
    scene.anim.AddFixtureGraph();
    scene.anim.AddClip("Talk.anim", TestSupport::ClipText(3, true));
    scene.anim.AddSprite("Villager.sprite", 3);
    const Entity e = scene.world().CreateEntity("Ending", true);
    scene.world().AddComponent<cTransform>(e, std::make_unique<cTransform>());
    scene.world().AddComponent<cSprite>(e, std::make_unique<cSprite>());
    scene.world().AddComponent<cAnimation>(e, std::make_unique<cAnimation>());
    auto machine = std::make_unique<cMechanim>();
    machine->SetAnimationGraph("Villager.animgraph");
    scene.world().AddComponent<cMechanim>(e, std::move(machine));
    scene.Frames(1);
    // Stops the test here if the machine is not ready, since everything Start is checked for
    // depends on its graph.
    ASSERT_TRUE(scene.Get<cMechanim>(e)->IsSetUp());
    // The script's Start alone: the graph's own transitions would move on from the state.
    EndingLevelScript script;
    // The script is driven by hand, without the registry, so its entity has to be filled in before
    // Start can reach any component.
    script.entityID = e;
    script.Start();
    const cMechanim& m = *scene.Get<cMechanim>(e);
    EXPECT_EQ(m.GetStateIndex(), 3u);
    // An assertion and not an expectation, because the next two lines dereference the pointer.
    ASSERT_NE(m.GetCurrentState(), nullptr);
    // Compared with the names stored in the state, so the check holds whatever assets the fixture
    // graph gives to state three.
    EXPECT_EQ(scene.Get<cAnimation>(e)->animationDataName, m.GetCurrentState()->spriteSheetAnimation);
    EXPECT_EQ(scene.Get<cSprite>(e)->SpriteMetaName, m.GetCurrentState()->spriteSheetTexture);

    // Without a state graph nothing happens.
    const Entity bare = scene.world().CreateEntity("Bare", true);
    // This time the script is attached through the registry and run for a frame. The case passes
    // if that frame completes.
    scene.AddScripts(bare, {"EndingLevelScript"});
    scene.Frames(1);
}

TEST(LevelScriptsEnding, CtrlRStopsTheSoundGroupsAndRestarts)
{
    GameplayScene scene;
    const Entity e = scene.world().CreateEntity("Ending", true);
    scene.AddScripts(e, {"EndingLevelScript"});
    scene.Frames(1);
    // Every channel group stops, not only music and narration.
    scene.audio.PlaySound("Gravel2.wav", BGM, 1.0f);
    scene.audio.PlaySound("Jump_SFX.wav", NARRATION, 1.0f);
    scene.audio.PlaySound("LandedSFX.wav", SFX, 1.0f);
    scene.audio.PlaySound("ThrowSFX.wav", SFX_PAUSE, 1.0f);
    // The four sounds must be exactly the list SoundNames returns, in the same order. Otherwise
    // the silence checked below would prove less than it seems to.
    ASSERT_EQ(scene.PlayingSounds(), GameplayScene::SoundNames());
    // Checked before the key press so that the request seen afterwards can be put down to the key.
    EXPECT_FALSE(scene.scenes.IsRestartRequested());
    scene.DeveloperKey('R');
    EXPECT_EQ(scene.PlayingSounds(), std::vector<std::string>{});
    EXPECT_TRUE(scene.scenes.IsRestartRequested());
}
