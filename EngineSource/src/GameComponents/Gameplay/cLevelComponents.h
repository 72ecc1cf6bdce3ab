#pragma once
// Level-wide components: the episode director, rooms and camera control, fade effects and
// player-thought triggers.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class cSprite;
class cLabel;
class cTriggerSwitch;

enum EndingCutSceneState : std::int32_t
{
    STATUE_CRACK = 0,
    ZUZ_AND_GRANDMOTH_CONVO = 1,
    GRANDMOTH_EARTHBEND = 2,
    GRANDMOTH_AFTER_EARTHBEND = 3,
};

// The data hub of a level: entity names the level scripts look for, the ids they find, the
// totem counts and the ending cut-scene's state. The names marked shared are one value for the
// whole program, replaced by every director read that carries them.
class cEpisodeLevelDirector : public Component
{
public:
    std::set<Entity> totemEntityIDs;
    std::set<Entity> endTriggerEntityIDs;
    Entity cutsceneBabyID = 0;
    Entity cutsceneCritterID = 0;
    Entity cutsceneBabyTriggerID = 0;
    Entity cutsceneCritterTriggerID = 0;
    Entity fadeToBlackEntityID = 0;
    Entity playerEntityID = 0;
    Entity liftID = 0;
    Entity liftBandanaID = 0;
    std::int32_t collectedTotemCount = 0;
    std::int32_t winTotemCount = 0;
    bool isPlayingBGM = false;
    bool resetLevel = false;
    bool is_cutscene_LevelStart_played = false;
    bool isLiftDone = false;
    EndingCutSceneState endingCutsceneState = STATUE_CRACK;
    bool isEndingCutscenePlaying = false;
    std::string endingCutsceneTriggerName;
    std::string endingCutsceneGrandmothName;
    std::string endingCutsceneRockName;
    std::string endingCutsceneCameraName;
    std::string endingCutsceneStatueName;
    Entity endingCutsceneTriggerID = 0;
    Entity endingCutsceneGrandmothID = 0;
    Entity endingCutsceneRockID = 0;
    Entity endingCutsceneCameraID = 0;
    Entity endingCutsceneStatueID = 0;
    std::int32_t endingCutsceneTotemRequirement = 0;
    float cutsceneTimer = 0.0f;        // seconds
    float statueCrackWaitTime = 2.0f;  // seconds
    float maxLineTime = 3.0f;          // seconds
    float afterPanWaitTime = 2.5f;     // seconds
    bool isEndingConvoDone = false;
    bool isCameraPanDone = false;

    // Shared names.
    static inline std::string BGMAudio = "Beneath.audio";
    static inline std::string cutscene_babyTrigger_name;
    static inline std::string cutscene_baby_name;
    static inline std::string cutscene_critterTrigger_name;
    static inline std::string cutscene_critter_name;
    static inline std::string endTriggerName;
    static inline std::string fadeToBlackName;
    static inline std::string liftName;
    static inline std::string playerName;
    static inline std::string totemName = "Totem";
};

// Camera behaviour of a room; registered as "RoomType".
enum RoomEnum : std::int32_t
{
    Zoom = 0,
    StaticRoom = 1,
    CinematicCamera = 2,
    FadeToBlack = 3,
    CameraShake = 4,
    Boomerang = 5,
    UiBlur = 6,
    SwipeDown = 7,
    SwipeUp = 8,
    SwipeLeft = 9,
    SwipeRight = 10,
    LevelUpBlur = 11,
};

class cRoom : public Component
{
public:
    static std::shared_ptr<cRoom> CreateShared() { return std::make_shared<cRoom>(); }

    // Corners from the centre and RoomScale, which is the half-size (not halved again).
    void UpdateBounds(const MathLib::Vector3D& centre);
    void SetRoomCameraPosition(MathLib::Vector3D v) { RoomCameraPosition = v; }
    // The corners follow at the next UpdateBounds.
    void SetRoomScale(MathLib::Vector3D v) { RoomScale = v; }

    MathLib::Vector3D RoomPosition{0.0f, 0.0f, 0.0f};
    bool IsPlayerInRoom = false;
    bool HasEntered = false;
    bool WasInRoom = false;
    MathLib::Vector3D RoomCameraPosition{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D RoomScale{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D RoomCameraOffSet{0.0f, 0.0f, 0.0f};
    float ZoomLevel = 1.0f;
    float ZoomTime = 2.0f; // seconds
    float EnterTimer = 0.0f;
    float LeaveTimer = 0.0f;
    float DelayTime = 0.0f;
    float DelayTimer = 0.0f;
    bool PlayOnce = false;
    bool NextCondition = false;
    bool HasPlayed = false;
    MathLib::Vector3D RoomMin{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D RoomMax{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D PlayerPosition{0.0f, 0.0f, 0.0f};
    RoomEnum RoomType = Zoom;
};

class cCameraController : public Component
{
public:
    static std::shared_ptr<cCameraController> CreateShared() { return std::make_shared<cCameraController>(); }

    void SetRoomCameraFlag1Position(MathLib::Vector3D v) { RoomCameraFlag1Position = v; }
    void SetZoomOutFlag1Value(float v) { ZoomOutFlag1Value = v; }
    void SetZoomOutFlag1Delay(float v) { ZoomOutFlag1Delay = v; }

    bool ZoomOutFlag1 = false;
    float ZoomOutFlag1Value = 0.0f;
    float ZoomOutFlag1Delay = 0.0f; // seconds
    bool RoomCameraFlag1 = false;
    MathLib::Vector3D RoomCameraFlag1Position{0.0f, 0.0f, 0.0f};
};

enum FadeEffectType : std::int32_t
{
    FADE_IN = 0,
    FADE_OUT = 1,
};

enum FadeState : std::int32_t
{
    FADING_IN = 0,
    FADING_OUT = 1,
    DISPLAYING = 2,
    NORMAL = 3,
};

class cFadeEffect : public Component
{
public:
    FadeEffectType fadeEffectType = FADE_IN;
    FadeState currentFadeState = NORMAL;
    float fadeTimeCounter = 0.0f;      // seconds left of the current fade
    float _fadeTime = 0.0f;            // seconds of one fade
    float fadeDelayTimeCounter = 0.0f; // seconds
    float _fadeDelayTime = 0.0f;       // seconds
    float displayTimeCounter = 0.0f;   // seconds
    float _displayTime = 0.0f;         // seconds
    float _maxAlphaPercent = 100.0f;   // sprites only
    float _minAlphaPercent = 0.0f;     // sprites only
    bool isPlayingEffect = false;
};

// One frame (frame time of the frame timer) of a fade driven by its trigger switch, written
// into the sprite or label. Any null pointer makes the call do nothing.
void UpdateSpriteFadeEffect(cSprite* sprite, cFadeEffect* fade, cTriggerSwitch* trigger);
void UpdateLabelFadeEffect(cLabel* label, cFadeEffect* fade, cTriggerSwitch* trigger);

// The opacity writes of a fade, level clamped to [0, 1]: a sprite's four colour channels (and its
// packed colour) become the level; a label's drawn colour is its font colour scaled by it.
void ApplySpriteFadeLevel(cSprite& sprite, float level);
void ApplyLabelFadeLevel(cLabel& label, float level);

// Registered as "DialogueType"; the numbers do not follow the listing.
enum DialogueType : std::int32_t
{
    RANDOM_THOUGHTS = 0,
    TOTEM_THOUGHTS = 1,
    STAMINA_THOUGHTS = 2,
};

class cTriggerPlayerThought : public Component
{
public:
    DialogueType DialogType = RANDOM_THOUGHTS;
    Entity attachedID = 0; // the entity whose dialogue shows the thought; a plain number
};

DECLARE_COMPONENT(cEpisodeLevelDirector);
DECLARE_COMPONENT(cRoom);
DECLARE_COMPONENT(cCameraController);
DECLARE_COMPONENT(cFadeEffect);
DECLARE_COMPONENT(cTriggerPlayerThought);
