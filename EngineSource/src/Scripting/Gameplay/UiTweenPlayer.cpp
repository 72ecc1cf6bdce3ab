/*
 * Plays position, scale and colour tweens that are requested through four flags in a cUiLogic.
 * Each frame Play walks the four steps of a rule table in order; a step whose flag is set gets its
 * turn by claiming tweenState or by clearing competing flags, then waits, computes its values,
 * hands them to a callback and cleans up at its end. The delay and animation counters live in the
 * cUiLogic and are shared by the four steps, so who may run is decided before they advance. The
 * claim and the bounce progress live in the caller's PlayerFields and must survive between frames.
 * PlaySprite supplies the callback for entities drawn as sprites.
 */
#include "Scripting/Gameplay/UiTweenPlayer.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "Math/MathLib.h"
#include "WinFramework/FrameTimer.h"

#include <cfloat>
#include <iostream>

namespace UiTween
{
    namespace
    {
        // Short forms for the clear lists in the tables below: R | A2 | R2 is 2 + 4 + 8 = 14,
        // every flag but ActivateFlag.
        constexpr std::uint8_t A = ACTIVATE;
        constexpr std::uint8_t R = RESET;
        constexpr std::uint8_t A2 = ACTIVATE2;
        constexpr std::uint8_t R2 = RESET2;

        // A duration at or below this ends in its first moving frame on its end values.
        constexpr float SHORTEST_DURATION = FLT_EPSILON;

        // Bounce stages 0 to 4: share of "Animate Time" and end value as a factor of the end
        // fields (each stage starts where the previous one ended; stage 0 at the start fields).
        constexpr float BOUNCE_SHARE[5] = {0.6f, 0.15f, 0.125f, 0.0625f, 0.0625f};
        // The shares add up to 1. With an end value of 200 the stages aim at 300, 150, 225, 187.5
        // and 200. The factor multiplies the end value itself, not the distance travelled, so an
        // end value of 0 shows no overshoot.
        constexpr float BOUNCE_FACTOR[5] = {1.5f, 0.75f, 1.125f, 0.9375f, 1.0f};
        // One past the last array index: from here on the two bounce arrays must not be read.
        constexpr std::int32_t BOUNCE_REST_STAGE = 5;

        // The step index, the row in Rules::steps and the Flag bit must agree: step n belongs to
        // bit 1 << n, which ClearFlags relies on.
        bool& FlagOf(cUiLogic& logic, int step)
        {
            switch (step)
            {
            case 0: return logic.ActivateFlag;
            case 1: return logic.ResetFlag;
            case 2: return logic.ActivateFlag2;
            default: return logic.ResetFlag2;
            }
        }

        void ClearFlags(cUiLogic& logic, std::uint8_t flags)
        {
            for (int step = 0; step < 4; ++step)
                if (flags & (1u << step))
                    FlagOf(logic, step) = false;
        }

        // The set a step plays, oriented from its start to its end.
        struct Span
        {
            MathLib::Vector3D fromPosition, toPosition, fromScale, toScale;
            MathLib::Vector4D fromColour, toColour;
            float duration;
            float delay;
        };

        // A backward step uses the fields of its forward step with start and end swapped, and the
        // same duration.
        Span SpanOf(const cUiLogic& l, int step)
        {
            switch (step)
            {
            case 0:
                return {l.OriginalPosition, l.NewPosition, l.OriginalScale, l.NewScale, l.OriginalColor, l.NewColor,
                        l.AnimateTime, l.DelayTime};
            case 1:
                return {l.NewPosition, l.OriginalPosition, l.NewScale, l.OriginalScale, l.NewColor, l.OriginalColor,
                        l.AnimateTime, l.DelayTime};
            case 2:
                return {l.OriginalPosition2, l.NewPosition2, l.OriginalScale2, l.NewScale2, l.OriginalColor2,
                        l.NewColor2, l.AnimateTime2, l.DelayTime2};
            default:
                return {l.NewPosition2, l.OriginalPosition2, l.NewScale2, l.OriginalScale2, l.NewColor2,
                        l.OriginalColor2, l.AnimateTime2, l.DelayTime2};
            }
        }

        // The rule picks the delay, not the set the step belongs to: PARENT's second backward step
        // waits for DelayTime. Play does not call this for Wait::NONE.
        float WaitOf(const cUiLogic& l, Wait wait)
        {
            return wait == Wait::DELAY2 ? l.DelayTime2 : l.DelayTime;
        }

        // The colour's fraction is clamped; a finished fade lands exactly on its end colour.
        MathLib::Vector4D Fade(const MathLib::Vector4D& from, const MathLib::Vector4D& to, float fraction)
        {
            return fraction >= 1.0f ? to : MathLib::Vector4DLerp(from, to, fraction);
        }

        // t is the elapsed time and d the duration, both in seconds. d must be above zero because
        // the linear case divides by it; Play handles shorter durations before it gets here.
        // Linear with t 0.3 and d 1.2 is a quarter of the way.
        MathLib::Vector3D Move(Ease ease, float t, const MathLib::Vector3D& from, const MathLib::Vector3D& to, float d)
        {
            switch (ease)
            {
            case Ease::OUT_QUAD: return EaseOutQuad(t, from, to, d);
            case Ease::IN_OUT_QUAD: return EaseInOutQuad(t, from, to, d);
            default: return t / d >= 1.0f ? to : MathLib::Vector3DLerp(from, to, t / d);
            }
        }

        // The bounce entrance after its wait; true when the tween ended.
        bool Bounce(const Span& span, cUiLogic& logic, PlayerFields& fields, float dt, Values& values)
        {
            // Two clocks run side by side: stageTimer restarts with each stage and drives position
            // and scale, while animateTimeCounter covers the whole tween and drives the colour and
            // the end.
            fields.stageTimer += dt;
            logic.animateTimeCounter += dt;
            const float t = logic.animateTimeCounter;
            const float a = span.duration;
            // Leaving here also keeps a zero duration out of the division t / a below.
            if (a <= SHORTEST_DURATION)
            {
                values = {span.toPosition, span.toScale, span.toColour, true};
                return true;
            }
            if (fields.bounceStage < BOUNCE_REST_STAGE)
            {
                fields.stageTime = BOUNCE_SHARE[fields.bounceStage] * a;
                if (fields.stageTimer > fields.stageTime)
                {
                    // With the timer back at zero the new stage shows its start value, which is
                    // the end value of the stage before, so nothing jumps. stageTime still holds
                    // the old stage's length in this frame and is replaced in the next.
                    fields.stageTimer = 0.0f;
                    ++fields.bounceStage;
                }
            }
            // Once the stages are through, position and scale are left unset, and the callback
            // must not write them.
            values.hasTransform = fields.bounceStage < BOUNCE_REST_STAGE;
            if (values.hasTransform)
            {
                const int stage = fields.bounceStage;
                // Stage 2, for example, runs from 0.75 to 1.125 times the end value: from 150 to
                // 225 for an end of 200.
                const float fromFactor = stage == 0 ? 0.0f : BOUNCE_FACTOR[stage - 1];
                const MathLib::Vector3D fromPosition = stage == 0 ? span.fromPosition : span.toPosition * fromFactor;
                const MathLib::Vector3D fromScale = stage == 0 ? span.fromScale : span.toScale * fromFactor;
                values.position =
                    EaseInOutQuad(fields.stageTimer, fromPosition, span.toPosition * BOUNCE_FACTOR[stage], fields.stageTime);
                values.scale = EaseInOutQuad(fields.stageTimer, fromScale, span.toScale * BOUNCE_FACTOR[stage], fields.stageTime);
                std::cout << " " << stage << " " << '\n';
            }
            values.colour = Fade(span.fromColour, span.toColour, t / a);
            // The comparison is strict: at t equal to a the colour is already final, but the tween
            // ends one frame later.
            return t > a;
        }

        // The claimed step's flag was cleared from outside: the tween can never end by itself, so
        // the state is freed and the counters stay for whichever tween runs next. A pending
        // unclaimed second-set backward tween carries on from them as it always did.
        void FreeAbandonedClaim(const Rules& rules, cUiLogic& logic, PlayerFields& fields)
        {
            if (fields.tweenState == 0)
                return;
            // Finds the step that owns the current state. States are unique among the CLAIM rows
            // of a table, so the search can stop at the first match.
            for (int step = 0; step < 4; ++step)
            {
                const StepRule& rule = rules.steps[step];
                if (rule.serve != Serve::CLAIM || rule.state != fields.tweenState)
                    continue;
                // A second backward step served with CLEAR wipes the claimed step's flag itself
                // while it runs. The claim is kept until ResetFlag2 is gone, so no other step can
                // claim the state and advance the shared counters in between.
                const bool unclaimedBackward2 = rules.steps[3].serve == Serve::CLEAR && logic.ResetFlag2;
                if (!FlagOf(logic, step) && !unclaimedBackward2)
                    fields.tweenState = 0;
                return;
            }
        }

        void End(const StepRule& rule, int step, cUiLogic& logic, PlayerFields& fields)
        {
            // The counters are shared, so without zeroing them the next step would skip its wait
            // and start partway through its movement.
            logic.animateTimeCounter = 0.0f;
            logic.delayTimeCounter = 0.0f;
            fields.stageTimer = 0.0f;
            fields.bounceStage = 0;
            FlagOf(logic, step) = false;
            switch (rule.then)
            {
            case Then::FREE:
                fields.tweenState = 0;
                break;
            case Then::START_LOOP:
                // The state passes straight from 1 to 3 without being free in between, so no other
                // step can claim it. Step 2 comes later in the same pass of Play and starts in
                // this very frame.
                logic.ActivateFlag2 = true;
                fields.tweenState = 3;
                break;
            case Then::LOOP_BACKWARD:
            case Then::LOOP_FORWARD:
            {
                // The two directions raise each other's flag and hand the state over directly.
                // Forward to backward continues in the same pass, since step 3 follows step 2;
                // backward to forward waits for the next frame, since step 2 has already been
                // passed.
                const bool backward = rule.then == Then::LOOP_BACKWARD;
                logic.ActivateFlag2 = !backward;
                logic.ResetFlag2 = backward;
                if (!fields.stopLoop)
                    fields.tweenState = backward ? 4 : 3;
                else
                {
                    fields.tweenState = 2;
                    ClearFlags(logic, A | A2 | R2);
                }
                fields.stopLoop = false;
                break;
            }
            }
        }
    }

    // The first three steps compete for tweenState. The fourth takes no state and clears the other
    // flags in each frame it runs. If several flags are set while the state is free, the first in
    // step order wins and drops the others: ActivateFlag with ResetFlag plays forward and loses
    // the reset.
    const Rules SPRITE = {{
        {Serve::CLAIM, 1, R | A2 | R2, Wait::DELAY, Ease::OUT_QUAD, Then::FREE},
        {Serve::CLAIM, 2, A | A2 | R2, Wait::NONE, Ease::OUT_QUAD, Then::FREE},
        {Serve::CLAIM, 3, A | R | R2, Wait::DELAY2, Ease::OUT_QUAD, Then::FREE},
        {Serve::CLEAR, 0, A | R | A2, Wait::DELAY2, Ease::OUT_QUAD, Then::FREE},
    }};
    // Only the entrance bounces; the way back eases in and out without a wait, and the second set
    // moves linearly.
    const Rules BOUNCE = {{
        {Serve::CLAIM, 1, R | A2 | R2, Wait::DELAY, Ease::BOUNCE, Then::FREE},
        {Serve::CLAIM, 2, A | A2 | R2, Wait::NONE, Ease::IN_OUT_QUAD, Then::FREE},
        {Serve::CLAIM, 3, A | R | R2, Wait::DELAY2, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A | R | A2, Wait::DELAY2, Ease::LINEAR, Then::FREE},
    }};
    // Same claims, clears and waits as SPRITE, but with linear movement.
    const Rules CLOUD = {{
        {Serve::CLAIM, 1, R | A2 | R2, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::CLAIM, 2, A | A2 | R2, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::CLAIM, 3, A | R | R2, Wait::DELAY2, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A | R | A2, Wait::DELAY2, Ease::LINEAR, Then::FREE},
    }};
    // The loop starts when ActivateFlag2 is raised from outside, as the entrance just frees the
    // state. ResetFlag stops it: its step needs no claim and clears both loop flags, and the next
    // frame's FreeAbandonedClaim then releases state 3 or 4.
    const Rules OPTION_ARROW = {{
        {Serve::CLAIM, 1, R | A2 | R2, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A | A2 | R2, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::CLAIM, 3, A | R | R2, Wait::DELAY2, Ease::LINEAR, Then::LOOP_BACKWARD},
        {Serve::CLAIM, 4, A | R | A2, Wait::DELAY, Ease::LINEAR, Then::LOOP_FORWARD},
    }};
    // Here the entrance leads into the loop by itself, and the loop turns round without waiting.
    const Rules SPECIAL_OPTION_ARROW = {{
        {Serve::CLAIM, 1, R | A2 | R2, Wait::DELAY, Ease::LINEAR, Then::START_LOOP},
        {Serve::CLEAR, 0, A | A2 | R2, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::CLAIM, 3, A | R | R2, Wait::NONE, Ease::LINEAR, Then::LOOP_BACKWARD},
        {Serve::CLAIM, 4, A | R | A2, Wait::NONE, Ease::LINEAR, Then::LOOP_FORWARD},
    }};
    // No row claims a state, so step order decides: a running step clears the flags of later steps
    // before they are looked at, while an earlier step takes over from a later one. The counters
    // are not zeroed on such a takeover, so the new step continues from the time already counted.
    const Rules PARENT = {{
        {Serve::CLEAR, 0, R | A2 | R2, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A | A2 | R2, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A | R | R2, Wait::DELAY2, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A | R | A2, Wait::DELAY, Ease::LINEAR, Then::FREE},
    }};
    // The second set is ignored, and its flags are neither served nor cleared.
    const Rules TRANSITION = {{
        {Serve::CLEAR, 0, R, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
    }};
    // Differs from TRANSITION in one point: the backward step starts without a wait.
    const Rules LAMP_TEXT = {{
        {Serve::CLEAR, 0, R, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, A, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
    }};
    // A copy of the table, so an edit to TRANSITION changes this player too.
    const Rules LIGHT_TEXT = TRANSITION;
    // With both flags set, both steps run in one frame: each adds dt to the shared counters, and
    // the backward values are written last.
    const Rules STAMINA_BALL = {{
        {Serve::CLEAR, 0, 0, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, 0, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
    }};
    // ActivateFlag is ignored and stays as it was set.
    const Rules STAMINA_SNAIL = {{
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::CLEAR, 0, 0, Wait::DELAY, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
        {Serve::NO, 0, 0, Wait::NONE, Ease::LINEAR, Then::FREE},
    }};

    void Play(const Rules& rules, cUiLogic& logic, PlayerFields& fields, float dt,
              const std::function<void(const Values&)>& write)
    {
        // Must come before the loop, so that a state freed here can be claimed in the same frame.
        FreeAbandonedClaim(rules, logic, fields);
        for (int step = 0; step < 4; ++step)
        {
            const StepRule& rule = rules.steps[step];
            if (rule.serve == Serve::NO || !FlagOf(logic, step))
                continue;
            if (rule.serve == Serve::CLAIM)
            {
                if (fields.tweenState == 0)
                {
                    // The competing flags are dropped once, at the claim. A flag raised later
                    // survives and is served when its turn comes.
                    ClearFlags(logic, rule.clears);
                    fields.tweenState = rule.state;
                }
                else if (fields.tweenState != rule.state)
                    continue; // the flag stays set and is served when the state is free
            }
            else
                ClearFlags(logic, rule.clears);

            // Read afresh each frame, so a change to the cUiLogic fields during a tween takes
            // effect at once.
            const Span span = SpanOf(logic, step);
            if (rule.wait != Wait::NONE)
            {
                // The counter keeps growing after the wait and is zeroed in End, which keeps the
                // test below true for the rest of the tween. With a delay of 0.05 and a dt of 0.02
                // the counter reads 0.02, 0.04, 0.06, so the third frame is the first to move.
                logic.delayTimeCounter += dt;
                if (!(logic.delayTimeCounter > WaitOf(logic, rule.wait)))
                    continue;
            }

            Values values;
            bool ended = false;
            if (rule.ease == Ease::BOUNCE)
                ended = Bounce(span, logic, fields, dt, values);
            else
            {
                // Starts at a full dt in the first moving frame; time by which the wait was
                // overrun is not carried over.
                logic.animateTimeCounter += dt;
                const float t = logic.animateTimeCounter;
                const float d = span.duration;
                if (d <= SHORTEST_DURATION)
                {
                    values = {span.toPosition, span.toScale, span.toColour, true};
                    ended = true;
                }
                else
                {
                    values.position = Move(rule.ease, t, span.fromPosition, span.toPosition, d);
                    values.scale = Move(rule.ease, t, span.fromScale, span.toScale, d);
                    values.colour = Fade(span.fromColour, span.toColour, t / d);
                    ended = t > d;
                }
            }
            // Written before End, so the last frame's values still reach the target.
            write(values);
            if (ended)
                End(rule, step, logic, fields);
        }
    }

    void PlaySprite(const Rules& rules, PlayerFields& fields, Entity entity, SpriteWrites writes)
    {
        Core& core = Core::Get();
        cRectTransform* r = core.GetComponent<cRectTransform>(entity);
        cUiLogic* l = core.GetComponent<cUiLogic>(entity);
        cSprite* s = core.GetComponent<cSprite>(entity);
        if (r == nullptr || l == nullptr || s == nullptr)
            return;
        // The components are looked up anew on each call, and the raw pointers in the callback are
        // used only while Play runs, which does not store it.
        Play(rules, *l, fields, FrameTimer::GetDeltaTime(), [r, s, writes](const Values& v) {
            // False in the bounce's closing fade: position and scale then keep what the last stage
            // wrote, and only the colour changes.
            if (v.hasTransform)
            {
                r->Position = v.position;
                r->Scale = v.scale;
                if (writes == SpriteWrites::MARKED_RECT)
                    r->isDirty = true;
                else
                    s->position = v.position;
            }
            s->SetSpriteColor(v.colour);
        });
    }
}
