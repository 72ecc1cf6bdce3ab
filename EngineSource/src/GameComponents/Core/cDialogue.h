#pragma once
// Dialogue lines an entity shows, with their transitions and playback state.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector2D.h"

#include <cstdint>
#include <string>
#include <vector>

using DialogueLines = std::vector<std::string>;

enum PositionEffect : std::int32_t
{
    POSITION_NONE = 0,
    POP_UP_UP = 1,
    POP_UP_DOWN = 2,
};

enum ColorEffect : std::int32_t
{
    COLOR_NONE = 0,
    FADE_IN_OUT = 1,
};

class cDialogue : public Component
{
public:
    bool Interact = false;
    bool RestartDialog = false;
    bool shown = false;
    bool Autoplay = false;
    MathLib::Vector2D AutoplayInterval{1.0f, 1.0f};
    float autoplayCountdown = 0.0f;
    bool autoplayWasOn = false;
    std::string lineText;
    std::string AudioName;
    float fadeLevel = 0.0f;
    std::int32_t anchor = 1;
    bool firstLineEmpty = false;
    bool ended = false;
    bool atLastLine = false;
    bool endOfPart = false;
    PositionEffect Transition = POSITION_NONE;
    ColorEffect Animation = COLOR_NONE;
    float TransitionDuration = 0.1f;
    MathLib::Vector2D TransitionOffset{0.0f, 0.05f};
    MathLib::Vector2D transitionPosition;
    bool positionInPlace = false;
    bool fadedOut = true;
    bool positionRunning = false;
    bool fadeRunning = false;
    bool advancePending = false;
    float positionTimer = 0.0f;
    float fadeTimer = 0.0f;
    std::string FirstDialog;
    std::string RepeatDialog;
    bool firstActive = false;
    std::uint64_t lineIndex = 0;
    const DialogueLines* firstLines = nullptr; // owned by the dialogue manager
    std::vector<std::string> firstAudioNames;
    const DialogueLines* repeatLines = nullptr; // owned by the dialogue manager
    std::vector<std::string> repeatAudioNames;
};

DECLARE_COMPONENT(cDialogue);
