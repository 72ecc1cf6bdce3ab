/*
 * Runs an episode level: counts activated totems, watches the end triggers, starts the closing
 * text and steps through the ending cut-scene. Start turns the director's names into entity ids
 * and keeps pointers to the components the cut-scene needs. Update then works in a fixed order,
 * because the trigger and cut-scene checks use the count and switches computed just before them.
 * The cut-scene stages hand over through endingCutsceneState and share one cutsceneTimer, which
 * counts down in some stages and up in another.
 */
#include "Scripting/Level/LevelScripts.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Architecture/ECS/GameplayEvents.h"
#include "Architecture/ECS/World.h"
#include "Debug/Assert.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <iterator>

namespace
{
    // Greatest distance between camera and statue at which the crack starts.
    constexpr float STATUE_REACH = 2.0f;
    constexpr float CRACK_STUN = 10.0f;
    // Holds the player through the later stages; AfterEarthbend sets the stun back to 0 rather
    // than letting it run out.
    constexpr float CUTSCENE_STUN = 99.0f;
    constexpr const char* LEVEL_UP_SOUND = "LevelUpSFX.audio";
    constexpr const char* EARTHBEND_CLIP = "SS_Moth_Earthbend.anim";
    constexpr const char* CLOSING_TEXT = "To be continued...";

    // Entity 0 means "none" and gives null without asking the Core, so ids that were never found
    // can be passed in and handled like missing components.
    template <typename T>
    T* Find(Entity e)
    {
        return e == 0 ? nullptr : Core::Get().GetComponent<T>(e);
    }

    // The player made to stand still: IDLING on its stack and the graph told so.
    void ForceIdle(Entity player, std::uint8_t trigger)
    {
        // A player already idling is left alone, so repeated calls push no further IDLING states
        // and send no further triggers.
        if (cPlayerAttribute* p = Find<cPlayerAttribute>(player))
            if (p->currentState != IDLING)
            {
                p->PushMovementState(IDLING);
                if (cMechanim* m = Find<cMechanim>(player))
                    m->SetTrigger("ForceIdleTrigger", trigger);
            }
    }

    void SetStun(Entity player, float seconds)
    {
        if (cPlayerAttribute* p = Find<cPlayerAttribute>(player))
            p->stunTimeCounter = seconds;
    }

    // Replaces the file of the entity's one source, so whatever that source was set to play gives
    // way to this sound.
    void PlaySound(Entity e, const char* name)
    {
        if (cAudioSource* source = Find<cAudioSource>(e))
        {
            source->SetAudioFile(name);
            source->SetisPlaying(true);
        }
    }

    bool SwitchOn(const cTriggerSwitch* s) { return s != nullptr && s->currentState == ON; }
}

void EpisodeLevelScript::StartMusic()
{
    if (cAudioSource* music = Find<cAudioSource>(entityID))
    {
        music->SetAudioFile(cEpisodeLevelDirector::BGMAudio);
        music->ChannelGroup = BGM;
        music->SetisPlaying(true);
    }
}

// Takes the director again and restarts the music when the level begins; the ids and the other
// pointers remain those found by Start.
bool EpisodeLevelScript::OnLevelStart(std::int32_t, Events_Engine::OnEpisodeLevelStart*)
{
    _director = Find<cEpisodeLevelDirector>(entityID);
    StartMusic();
    return true;
}

void EpisodeLevelScript::Start()
{
    Core& core = Core::Get();
    // The world being loaded when this runs on the scene-load thread.
    const std::uint64_t worldIndex = core.GetCurrentWorldIndex();
    // Subscribed before the director is checked, under the world's index as subscriber id.
    if (World* world = core.GetWorld(worldIndex))
        world->GetEventHandlerMap().Subscribe<Events_Engine::OnEpisodeLevelStart>(
            static_cast<std::int32_t>(worldIndex), this, &EpisodeLevelScript::OnLevelStart);

    _director = Find<cEpisodeLevelDirector>(entityID);
    if (!ENGINE_ASSERT(_director != nullptr && "NO cEpisodeLevelDirector ON THE LEVEL SCRIPT. Click ignore, add it and restart level"))
    {
        _isSetUp = false;
        return;
    }
    cEpisodeLevelDirector& d = *_director;
    // Emptied before the scan: its size is the number of totems needed for the closing text, and
    // an id left from an earlier run could keep the count from reaching it.
    d.totemEntityIDs.clear();
    // The grandmoth's id is taken from the level entity's attachment, not from the entity that
    // bears her name. Without an attachment the id is 0 and the cut-scene stops where it needs
    // her.
    const cAttachAttribute* attach = Find<cAttachAttribute>(entityID);
    // One pass over the entities alive now; those created later are not found. An entity takes the
    // first role whose name matches, and for roles with a single id the last matching entity wins.
    for (const Entity e : core.GetLivingEntities())
    {
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(e);
        if (info == nullptr)
            continue;
        const std::string& name = info->entityName;
        // An unset name names nothing.
        const auto is = [&name](const std::string& wanted) { return !wanted.empty() && name == wanted; };
        if (is(cEpisodeLevelDirector::totemName))
            d.totemEntityIDs.insert(e);
        else if (is(cEpisodeLevelDirector::endTriggerName))
            d.endTriggerEntityIDs.insert(e);
        else if (is(cEpisodeLevelDirector::fadeToBlackName))
            d.fadeToBlackEntityID = e;
        else if (is(cEpisodeLevelDirector::playerName))
            d.playerEntityID = e;
        else if (is(d.endingCutsceneTriggerName))
            d.endingCutsceneTriggerID = e;
        else if (is(d.endingCutsceneRockName))
            d.endingCutsceneRockID = e;
        else if (is(d.endingCutsceneGrandmothName))
            d.endingCutsceneGrandmothID = attach != nullptr ? attach->_attachedEntityID.handleID : 0;
        else if (is(d.endingCutsceneCameraName))
            d.endingCutsceneCameraID = e;
        else if (is(d.endingCutsceneStatueName))
            d.endingCutsceneStatueID = e;
    }
    // These four kinds of entity are required, and Update does nothing unless _isSetUp holds. The
    // cut-scene's entities are not checked here; the stages test for them instead.
    if (d.endTriggerEntityIDs.empty())
        _isSetUp = ENGINE_ASSERT(0 && "NO END TRIGGERS SET. Click ignore, add it and restart level");
    if (d.totemEntityIDs.empty())
        _isSetUp = ENGINE_ASSERT(0 && "NO TOTEMS SET. Click ignore, add it and restart level");
    if (d.playerEntityID == 0)
        _isSetUp = ENGINE_ASSERT(0 && "NO PLAYER SET. Click ignore, add it and restart level");
    if (d.fadeToBlackEntityID == 0)
        _isSetUp = ENGINE_ASSERT(0 && "NO FADE TO BLACK SET. Click ignore, add it and restart level");

    // Looked up once for the whole level. A component missing now stays null, and the code that
    // uses it tests for that.
    _cutsceneTrigger = Find<cTriggerSwitch>(d.endingCutsceneTriggerID);
    _grandmothSwitch = Find<cTriggerSwitch>(d.endingCutsceneGrandmothID);
    _grandmothDialogue = Find<cDialogue>(d.endingCutsceneGrandmothID);
    // The other speaker is reached through the entity that the grandmoth's switch refers to.
    _partnerDialogue = _grandmothSwitch != nullptr ? Find<cDialogue>(_grandmothSwitch->entityID.handleID) : nullptr;
    _statueAnimation = Find<cAnimation>(d.endingCutsceneStatueID);
    _room = Find<cRoom>(entityID);
    _camera = Find<cCamera>(d.endingCutsceneCameraID);
    d.endingCutsceneState = STATUE_CRACK;
    toBeContinuedActive = false;
    _totemCursor = 0;
    StartMusic();
}

void EpisodeLevelScript::Update()
{
    if (!_isSetUp || _director == nullptr)
        return;
    cEpisodeLevelDirector& d = *_director;
    const float dt = FrameTimer::GetDeltaTime();

    // Counted anew on each frame from the totems' own flags, so a value written to
    // collectedTotemCount elsewhere lasts only until this line.
    d.collectedTotemCount = static_cast<std::int32_t>(std::count_if(d.totemEntityIDs.begin(), d.totemEntityIDs.end(), [](Entity t) {
        const cTotemAttribute* totem = Find<cTotemAttribute>(t);
        return totem != nullptr && totem->isActivated;
    }));

    for (const Entity t : d.endTriggerEntityIDs)
    {
        cTriggerSwitch* s = Find<cTriggerSwitch>(t);
        if (s == nullptr)
            continue;
        // Switched off first and on again only by a player's contact, so ON means a player touches
        // the trigger in this frame.
        s->currentState = OFF;
        if (const cCollider* collider = Find<cCollider>(t))
            for (const auto& contact : collider->contactMap)
                if (Find<cPlayerAttribute>(contact.first) != nullptr)
                    s->currentState = ON;
    }

    // Needs all totems and a touched end trigger. The flag keeps the timer and the sound from
    // starting again while the player stays on the trigger.
    if (!toBeContinuedActive && d.collectedTotemCount == static_cast<std::int32_t>(d.totemEntityIDs.size()))
        for (const Entity t : d.endTriggerEntityIDs)
            if (SwitchOn(Find<cTriggerSwitch>(t)))
            {
                toBeContinuedElapsed = 0.0f;
                toBeContinuedActive = true;
                // This is the source StartMusic uses, so the level's music ends here.
                PlaySound(entityID, LEVEL_UP_SOUND);
                break;
            }

    // The count must equal the requirement: with 3 required, a player who arrives with 4 doesn't
    // start the cut-scene. Once set, the flag keeps it running after the player leaves the
    // trigger.
    if (SwitchOn(_cutsceneTrigger) && d.endingCutsceneTotemRequirement == d.collectedTotemCount)
        d.isEndingCutscenePlaying = true;

    // One stage runs per frame; a stage that sets the next state leaves its first step to the
    // following frame.
    if (d.isEndingCutscenePlaying)
        switch (d.endingCutsceneState)
        {
        case STATUE_CRACK: StatueCrack(dt); break;
        case ZUZ_AND_GRANDMOTH_CONVO: Conversation(dt); break;
        case GRANDMOTH_EARTHBEND: Earthbend(dt); break;
        case GRANDMOTH_AFTER_EARTHBEND: AfterEarthbend(dt); break;
        }

    // Before the fade, so a closing text switched on by key is already timed in this frame.
    DeveloperKeys(dt);
    ClosingTextFade(dt);
    if (d.resetLevel)
    {
        ResetLevel();
        d.resetLevel = false;
    }
}

// The moth is the parent of the grandmoth's entity. Without a hierarchy the result is 0, for which
// Find gives null.
Entity EpisodeLevelScript::Moth() const
{
    const cHeirachy* h = Find<cHeirachy>(_director->endingCutsceneGrandmothID);
    return h != nullptr ? h->parent : 0;
}

// Switches the dialogue on and sets the time until the next advance from the longer of the two
// current lines: a sixth of a second per character plus one second, up to maxLineTime. Thirty
// characters give 30 / 6 + 1 = 6 seconds, or 5 if the limit is 5; no text gives 1.
void EpisodeLevelScript::AutoAdvance()
{
    if (_grandmothSwitch != nullptr)
        _grandmothSwitch->currentState = ON;
    std::size_t longest = 0;
    for (const cDialogue* dialogue : {_grandmothDialogue, _partnerDialogue})
        if (dialogue != nullptr)
            longest = std::max(longest, dialogue->lineText.size());
    _director->cutsceneTimer = std::min(static_cast<float>(longest) / 6.0f + 1.0f, _director->maxLineTime);
}

// Starts the crack once the camera is near, lets it finish, waits, then sets the player beside the
// grandmoth and opens the conversation. It is called on each frame and finds its place from the
// animation's flags and the timer.
void EpisodeLevelScript::StatueCrack(float dt)
{
    cEpisodeLevelDirector& d = *_director;
    const cTransform* cameraAt = Find<cTransform>(d.endingCutsceneCameraID);
    const cTransform* statueAt = Find<cTransform>(d.endingCutsceneStatueID);
    if (_statueAnimation == nullptr || _camera == nullptr || cameraAt == nullptr || statueAt == nullptr)
        return;
    // A crack that has played is not started again.
    if (!_statueAnimation->playAnimationFlag && !_statueAnimation->finishedAnimationFlag &&
        MathLib::Vector3DDistance(cameraAt->GetGlobalPosition(), statueAt->GetGlobalPosition()) <= STATUE_REACH)
    {
        // The name is copied first, so the setter isn't given a pointer into the string it may be
        // replacing. The clip's name below is copied for the same reason.
        if (cSprite* sprite = Find<cSprite>(d.endingCutsceneStatueID))
            sprite->SetSpriteMetaData(std::string(sprite->SpriteMetaName).c_str());
        _statueAnimation->SetAnimation(std::string(_statueAnimation->animationDataName));
        _statueAnimation->SetLoopAnimationFlag(false);
        _statueAnimation->Play();
        // Set now but counted down only after the crack has finished, so the wait follows the clip
        // and doesn't overlap it.
        d.cutsceneTimer = d.statueCrackWaitTime;
        _camera->lockFollow = true;
        SetStun(d.playerEntityID, CRACK_STUN);
        ForceIdle(d.playerEntityID, 2);
    }
    if (!_statueAnimation->finishedAnimationFlag)
        return;
    if (d.cutsceneTimer > 0.0f)
    {
        d.cutsceneTimer -= dt;
        return;
    }
    const cTransform* grandmothAt = Find<cTransform>(d.endingCutsceneGrandmothID);
    // Without her transform there is no place for the player; the stage tries again on the next
    // frame.
    if (grandmothAt == nullptr)
        return;
    _camera->lockFollow = false;
    cRigidBody* body = Find<cRigidBody>(d.playerEntityID);
    cTransform* playerAt = Find<cTransform>(d.playerEntityID);
    // Drops the forces gathered before the move, so they don't act on the player at the new place.
    if (body != nullptr)
        body->ClearForces();
    if (playerAt != nullptr)
    {
        // Three units to her right: a grandmoth at x = 12 puts the player at x = 15. The new place
        // then goes on in order, from transform to body and from body to collider.
        playerAt->SetGlobalPosition(grandmothAt->GetGlobalPosition() + MathLib::Vector3D(3.0f, 0.0f, 0.0f), true);
        if (body != nullptr)
        {
            body->SetTransform(*playerAt);
            if (cCollider* collider = Find<cCollider>(d.playerEntityID))
                collider->UpdateFromBody(*body);
        }
    }
    // The first line gets the longest allowed time, as AutoAdvance hasn't measured it yet.
    d.cutsceneTimer = d.maxLineTime;
    if (cAnimation* moth = Find<cAnimation>(Moth()))
        moth->SetLoopAnimationFlag(true);
    d.endingCutsceneState = ZUZ_AND_GRANDMOTH_CONVO;
}

// Advances the dialogue each time the timer runs out and leaves when the grandmoth's line contains
// the cue text.
void EpisodeLevelScript::Conversation(float dt)
{
    cEpisodeLevelDirector& d = *_director;
    if (d.cutsceneTimer > 0.0f)
    {
        d.cutsceneTimer -= dt;
        return;
    }
    AutoAdvance();
    // The cue is "Aw" anywhere in her line, with exact case. If the dialogue is rewritten without
    // it, the cut-scene stays in this stage.
    if (_grandmothDialogue == nullptr || _grandmothDialogue->lineText.find("Aw") == std::string::npos)
        return;
    if (_grandmothSwitch != nullptr)
        _grandmothSwitch->currentState = ON;
    SetStun(d.playerEntityID, CUTSCENE_STUN);
    const Entity moth = Moth();
    if (cAnimation* animation = Find<cAnimation>(moth))
    {
        // Earthbend compares the moth's clip with this same name to know whether it must wait for
        // it.
        animation->SetAnimation(EARTHBEND_CLIP);
        animation->SetLoopAnimationFlag(false);
        animation->Play();
    }
    if (cSprite* sprite = Find<cSprite>(moth))
        sprite->SetSpriteMetaData("SS_Moth_Earthbend.sprite");
    if (_camera != nullptr)
        _camera->lockFollow = true;
    // Earthbend counts this timer up from zero, while AutoAdvance has just given it a line's time;
    // left over, that would start the pan partway through.
    d.cutsceneTimer = 0.0f;
    d.endingCutsceneState = GRANDMOTH_EARTHBEND;
}

// Waits for the moth's clip, then for the room's delay, then moves the camera to the room's
// position and raises the rock on the way.
void EpisodeLevelScript::Earthbend(float dt)
{
    cEpisodeLevelDirector& d = *_director;
    if (d.isCameraPanDone)
        return;
    cAnimation* moth = Find<cAnimation>(Moth());
    // Only an unfinished earthbend clip holds the stage back; a missing moth or one with another
    // clip lets it go on.
    if (moth != nullptr && moth->animationDataName == EARTHBEND_CLIP && !moth->finishedAnimationFlag)
        return;
    cTransform* cameraAt = Find<cTransform>(d.endingCutsceneCameraID);
    if (_room == nullptr || _camera == nullptr || cameraAt == nullptr)
        return;
    _room->DelayTimer += dt;
    if (_room->DelayTimer < _room->DelayTime)
        return;
    d.cutsceneTimer += dt;
    const float zoomTime = _room->ZoomTime;
    // A zoom time of 0 counts as complete. The blend starts from the camera's present position:
    // with a zoom time of 2 and 0.5 elapsed, it covers a quarter of the distance still left.
    const float t = zoomTime > 0.0f ? d.cutsceneTimer / zoomTime : 1.0f;
    cameraAt->SetGlobalPosition(MathLib::Vector3DLerp(cameraAt->GetGlobalPosition(), _room->RoomCameraPosition, t), true);
    // Set off halfway through the pan, after 2 seconds of a zoom time of 4. Only states 0 and 1
    // are moved to 2, so later frames don't put a rock that has gone further back to 2.
    if (d.cutsceneTimer > 0.5f * zoomTime)
        if (cRockActivation* rock = Find<cRockActivation>(d.endingCutsceneRockID))
            if (rock->activationState == 0 || rock->activationState == 1)
                rock->activationState = 2;
    if (d.cutsceneTimer <= zoomTime)
        return;
    _camera->lockFollow = false;
    d.isCameraPanDone = true;
    SetStun(d.playerEntityID, CUTSCENE_STUN);
    // From here the timer counts down again, first through the wait after the pan.
    d.cutsceneTimer = d.afterPanWaitTime;
    d.endingCutsceneState = GRANDMOTH_AFTER_EARTHBEND;
    if (moth != nullptr)
        moth->SetLoopAnimationFlag(true);
}

// Goes round in turns: the timer counts down, the frame in which it passes zero checks for the
// last line, and if that isn't reached the next frame advances the dialogue and sets a new time.
void EpisodeLevelScript::AfterEarthbend(float dt)
{
    cEpisodeLevelDirector& d = *_director;
    if (d.isEndingConvoDone)
        return;
    if (d.cutsceneTimer < 0.0f)
    {
        AutoAdvance();
        return;
    }
    d.cutsceneTimer -= dt;
    if (d.cutsceneTimer >= 0.0f || _partnerDialogue == nullptr || !_partnerDialogue->atLastLine)
        return;
    if (_grandmothSwitch != nullptr)
        _grandmothSwitch->currentState = OFF;
    // Handed over to Publish; this method keeps no pointer to the event and doesn't delete it.
    auto* end = new Events_Gameplay::OnEndDialogue();
    end->isTaken = false;
    end->playerEntityID = d.playerEntityID;
    end->speakerEntityID = d.endingCutsceneGrandmothID;
    Core::Get().Publish(end);
    ForceIdle(d.playerEntityID, 1);
    // Ends the long stun set in the earlier stages, so the player can act again.
    SetStun(d.playerEntityID, 0.0f);
    // The moth loops from the earthbend on, so its clip never finishes: the conversation's
    // end, once announced, ends the cut-scene.
    d.isEndingConvoDone = true;
}

void EpisodeLevelScript::ClosingTextFade(float dt)
{
    if (!toBeContinuedActive)
        return;
    toBeContinuedElapsed += dt;
    if (toBeContinuedElapsed <= toBeContinuedDelay)
        return;
    // Share of the fade done after the delay: with a delay of 2, a fade time of 4 and 3 seconds
    // elapsed it is 1 / 4 = 0.25. It goes on growing past 1.
    const float t = (toBeContinuedElapsed - toBeContinuedDelay) / toBeContinuedFadeTime;
    const Entity fade = _director->fadeToBlackEntityID;
    if (cSprite* sprite = Find<cSprite>(fade))
    {
        MathLib::Vector4D colour = sprite->SpriteColor;
        // Only the alpha changes, held at 1 once the fade is complete; the sprite keeps its own
        // colour.
        colour.w = std::min(t, 1.0f);
        sprite->SetSpriteColor(colour);
    }
    // The label takes the uncapped share in all four channels. Writing stops once its alpha has
    // passed 1.
    if (cLabel* label = Find<cLabel>(fade))
    {
        label->SetText(CLOSING_TEXT);
        if (label->FontColor.w <= 1.0f)
            label->SetFontColor(MathLib::Vector4D(t, t, t, t));
    }
}

// Adds a third of the experience a level needs, so with 90 needed and none gained, the third call
// (30, 60, 90) raises the level.
void EpisodeLevelScript::LevelUp()
{
    const Entity player = _director->playerEntityID;
    cStamina* stamina = Find<cStamina>(player);
    if (stamina == nullptr)
        return;
    stamina->currentExp += stamina->_expToNextLevel / 3.0f;
    // Above level 10 experience is still added, but no further level is given.
    if (stamina->currentExp < stamina->_expToNextLevel || stamina->staminaLevel > 10)
        return;
    stamina->currentExp = 0.0f;
    stamina->currentStamina = stamina->maxStamina;
    stamina->staminaLevel += 1;
    // Computed from the level just raised, so this must follow the increment: level 3 with an
    // amount of 20 gives 60.
    stamina->maxStamina = static_cast<float>(stamina->staminaLevel) * stamina->_staminaLevelUpIncreaseAmount;
    stamina->isLevellingUp = true;
    PlaySound(player, LEVEL_UP_SOUND);
    if (cMechanim* m = Find<cMechanim>(player))
        m->SetTrigger("LevelUpTrigger", 2);
    if (cAnimation* animation = Find<cAnimation>(player))
    {
        animation->SetAnimation("Spritesheet_Zuz_LevelUp.anim");
        animation->SetLoopAnimationFlag(false);
    }
    if (cSprite* sprite = Find<cSprite>(player))
        sprite->SetSpriteMetaData("Spritesheet_Zuz_LevelUp.sprite");
}

void EpisodeLevelScript::DeveloperKeys(float dt)
{
    cEpisodeLevelDirector& d = *_director;
    // Runs down on each frame, whether or not a key is pressed, and stops at 0.
    teleportCooldown = std::max(teleportCooldown - dt, 0.0f);
    if (LevelScripts::DeveloperKey('N'))
    {
        for (const Entity t : d.totemEntityIDs)
        {
            if (cTriggerSwitch* s = Find<cTriggerSwitch>(t))
            {
                if (cAnimation* animation = Find<cAnimation>(t))
                {
                    animation->SetLoopAnimationFlag(false);
                    animation->Play();
                }
                s->currentState = ON;
            }
            if (cTotemAttribute* totem = Find<cTotemAttribute>(t))
                totem->isActivated = true;
        }
        // Shows the requirement as met at once; the next Update replaces it with the number of
        // activated totems.
        d.collectedTotemCount = d.endingCutsceneTotemRequirement;
    }
    if (LevelScripts::DeveloperKey('B'))
        LevelUp();
    if (LevelScripts::DeveloperKey('M') && teleportCooldown <= 0.0f && !d.totemEntityIDs.empty())
    {
        teleportCooldown = _debugKeyCooldown;
        // Goes back to the first totem after the last: with three totems the cursor runs 0, 1, 2,
        // 0. The test also covers a set that has become smaller than the cursor.
        if (_totemCursor >= d.totemEntityIDs.size())
            _totemCursor = 0;
        const Entity totem = *std::next(d.totemEntityIDs.begin(), static_cast<std::ptrdiff_t>(_totemCursor));
        const cTransform* at = Find<cTransform>(totem);
        if (cTransform* player = Find<cTransform>(d.playerEntityID); player != nullptr && at != nullptr)
            player->SetGlobalPosition(at->GetGlobalPosition(), true);
        // Moves on even if this totem or the player has no transform, so one such totem doesn't
        // block the rest.
        ++_totemCursor;
    }
    // Starts the closing text without the totems, the trigger or the sound; the elapsed time
    // continues from its present value.
    if (LevelScripts::DeveloperKey('V'))
        toBeContinuedActive = true;
    if (LevelScripts::DeveloperKey('L'))
        LevelScripts::SilenceAndChangeScene("EndingLevel.scene");
}

// Switches the totems off, makes their experience collectable again and returns their pictures to
// a stopped first frame.
void EpisodeLevelScript::ResetLevel()
{
    for (const Entity t : _director->totemEntityIDs)
    {
        if (cTriggerSwitch* s = Find<cTriggerSwitch>(t))
            s->currentState = OFF;
        if (cStaminaExpAttribute* exp = Find<cStaminaExpAttribute>(t))
            exp->isCollected = false;
        if (cSprite* sprite = Find<cSprite>(t))
            sprite->SetSpriteMetaData("Spritesheet_Lamp_Lit.sprite");
        if (cAnimation* animation = Find<cAnimation>(t))
        {
            // The frame, the time within the clip and the play flag are reset together, so a later
            // Play starts from the beginning.
            animation->SetFrameCounter(0);
            animation->currentAnimationDuration = 0.0f;
            animation->playAnimationFlag = false;
        }
    }
    // Holds until the next Update, which sets these switches again from the player's contacts.
    for (const Entity t : _director->endTriggerEntityIDs)
        if (cTriggerSwitch* s = Find<cTriggerSwitch>(t))
            s->currentState = OFF;
}
