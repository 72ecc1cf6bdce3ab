#pragma once
// The one tween engine of the UI tween players. Every player reacts to the four request flags
// of its entity's cUiLogic with the shared counters; the players differ only in the rules of
// their four steps (first set forward, first set backward, second set forward, second set
// backward) and in what they write, which their script does with the values handed to it.

#include "Architecture/ECS/ECSTypes.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <cstdint>
#include <functional>

class cUiLogic;

namespace UiTween
{
    // The request flags, as bits of a clear list.
    enum Flag : std::uint8_t
    {
        ACTIVATE = 1,
        RESET = 2,
        ACTIVATE2 = 4,
        RESET2 = 8,
    };

    enum class Serve : std::uint8_t
    {
        NO,    // the player ignores the flag
        CLAIM, // takes tweenState from 0 (clearing the competing flags) or waits for it
        CLEAR, // no state: clears the competing flags in every frame it runs
    };

    enum class Wait : std::uint8_t
    {
        NONE,
        DELAY,  // "Delay Time"
        DELAY2, // "Delay Time2"
    };

    enum class Ease : std::uint8_t
    {
        OUT_QUAD,
        IN_OUT_QUAD,
        LINEAR,
        BOUNCE, // five stages over and under the end values, then the rest of the fade
    };

    // What a step does when it ends, besides zeroing the counters and clearing its own flag.
    enum class Then : std::uint8_t
    {
        FREE,          // tweenState = 0
        LOOP_BACKWARD, // the arrows' loop: the second set's backward tween follows
        LOOP_FORWARD,  // the arrows' loop: the second set's forward tween follows
        START_LOOP,    // the entrance ends by starting the arrows' loop
    };

    struct StepRule
    {
        Serve serve;
        std::int32_t state; // claimed value of tweenState
        std::uint8_t clears; // Flag bits
        Wait wait;
        Ease ease;
        Then then;
    };

    // Steps in the order they run in a frame.
    struct Rules
    {
        StepRule steps[4];
    };

    extern const Rules SPRITE;
    extern const Rules BOUNCE;
    extern const Rules CLOUD;
    extern const Rules OPTION_ARROW;
    extern const Rules SPECIAL_OPTION_ARROW;
    extern const Rules PARENT;
    extern const Rules TRANSITION;
    extern const Rules LAMP_TEXT;
    extern const Rules LIGHT_TEXT;
    // Without state, clearing no other flag: the stamina segments play both first-set steps,
    // the snail only the backward one.
    extern const Rules STAMINA_BALL;
    extern const Rules STAMINA_SNAIL;

    // A player's own fields; a player uses those its rules need.
    struct PlayerFields
    {
        std::int32_t tweenState = 0; // 0 none; 1 to 4 the claimed step
        bool stopLoop = false;       // nothing sets it: the arrows' loop stops only through "Reset Flag"
        float stageTimer = 0.0f;     // seconds in the current bounce stage
        float stageTime = 0.0f;      // duration of the current bounce stage
        std::int32_t bounceStage = 0; // 0 to 5
    };

    // One frame's values of a moving step. hasTransform is false in the bounce's last stage,
    // which only fades.
    struct Values
    {
        MathLib::Vector3D position;
        MathLib::Vector3D scale;
        MathLib::Vector4D colour;
        bool hasTransform = true;
    };

    // One frame of the player: dt seconds; write is called once for every step that moves.
    void Play(const Rules& rules, cUiLogic& logic, PlayerFields& fields, float dt,
              const std::function<void(const Values&)>& write);

    // How a sprite player writes a moving step besides the rect "Scale" and the sprite colour:
    // the rect "Position" with its change marked, or unmarked and also into the sprite's own
    // position (the option arrows).
    enum class SpriteWrites : std::uint8_t
    {
        MARKED_RECT,
        RECT_AND_SPRITE,
    };

    // One frame of a sprite player on the entity of the current world, with the frame time;
    // nothing when the entity lacks its rect transform, cUiLogic or sprite.
    void PlaySprite(const Rules& rules, PlayerFields& fields, Entity entity, SpriteWrites writes);
}
