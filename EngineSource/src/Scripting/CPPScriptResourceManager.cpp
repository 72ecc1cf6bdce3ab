/*
 * Ties script names to the classes behind them, so that code holding just a string can create a
 * script. Load passes one row per class through Register to RegisterScript, which fills _scripts
 * with wrappers. A later GetScriptWrapper call hands out a wrapper, and its NewBoundScript makes
 * the actual script. Clear empties the wrappers but not the keys, which shapes what later lookups
 * and a second Load do. The includes must supply the full definition of each class listed, because
 * its wrapper constructs it.
 */
#include "Scripting/CPPScriptResourceManager.h"

#include "Scripting/AmbientScripts.h"
#include "Scripting/CameraScripts.h"
#include "Scripting/CritterScripts.h"
#include "Scripting/DialogueScripts.h"
#include "Scripting/Level/LevelScripts.h"
#include "Scripting/MenuScripts.h"
#include "Scripting/PlayerScripts.h"
#include "Scripting/SceneChainScripts.h"
#include "Scripting/StaminaDisplayScripts.h"
#include "Scripting/StaminaScripts.h"
#include "Scripting/TileScripts.h"
#include "Scripting/TriggerScripts.h"
#include "Scripting/VisualScripts.h"

namespace
{
    // A plain pointer that owns nothing: no code here deletes the object behind it, and neither
    // SetInstance nor Get takes a lock.
    CPPScriptResourceManager* s_instance = nullptr;
}

// Replaces the earlier pointer without touching the object it referred to; passing null makes Get
// return null again.
void CPPScriptResourceManager::SetInstance(CPPScriptResourceManager* instance)
{
    s_instance = instance;
}

CPPScriptResourceManager* CPPScriptResourceManager::Get()
{
    return s_instance;
}

// The base class can't reach _scripts, so the release happens here. Inside a destructor the
// virtual call resolves to this class's own Clear.
CPPScriptResourceManager::~CPPScriptResourceManager()
{
    Clear();
}

// Each row builds a CPPWrapper, whose constructor creates a prototype, so the constructor of every
// listed class runs once here, before any entity uses it. Such constructors can't count on an
// entity being attached. The results of Register are ignored, so a duplicated name would be
// dropped silently. Calling Load after Clear does not refill the table: the old keys still block
// every row.
void CPPScriptResourceManager::Load(const char*, const char*)
{
    // The registered name is the class name in every row but "PreventStaminaRegenScript".
    Register<PlayerMovementScript>("PlayerMovementScript");
    Register<CameraFollowScript>("CameraFollowScript");
    Register<SpriteScript>("SpriteScript");
    Register<CloudScript>("CloudScript");
    Register<BounceScript>("BounceScript");
    Register<SplashScreenScript>("SplashScreenScript");
    Register<ParentScript>("ParentScript");
    Register<LampText>("LampText");
    Register<LightText>("LightText");
    Register<LoreText>("LoreText");
    Register<TransitionScript>("TransitionScript");
    Register<StaminaBallBaseScript>("StaminaBallBaseScript");
    Register<CameraSmoothDamp>("CameraSmoothDamp");
    Register<CameraShake>("CameraShake");
    Register<StaminaBallScript>("StaminaBallScript");
    Register<StaminaMaskScript>("StaminaMaskScript");
    Register<OptionMusicMaskScript>("OptionMusicMaskScript");
    Register<OptionDialogMaskScript>("OptionDialogMaskScript");
    Register<OptionSoundMaskScript>("OptionSoundMaskScript");
    Register<StaminaGroupFollowScript>("StaminaGroupFollowScript");
    Register<StaminaExpVFXScript>("StaminaExpVFXScript");
    Register<StaminaGroupBallFollowScript>("StaminaGroupBallFollowScript");
    Register<StaminaGlassScript>("StaminaGlassScript");
    Register<StaminaSnailScript>("StaminaSnailScript");
    Register<CameraEffectsCinematicScript>("CameraEffectsCinematicScript");
    Register<CameraEffectsFadeScript>("CameraEffectsFadeScript");
    Register<OptionArrowScript>("OptionArrowScript");
    Register<SpecialOptionArrowScript>("SpecialOptionArrowScript");
    Register<UiControllerScript>("UiControllerScript");
    Register<MainMenuBGM>("MainMenuBGM");
    Register<PauseMenuUiControllerScript>("PauseMenuUiControllerScript");
    Register<StaminaBarUiControllerScript>("StaminaBarUiControllerScript");
    // The class adds nothing to KVR_Behaviour, yet needs its row for the name to resolve.
    Register<RoomScript>("RoomScript");
    Register<CritterAIScript>("CritterAIScript");
    Register<LinearMovementScript>("LinearMovementScript");
    Register<AttachedEntityScript>("AttachedEntityScript");
    Register<Ambience_WaterDropletsScript>("Ambience_WaterDropletsScript");
    Register<BouncyTileScript>("BouncyTileScript");
    Register<CrumblingTileScript>("CrumblingTileScript");
    Register<LightActivatedTileScript>("LightActivatedTileScript");
    Register<AirVentScript>("AirVentScript");
    Register<BubblePitTileScript>("BubblePitTileScript");
    Register<StaminaPlantScript>("StaminaPlantScript");
    Register<StaminaExpBallScript>("StaminaExpBallScript");
    Register<ZevScript>("ZevScript");
    Register<ContactTriggerScript>("ContactTriggerScript");
    Register<InteractionTriggerScript>("InteractionTriggerScript");
    Register<TriggerTextScript>("TriggerTextScript");
    Register<TriggerSpriteScript>("TriggerSpriteScript");
    Register<TriggerAudioScript>("TriggerAudioScript");
    Register<TriggerAnimationScript>("TriggerAnimationScript");
    Register<MothTorchScript>("MothTorchScript");
    Register<TotemScript>("TotemScript");
    Register<PlayerAnimTrigger>("PlayerAnimTrigger");
    Register<PreventJumpTriggerScript>("PreventJumpTriggerScript");
    // Lookups must use this shorter key: GetScriptWrapper("PreventStaminaRegenTriggerScript")
    // finds nothing and returns null.
    Register<PreventStaminaRegenTriggerScript>("PreventStaminaRegenScript");
    Register<LightPuffTriggerScript>("LightPuffTriggerScript");
    Register<GlobalLightingTriggerScript>("GlobalLightingTriggerScript");
    Register<TriggerLinearMovementScript>("TriggerLinearMovementScript");
    Register<TriggerPlayerTextScript>("TriggerPlayerTextScript");
    Register<RockActivationScript>("RockActivationScript");
    Register<VFXInstanceScript>("VFXInstanceScript");
    Register<CollectablesItemScript>("CollectablesItemScript");
    Register<OneWayDialogueTriggerScript>("OneWayDialogueTriggerScript");
    Register<TwoWayDialogueTriggerScript>("TwoWayDialogueTriggerScript");
    Register<TriggerDialogueScript>("TriggerDialogueScript");
    Register<PreventMovementTriggerScript>("PreventMovementTriggerScript");
    Register<InteractableHighlightScript>("InteractableHighlightScript");
    Register<TriggerPlayerThoughtsScript>("TriggerPlayerThoughtsScript");
    Register<AirOrbsPuzzleScript>("AirOrbsPuzzleScript");
    Register<LightActivatedPlatformScript>("LightActivatedPlatformScript");
    Register<InteractablesLightPuffsScript>("InteractablesLightPuffsScript");
    Register<ConditionStaminaTriggerScript>("ConditionStaminaTriggerScript");
    Register<StaminaScript>("StaminaScript");
    Register<LightBallScript>("LightBallScript");
    Register<GameLevelManagerScript>("GameLevelManagerScript");
    Register<NPCVillageAnimScript>("NPCVillageAnimScript");
    Register<PlayerThoughtsScript>("PlayerThoughtsScript");
    Register<LevelUpEffect>("LevelUpEffect");
    Register<VillageLevelScript>("VillageLevelScript");
    Register<EpisodeLevelScript>("EpisodeLevelScript");
    Register<CaveColumnLevelScript>("CaveColumnLevelScript");
    Register<LoadingScreenPercentage>("LoadingScreenPercentage");
    Register<SceneTransitionTriggerScript>("SceneTransitionTriggerScript");
    Register<EndingLevelScript>("EndingLevelScript");
    Register<TestingAnimatorGraph>("TestingAnimatorGraph");
}

void CPPScriptResourceManager::Clear()
{
    // Resetting a wrapper also deletes its prototype, so pointers obtained earlier from
    // GetScriptWrapper or GetPrototype dangle afterwards. Scripts made by NewBoundScript are
    // separate objects and are not deleted.
    for (auto& entry : _scripts)
        entry.second.reset();
}

CPPWrapperBase* CPPScriptResourceManager::GetScriptWrapper(const char* name) const
{
    // The find below turns name into a std::string, which is undefined for a null pointer.
    if (name == nullptr)
        return nullptr;
    const auto found = _scripts.find(name);
    // A key whose wrapper was reset yields null through get(), so callers see the same result as
    // for an unknown name.
    return found == _scripts.end() ? nullptr : found->second.get();
}

// Returns copies, so the list stays valid whatever happens to the table. A listed name may still
// give a null wrapper after Clear.
std::vector<std::string> CPPScriptResourceManager::GetScriptNames() const
{
    std::vector<std::string> names;
    names.reserve(_scripts.size());
    for (const auto& entry : _scripts)
        names.push_back(entry.first);
    return names;
}

// Takes the wrapper over in either case, leaving the caller's pointer empty. A null wrapper under
// a new name is stored too: the call returns true, the name is taken and lookups of it return
// null.
bool CPPScriptResourceManager::RegisterScript(const std::string& name, std::unique_ptr<CPPWrapperBase> wrapper)
{
    // An existing entry keeps its place and factory; the new wrapper is destroyed here.
    return _scripts.emplace(name, std::move(wrapper)).second;
}
