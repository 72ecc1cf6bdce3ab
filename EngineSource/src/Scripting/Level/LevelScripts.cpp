/*
 * Runs the level scripts for the village, the cave column and the ending, plus the helpers they
 * share for player controls, developer keys and scene changes. The cave script's Start resolves
 * entity names into ids on its level director and stages the opening. Its Update then reads
 * triggers and lift state, using two director flags to decide when the player regains control.
 * Start must run before that Update, which does nothing without a director. The ending script
 * applies its animation state once in Start and then only listens for a restart key.
 */
#include "Scripting/Level/LevelScripts.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/World.h"
#include "Debug/Assert.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Scripting/SceneChainScripts.h"
#include "WinFramework/InputManager.h"

namespace
{
    constexpr std::uint8_t KEY_CTRL = 17;
    constexpr const char* BANDANA_NAME = "LiftBodyBandana";

    // Plain assignment, not a count: one enable undoes any number of earlier disables. That lets
    // the cave Update disable the controls every frame and release them with a single call.
    void SetPlayerControls(Entity player, bool on)
    {
        Core& core = Core::Get();
        if (cLightBall* ball = core.GetComponent<cLightBall>(player))
            ball->canThrow = on;
        if (cPlayerAttribute* attribute = core.GetComponent<cPlayerAttribute>(player))
        {
            attribute->canControl = on;
            attribute->canMove = on;
            attribute->canJump = on;
        }
    }
}

void EnablePlayerControls(Entity player) { SetPlayerControls(player, true); }
void DisablePlayerControls(Entity player) { SetPlayerControls(player, false); }

namespace LevelScripts
{
    // Letters are matched by upper-case character code, so 'L' arrives as 76. Without an input
    // manager the shortcut simply reads as not pressed.
    bool DeveloperKey(std::uint8_t letter)
    {
        const InputManager* input = InputManager::Get();
        return input != nullptr && input->IsKeyHeld(KEY_CTRL) && input->IsKeyPressed(letter);
    }

    void SilenceAndChangeScene(const char* scene)
    {
        // Must come before the change, because it works on whichever world is current at the time
        // of the call. With no scene manager the sounds still stop but the scene stays.
        StopWorldAudioSources();
        if (GameSceneManager* scenes = GameSceneManager::Get())
            scenes->ChangeScene(scene);
    }
}

void VillageLevelScript::Update()
{
    if (LevelScripts::DeveloperKey('L'))
        LevelScripts::SilenceAndChangeScene("CaveColumn2.scene");
}

void CaveColumnLevelScript::Start()
{
    Core& core = Core::Get();
    _director = core.GetComponent<cEpisodeLevelDirector>(entityID);
    // The assert yields its condition, so execution continues here once the message is ignored.
    // Without a director there is nowhere to store ids, so Start ends early and the music is not
    // started either.
    if (!ENGINE_ASSERT(_director != nullptr && "NO cEpisodeLevelDirector ON THE LEVEL SCRIPT. Click ignore, add it and restart level"))
    {
        _isSetUp = false;
        return;
    }
    cEpisodeLevelDirector& d = *_director;
    // Pairs each name, shared by all directors, with the slot in this director that receives the
    // matching id. Another entity to look up needs only another row.
    const std::pair<const std::string*, Entity*> names[] = {
        {&cEpisodeLevelDirector::cutscene_baby_name, &d.cutsceneBabyID},
        {&cEpisodeLevelDirector::cutscene_critter_name, &d.cutsceneCritterID},
        {&cEpisodeLevelDirector::cutscene_babyTrigger_name, &d.cutsceneBabyTriggerID},
        {&cEpisodeLevelDirector::cutscene_critterTrigger_name, &d.cutsceneCritterTriggerID},
        {&cEpisodeLevelDirector::playerName, &d.playerEntityID},
        {&cEpisodeLevelDirector::liftName, &d.liftID},
    };
    const std::string bandana = BANDANA_NAME;
    // If several living entities share a name, the last one visited wins. If two rows hold the
    // same name, only the first row gets the id.
    for (const Entity e : core.GetLivingEntities())
    {
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(e);
        if (info == nullptr)
            continue;
        bool matched = false;
        for (const auto& [name, id] : names)
            if (info->entityName == *name)
            {
                *id = e;
                matched = true;
                break;
            }
        // The bandana's name is fixed in code and considered only after the configured names,
        // which take precedence.
        if (!matched && info->entityName == bandana)
            d.liftBandanaID = e;
    }
    _babyTrigger = core.GetComponent<cTriggerSwitch>(d.cutsceneBabyTriggerID);
    _critterTrigger = core.GetComponent<cTriggerSwitch>(d.cutsceneCritterTriggerID);

    // An id of 0 means not found. A failed check doesn't end Start: the staging below still runs
    // for whatever exists, but Update stays idle, including its developer key.
    if (d.cutsceneBabyID == 0)
        _isSetUp = ENGINE_ASSERT(0 && "NO cutscene_baby_name SET. Click ignore, add it and restart level");
    if (d.cutsceneCritterID == 0)
        _isSetUp = ENGINE_ASSERT(0 && "NO cutscene_critter_name SET. Click ignore, add it and restart level");
    if (d.cutsceneBabyTriggerID == 0)
        _isSetUp = ENGINE_ASSERT(0 && "NO cutscene_babyTrigger_name SET. Click ignore, add it and restart level");
    if (d.cutsceneCritterTriggerID == 0)
        _isSetUp = ENGINE_ASSERT(0 && "NO cutscene_critterTrigger_name SET. Click ignore, add it and restart level");

    if (cSprite* baby = core.GetComponent<cSprite>(d.cutsceneBabyID))
        baby->visible = false;
    if (cRigidBody* body = core.GetComponent<cRigidBody>(d.cutsceneCritterID))
        body->SetVelocity(MathLib::Vector3D(0.0f, 0.0f, 0.0f));
    if (cCritterAI* critter = core.GetComponent<cCritterAI>(d.cutsceneCritterID))
    {
        // Equal minimum and maximum leave a single idle time of 50, so the critter's wait doesn't
        // vary while it stands for the opening.
        critter->_idleTimeMin = 50.0f;
        critter->_idleTimeMax = 50.0f;
        critter->idleTimeCounter = 45.0f;
        critter->currentState = MOVING_IDLE;
    }
    if (cAudioSource* music = core.GetComponent<cAudioSource>(entityID))
    {
        music->SetAudioFile(cEpisodeLevelDirector::BGMAudio);
        music->ChannelGroup = BGM;
        music->SetisPlaying(true);
    }
}

void CaveColumnLevelScript::Update()
{
    if (!_isSetUp || _director == nullptr)
        return;
    Core& core = Core::Get();
    cEpisodeLevelDirector& d = *_director;
    if (!d.is_cutscene_LevelStart_played)
    {
        // Held back until the opening is over, whatever else hands them out meanwhile.
        DisablePlayerControls(d.playerEntityID);
        // Firing this trigger ends the opening. The flag is set even if the baby lacks a sprite or
        // body, so a missing component can't keep the player locked.
        if (_babyTrigger != nullptr && _babyTrigger->currentState == ON)
        {
            if (cSprite* baby = core.GetComponent<cSprite>(d.cutsceneBabyID))
                baby->visible = true;
            if (cRigidBody* body = core.GetComponent<cRigidBody>(d.cutsceneBabyID))
            {
                body->SetBodyType(static_cast<int>(BodyType::Dynamic));
                body->AddVelocity(MathLib::Vector3D(10.0f, 0.0f, 0.0f));
            }
            d.is_cutscene_LevelStart_played = true;
        }
        // Looked at only while the opening is unplayed, so the critter must be released no later
        // than the frame in which the baby trigger fires. Until then, an ON trigger reapplies
        // these settings every frame.
        if (_critterTrigger != nullptr && _critterTrigger->currentState == ON)
        {
            cCritterAI* critter = core.GetComponent<cCritterAI>(d.cutsceneCritterID);
            if (critter != nullptr)
            {
                critter->currentState = MOVING_RIGHT;
                critter->stateChangeCooldown = 0.5f;
                if (cRigidBody* body = core.GetComponent<cRigidBody>(d.cutsceneCritterID))
                    body->SetVelocityX(critter->speed);
            }
            // Clip and sprite sheet are switched together, since the walk frames belong to the
            // walk sheet.
            if (cAnimation* animation = core.GetComponent<cAnimation>(d.cutsceneCritterID))
                animation->SetAnimation("SS_Mob_Walk.anim");
            if (cSprite* sprite = core.GetComponent<cSprite>(d.cutsceneCritterID))
            {
                sprite->SetSpriteMetaData("SS_Mob_Walk.sprite");
                sprite->mirrored = true;
            }
        }
        // The lift may have come first: its controls are handed back once both are done.
        if (d.is_cutscene_LevelStart_played && d.isLiftDone)
            EnablePlayerControls(d.playerEntityID);
    }
    // Either order works. Baby at frame 10, lift at 20: controls stay off from 10 and return here
    // at 20. Lift at 10, baby at 20: this enables them at 10, the block above disables them again
    // from 11, then restores them at 20.
    if (!d.isLiftDone)
    {
        const cLinearMovementAttribute* lift = core.GetComponent<cLinearMovementAttribute>(d.liftID);
        if (lift != nullptr && lift->currentState == END_POS)
        {
            EnablePlayerControls(d.playerEntityID);
            d.isLiftDone = true;
            if (cAnimation* animation = core.GetComponent<cAnimation>(d.liftBandanaID))
                animation->SetLoopAnimationFlag(false);
        }
    }
    if (LevelScripts::DeveloperKey('L'))
        LevelScripts::SilenceAndChangeScene("UndergroundL1.scene");
}

void EndingLevelScript::Start()
{
    Core& core = Core::Get();
    cMechanim* mechanim = core.GetComponent<cMechanim>(entityID);
    if (mechanim == nullptr)
        return;
    mechanim->SetStateByIndex(3);
    const AnimState* state = mechanim->GetCurrentState();
    if (state == nullptr)
        return;
    // As the state-graph system applies a state, without waiting for its next update.
    if (cSprite* sprite = core.GetComponent<cSprite>(entityID))
        sprite->SetSpriteMetaData(state->spriteSheetTexture.c_str());
    // An entity already on this clip keeps its playing position. The start offset and loop flag
    // are written only when the clip really changes.
    if (cAnimation* animation = core.GetComponent<cAnimation>(entityID))
        if (!SameRecordName(animation->animationDataName, state->spriteSheetAnimation))
        {
            animation->SetAnimation(state->spriteSheetAnimation);
            animation->currentAnimationDuration = state->clipStart;
            animation->SetLoopAnimationFlag(state->loop);
        }
}

void EndingLevelScript::Update()
{
    if (!LevelScripts::DeveloperKey('R'))
        return;
    if (AudioEngine* audio = AudioEngine::Get())
    {
        // Music and narration are stopped by group, whichever entity plays them, before the
        // restart is requested.
        audio->StopGroup(BGM, true);
        audio->StopGroup(NARRATION, true);
    }
    if (GameSceneManager* scenes = GameSceneManager::Get())
        scenes->RequestRestart();
}
