#pragma once
// Level-wide components: the episode director, rooms and camera control, fade effects and
// player-thought triggers.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <set>
#include <string>

enum EndingCutSceneState : std::int32_t
{
    STATUE_CRACK = 0,
    ZUZ_AND_GRANDMOTH_CONVO = 1,
    GRANDMOTH_EARTHBEND = 2,
    GRANDMOTH_AFTER_EARTHBEND = 3,
};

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
    float cutsceneTimer = 0.0f;
    float statueCrackDelay = 2.0f;
    float convoLineMaxWait = 3.0f;
    float afterEarthbendDelay = 2.5f;
    std::set<Entity> pendingEntities;
    std::set<Entity> finishedEntities;
    bool endingCutsceneStarted = false;
    bool endingFinished = false;
};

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
    MathLib::Vector3D RoomPosition;
    bool IsPlayerInRoom = false;
    bool HasEntered = false;
    bool WasInRoom = false;
    MathLib::Vector3D RoomCameraPosition;
    MathLib::Vector3D RoomScale;
    MathLib::Vector3D RoomCameraOffSet;
    float ZoomLevel = 1.0f;
    float ZoomTime = 2.0f;
    float EnterTimer = 0.0f;
    float LeaveTimer = 0.0f;
    float DelayTime = 0.0f;
    float DelayTimer = 0.0f;
    bool PlayOnce = false;
    bool NextCondition = false;
    bool HasPlayed = false;
    MathLib::Vector3D RoomMin;
    MathLib::Vector3D RoomMax;
    MathLib::Vector3D PlayerPosition;
    RoomEnum RoomType = Zoom;
};

class cCameraController : public Component
{
public:
    float unsavedZoom = 1.0f;
    bool ZoomOutFlag1 = false;
    float ZoomOutFlag1Value = 0.0f;
    float ZoomOutFlag1Delay = 0.0f;
    bool RoomCameraFlag1 = false;
    MathLib::Vector3D RoomCameraFlag1Position;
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
    float fadeTimeCounter = 0.0f;
    float _fadeTime = 0.0f;
    float fadeDelayTimeCounter = 0.0f;
    float _fadeDelayTime = 0.0f;
    float displayTimeCounter = 0.0f;
    float _displayTime = 0.0f;
    float _maxAlphaPercent = 100.0f;
    float _minAlphaPercent = 0.0f;
    bool isPlayingEffect = false;
};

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
    Entity attachedID = 0;
};

DECLARE_COMPONENT(cEpisodeLevelDirector);
DECLARE_COMPONENT(cRoom);
DECLARE_COMPONENT(cCameraController);
DECLARE_COMPONENT(cFadeEffect);
DECLARE_COMPONENT(cTriggerPlayerThought);
