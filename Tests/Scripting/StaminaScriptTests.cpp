// Stamina at the player's contacts: hazard hits with their cooldown, recharge zones and the
// regeneration switch of the named zone.

#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    // A value below 0 leaves the attribute off altogether, so {"NoRegen"} is a bare collider that
    // can act through its name alone. A value of 0 would still attach the attribute.
    struct Zone
    {
        const char* name = "Zone";
        float drain = -1.0f;    // _drainPerHit; below 0: no drain attribute
        float recharge = -1.0f; // _rechargeRate; below 0: no recharge attribute
    };

    struct Case
    {
        const char* name;
        float stamina;
        std::vector<Zone> zones;
        int steps;
        float expected;
        // The step that takes a hit also counts it down: the counter starts at 2 s, and n steps
        // later, the hit's own step included, 2 - n * STEP is left.
        float cooldown;           // drainImmuneCooldownTimeCounter afterwards
        const char* preventName = ""; // cStamina::preventRegenTriggerName
        bool guard = false;           // isRechargedByPlant before the steps
        bool regenOn = true;          // isRegenOn afterwards
    };

    constexpr float STEP = 1.0f / 60.0f;
}

TEST(StaminaScript, HitsRechargeAndTheRegenerationSwitch)
{
    // In the 125-step case step 1 takes 20, step 121 brings the counter past 0 and step 122 hits
    // again. Steps 122 to 125 count down four times, hence 2 - 4 * STEP, and 100 - 20 - 20 leaves
    // 60. Recharge adds rate * STEP per step: 60 steps at 50 turn 10 into 60, while 90 would reach
    // 140 and is held at 100.
    const Case cases[] = {
        {"empty stamina takes no hit and starts no cooldown", 0.0f, {{"Spikes", 20.0f}}, 1, 0.0f, 0.0f},
        {"30 on 20 leaves 0", 20.0f, {{"Spikes", 30.0f}}, 1, 0.0f, 2.0f - STEP},
        {"two hazards in one step cost one hit", 100.0f, {{"Spikes", 20.0f}, {"Thorns", 30.0f}}, 1, 80.0f,
         2.0f - STEP},
        {"the cooldown holds off later hits", 100.0f, {{"Spikes", 20.0f}}, 119, 80.0f, 2.0f - 119 * STEP},
        // The counter steps down by 1/60 in floats: it passes 0 one step after the 2 s.
        {"a hit again once the cooldown is over", 100.0f, {{"Spikes", 20.0f}}, 125, 60.0f, 2.0f - 4 * STEP},
        {"60 steps of recharge at 50", 10.0f, {{"Lamp", -1.0f, 50.0f}}, 60, 60.0f, 0.0f},
        {"recharge stops at the maximum", 90.0f, {{"Lamp", -1.0f, 50.0f}}, 60, 100.0f, 0.0f},
        {"the named zone switches regeneration off", 50.0f, {{"NoRegen"}}, 1, 50.0f, 0.0f, "NoRegen", false, false},
        {"the plant's guard keeps it on", 50.0f, {{"NoRegen"}}, 1, 50.0f, 0.0f, "NoRegen", true, true},
        {"a longer name is another name", 50.0f, {{"NoRegen2"}}, 1, 50.0f, 0.0f, "NoRegen", false, true},
        {"the empty default names an empty name only", 50.0f, {{""}}, 1, 50.0f, 0.0f, "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameplayScene scene;
        PlayerOptions options;
        options.ball = false;
        options.stamina = c.stamina;
        const PlayerRig rig = scene.AddPlayer(options);
        cStamina& stamina = *scene.Get<cStamina>(rig.player);
        // Only this script changes stamina here: the player stands still in the air.
        stamina.increaseRate = 0.0f;
        // The name is static and outlives the scene, so each case sets it, even to empty, before
        // its steps run.
        cStamina::preventRegenTriggerName = c.preventName;
        for (const Zone& zone : c.zones)
        {
            const Entity e = scene.ColliderEntity(zone.name, true);
            if (zone.drain >= 0.0f)
            {
                auto drain = std::make_unique<cStaminaDrainAttribute>();
                drain->_drainPerHit = zone.drain;
                scene.world().AddComponent<cStaminaDrainAttribute>(e, std::move(drain));
            }
            if (zone.recharge >= 0.0f)
            {
                auto recharge = std::make_unique<cStaminaRechargeAtrribute>();
                recharge->_rechargeRate = zone.recharge;
                scene.world().AddComponent<cStaminaRechargeAtrribute>(e, std::move(recharge));
            }
            // The contact is never ended, so a case of many steps tests one lasting touch, not
            // repeated ones.
            scene.Touch(rig.player, e, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
        }
        stamina.isRechargedByPlant = c.guard;
        scene.FixedSteps(c.steps);
        EXPECT_NEAR(stamina.currentStamina, c.expected, 1e-3f);
        EXPECT_NEAR(stamina.drainImmuneCooldownTimeCounter, c.cooldown, 1e-4f);
        EXPECT_EQ(stamina.isRegenOn, c.regenOn);

        // The frame's update turns regeneration back on and clears the guard.
        stamina.currentExp = 7.0f;
        // This has to follow the checks on the fixed steps, because the update overwrites the
        // regeneration flag they read.
        scene.UpdatePass();
        EXPECT_TRUE(stamina.isRegenOn);
        EXPECT_FALSE(stamina.isRechargedByPlant);
        EXPECT_EQ(stamina.prevExp, 7.0f);
    }
    // Later tests in the same process would otherwise inherit the last name. The EXPECT checks
    // above don't leave the function, so a failed case still gets here.
    cStamina::preventRegenTriggerName.clear();
}

TEST(StaminaScript, APlayerWithoutAColliderIsReportedAndLeftAlone)
{
    GameplayScene scene;
    PlayerOptions options;
    options.ball = false;
    // The script is held back so that the collider can be removed and the capture started before
    // it is attached.
    options.scripts = false;
    const PlayerRig rig = scene.AddPlayer(options);
    scene.world().RemoveComponent(rig.player, COMPONENT_COLLIDER);
    testing::internal::CaptureStdout();
    scene.AddScripts(rig.player, {"StaminaScript"});
    // The flag serves as a probe: a working update would set it back to true, as the test above
    // shows.
    scene.Get<cStamina>(rig.player)->isRegenOn = false;
    scene.Frames(2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[StaminaScript]: entity " + std::to_string(rig.player) + " has no cCollider"),
              std::string::npos)
        << out;
    EXPECT_FALSE(scene.Get<cStamina>(rig.player)->isRegenOn) << "the script does nothing";
}
