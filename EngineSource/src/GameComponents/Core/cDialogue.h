#pragma once
// Dialogue lines an entity shows, with their transitions and playback state: a first dialogue
// played once, then a repeat dialogue on every later pass. Scripts drive it only through
// Interact, SetAutoplay and RestartDialog, and read the status flags; DialogueSystem steps it.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector2D.h"

#include <cstdint>
#include <memory>
#include <optional>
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
    cDialogue();
    static std::shared_ptr<cDialogue> CreateShared() { return std::make_shared<cDialogue>(); }

    // Name of a ".dialog" file the dialogue manager holds; an unknown name leaves that
    // dialogue unset. Both reset the playback; the first also notes whether its first line is
    // empty.
    void SetFirstDialog(std::string name);
    void SetRepeatDialog(std::string name);
    // Switching autoplay off also clears its countdown.
    void SetAutoplay(bool on);
    // Back to nothing shown, at the start of the first dialogue (when set); the status flags
    // (first line empty, ended, at last line, end of part) keep their values.
    void Reset();
    // Shows the next line of the active dialogue; past its last line, resets and makes the
    // repeat dialogue the active one. Nothing when neither dialogue is set.
    void NextLine();

    // Cuts each line's voice-sound name off ("Hello there Voice.audio": text "Hello there",
    // name "Voice.audio") and appends one name per line ("" for none). A trailing carriage
    // return is dropped first; a line whose ".audio" has no blank before it is all name.
    static void SplitAudioNames(DialogueLines& lines, std::vector<std::string>& audioNames);

    bool Interact = false;      // request to advance; cleared by DialogueSystem when it acts
    bool RestartDialog = false; // request to Reset; cleared by DialogueSystem
    bool shown = false;         // a line is being shown
    bool Autoplay = false;
    MathLib::Vector2D AutoplayInterval{1.0f, 1.0f}; // shortest and longest delay, seconds
    float autoplayCountdown = 0.0f;                 // seconds
    bool autoplayWasOn = false;
    std::string lineText;
    std::string AudioName; // voice sound of the line shown; "" for none
    float fadeLevel = 0.0f; // 0 to 1
    std::int32_t anchor = 1; // label and bubble: 0 left of the entity, 1 centred, 2 right of it
    bool firstLineEmpty = false;
    bool ended = false;      // the last NextLine found no line left
    bool atLastLine = false; // the last NextLine was made on the final line or beyond
    bool endOfPart = false;  // the line shown is the last, or the next one is empty
    PositionEffect Transition = POSITION_NONE;
    ColorEffect Animation = COLOR_NONE;
    float TransitionDuration = 0.1f;                 // seconds, each pop-up and each fade
    MathLib::Vector2D TransitionOffset{0.0f, 0.05f}; // world units, resting to hidden place
    MathLib::Vector2D transitionPosition;            // pixels
    bool positionInPlace = false;
    bool fadedOut = true;
    bool positionRunning = false;
    bool fadeRunning = false;
    bool advancePending = false;
    float positionTimer = 0.0f; // seconds
    float fadeTimer = 0.0f;     // seconds
    std::string FirstDialog;
    std::string RepeatDialog;
    bool firstActive = false;
    std::uint64_t lineIndex = 0; // next line to show in the active dialogue
    // Own copies of the manager's lines, cut by SplitAudioNames (the manager's stay whole for
    // every other component); empty when the manager holds no such dialogue.
    std::optional<DialogueLines> firstLines;
    std::vector<std::string> firstAudioNames; // one per first line
    std::optional<DialogueLines> repeatLines;
    std::vector<std::string> repeatAudioNames; // one per repeat line
};

DECLARE_COMPONENT(cDialogue);
