// The episode director: counting lit totems, the closing text and its fade, the four stages of
// the ending cut-scene, the developer keys, the reset, and levels that lack their pieces.

#include "Scripting/Level/LevelScripts.h"

#include "Support/AssertionWatch.h"
#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::EventProbe;
using TestSupport::GameplayScene;
using TestSupport::PlayerRig;

namespace
{
    // Sets the three static names on cEpisodeLevelDirector for as long as one Episode lives. They
    // are shared by the whole program, so the destructor empties them to keep one test's names out
    // of the next. Two Episodes must not overlap: the first to be destroyed would clear the names
    // the other still relies on.
    struct EpisodeNames
    {
        EpisodeNames()
        {
            cEpisodeLevelDirector::endTriggerName = "EndTrigger";
            cEpisodeLevelDirector::fadeToBlackName = "FadeToBlack";
            cEpisodeLevelDirector::playerName = "PlayerZuz";
        }
        ~EpisodeNames()
        {
            cEpisodeLevelDirector::endTriggerName.clear();
            cEpisodeLevelDirector::fadeToBlackName.clear();
            cEpisodeLevelDirector::playerName.clear();
        }
    };

    // Builds a level holding the pieces the director looks up by name, with one of them left out
    // on request. Tests run a first frame so the script can find them, then change components
    // directly and step further frames to see how the director reacts.
    struct Episode
    {
        // leaveOut: one entity name the level lacks; totems: how many.
        explicit Episode(const std::string& leaveOut = "", int totemCount = 3)
        {
            rig = scene.AddPlayer();
            World& w = scene.world();
            // Makes a named entity with a transform at the given place, or returns 0 when that
            // name is the one left out. Callers have to check for 0 before adding components; the
            // fade and the cut-scene trigger do so, while partner, moth, grandmoth, statue and
            // rock do not, so those names can't be passed as leaveOut.
            const auto plain = [&](const char* name, MathLib::Vector3D at) {
                if (leaveOut == name)
                    return Entity(0);
                const Entity e = w.CreateEntity(name, true);
                auto t = std::make_unique<cTransform>();
                t->SetGlobalPosition(at, true);
                w.AddComponent<cTransform>(e, std::move(t));
                return e;
            };
            if (leaveOut != "Totem")
                for (int i = 0; i < totemCount; ++i)
                {
                    // The x positions 10, 20 and 30 tell the totems apart: the Ctrl+M test reads
                    // the player's x to know which one was visited.
                    const Entity t = plain("Totem", MathLib::Vector3D(10.0f * (i + 1), 2.0f, 1.0f));
                    w.AddComponent<cTotemAttribute>(t, std::make_unique<cTotemAttribute>());
                    w.AddComponent<cTriggerSwitch>(t, std::make_unique<cTriggerSwitch>());
                    w.AddComponent<cAnimation>(t, std::make_unique<cAnimation>());
                    totems.push_back(t);
                }
            if (leaveOut != "EndTrigger")
            {
                endTrigger = scene.ColliderEntity("EndTrigger", true);
                w.AddComponent<cTriggerSwitch>(endTrigger, std::make_unique<cTriggerSwitch>());
            }
            fade = plain("FadeToBlack", MathLib::Vector3D(0, 0, 1));
            if (fade != 0)
            {
                auto sprite = std::make_unique<cSprite>();
                // Sprite and label start fully transparent, so an alpha above 0 later on can come
                // only from the director's fade.
                sprite->SpriteColor = MathLib::Vector4D(0.0f, 0.0f, 0.0f, 0.0f);
                w.AddComponent<cSprite>(fade, std::move(sprite));
                auto label = std::make_unique<cLabel>();
                label->FontColor = MathLib::Vector4D(0.0f, 0.0f, 0.0f, 0.0f);
                w.AddComponent<cLabel>(fade, std::move(label));
            }
            cutsceneTrigger = plain("CutsceneTrigger", MathLib::Vector3D(0, 0, 1));
            if (cutsceneTrigger != 0)
                w.AddComponent<cTriggerSwitch>(cutsceneTrigger, std::make_unique<cTriggerSwitch>());
            partner = plain("Partner", MathLib::Vector3D(0, 0, 1));
            w.AddComponent<cDialogue>(partner, std::make_unique<cDialogue>());
            moth = plain("Moth", MathLib::Vector3D(50.0f, 0.0f, 1.0f));
            w.AddComponent<cAnimation>(moth, std::make_unique<cAnimation>());
            w.AddComponent<cSprite>(moth, std::make_unique<cSprite>());
            grandmoth = plain("Grandmoth", MathLib::Vector3D(50.0f, 0.0f, 1.0f));
            auto gs = std::make_unique<cTriggerSwitch>();
            // Links the grandmoth's switch to the partner, whose atLastLine flag later decides
            // when the closing conversation ends.
            gs->entityID.handleID = partner;
            w.AddComponent<cTriggerSwitch>(grandmoth, std::move(gs));
            w.AddComponent<cDialogue>(grandmoth, std::make_unique<cDialogue>());
            // The grandmoth hangs under the moth. Both were placed at x = 50 beforehand, and the
            // cut-scene test expects the player to end up near 53, about 3 units beside them.
            scene.Get<cHeirachy>(grandmoth)->parent = moth;
            // The key here is "Camera", not the entity's name "CutsceneCamera". Passing the full
            // name would enter this block, get 0 from plain and add a camera component to entity
            // 0.
            if (leaveOut != "Camera")
            {
                camera = plain("CutsceneCamera", MathLib::Vector3D(100.0f, 0.5f, 1.0f));
                w.AddComponent<cCamera>(camera, std::make_unique<cCamera>());
            }
            statue = plain("Statue", MathLib::Vector3D(100.0f, 0.0f, 1.0f));
            auto still = std::make_unique<cAnimation>();
            // The clip starts stopped, so finding it playing later proves that the cut-scene
            // started it.
            still->playAnimationFlag = false;
            w.AddComponent<cAnimation>(statue, std::move(still));
            w.AddComponent<cSprite>(statue, std::make_unique<cSprite>());
            rock = plain("Rock", MathLib::Vector3D(0, 0, 1));
            w.AddComponent<cRockActivation>(rock, std::make_unique<cRockActivation>());

            director = w.CreateEntity("Episode_LevelDirector_Prefab", true);
            w.AddComponent<cTransform>(director, std::make_unique<cTransform>());
            auto d = std::make_unique<cEpisodeLevelDirector>();
            d->endingCutsceneTriggerName = "CutsceneTrigger";
            d->endingCutsceneGrandmothName = "Grandmoth";
            d->endingCutsceneRockName = "Rock";
            d->endingCutsceneCameraName = "CutsceneCamera";
            d->endingCutsceneStatueName = "Statue";
            // Two out of the default three totems, so that "exactly the required number" and "all
            // of them" are different situations a test can tell apart.
            d->endingCutsceneTotemRequirement = 2;
            w.AddComponent<cEpisodeLevelDirector>(director, std::move(d));
            auto room = std::make_unique<cRoom>();
            // With a zoom of 1 s and no delay, the camera pan takes about 60 frames. It climbs
            // from the camera's y of 0.5 to the room's y of 10, which the cut-scene test checks at
            // the end.
            room->ZoomTime = 1.0f;
            room->DelayTime = 0.0f;
            room->RoomCameraPosition = MathLib::Vector3D(0.0f, 10.0f, 1.0f);
            w.AddComponent<cRoom>(director, std::move(room));
            w.AddComponent<cAudioSource>(director, std::make_unique<cAudioSource>());
            auto attach = std::make_unique<cAttachAttribute>();
            attach->_attachedEntityID.handleID = grandmoth;
            w.AddComponent<cAttachAttribute>(director, std::move(attach));
            // The script goes on last, when the director entity already carries its components.
            scene.AddScripts(director, {"EpisodeLevelScript"});
        }
        cEpisodeLevelDirector& D() { return *scene.Get<cEpisodeLevelDirector>(director); }
        EpisodeLevelScript& Script() { return *scene.Get<cScriptable>(director)->GetScript<EpisodeLevelScript>(); }
        // Lights the first count totems and puts out the rest, so it can lower the number as well
        // as raise it. Light(2) on three totems gives on, on, off. A totem without the attribute
        // is skipped but still uses up its index. The trigger switches are left alone, unlike with
        // Ctrl+N.
        void Light(int count)
        {
            for (std::size_t i = 0; i < totems.size(); ++i)
                if (cTotemAttribute* totem = scene.Get<cTotemAttribute>(totems[i]))
                    totem->isActivated = static_cast<int>(i) < count;
        }

        EpisodeNames names;
        GameplayScene scene;
        PlayerRig rig;
        std::vector<Entity> totems;
        // An id of 0 means the piece was left out of this level.
        Entity endTrigger = 0, fade = 0, cutsceneTrigger = 0, partner = 0, moth = 0, grandmoth = 0, camera = 0, statue = 0,
               rock = 0, director = 0;
    };
}

TEST(EpisodeDirector, StartFindsTheLevelAndPlaysItsMusic)
{
    Episode level;
    level.scene.Frames(1);
    cEpisodeLevelDirector& d = level.D();
    EXPECT_EQ(d.totemEntityIDs.size(), 3u);
    EXPECT_EQ(d.endTriggerEntityIDs.count(level.endTrigger), 1u);
    EXPECT_EQ(d.playerEntityID, level.rig.player);
    EXPECT_EQ(d.fadeToBlackEntityID, level.fade);
    EXPECT_EQ(d.endingCutsceneGrandmothID, level.grandmoth);
    EXPECT_EQ(d.endingCutsceneCameraID, level.camera);
    const cAudioSource& music = *level.scene.Get<cAudioSource>(level.director);
    EXPECT_EQ(music.ChannelGroup, BGM);
    EXPECT_TRUE(music.isPlaying);
}

TEST(EpisodeDirector, TheCutSceneNeedsExactlyTheRequiredTotemsAndTheClosingTextAll)
{
    struct Case
    {
        int lit;
        bool cutscene;
        bool closing;
    };
    // With 2 required and 3 present: one lit totem is too few for either ending, two match the
    // requirement exactly, and three overshoot it but complete the set, so the closing text starts
    // instead of the cut-scene.
    const Case cases[] = {{1, false, false}, {2, true, false}, {3, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lit);
        Episode level;
        level.scene.Frames(1);
        level.Light(c.lit);
        // Both triggers are set off in every case, which leaves the number of lit totems as the
        // sole difference between the outcomes.
        level.scene.Get<cTriggerSwitch>(level.cutsceneTrigger)->currentState = ON;
        level.scene.Touch(level.endTrigger, level.rig.player, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
        level.scene.Frames(1);
        EXPECT_EQ(level.D().collectedTotemCount, c.lit);
        EXPECT_EQ(level.scene.Get<cTriggerSwitch>(level.endTrigger)->currentState, ON);
        EXPECT_EQ(level.D().isEndingCutscenePlaying, c.cutscene);
        EXPECT_EQ(level.Script().toBeContinuedActive, c.closing);
    }
}

TEST(EpisodeDirector, TheClosingTextFadesInAfterItsDelay)
{
    Episode level;
    level.scene.Frames(1);
    level.Light(3);
    level.scene.Touch(level.endTrigger, level.rig.player, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
    level.scene.Frames(1);
    ASSERT_TRUE(level.Script().toBeContinuedActive);
    const cAudioSource& own = *level.scene.Get<cAudioSource>(level.director);
    EXPECT_TRUE(own.isPlaying);
    // The player leaves the trigger before the delay is over; the closing text has to carry on by
    // its own elapsed time.
    level.scene.Untouch(level.endTrigger, level.rig.player);
    level.scene.Frames(100); // 1.67 s of the 2 s delay
    EXPECT_EQ(level.scene.Get<cSprite>(level.fade)->SpriteColor.w, 0.0f);
    level.scene.Frames(140); // 4 s in: halfway through the fade
    // Progress is the time past the 2 s delay divided by the 4 s fade. After 1 + 100 + 140 = 241
    // frames, about 4.02 s, that gives roughly 0.504. The colours are then compared with the
    // script's own clock, not the frame count, which allows the much tighter tolerance.
    const float t = (level.Script().toBeContinuedElapsed - 2.0f) / 4.0f;
    EXPECT_NEAR(t, 0.5f, 0.02f);
    EXPECT_NEAR(level.scene.Get<cSprite>(level.fade)->SpriteColor.w, t, 1e-4f);
    const cLabel& label = *level.scene.Get<cLabel>(level.fade);
    EXPECT_EQ(label.Text, "To be continued...");
    EXPECT_NEAR(label.FontColor.x, t, 1e-4f);
    // This brings the total to about 8 s, well past the end of the fade at 6 s. The formula alone
    // would give 1.5, so an exact 1 shows that the value is capped.
    level.scene.Frames(240);
    EXPECT_EQ(level.scene.Get<cSprite>(level.fade)->SpriteColor.w, 1.0f);
    EXPECT_EQ(label.FontColor.w, 1.0f);
}

TEST(EpisodeDirector, TheEndingCutSceneRunsItsFourStagesInOrder)
{
    Episode level;
    level.scene.Frames(1);
    // The probe has to exist before the cut-scene begins, so that an end event sent too early
    // would be counted as well.
    EventProbe<Events_Gameplay::OnEndDialogue> ends(level.scene.world());
    cEpisodeLevelDirector& d = level.D();
    level.Light(2);
    level.scene.Get<cTriggerSwitch>(level.cutsceneTrigger)->currentState = ON;
    level.scene.Frames(1);
    const cCamera& camera = *level.scene.Get<cCamera>(level.camera);
    cAnimation& statue = *level.scene.Get<cAnimation>(level.statue);
    const cPlayerAttribute& player = *level.scene.Get<cPlayerAttribute>(level.rig.player);
    // The crack starts: camera locked, player stunned and standing.
    EXPECT_TRUE(camera.lockFollow);
    EXPECT_TRUE(statue.playAnimationFlag);
    EXPECT_EQ(player.stunTimeCounter > 9.0f, true);
    EXPECT_EQ(d.endingCutsceneState, STATUE_CRACK);
    // The crack's clip ends; 2 s later the player stands by the grandmoth.
    statue.finishedAnimationFlag = true;
    statue.playAnimationFlag = false;
    level.scene.Frames(60);
    EXPECT_EQ(d.endingCutsceneState, STATUE_CRACK);
    level.scene.Frames(62);
    ASSERT_EQ(d.endingCutsceneState, ZUZ_AND_GRANDMOTH_CONVO);
    EXPECT_FALSE(camera.lockFollow);
    EXPECT_NEAR(level.scene.Get<cTransform>(level.rig.player)->GetGlobalPosition().x, 53.0f, 0.5f);
    EXPECT_TRUE(level.scene.Get<cAnimation>(level.moth)->Loop);

    // Lines without "Aw" keep advancing, one step each min(L / 6 + 1, 3) s.
    cDialogue& grandmoth = *level.scene.Get<cDialogue>(level.grandmoth);
    grandmoth.lineText = "Hello";
    cTriggerSwitch& grandmothSwitch = *level.scene.Get<cTriggerSwitch>(level.grandmoth);
    int frames = 0;
    // The limit of 400 frames, more than twice the expected 180, keeps a stage that never advances
    // from hanging the test; the time check below then fails instead.
    while (grandmothSwitch.currentState == OFF && frames < 400)
    {
        level.scene.Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 3.0, 0.05) << "the first line waits the longest line time";
    EXPECT_EQ(d.endingCutsceneState, ZUZ_AND_GRANDMOTH_CONVO);
    // Advancing reloads the timer from the line now on show: "Hello" has 5 letters, so 5 / 6 + 1
    // is about 1.83 s.
    EXPECT_NEAR(d.cutsceneTimer, 5.0f / 6.0f + 1.0f, 1e-4f);
    grandmothSwitch.currentState = OFF; // as the dialogue trigger does once it has shown the line
    grandmoth.lineText = "Aw, little one";
    frames = 0;
    while (d.endingCutsceneState == ZUZ_AND_GRANDMOTH_CONVO && frames < 400)
    {
        level.scene.Frames(1);
        ++frames;
    }
    // The wait still comes from "Hello". The new line has 14 characters and would have given the 3
    // s maximum, so 1.83 s shows that the timer was set when the previous step was taken, while
    // "Aw" is looked for when it runs out.
    EXPECT_NEAR(frames / 60.0, 5.0 / 6.0 + 1.0, 0.05);
    ASSERT_EQ(d.endingCutsceneState, GRANDMOTH_EARTHBEND);
    EXPECT_TRUE(camera.lockFollow);
    EXPECT_FLOAT_EQ(player.stunTimeCounter > 90.0f, true);

    // The pan: the rock rises halfway through, the stage ends after the zoom time.
    level.scene.Frames(35);
    EXPECT_EQ(level.scene.Get<cRockActivation>(level.rock)->activationState, 2);
    EXPECT_EQ(d.endingCutsceneState, GRANDMOTH_EARTHBEND);
    level.scene.Frames(30);
    ASSERT_EQ(d.endingCutsceneState, GRANDMOTH_AFTER_EARTHBEND);
    EXPECT_TRUE(d.isCameraPanDone);
    EXPECT_FALSE(camera.lockFollow);
    EXPECT_NEAR(level.scene.Get<cTransform>(level.camera)->GetGlobalPosition().y, 10.0f, 1e-3f);

    // The closing words: the conversation ends once, when the partner is at its last line.
    level.scene.Get<cDialogue>(level.partner)->atLastLine = true;
    // 200 frames are about 3.3 s, longer than the 3 s a line can last at most, so the final step
    // falls inside this span.
    level.scene.Frames(200);
    EXPECT_EQ(ends.records.size(), 1u);
    // The count check above lets the test go on after a failure, so this one stops it before
    // records[0] is read from an empty list.
    ASSERT_FALSE(ends.records.empty());
    EXPECT_FALSE(ends.records[0].isTaken);
    EXPECT_EQ(ends.records[0].playerEntityID, level.rig.player);
    EXPECT_EQ(ends.records[0].speakerEntityID, level.grandmoth);
    EXPECT_TRUE(d.isEndingConvoDone);
    EXPECT_EQ(player.stunTimeCounter, 0.0f);
    EXPECT_EQ(level.scene.Get<cTriggerSwitch>(level.grandmoth)->currentState, OFF);
}

TEST(EpisodeDirector, DeveloperKeys)
{
    Episode level;
    level.scene.Frames(1);
    // Ctrl+M visits the totems in id order, wrapping; a second press within 1 s is ignored.
    std::vector<float> visited;
    // Four presses on three totems, so the last one has to wrap round to the first.
    for (int i = 0; i < 4; ++i)
    {
        level.scene.DeveloperKey('M');
        visited.push_back(level.scene.Get<cTransform>(level.rig.player)->GetGlobalPosition().x);
        level.scene.DeveloperKey('M'); // too soon
        EXPECT_EQ(level.scene.Get<cTransform>(level.rig.player)->GetGlobalPosition().x, visited.back());
        // One second of frames lets the key's waiting time run out before the next round.
        level.scene.Frames(60);
    }
    EXPECT_EQ(visited, (std::vector<float>{10.0f, 20.0f, 30.0f, 10.0f}));

    // Ctrl+N lights every totem.
    level.scene.DeveloperKey('N');
    for (const Entity t : level.totems)
    {
        EXPECT_TRUE(level.scene.Get<cTotemAttribute>(t)->isActivated);
        EXPECT_EQ(level.scene.Get<cTriggerSwitch>(t)->currentState, ON);
    }
    // Ctrl+V starts the closing text without the player touching the end trigger.
    level.scene.DeveloperKey('V');
    EXPECT_TRUE(level.Script().toBeContinuedActive);

    // The reset puts the lamps and the end triggers back.
    level.D().resetLevel = true;
    level.scene.Frames(1);
    EXPECT_FALSE(level.D().resetLevel);
    for (const Entity t : level.totems)
        EXPECT_EQ(level.scene.Get<cTriggerSwitch>(t)->currentState, OFF);
}

TEST(EpisodeDirector, CtrlBLevelsUpEveryThirdPressUntilLevelEleven)
{
    Episode level;
    level.scene.Frames(1);
    cStamina& stamina = *level.scene.Get<cStamina>(level.rig.player);
    const std::uint32_t before = stamina.staminaLevel;
    level.scene.DeveloperKey('B');
    level.scene.DeveloperKey('B');
    EXPECT_EQ(stamina.staminaLevel, before);
    level.scene.DeveloperKey('B');
    EXPECT_EQ(stamina.staminaLevel, before + 1);
    EXPECT_EQ(stamina.currentExp, 0.0f);
    // The maximum is worked out anew from the level, not added to: level times the increase per
    // level.
    EXPECT_EQ(stamina.maxStamina, (before + 1) * stamina._staminaLevelUpIncreaseAmount);

    stamina.staminaLevel = 11;
    // Still the maximum worked out for the earlier level, since only the level number was changed
    // by hand. The presses must leave it as it is, and the experience stays at or above the
    // threshold because no level-up uses it up.
    const float max = stamina.maxStamina;
    for (int i = 0; i < 3; ++i)
        level.scene.DeveloperKey('B');
    EXPECT_EQ(stamina.staminaLevel, 11u);
    EXPECT_EQ(stamina.maxStamina, max);
    EXPECT_GE(stamina.currentExp, stamina._expToNextLevel);
}

TEST(EpisodeDirector, CtrlLSilencesEverySoundAndAsksForTheEndingLevel)
{
    Episode level;
    level.scene.Frames(1);
    // The request for the next level is visible to the test through what is printed, so output is
    // captured around the key press alone.
    testing::internal::CaptureStdout();
    level.scene.DeveloperKey('L');
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(level.scene.Get<cAudioSource>(level.director)->isPlaying);
    EXPECT_FALSE(level.scene.Get<cAudioSource>(level.rig.player)->isPlaying);
    EXPECT_NE(out.find("EndingLevel.scene"), std::string::npos) << out;
}

TEST(EpisodeDirector, MissingPiecesAssertOnceOrLeaveTheStageWaiting)
{
    for (const char* missing : {"EndTrigger", "Totem", "FadeToBlack"})
    {
        SCOPED_TRACE(missing);
        // Declared before the level so that it is already counting while the level is built. Three
        // frames then show that the assertion fires once and not again on each frame.
        TestSupport::AssertionWatch watch;
        Episode level(missing);
        level.scene.Frames(3);
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_NE(Debug::LastAssertion().condition.find("Click ignore, add it and restart level"), std::string::npos);
        EXPECT_EQ(level.D().collectedTotemCount, 0);
    }
    {
        SCOPED_TRACE("a totem without its attribute counts as unlit");
        Episode level;
        // Removed before the first frame, so the director meets the incomplete totem when it
        // starts. It still lists three ids, but Light(3) can light just the other two, hence the
        // count of 2.
        level.scene.world().RemoveComponent(level.totems[0], level.scene.world().GetComponentManager().GetComponentId<cTotemAttribute>());
        level.scene.Frames(1);
        level.Light(3);
        level.scene.Frames(1);
        EXPECT_EQ(level.D().collectedTotemCount, 2);
        EXPECT_EQ(level.D().totemEntityIDs.size(), 3u);
    }
    {
        SCOPED_TRACE("no camera: the crack waits");
        TestSupport::AssertionWatch watch;
        Episode level("Camera");
        level.scene.Frames(1);
        level.Light(2);
        level.scene.Get<cTriggerSwitch>(level.cutsceneTrigger)->currentState = ON;
        level.scene.Frames(30);
        EXPECT_TRUE(level.D().isEndingCutscenePlaying);
        EXPECT_EQ(level.D().endingCutsceneState, STATUE_CRACK);
        // Unlike the three pieces above, a missing camera raises no assertion: the cut-scene
        // counts as playing and stays in its first stage.
        EXPECT_EQ(watch.Fired(), 0u);
    }
}
