// The tween players over frames of 1/60 s: the sprite player's request rules, the bounce,
// the arrows' loop, the masks, the transition, the cloud and the totem texts.

#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Graphics/cMask.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Scripting/MenuScripts.h"
#include "Scripting/VisualScripts.h"
#include "Support/UiTweenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector3D;
    using MathLib::Vector4D;
    using TestSupport::UiTweenFixture;

    // First set (0, 0) to (1, 2) with scale 1 to 2 and a fade in; second set (0, 0) to (0, -1).
    cUiLogic ShowAndHighlight(float delay = 0.0f, float duration = 1.0f)
    {
        cUiLogic l;
        // The delay reaches only DelayTime, while the duration sets the length of both tweens.
        l.DelayTime = delay;
        l.AnimateTime = duration;
        l.OriginalPosition = Vector3D(0, 0, 1);
        l.NewPosition = Vector3D(1, 2, 1);
        l.OriginalScale = Vector3D(1, 1, 0);
        l.NewScale = Vector3D(2, 2, 0);
        l.AnimateTime2 = duration;
        l.OriginalPosition2 = Vector3D(0, 0, 1);
        l.NewPosition2 = Vector3D(0, -1, 1);
        l.OriginalScale2 = Vector3D(1, 1, 0);
        l.NewScale2 = Vector3D(1, 1, 0);
        return l;
    }
}

TEST(UiTweenSprite, RequestRulesOverFrames)
{
    struct Case
    {
        const char* what;
        std::function<void(cUiLogic&, int frame)> requests; // called before each frame's update
        int frames;
        float x; // rect position x after the frames
        // The largest x seen after any frame. It separates cases the final x cannot: the last two
        // both end at 0, but one got to 1 first and the other only to 0.75.
        float peakX;
        float alpha;
        bool activate, reset, reset2;
        int state;
    };
    const std::vector<Case> cases = {
        // Both first-set flags in one frame: the forward tween is claimed, "Reset Flag" dropped.
        {"activate and reset together",
         [](cUiLogic& l, int f) {
             // 70 frames cover the 60 of the forward tween but not a backward one after it, so
             // state 0 and x at 1 show that the reset was not merely postponed.
             if (f == 0)
                 l.ActivateFlag = l.ResetFlag = true;
         },
         70, 1.0f, 1.0f, 1.0f, false, false, false, 0},
        // Reset at half time waits: the element reaches its new values, then returns.
        {"reset waits for the forward tween",
         [](cUiLogic& l, int f) {
             if (f == 0)
                 l.ActivateFlag = true;
             // The forward tween ends near frame 61 and the backward one takes about 60 more, so
             // 140 frames cover both.
             if (f == 30)
                 l.ResetFlag = true;
         },
         140, 0.0f, 1.0f, 0.0f, false, false, false, 0},
        // Reset2 during the forward tween stops it where it is; the backward second tween plays
        // through from the counters it left and frees the state.
        {"reset2 interrupts the forward tween",
         [](cUiLogic& l, int f) {
             if (f == 0)
                 l.ActivateFlag = true;
             // After 30 frames t is 0.5, where an ease-out of 1 - (1 - t) * (1 - t) gives 0.75,
             // the expected peak. The backward tween has half its time left and fits into 70
             // frames; starting from zero it would end near frame 91.
             if (f == 30)
                 l.ResetFlag2 = true;
         },
         70, 0.0f, 0.75f, 0.0f, false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UiTweenFixture ui;
        const Entity e = ui.MakeElement("Element", ShowAndHighlight());
        // A new script for each case starts with an unclaimed state. It is driven by hand, so
        // entityID has to be set before the first Update, and Frame() goes before Update() in each
        // step.
        SpriteScript script;
    script.entityID = e;
        cUiLogic& l = *ui.Get<cUiLogic>(e);
        float peakX = 0.0f;
        for (int f = 0; f < c.frames; ++f)
        {
            c.requests(l, f);
            ui.Frame();
            script.Update();
            peakX = std::max(peakX, ui.Get<cRectTransform>(e)->Position.x);
        }
        EXPECT_NEAR(ui.Get<cRectTransform>(e)->Position.x, c.x, 1e-3f);
        EXPECT_EQ(l.ActivateFlag, c.activate);
        EXPECT_EQ(l.ResetFlag, c.reset);
        EXPECT_EQ(l.ResetFlag2, c.reset2);
        EXPECT_EQ(script.tween.tweenState, c.state);
        EXPECT_NEAR(peakX, c.peakX, 2e-3f) << "the farthest the element got";
        EXPECT_FLOAT_EQ(ui.Get<cSprite>(e)->SpriteColor.w, c.alpha);
        EXPECT_TRUE(ui.Get<cRectTransform>(e)->isDirty);
    }
}

TEST(UiTweenSprite, DelayThenMoveThenEndInTheFirstFrameOverTheDuration)
{
    UiTweenFixture ui;
    const Entity e = ui.MakeElement("Element", ShowAndHighlight(0.5f, 1.0f));
    SpriteScript script;
    script.entityID = e;
    cUiLogic& l = *ui.Get<cUiLogic>(e);
    l.ActivateFlag = true;
    // -1 means not seen yet. A tween that never ends leaves endFrame at -1, which fails the
    // distance check below instead of passing unnoticed.
    int firstMove = -1;
    int endFrame = -1;
    float lastX = 0.0f;
    for (int f = 1; f <= 120 && endFrame < 0; ++f)
    {
        ui.Frame();
        script.Update();
        lastX = ui.Get<cRectTransform>(e)->Position.x;
        if (firstMove < 0 && lastX > 0.0f)
            firstMove = f;
        if (!l.ActivateFlag)
            endFrame = f;
    }
    // 30 frames of wait (the counter must exceed 0.5 s), then 60 to exceed 1 s of moving.
    EXPECT_GE(firstMove, 30);
    EXPECT_LE(firstMove, 32);
    EXPECT_GE(endFrame - firstMove, 59);
    EXPECT_LE(endFrame - firstMove, 61);
    // The last frame applies the curve just past its end: marginally short of the end value.
    EXPECT_LT(lastX, 1.0f);
    // With the curve 1 - (1 - t) * (1 - t), t = 61/60 gives 1 - 1/3600, about 0.9997, which lies
    // between the two bounds.
    EXPECT_GT(lastX, 0.999f);
    EXPECT_FLOAT_EQ(ui.Get<cSprite>(e)->SpriteColor.w, 1.0f);
    // Both counters must return to exactly zero, or the next request would begin part of the way
    // through its delay or its move.
    EXPECT_EQ(l.delayTimeCounter, 0.0f);
    EXPECT_EQ(l.animateTimeCounter, 0.0f);
}

// A requester that clears the running tween's flag (the pause book does so for its black overlay
// when it closes mid-show) must not leave the state claimed: the hide request is served now and
// the next show request works again.
TEST(UiTweenSprite, ClearedClaimedFlagFreesTheStateAndKeepsTheCounters)
{
    UiTweenFixture ui;
    cUiLogic overlay = ShowAndHighlight(0.0f, 0.5f);
    // Both colours are black and differ only in alpha, so w alone tells whether the overlay is
    // shown.
    overlay.OriginalColor = Vector4D(0, 0, 0, 0);
    overlay.NewColor = Vector4D(0, 0, 0, 1);
    const Entity e = ui.MakeElement("BookBlackOverlayBG", overlay);
    SpriteScript script;
    script.entityID = e;
    cUiLogic& l = *ui.Get<cUiLogic>(e);
    const auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f)
        {
            ui.Frame();
            script.Update();
        }
    };
    l.ActivateFlag = true; // opening: show
    // 10 of the 30 frames, so the show is about a third done when the close comes.
    run(10);
    const float counterAtClose = l.animateTimeCounter;
    EXPECT_GT(counterAtClose, 0.0f);
    // Takes away the flag that the running tween has claimed and asks for the opposite tween
    // before the next update. The player has to notice the missing flag by itself, because nothing
    // else here touches its state.
    l.ActivateFlag = false; // closing mid-show
    l.ResetFlag = true;
    ui.Frame();
    script.Update();
    EXPECT_EQ(script.tween.tweenState, 2) << "the hide is claimed at once";
    // The counter also grows while playing backward, so the hide has about 20 frames left instead
    // of 30, and the 40 frames below are enough.
    EXPECT_GT(l.animateTimeCounter, counterAtClose) << "the backward tween continues from the counters";
    run(40);
    EXPECT_FALSE(l.ResetFlag);
    EXPECT_EQ(script.tween.tweenState, 0);
    EXPECT_FLOAT_EQ(ui.Get<cSprite>(e)->SpriteColor.w, 0.0f) << "hidden after the close";

    l.ActivateFlag = true; // the next opening
    run(40);
    EXPECT_FALSE(l.ActivateFlag);
    EXPECT_FLOAT_EQ(ui.Get<cSprite>(e)->SpriteColor.w, 1.0f) << "shown after the next opening";
    EXPECT_FALSE(l.ResetFlag);
}

TEST(UiTweenSprite, MissingComponentsDoNothing)
{
    UiTweenFixture ui;
    World& world = ui.ecs.WorldAt(0);
    const Entity e = world.CreateEntity("Bare", false);
    // The entity gets a request but no rect and no sprite. The request must not be claimed and no
    // time may be counted, or the state would stay busy with nothing to move.
    world.AddComponent<cUiLogic>(e, std::make_unique<cUiLogic>(ShowAndHighlight()));
    SpriteScript script;
    script.entityID = e;
    ui.Get<cUiLogic>(e)->ActivateFlag = true;
    ui.Frame();
    script.Update();
    EXPECT_EQ(script.tween.tweenState, 0);
    EXPECT_EQ(ui.Get<cUiLogic>(e)->animateTimeCounter, 0.0f);
}

// Every player ends a zero-length tween in its first moving frame on its end values.
TEST(UiTweenSprite, ZeroDurationsEndOnTheEndValuesInEveryPlayer)
{
    struct Player
    {
        const char* name;
        std::function<void(Entity)> update;
    };
    UiTweenFixture ui;
    SpriteScript sprite;
    BounceScript bounce;
    CloudScript cloud;
    OptionArrowScript arrow;
    ParentScript parent;
    TransitionScript transition;
    // The lambdas refer to the scripts above and set the entity on each call, because each player
    // works on an element of its own within one shared fixture.
    const std::vector<Player> players = {
        {"SpriteScript", [&](Entity e) { sprite.entityID = e, sprite.Update(); }},
        {"BounceScript", [&](Entity e) { bounce.entityID = e, bounce.Update(); }},
        {"CloudScript", [&](Entity e) { cloud.entityID = e, cloud.Update(); }},
        {"OptionArrowScript", [&](Entity e) { arrow.entityID = e, arrow.Update(); }},
        {"ParentScript", [&](Entity e) { parent.entityID = e, parent.Update(); }},
        {"TransitionScript", [&](Entity e) { transition.entityID = e, transition.Update(); }},
    };
    for (const Player& player : players)
    {
        SCOPED_TRACE(player.name);
        // With a duration of 0 a plain counter / duration may become 0/0, which is NaN and would
        // spread into the position; hence the separate NaN check below.
        const Entity e = ui.MakeElement(player.name, ShowAndHighlight(0.0f, 0.0f));
        ui.Get<cUiLogic>(e)->ActivateFlag = true;
        ui.Frame();
        player.update(e);
        const Vector3D p = ui.Get<cRectTransform>(e)->Position;
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
        EXPECT_FLOAT_EQ(p.x, 1.0f);
        EXPECT_FLOAT_EQ(p.y, 2.0f);
        EXPECT_FALSE(ui.Get<cUiLogic>(e)->ActivateFlag);
    }
}

TEST(MenuVisualScripts, BounceRunsItsFiveStages)
{
    UiTweenFixture ui;
    cUiLogic logic;
    logic.AnimateTime = 1.0f;
    logic.OriginalScale = Vector3D(0, 0, 0);
    logic.NewScale = Vector3D(1, 1, 1);
    const Entity e = ui.MakeElement("Title", logic);
    BounceScript script;
    script.entityID = e;
    ui.Get<cUiLogic>(e)->ActivateFlag = true;
    std::vector<float> scale;
    // The script's printed lines carry the stage digit as their second character, and this output
    // is how the test sees the stage order. The capture ends before the first EXPECT, so that
    // failure messages are not swallowed.
    testing::internal::CaptureStdout();
    for (int f = 0; f < 70; ++f)
    {
        ui.Frame();
        script.Update();
        scale.push_back(ui.Get<cRectTransform>(e)->Scale.x);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    // Each stage change draws the new stage at its start: the turning points are exactly
    // 1.5, 0.75, 1.125 and 0.9375 times "New Scale", then the last stage heads for 1.
    std::vector<float> moves; // the values without repeats
    for (float v : scale)
        if (moves.empty() || moves.back() != v)
            moves.push_back(v);
    std::vector<float> turns;
    // A turn is a value above both its neighbours or below both. Repeats have to be gone first: in
    // 1.4, 1.5, 1.5, 1.4 neither 1.5 would pass this test and the turn would be missed.
    for (std::size_t i = 1; i + 1 < moves.size(); ++i)
        if ((moves[i] > moves[i - 1]) == (moves[i] > moves[i + 1]))
            turns.push_back(moves[i]);
    // Fatal, because the loop below reads four elements.
    ASSERT_EQ(turns.size(), 4u);
    const float expected[] = {1.5f, 0.75f, 1.125f, 0.9375f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(turns[i], expected[i]);
    EXPECT_NEAR(scale.back(), 1.0f, 0.05f);
    // Index 65 lies a few frames past the 60 of the animation, so equality with the last value
    // means the scale has come to rest.
    EXPECT_EQ(scale.back(), scale[65]) << "nothing moves after the fade has ended";
    EXPECT_FALSE(ui.Get<cUiLogic>(e)->ActivateFlag);
    EXPECT_EQ(script.tween.bounceStage, 0);
    std::istringstream lines(output);
    std::string line;
    std::string seen;
    // Runs of the same digit collapse, so "0011222" would become "012". The expected string
    // therefore proves that the stages come in order, with none left out and none repeated.
    while (std::getline(lines, line))
        if (seen.empty() || seen.back() != line[1])
            seen += line[1];
    EXPECT_EQ(seen, "01234") << output;
}

TEST(MenuVisualScripts, OptionArrowLoopsUntilResetFlag)
{
    UiTweenFixture ui;
    cUiLogic logic;
    logic.AnimateTime = 0.5f;
    // The two sets cover separate ranges, x from 2 to 5 and from 0 to 1, so a final x of 5 can
    // come only from the first set.
    logic.OriginalPosition = Vector3D(5, 0, 1);
    logic.NewPosition = Vector3D(2, 0, 1);
    logic.AnimateTime2 = 0.25f;
    logic.OriginalPosition2 = Vector3D(0, 0, 1);
    logic.NewPosition2 = Vector3D(1, 0, 1);
    logic.OriginalScale = logic.NewScale = logic.OriginalScale2 = logic.NewScale2 = Vector3D(1, 1, 0);
    const Entity e = ui.MakeElement("Arrow", logic);
    OptionArrowScript script;
    script.entityID = e;
    cUiLogic& l = *ui.Get<cUiLogic>(e);
    l.ActivateFlag2 = true;
    int turns = 0;
    float previous = 0.0f;
    float direction = 0.0f;
    // 120 frames are 2 s or eight legs of 0.25 s, with seven turns between them. Asking for six
    // leaves room for legs that take a frame longer.
    for (int f = 0; f < 120; ++f)
    {
        ui.Frame();
        script.Update();
        const float x = ui.Get<cRectTransform>(e)->Position.x;
        EXPECT_EQ(ui.Get<cSprite>(e)->position.x, x) << "the sprite's own position follows";
        if (x != previous)
        {
            const float now = x > previous ? 1.0f : -1.0f;
            // A direction of 0 means nothing has moved yet, so the first move is not counted as a
            // turn. Frames in which x stands still are skipped and cannot break a leg in two.
            turns += direction != 0.0f && now != direction;
            direction = now;
        }
        previous = x;
    }
    EXPECT_GE(turns, 6) << "swings back and forth";
    EXPECT_FALSE(ui.Get<cRectTransform>(e)->isDirty) << "the arrows do not mark the rect";

    // The first set is asked to play backward although its forward tween was never requested. Its
    // 0.5 s take about 30 frames, so 40 are enough.
    l.ResetFlag = true;
    for (int f = 0; f < 40; ++f)
    {
        ui.Frame();
        script.Update();
    }
    EXPECT_FLOAT_EQ(ui.Get<cRectTransform>(e)->Position.x, 5.0f) << "the first set played backward to its start";
    EXPECT_FALSE(l.ResetFlag || l.ActivateFlag || l.ActivateFlag2 || l.ResetFlag2);
    EXPECT_EQ(script.tween.tweenState, 0);
    // 20 frames are longer than one leg of 15, so a loop that had started again would have moved x
    // away from 5.
    for (int f = 0; f < 20; ++f)
    {
        ui.Frame();
        script.Update();
    }
    EXPECT_FLOAT_EQ(ui.Get<cRectTransform>(e)->Position.x, 5.0f) << "the loop stays stopped";
}

TEST(MenuVisualScripts, MasksShowTheVolumes)
{
    UiTweenFixture ui;
    AudioEngine audio;
    AudioEngine::SetInstance(&audio);
    // The expected edges fit minX = max(0, 0.5 - v) and maxX = min(1, 1.5 - v): 0.2 gives 0.3 and
    // 1, 0.8 gives 0 and 0.7, and 0.5 leaves the full range.
    const struct
    {
        float volume;
        float minX, maxX;
    } cases[] = {{0.2f, 0.3f, 1.0f}, {0.8f, 0.0f, 0.7f}, {0.5f, 0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.volume);
        const Entity e = ui.MakeElement("Slider", cUiLogic());
        ui.ecs.WorldAt(0).AddComponent<cMask>(e, std::make_unique<cMask>());
        audio._bgmVolume = c.volume;
        // A music mask that read this volume by mistake would fail at 0.2 and 0.8; at 0.5 the two
        // are equal and cannot be told apart.
        audio._sfxVolume = 1.0f - c.volume; // the other masks follow their own volumes
        OptionMusicMaskScript music;
        music.entityID = e;
        music.Update();
        const cMask& mask = *ui.Get<cMask>(e);
        EXPECT_NEAR(mask.MinUV.x, c.minX, 1e-6f);
        EXPECT_EQ(mask.MinUV.y, 0.0f);
        EXPECT_NEAR(mask.MaxUV.x, c.maxX, 1e-6f);
        EXPECT_EQ(mask.MaxUV.y, 1.0f);
    }
    // The engine is a local variable, so the global pointer has to be cleared before it goes out
    // of scope. The loop uses only non-fatal checks, so this line is reached even when one fails.
    AudioEngine::SetInstance(nullptr);
}

TEST(MenuVisualScripts, TransitionRotatesItsColourAtStartAndMovesTheSprite)
{
    UiTweenFixture ui;
    cUiLogic logic = ShowAndHighlight(0.0f, 0.5f);
    const Entity e = ui.MakeElement("Transition", logic);
    ui.Get<cSprite>(e)->SpriteColor = Vector4D(0.2f, 0.4f, 0.6f, 0.8f);
    ui.Get<cSprite>(e)->Dimension = MathLib::Vector2D(64, 32);
    TransitionScript script;
    script.entityID = e;
    // Start shifts the channels by one: x takes the old alpha 0.8, y the old x 0.2 and z the old y
    // 0.4. The old z 0.6 is dropped and alpha becomes 1.
    script.Start();
    const Vector4D c = ui.Get<cSprite>(e)->SpriteColor;
    EXPECT_FLOAT_EQ(c.x, 0.8f);
    EXPECT_FLOAT_EQ(c.y, 0.2f);
    EXPECT_FLOAT_EQ(c.z, 0.4f);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
    ui.Get<cUiLogic>(e)->ActivateFlag = true;
    for (int f = 0; f < 40; ++f)
    {
        ui.Frame();
        script.Update();
    }
    EXPECT_FLOAT_EQ(ui.Get<cRectTransform>(e)->Position.x, 1.0f);
    EXPECT_FLOAT_EQ(ui.Get<cSprite>(e)->position.y, 2.0f);
    // The rect takes its width from the sprite's Dimension, which was set before Start.
    EXPECT_EQ(ui.Get<cRectTransform>(e)->dimensions.x, 64.0f);
    // ShowAndHighlight carries a fade that SpriteScript applies; here the colour has to stay as
    // Start left it.
    EXPECT_FLOAT_EQ(ui.Get<cSprite>(e)->SpriteColor.x, 0.8f) << "the tween moves only the position";
}

TEST(MenuVisualScripts, CloudScrollsOneWidthEveryThreeHundredSeconds)
{
    UiTweenFixture ui;
    // The logic has no request flag set, so the scrolling must run without one.
    const Entity e = ui.MakeElement("Cloud", cUiLogic());
    CloudScript script;
    script.entityID = e;
    for (int f = 0; f < 60; ++f)
    {
        ui.Frame();
        script.Update();
    }
    const cSprite& s = *ui.Get<cSprite>(e);
    // 60 frames are 1 s, which is 1/300 of a width, about 0.00333. Both edges move by the same
    // amount, so the shown part stays one width wide.
    EXPECT_NEAR(s.MinUV.x, 1.0f / 300.0f, 1e-6f);
    EXPECT_NEAR(s.MaxUV.x, 1.0f + 1.0f / 300.0f, 1e-6f);
    EXPECT_NEAR(s.textureUVs[2].x, s.MaxUV.x, 1e-7f) << "the corners are rebuilt";
}

TEST(MenuVisualScripts, LampTextInAnOverlayWorldCountsWorldZerosTotems)
{
    UiTweenFixture ui;
    Core& core = ui.ecs.core;
    World& level = ui.ecs.WorldAt(0);
    // The director exists in world 0 only; that is what separates the two text scripts below.
    const Entity director = level.CreateEntity("Episode_LevelDirector_Prefab", false);
    auto counts = std::make_unique<cEpisodeLevelDirector>();
    counts->collectedTotemCount = 2;
    counts->winTotemCount = 5;
    level.AddComponent<cEpisodeLevelDirector>(director, std::move(counts));

    const std::uint64_t overlay = core.CreateWorld();
    // Fatal, because the rest of the test relies on the new world being a different one from world
    // 0.
    ASSERT_EQ(overlay, 1u);
    // Makes the overlay the current world until the test ends, as the scripts are given an entity
    // but no world.
    WorldScope scope(overlay);
    World& pause = ui.ecs.WorldAt(overlay);
    const Entity e = pause.CreateEntity("LampCount", false);
    pause.AddComponent<cRectTransform>(e, std::make_unique<cRectTransform>());
    pause.AddComponent<cUiLogic>(e, std::make_unique<cUiLogic>(ShowAndHighlight(0.0f, 0.25f)));
    pause.AddComponent<cLabel>(e, std::make_unique<cLabel>());
    LampText lamp;
    lamp.entityID = e;
    ui.Frame();
    // No flag is raised for the lamp: the count has to appear after a single update, even with no
    // tween requested.
    lamp.Update();
    EXPECT_EQ(pause.GetComponentManager().GetComponent<cLabel>(e)->Text, "2/5");
    // The count came from world 0, so the lamp must not leave that world current; scripts updated
    // after it would look up their entities in the wrong one.
    EXPECT_EQ(core.GetCurrentWorldIndex(), overlay) << "the overlay stays the current world";

    // LightText looks in the current world only, where there is no director: it stays idle.
    pause.GetComponentManager().GetComponent<cLabel>(e)->Text = "idle";
    // A request is raised so that the idle result comes from the absent director and not from
    // having nothing to do.
    pause.GetComponentManager().GetComponent<cUiLogic>(e)->ActivateFlag = true;
    LightText light;
    light.entityID = e;
    for (int f = 0; f < 30; ++f)
    {
        ui.Frame();
        light.Update();
    }
    EXPECT_EQ(pause.GetComponentManager().GetComponent<cLabel>(e)->Text, "idle");
    // The request stays pending instead of being used up. 30 frames are twice the 15 the tween
    // would need, so a running tween would have cleared it and moved x towards 1.
    EXPECT_TRUE(pause.GetComponentManager().GetComponent<cUiLogic>(e)->ActivateFlag);
    EXPECT_EQ(pause.GetComponentManager().GetComponent<cRectTransform>(e)->Position.x, 0.0f);
}
