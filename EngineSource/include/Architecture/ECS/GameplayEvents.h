#pragma once
// The game's own events, published on the bus of the current world. Every record begins with
// the flag that publishers leave 0. A handler acts only on a record that names its own entity.

#include "Architecture/ECS/ECSTypes.h"

#include <cstdint>

namespace Events_Gameplay
{
    // A conversation starts.
    struct OnInitateDialogue
    {
        bool isTaken = false;        // set by the speaker's handler once it has acted
        Entity playerEntityID = 0;   // the player taking part, 0 for none
        Entity speakerEntityID = 0;  // the non-player speaker
        bool isPlayerFirst = false;  // the player has the first line
        bool isPlayerOnLeft = false; // the player's global x is less than the speaker's
        bool isPlayerOnRight = true; // the negation of isPlayerOnLeft
    };

    // The next line is shown; exactly one of the two entities is non-zero.
    struct OnReplyDialogue
    {
        bool isTaken = false;
        Entity playerEntityID = 0;  // the player when the player speaks the line
        Entity speakerEntityID = 0; // the speaker when the speaker speaks it
    };

    // The conversation is over.
    struct OnEndDialogue
    {
        bool isTaken = false;
        Entity playerEntityID = 0;
        Entity speakerEntityID = 0;
    };

    // Places a fresh effect instance and chooses its look (kinds 1 to 8).
    struct OnInitVFX
    {
        std::int32_t eventFlag = 0;
        float posX = 0.0f; // world units
        float posY = 0.0f;
        std::int32_t vfxType = 0;
    };

    // A timed change of an effect instance's rotation, scale, colour and layer.
    struct OnCustomiseVFX
    {
        std::int32_t eventFlag = 0;
        float rotationSpeed = 0.0f; // added to the global rotation every animated update
        float targetScaleX = 0.0f;
        float targetScaleY = 0.0f;
        float targetColor = 0.0f; // level c of the colour (c, c, c, c)
        float delayTime = 0.0f;   // seconds before the change starts; hidden meanwhile
        float duration = 0.0f;    // seconds; the instance is destroyed at its end
        std::int32_t layer = 0;
        float initialScaleX = 0.0f;
        float initialScaleY = 0.0f;
    };

    // A totem has raised the player's stamina level; the level-up effect answers.
    struct OnTriggerLevelUpEffect
    {
        Entity playerEntityID = 0;
    };
}
