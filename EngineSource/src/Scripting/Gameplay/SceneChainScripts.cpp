/*
 * Moves the game along the common scene list and readies the worlds and overlays around each
 * change. ApplySuccessorRule picks the next index into PendingCommonScene, then either calls
 * PerformCommonSceneChange at once or sets CommonSceneChangeDeferred, which the transition trigger
 * consumes in its next Update. The change itself silences audio first, switches the scene, then
 * does extra work for the main menu or for the level that loads behind an overlay. The level
 * manager swaps the loading overlay for the pause overlay, and the percentage script shows the
 * loader's progress.
 */
#include "Scripting/SceneChainScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/GameGUI.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Scripting/Gameplay/SwitchRules.h"

#include <cstdio>

// Read by PerformCommonSceneChange, so it has to hold the wanted index before that call. It also
// carries the index across the frames of a deferred change.
std::int32_t PendingCommonScene = COMMON_CUTSCENE_1;
bool CommonSceneChangeDeferred = false;

namespace
{
    // Steps 1-4 of the successor rule: sets the pending index and changes now, or defers the
    // change out of "Custscene 3" to the next transition trigger update.
    void ApplySuccessorRule()
    {
        GameSceneManager* scenes = GameSceneManager::Get();
        if (scenes == nullptr)
            return;
        const std::int32_t current = scenes->GetCurrentSceneIndex();
        // The end credits lead back to the main menu; from anywhere else the successor is the next
        // index, so the order of the list is the order of play.
        const std::int32_t next = current == COMMON_END_CREDITS ? COMMON_MAIN_MENU : current + 1;
        // An unlisted scene (15) or the list's last entry has no successor to go to.
        if (current < 0 || next >= static_cast<std::int32_t>(scenes->GetCommonSceneList().size()))
            return;
        PendingCommonScene = next;
        if (current == COMMON_CUTSCENE_3)
        {
            CommonSceneChangeDeferred = true;
            return;
        }
        PerformCommonSceneChange();
    }

    void StopAudioSourcesOfWorld(std::uint64_t index)
    {
        // StopWorldAudioSources works on the current world, so the scope makes the world at this
        // index current for the call.
        WorldScope scope(index);
        StopWorldAudioSources();
    }
}

void GoToNextCommonScene()
{
    ApplySuccessorRule();
}

void StopWorldAudioSources()
{
    World* world = Core::Get().GetCurrentWorld();
    if (world == nullptr)
        return;
    ComponentManager& components = world->GetComponentManager();
    for (const Entity entity : world->GetLivingEntities())
        if (cAudioSource* source = components.GetComponent<cAudioSource>(entity))
            source->SetisPlaying(false);
}

void PerformCommonSceneChange()
{
    GameSceneManager* scenes = GameSceneManager::Get();
    if (scenes == nullptr)
        return;
    Core& core = Core::Get();
    // Read before the change, because afterwards the answer could describe the new scene instead.
    const bool pauseWasOpen = scenes->IsOverlaySceneActive(COMMON_PAUSE_SCREEN);

    // Sounds are stopped while the entities of the old scene still exist. World 1 is touched only
    // when at least two worlds are active.
    StopAudioSourcesOfWorld(0);
    if (core.GetActiveWorldCount() >= 2)
        StopAudioSourcesOfWorld(1);

    scenes->ChangeSceneByIndex(PendingCommonScene);
    if (PendingCommonScene == COMMON_MAIN_MENU)
    {
        core.SetWorldFlags(0, false, false, true);
        // GetSystem looks in the current world, so world 0 is selected to fetch its menus.
        // SetInstance gets a raw pointer that does not keep the system alive.
        WorldScope scope(0);
        std::shared_ptr<GameGUI> menus = core.GetSystem<GameGUI>();
        GameGUI::SetInstance(menus.get());
    }
    else if (PendingCommonScene == COMMON_LEVEL_3_UG)
    {
        // An open pause overlay goes, along with its flagged world, before the loading overlay is
        // added.
        if (pauseWasOpen)
        {
            scenes->UnloadOverlaySceneByIndex(COMMON_PAUSE_SCREEN);
            core.DestroyFlaggedWorlds();
        }
        scenes->LoadOverlaySceneByIndex(COMMON_LOADING_SCREEN_2, true);
        scenes->SetLoadMode(LOAD_MODE_BACKGROUND_SCENE);
    }
}

// ---- SceneTransitionTriggerScript ----

void SceneTransitionTriggerScript::Start()
{
    _switch = Core::Get().GetComponent<cTriggerSwitch>(entityID);
}

void SceneTransitionTriggerScript::Update()
{
    // A deferred change goes first and returns, so one Update cannot change the scene twice. The
    // flag is cleared before the call so that the change runs once.
    if (CommonSceneChangeDeferred)
    {
        CommonSceneChangeDeferred = false;
        PerformCommonSceneChange();
        return;
    }
    // Looked up again: the switch may have been removed since Start.
    _switch = Core::Get().GetComponent<cTriggerSwitch>(entityID);
    if (_switch != nullptr && RisingEdge(*_switch))
        ApplySuccessorRule();
}

// ---- GameLevelManagerScript ----

void GameLevelManagerScript::Start()
{
    GameSceneManager* scenes = GameSceneManager::Get();
    if (scenes == nullptr)
        return;
    // At the end of a background load the overlay work waits for the first Update, which runs
    // in the frame loop.
    if (scenes->IsOverlaySceneActive(COMMON_LOADING_SCREEN_2))
    {
        _dropLoadingOverlay = true;
        return;
    }
    if (!scenes->IsOverlaySceneActive(COMMON_PAUSE_SCREEN))
        scenes->LoadOverlaySceneByIndex(COMMON_PAUSE_SCREEN, false);
}

void GameLevelManagerScript::Update()
{
    GameSceneManager* scenes = GameSceneManager::Get();
    // A missing scene manager leaves the flag set, so the swap is tried again in the next frame.
    if (!_dropLoadingOverlay || scenes == nullptr)
        return;
    if (scenes->IsOverlaySceneActive(COMMON_LOADING_SCREEN_2))
    {
        scenes->UnloadOverlaySceneByIndex(COMMON_LOADING_SCREEN_2);
        Core::Get().DestroyFlaggedWorlds();
    }
    if (!scenes->IsOverlaySceneActive(COMMON_PAUSE_SCREEN))
        scenes->LoadOverlaySceneByIndex(COMMON_PAUSE_SCREEN, false);
    _dropLoadingOverlay = false;
}

// ---- LoadingScreenPercentage ----

void LoadingScreenPercentage::Start()
{
    Core& core = Core::Get();
    // The icon is pointed at a private copy, so changes made through it do not reach the original
    // clip. The component then holds the address of a member of this script, so PointIconBack must
    // run before the script is destroyed.
    if (cAnimation* animation = core.GetComponent<cAnimation>(ICON_ENTITY); animation && animation->clip)
    {
        _originalClip = animation->clip;
        _clip = *animation->clip;
        animation->clip = &_clip;
    }
    if (cSprite* sprite = core.GetComponent<cSprite>(ICON_ENTITY); sprite && sprite->SpriteMeta)
    {
        _originalSheet = sprite->SpriteMeta;
        _sheet = *sprite->SpriteMeta;
        sprite->SpriteMeta = &_sheet;
    }
}

void LoadingScreenPercentage::Update()
{
    cLabel* label = Core::Get().GetComponent<cLabel>(entityID);
    GameSceneManager* scenes = GameSceneManager::Get();
    if (label == nullptr || scenes == nullptr)
        return;
    std::uint64_t loaded = 0;
    std::uint64_t total = 0;
    scenes->GetLoadProgress(loaded, total);
    // Before the loader has counted its entries there is nothing to divide by.
    const float percent = total == 0 ? 0.0f : static_cast<float>(loaded) / static_cast<float>(total) * 100.0f;
    char text[24];
    // With 30 of 120 entries loaded this writes "Loading... 25.0%". Even 100.0% needs only 18
    // characters with the terminator, so it fits the buffer.
    std::snprintf(text, sizeof text, "Loading... %3.1f%%", static_cast<double>(percent));
    label->SetText(text);
}

void LoadingScreenPercentage::PointIconBack()
{
    // A script that never copied anything (never started) has nothing to hand back.
    if (_originalClip == nullptr && _originalSheet == nullptr)
        return;
    // Only components that still point at this script's copies are touched.
    Core& core = Core::Get();
    if (cAnimation* animation = core.GetComponent<cAnimation>(ICON_ENTITY); animation && animation->clip == &_clip)
        animation->clip = _originalClip;
    if (cSprite* sprite = core.GetComponent<cSprite>(ICON_ENTITY); sprite && sprite->SpriteMeta == &_sheet)
        sprite->SpriteMeta = _originalSheet;
    // Clearing both pointers turns a second call into a no-op.
    _originalClip = nullptr;
    _originalSheet = nullptr;
}
