// The small logic of the game components over fixed frame times: fades, the toggle-back
// timer, inventory and return flight, light puffs, room bounds and the movement-state stack.

#include "GameComponents/AllComponents.h"
#include "Math/MathLib.h"
#include "Support/AssertionWatch.h"
#include "Support/FakeClock.h"
#include "Support/HeadlessCore.h"
#include "WinFramework/FrameTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector3D;

    // Fine enough for all the frame lengths used here to be whole tick counts: 0.1 seconds is
    // 1000000 ticks and 0.25 seconds is 2500000.
    constexpr std::int64_t TICKS_PER_SECOND = 10000000;

    // Frames of exactly the given length through the frame timer.
    class FixedFrames : public ::testing::Test
    {
    protected:
        // The clock is a member and so exists before this body runs, which lets the timer start on
        // the fake clock.
        FixedFrames() { FrameTimer::Init(); }

        // The clock advances between start and end, so that advance is the whole frame. The length
        // then stays in force until the next call, which is why the tests set it once and update
        // many times.
        void Frame(double seconds)
        {
            FrameTimer::StartFrame();
            clock.Advance(static_cast<std::int64_t>(seconds * TICKS_PER_SECOND));
            FrameTimer::EndFrame();
        }

        TestSupport::FakeClock clock{TICKS_PER_SECOND};
    };

    void ExpectNear(const Vector3D& got, const Vector3D& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(got.x, expected.x, tolerance);
        EXPECT_NEAR(got.y, expected.y, tolerance);
        EXPECT_NEAR(got.z, expected.z, tolerance);
    }
}

TEST_F(FixedFrames, ToggleBackTurnsTimedSwitchesOffOnlyWhenAllowed)
{
    Frame(0.1);
    cTriggerSwitch automatic;
    automatic.toggleBackMode = AUTO_TOGGLE_BACK;
    automatic._toggleBackDelayTime = 1.0f;
    automatic.currentState = ON;
    automatic.toggleBackTimeCounter = 0.05f;
    // The counter goes from 0.05 to -0.05 in this update, but the switch stays on. The next update
    // finds it below zero, turns the switch off and refills the counter with the delay.
    automatic.UpdateToggleBack();
    EXPECT_EQ(automatic.currentState, ON);
    EXPECT_NEAR(automatic.toggleBackTimeCounter, -0.05f, 1e-6f);
    automatic.UpdateToggleBack();
    EXPECT_EQ(automatic.currentState, OFF);
    EXPECT_EQ(automatic.toggleBackTimeCounter, 1.0f);

    cTriggerSwitch onExit;
    onExit.toggleBackMode = ON_EXIT;
    onExit._toggleBackDelayTime = 0.5f;
    onExit.currentState = ON;
    onExit.toggleBackTimeCounter = 0.0f;
    onExit.prev_isContactedByTriggerEntity = true;
    // Contact does not stop the counter, which goes from 0 to -0.1 to -0.2; it just holds the
    // switch on. Once the contact ends, the next update turns it off at once.
    onExit.UpdateToggleBack();
    onExit.UpdateToggleBack();
    EXPECT_EQ(onExit.currentState, ON) << "held on while still touched";
    EXPECT_NEAR(onExit.toggleBackTimeCounter, -0.2f, 1e-6f);
    onExit.prev_isContactedByTriggerEntity = false;
    onExit.UpdateToggleBack();
    EXPECT_EQ(onExit.currentState, OFF);
    EXPECT_EQ(onExit.toggleBackTimeCounter, 0.5f);

    for (ToggleBackMode mode : {AUTO_TOGGLE_BACK, ON_EXIT, INTERACTION_TOGGLE_BACK, REMAIN_IN_STATE})
    {
        SCOPED_TRACE(mode);
        cTriggerSwitch off;
        off.toggleBackMode = mode;
        // A counter this far below zero would turn a timed switch off if it were on, so it shows
        // that the off state is checked first.
        off.toggleBackTimeCounter = -3.0f;
        off.UpdateToggleBack();
        EXPECT_EQ(off.currentState, OFF);
        EXPECT_EQ(off.toggleBackTimeCounter, -3.0f) << "an off switch is never touched";
        // Relies on the order of the enum: the two modes from here on do not switch back by time,
        // so the state and the counter stay as they are.
        if (mode >= INTERACTION_TOGGLE_BACK)
        {
            cTriggerSwitch on;
            on.toggleBackMode = mode;
            on.currentState = ON;
            on.UpdateToggleBack();
            EXPECT_EQ(on.currentState, ON);
            EXPECT_EQ(on.toggleBackTimeCounter, 0.0f);
        }
    }
}

namespace
{
    // Holds everything one fade needs, with no world or entities. It can be copied, which one test
    // uses to run a sprite and a label from the same settings.
    struct FadeRig
    {
        cSprite sprite;
        cLabel label;
        cFadeEffect fade;
        cTriggerSwitch trigger;

        // One step; returns the sprite's level (its alpha channel).
        float StepSprite()
        {
            UpdateSpriteFadeEffect(&sprite, &fade, &trigger);
            // The updates compare the current state with the previous one, and nothing else here
            // records it. Without this line, a single change of the trigger would look new in
            // every step.
            trigger.previousState = trigger.currentState;
            return sprite.SpriteColor.w;
        }
        float StepLabel()
        {
            UpdateLabelFadeEffect(&label, &fade, &trigger);
            trigger.previousState = trigger.currentState;
            return label.DrawColor.w;
        }
    };
}

// A fade-in held while the trigger is on, then the display time, then the fade-out; the sprite
// never rises above _maxAlphaPercent and its fade-out starts at level 1.
TEST_F(FixedFrames, SpriteFadeInHoldsWhileOnAndRespectsItsCeiling)
{
    Frame(0.25);
    FadeRig rig;
    // With frames of 0.25 seconds, one second of fading changes the level by 0.25 per step.
    rig.fade._fadeTime = 1.0f;
    rig.fade._displayTime = 0.5f;
    rig.fade._maxAlphaPercent = 50.0f;
    rig.sprite.SpriteColor.w = 0.0f;
    rig.trigger.currentState = ON;

    std::vector<float> levels;
    std::vector<FadeState> phases;
    for (int i = 0; i < 14; ++i)
    {
        // Released in the middle of the display phase, so the steps before show the hold and the
        // ones after show the display time running out.
        if (i == 9)
            rig.trigger.currentState = OFF;
        levels.push_back(rig.StepSprite());
        phases.push_back(rig.fade.currentFadeState);
    }
    // Step 0 arms and leaves the delay; steps 1-6 fade in (levels 0, 0.25, 0.5, then held at
    // 0.5 up to the step whose counter starts below 0); display holds while on (6-8) and for
    // the display time after (9); 10 turns to fading out, which 11 starts from level 1.
    const std::vector<FadeState> expectedPhases = {FADING_IN,  FADING_IN,  FADING_IN,  FADING_IN,  FADING_IN,
                                                   FADING_IN,  DISPLAYING, DISPLAYING, DISPLAYING, DISPLAYING,
                                                   FADING_OUT, FADING_OUT, FADING_OUT, FADING_OUT};
    EXPECT_EQ(phases, expectedPhases);
    for (std::size_t i = 1; i <= 10; ++i)
        EXPECT_LE(levels[i], 0.5f) << i;
    // The level rises through 0 and 0.25 in steps 1 and 2 and meets the ceiling of 50 percent
    // here.
    EXPECT_EQ(levels[3], 0.5f);
    EXPECT_EQ(levels[11], 1.0f) << "the fade-out starts from the full level";
    EXPECT_EQ(levels[12], 0.75f);

    // More steps than the rest of the fade-out needs, so the effect has time to return to NORMAL
    // by itself.
    for (int i = 0; i < 6; ++i)
        rig.StepSprite();
    EXPECT_EQ(rig.fade.currentFadeState, NORMAL);
    EXPECT_FALSE(rig.fade.isPlayingEffect);
    EXPECT_EQ(rig.sprite.SpriteColor.w, 0.0f);
    // The packed colour follows the level in all its channels, not just in alpha: it is 0 at level
    // 0 and all ones at level 1.
    EXPECT_EQ(rig.sprite.color, 0u);
}

TEST_F(FixedFrames, ZeroFadeTimeJumpsAndLabelsIgnoreThePercentages)
{
    Frame(0.25);
    FadeRig instant;
    instant.trigger.currentState = ON;
    // The first step just enters the fade-in. The next one jumps to full level and moves on to the
    // display phase, with no level in between.
    instant.StepSprite();
    EXPECT_EQ(instant.fade.currentFadeState, FADING_IN);
    EXPECT_EQ(instant.StepSprite(), 1.0f);
    EXPECT_EQ(instant.fade.currentFadeState, DISPLAYING);
    EXPECT_EQ(instant.sprite.color, 0xFFFFFFFFu);

    // A fade-out sprite stops at _minAlphaPercent and shows no change on its way back up until
    // the rising level passes it; a label writes every level.
    FadeRig floor;
    floor.fade.fadeEffectType = FADE_OUT;
    floor.fade._fadeTime = 1.0f;
    floor.fade._minAlphaPercent = 30.0f;
    // Green is half strength, so the label tests can tell a level multiplied into the font colour
    // from one that replaces it.
    floor.label.FontColor = MathLib::Vector4D(1, 0.5f, 1, 1);
    floor.trigger.currentState = ON;
    // A copy with the same settings and trigger, driven through the label update. Any difference
    // between the two results comes from the update function.
    FadeRig label = floor;
    std::vector<float> sprite, text;
    for (int i = 0; i < 7; ++i)
    {
        // The trigger is on for the first step alone and goes off before the second.
        if (i == 1)
            floor.trigger.currentState = label.trigger.currentState = OFF;
        sprite.push_back(floor.StepSprite());
        text.push_back(label.StepLabel());
    }
    EXPECT_EQ(floor.fade.currentFadeState, DISPLAYING);
    EXPECT_FALSE(floor.fade.isPlayingEffect) << "a fade-out ends the effect at once";
    // Levels 1, 0.75 and 0.5 are written, those below 0.3 are not; the label writes them all.
    EXPECT_EQ(sprite[3], 0.5f);
    // The level has reached 0.25, below the floor of 30 percent, so the sprite keeps the 0.5 it
    // was last given while the label follows down to 0.
    EXPECT_EQ(sprite[4], 0.5f);
    EXPECT_EQ(sprite[6], 0.5f);
    EXPECT_EQ(text[3], 0.5f);
    EXPECT_EQ(text[4], 0.25f);
    EXPECT_EQ(text[5], 0.0f);
    EXPECT_EQ(label.label.DrawColor.y, 0.0f);

    for (int i = 0; i < 3; ++i)
    {
        floor.StepSprite();
        label.StepLabel();
    }
    EXPECT_EQ(floor.fade.currentFadeState, FADING_IN);
    EXPECT_EQ(floor.sprite.SpriteColor.w, 0.5f) << "no change below the level the fade-out left";
    // The rising level passes 0.5 during these steps, so the sprite changes again, and both
    // targets end at full level.
    for (int i = 0; i < 5; ++i)
    {
        floor.StepSprite();
        label.StepLabel();
    }
    EXPECT_EQ(floor.fade.currentFadeState, NORMAL);
    EXPECT_EQ(floor.sprite.SpriteColor.w, 1.0f);
    EXPECT_EQ(label.label.DrawColor.y, 0.5f) << "the label ends at its font colour";

    // Waiting in NORMAL with the trigger off never touches the target; null pointers do nothing.
    FadeRig idle;
    idle.sprite.SpriteColor.w = 0.3f;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(idle.StepSprite(), 0.3f);
    // Each pointer is null in one of the three calls; getting past them without a crash is the
    // whole check.
    UpdateSpriteFadeEffect(nullptr, &idle.fade, &idle.trigger);
    UpdateLabelFadeEffect(&idle.label, nullptr, &idle.trigger);
    UpdateSpriteFadeEffect(&idle.sprite, &idle.fade, nullptr);
}

namespace
{
    // Adds a world and an inventory to the fixed frames, since return flights are timed and work
    // on real entities.
    class Inventory : public FixedFrames
    {
    protected:
        // An item entity with what a return flight needs.
        Entity Item(CollectibleTypes type, bool oneTime)
        {
            World& world = ecs.WorldAt(0);
            const Entity entity = world.CreateEntity("Item", false);
            // Filled in before it is handed over, because the world owns the component after the
            // move and this pointer is then empty.
            auto item = std::make_unique<cCollectibleItem>();
            item->itemType = type;
            item->oneTime = oneTime;
            world.AddComponent(entity, std::move(item));
            world.AddComponent(entity, COMPONENT_TRANSFORM);
            world.AddComponent(entity, COMPONENT_SPRITE);
            world.AddComponent(entity, COMPONENT_TRIGGERSWITCH);
            world.AddComponent(entity, COMPONENT_FADEEFFECT);
            return entity;
        }
        template <typename T>
        T* Get(Entity entity)
        {
            return ecs.core.GetComponent<T>(entity);
        }
        bool Visible(Entity entity) { return Get<cSprite>(entity)->visible; }

        TestSupport::HeadlessCore ecs;
        cPlayerInventory inventory;
    };
}

TEST_F(Inventory, CountsRemovesAndDropsItemsThatAreGone)
{
    const Entity orbA = Item(AirOrbs, true), orbB = Item(AirOrbs, false), flower = Item(Flower, false);
    EXPECT_EQ(inventory.CountItemsOfType(AirOrbs), 0u);
    // Entity 0 stands for no entity: nothing is added, and 0 comes back as the sign of failure.
    EXPECT_EQ(inventory.AddItem(Get<cCollectibleItem>(orbA), 0), 0u);
    EXPECT_EQ(inventory.AddItem(Get<cCollectibleItem>(orbA), orbA), orbA);
    // A second add of the same item still raises InventoryCount to 2, while the set keeps one
    // entry. The count therefore tracks adds, not the number of items held.
    EXPECT_EQ(inventory.AddItem(Get<cCollectibleItem>(orbA), orbA), orbA);
    EXPECT_EQ(inventory.collectedItems.size(), 1u);
    EXPECT_EQ(inventory.InventoryCount, 2);
    inventory.AddItem(Get<cCollectibleItem>(orbB), orbB);
    inventory.AddItem(Get<cCollectibleItem>(flower), flower);
    EXPECT_EQ(inventory.CountItemsOfType(AirOrbs), 2u);
    // Items marked as one-time are held but not listed as restorable, so orbA is missing here.
    EXPECT_EQ(inventory.restorableItems, (std::set<Entity>{orbB, flower}));

    // A kind not held: nothing, even with removeAll.
    cCollectibleItem notHeld;
    notHeld.itemType = static_cast<CollectibleTypes>(5);
    inventory.RemoveItem(&notHeld, orbA, true);
    EXPECT_EQ(inventory.collectedItems.size(), 3u);

    {
        // Kept in a block of its own so that the watch covers this one call.
        TestSupport::AssertionWatch watch;
        inventory.RemoveItem(Get<cCollectibleItem>(orbA), 0, false);
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_NE(watch.LastCondition().find("No Entity for the zuz item!"), std::string::npos);
    }
    inventory.RemoveItem(Get<cCollectibleItem>(flower), flower, false);
    // The count went from 2 to 4 with the orb and the flower, and removing a single item takes one
    // off.
    EXPECT_EQ(inventory.InventoryCount, 3);
    EXPECT_FALSE(Visible(flower));

    inventory.AddItem(Get<cCollectibleItem>(flower), flower);
    inventory.RemoveItemsOfType(Get<cCollectibleItem>(orbA));
    EXPECT_EQ(inventory.collectedItems, (std::set<Entity>{flower}));
    EXPECT_FALSE(Visible(orbA) || Visible(orbB));
    EXPECT_EQ(inventory.InventoryCount, 4) << "removing a kind leaves the count";

    // An item whose entity is destroyed is dropped, not followed.
    const Entity gone = Item(Flower, true);
    inventory.AddItem(Get<cCollectibleItem>(gone), gone);
    ecs.WorldAt(0).DestroyEntity(gone, false);
    // The destroyed flower does not count, and it is gone from the set afterwards.
    EXPECT_EQ(inventory.CountItemsOfType(Flower), 1u);
    EXPECT_EQ(inventory.collectedItems, (std::set<Entity>{flower}));
    // The entity stays alive but is no longer an item. A restore has to drop such an entry as
    // well, not read a component that is missing.
    ecs.WorldAt(0).RemoveComponent(flower, COMPONENT_COLLECTIBLEITEM);
    cCollectibleItem anyFlower;
    cPlayerInventory::RestoreItems(&inventory, &anyFlower, 0);
    EXPECT_TRUE(inventory.collectedItems.empty());
}

// A flight from (0, 0, 0) to (4, 2, 0) takes two seconds; landing restores a restorable kind.
TEST_F(Inventory, ReturnFlightLandsAndRestores)
{
    Frame(0.5);
    const Entity orb = Item(AirOrbs, false);
    cCollectibleItem* item = Get<cCollectibleItem>(orb);
    item->ItemInvPosition = Vector3D(4, 2, 0);
    inventory.AddItem(item, orb);
    item->collectState = 1;
    // One update moves collectState from 1 to 3. The flight itself runs in state 2, which the test
    // sets by hand below.
    UpdateCollectibleItem(Vector3D(0, 0, 0), orb, item, &inventory);
    EXPECT_EQ(item->collectState, 3);

    // The sprite, the fade and the switch are all put out of order first, so the landing has
    // something to reset.
    Get<cSprite>(orb)->visible = false;
    Get<cFadeEffect>(orb)->isPlayingEffect = true;
    Get<cTriggerSwitch>(orb)->currentState = ON;
    item->collectState = 2;
    std::vector<Vector3D> path;
    // The limit of five keeps a flight that never lands from looping forever. One that lands too
    // early leaves the path short and fails the size check.
    for (int i = 0; i < 5 && item->collectState == 2; ++i)
    {
        UpdateCollectibleItem(Vector3D(0, 0, 0), orb, item, &inventory);
        path.push_back(Get<cTransform>(orb)->GetGlobalPosition());
    }
    ASSERT_EQ(path.size(), 5u);
    // The updates see times 0, 0.5, 1, 1.5 and 2, so the third is halfway and the fifth is at the
    // target.
    ExpectNear(path[2], Vector3D(2, 1, 0));
    ExpectNear(path[4], Vector3D(4, 2, 0));
    EXPECT_EQ(item->collectState, 0);
    EXPECT_EQ(item->returnTimer, 0.0f);
    EXPECT_EQ(Get<cTriggerSwitch>(orb)->currentState, OFF);
    EXPECT_TRUE(Visible(orb));
    EXPECT_FALSE(Get<cFadeEffect>(orb)->isPlayingEffect);
    EXPECT_EQ(Get<cSprite>(orb)->SpriteColor.w, 1.0f);
    EXPECT_TRUE(inventory.collectedItems.empty());

    // One-time items fly back and reset, yet stay listed; a target differing only in z lands
    // as soon as x and y match.
    const Entity once = Item(Flower, true);
    cCollectibleItem* onceItem = Get<cCollectibleItem>(once);
    onceItem->ItemInvPosition = Vector3D(0, 0, 5);
    inventory.AddItem(onceItem, once);
    onceItem->collectState = 2;
    // One update is enough, because start and target agree in x and y and the distance of 5 in z
    // is not considered.
    UpdateCollectibleItem(Vector3D(0, 0, 0), once, onceItem, &inventory);
    EXPECT_EQ(onceItem->collectState, 0);
    EXPECT_EQ(inventory.collectedItems, (std::set<Entity>{once}));

    // Without the four components a flight does not start.
    const Entity bare = ecs.WorldAt(0).CreateEntity("Bare", false);
    cCollectibleItem loose;
    loose.collectState = 2;
    TestSupport::AssertionWatch watch;
    UpdateCollectibleItem(Vector3D(), bare, &loose, &inventory);
    // The missing components raise one assertion, and the item stays in state 2 without being
    // moved or reset.
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(loose.collectState, 2);
    UpdateCollectibleItem(Vector3D(), bare, nullptr, &inventory);
}

namespace
{
    // Seeds the random numbers before each test, so the targets a puff picks are the same on every
    // run.
    class LightPuffs : public FixedFrames
    {
    protected:
        LightPuffs()
        {
            MathLib::SeedRandom(1234);
            puff = ecs.WorldAt(0).CreateEntity("Puff", false);
            ecs.WorldAt(0).AddComponent(puff, COMPONENT_TRANSFORM);
        }
        // Looks the component up on each call, so no test holds a reference across changes to the
        // world.
        cTransform& Transform() { return *ecs.core.GetComponent<cTransform>(puff); }

        TestSupport::HeadlessCore ecs;
        Entity puff = 0;
        cLightPuffs puffs;
    };
}

TEST_F(LightPuffs, TransitEasesOutAndEndsAfterHalfACycle)
{
    Frame(0.5);
    Transform().SetGlobalPosition(Vector3D(0, 0, 0), true);
    puffs.maxDistanceFromPlayer = 3.0f;
    puffs.puffState = TRANSITING_AWAY;
    puffs.lerpDirectionVector = Vector3D(4, 0, 0);
    puffs.lerpStartPosition = Vector3D(0, 0, 0);
    puffs.lerpEndPosition = Vector3D(4, 0, 0);
    cLightPuffs::UpdateMovement(&puffs, puff);
    cLightPuffs::UpdateMovement(&puffs, puff);
    // After two updates the puff is at x = 1, a quarter of the way along its direction.
    ExpectNear(Transform().GetGlobalPosition(), Vector3D(1, 0, 0));
    cLightPuffs::UpdateMovement(&puffs, puff);
    // The updates start with the timer at 0, 0.5, 1 and 1.5. Half of the two-second cycle is 1,
    // and the third update starts exactly there, not above it, so the transit goes on.
    EXPECT_EQ(puffs.puffState, TRANSITING_AWAY);
    cLightPuffs::UpdateMovement(&puffs, puff);
    EXPECT_EQ(puffs.puffState, PUFF_IDLE) << "the first frame starting above m / 2 ends it";
    EXPECT_EQ(puffs.lerpTimer, 0.0f);
    // Ending the transit also picks the next target, at maxDistanceFromPlayer from where the puff
    // stopped.
    EXPECT_NEAR(MathLib::Vector3DDistance(puffs.lerpEndPosition, Transform().GetGlobalPosition()), 3.0f, 1e-4f);

    // speedFactor 4 reaches start + direction at m / 2.
    cLightPuffs fast = cLightPuffs();
    fast.speedFactor = 4.0f;
    fast.puffState = TRANSITING_AWAY;
    fast.lerpDirectionVector = Vector3D(4, 0, 0);
    fast.lerpEndPosition = Vector3D(4, 0, 0);
    cLightPuffs::UpdateMovement(&fast, puff);
    cLightPuffs::UpdateMovement(&fast, puff);
    ExpectNear(Transform().GetGlobalPosition(), Vector3D(4, 0, 0));
    // Two updates cover the full distance here, so the transit ends by arriving.
    EXPECT_EQ(fast.puffState, PUFF_IDLE);

    // A negative timer ends a transit without moving.
    const Vector3D before = Transform().GetGlobalPosition();
    fast.puffState = TRANSITING_AWAY;
    fast.lerpTimer = -1.0f;
    cLightPuffs::UpdateMovement(&fast, puff);
    EXPECT_EQ(fast.puffState, PUFF_IDLE);
    EXPECT_EQ(Transform().GetGlobalPosition(), before);
}

TEST_F(LightPuffs, TargetsLieOnTheCircleAndRepeatWithTheSeed)
{
    puffs.maxDistanceFromPlayer = 2.5f;
    puffs.lerpDirectionVector = Vector3D(0, 1, 0);
    const Vector3D origin(1, 1, 1);
    std::vector<Vector3D> targets;
    for (int i = 0; i < 8; ++i)
    {
        // The pick also stores the way from the origin to the target as the new direction, and the
        // next pick starts from that. The eight targets therefore depend on each other.
        targets.push_back(cLightPuffs::PickLerpAwayTarget(&puffs, origin));
        EXPECT_NEAR(MathLib::Vector3DDistance(targets.back(), origin), 2.5f, 1e-4f);
        ExpectNear(puffs.lerpDirectionVector, targets.back() - origin);
    }
    EXPECT_NE(targets[0], targets[1]);

    MathLib::SeedRandom(1234);
    cLightPuffs again;
    again.maxDistanceFromPlayer = 2.5f;
    // The pick depends on the previous direction as well as on the seed, so both must match the
    // first run to give the same target.
    again.lerpDirectionVector = Vector3D(0, 1, 0);
    EXPECT_EQ(cLightPuffs::PickLerpAwayTarget(&again, origin), targets[0]);

    // A zero direction still gives a target at the distance, never a division by zero.
    cLightPuffs zero;
    zero.maxDistanceFromPlayer = 2.0f;
    const Vector3D picked = cLightPuffs::PickLerpAwayTarget(&zero, Vector3D());
    // A zero vector has no direction to normalise; without care, the result would be NaN and the
    // puff would be lost.
    EXPECT_TRUE(std::isfinite(picked.x) && std::isfinite(picked.y));
    EXPECT_NEAR(MathLib::Vector3DLength(picked), 2.0f, 1e-4f);
}

TEST_F(LightPuffs, DriftSwaysWithinACycleAndRestsAsItEnds)
{
    Frame(0.5);
    Transform().SetGlobalPosition(Vector3D(0, 0, 0), true);
    puffs.lerpDirectionVector = Vector3D(2, 0, 0);
    puffs.lerpEndPosition = Vector3D(50, 50, 0); // far: no target is reached on the way
    puffs.maxDistanceFromPlayer = 2.0f;
    puffs.idleMaxRadius = 1.0f;
    cLightPuffs::UpdateMovement(&puffs, puff);
    // velocity = (1, 0, 0) + (0, -1, 0) * sin(pi / 2), over half a second.
    ExpectNear(Transform().GetGlobalPosition(), Vector3D(0.5f, -0.5f, 0));
    // Four updates make one cycle of two seconds. The sway adds -0.5, 0, 0.5 and 0 in y, so just
    // the direction (2, 0, 0) is left.
    for (int i = 0; i < 3; ++i)
        cLightPuffs::UpdateMovement(&puffs, puff);
    ExpectNear(Transform().GetGlobalPosition(), Vector3D(2, 0, 0), 1e-4f); // the sway cancels over a cycle
    const Vector3D end = Transform().GetGlobalPosition();
    EXPECT_EQ(puffs.lerpTimer, 2.0f);
    // The timer stands at the full cycle, so this update spends its frame on the reset and the
    // next one starts a new cycle.
    cLightPuffs::UpdateMovement(&puffs, puff);
    EXPECT_EQ(Transform().GetGlobalPosition(), end) << "no movement in the frame the cycle ends";
    EXPECT_EQ(puffs.lerpTimer, 0.0f);

    // A zero direction drifts on the sway alone and stays finite.
    cLightPuffs still;
    still.idleMaxRadius = 1.0f;
    still.lerpEndPosition = Vector3D(9, 9, 0);
    cLightPuffs::UpdateMovement(&still, puff);
    const Vector3D p = Transform().GetGlobalPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(RoomBounds, ScaleIsTheHalfSizeAndCornersWaitForTheUpdate)
{
    cRoom room;
    room.RoomScale = Vector3D(3, 2, 0);
    room.UpdateBounds(Vector3D(10, 4, 0));
    // The scale is added and subtracted whole: 10 - 3 and 4 - 2 here, 10 + 3 and 4 + 2 for the
    // other corner.
    EXPECT_EQ(room.RoomMin, Vector3D(7, 2, 0));
    EXPECT_EQ(room.RoomMax, Vector3D(13, 6, 0));
    room.SetRoomScale(Vector3D(0, 0, 0));
    // Setting a scale leaves the old corners in place, so callers must update the bounds before
    // they use them.
    EXPECT_EQ(room.RoomMax, Vector3D(13, 6, 0));
    room.UpdateBounds(Vector3D(10, 4, 0));
    // A scale of zero shrinks the room to its centre, with both corners on the same point.
    EXPECT_EQ(room.RoomMin, Vector3D(10, 4, 0));
    EXPECT_EQ(room.RoomMax, Vector3D(10, 4, 0));
}

TEST(GlobalLightTriggerSetters, ClampAndMarkColoursOnly)
{
    cGlobalLightTrigger trigger;
    trigger.SetAmbienceIntensity(-3.0f);
    EXPECT_EQ(trigger.AmbienceIntensity, 0.0f);
    // The intensity is raised to 0 without marking the trigger as changed. A colour is clamped to
    // 0 to 1 per channel and does mark it.
    EXPECT_FALSE(trigger.isDirty);
    trigger.SetAmbienceColor(MathLib::Vector4D(1.5f, -0.2f, 0.5f, 1.0f));
    EXPECT_EQ(trigger.AmbienceColor.x, 1.0f);
    EXPECT_EQ(trigger.AmbienceColor.y, 0.0f);
    EXPECT_EQ(trigger.AmbienceColor.z, 0.5f);
    EXPECT_TRUE(trigger.isDirty);
}

// Whatever the states pushed, replaced and popped, IDLING stays at the bottom.
TEST(PlayerMovementStack, NeverRunsEmpty)
{
    cPlayerAttribute player;
    player.currentState = FINISHEDTALKING;
    // Starting puts the current state on top of IDLING, so the first pop has something to fall
    // back to. The second pop finds IDLING alone and leaves it there.
    EXPECT_EQ(player.StartMovementStates(), FINISHEDTALKING);
    EXPECT_EQ(player.PopMovementState(), IDLING);
    EXPECT_EQ(player.PopMovementState(), IDLING);
    EXPECT_EQ(player.movementStateStack, (std::vector<PlayerMovementState>{IDLING}));

    // A conversation interrupts walking and gives it back.
    EXPECT_EQ(player.ReplaceMovementState(WALKING), WALKING);
    // Replacing the bottom entry put WALKING above IDLING, and this push adds a third state. The
    // next replace changes just the top one, so popping it returns to WALKING.
    EXPECT_EQ(player.PushMovementState(TALKING), TALKING);
    EXPECT_EQ(player.ReplaceMovementState(FINISHEDTALKING), FINISHEDTALKING);
    EXPECT_EQ(player.PopMovementState(), WALKING);
    EXPECT_EQ(player.movementStateStack, (std::vector<PlayerMovementState>{IDLING, WALKING}));

    cPlayerAttribute fresh;
    // Not started yet, so the stack is empty, and it still answers IDLING. Pushing and popping
    // also work without StartMovementStates.
    EXPECT_EQ(fresh.TopMovementState(), IDLING);
    EXPECT_EQ(fresh.PushMovementState(TALKING), TALKING);
    EXPECT_EQ(fresh.PopMovementState(), IDLING);
    fresh.currentState = IDLING;
    fresh.StartMovementStates();
    // Starting in IDLING must not put a second IDLING on top of the first.
    EXPECT_EQ(fresh.movementStateStack, (std::vector<PlayerMovementState>{IDLING}));
}
