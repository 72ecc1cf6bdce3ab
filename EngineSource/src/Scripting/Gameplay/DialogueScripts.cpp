// Conversations stepped on the use key, speech bubbles and player thoughts.

#include "Scripting/DialogueScripts.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/GameplayEvents.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Graphics/cDynamicBackground.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Scripting/Gameplay/SwitchRules.h"

#include <cmath>

namespace
{
    constexpr std::int32_t CENTRED = 1;
    // SpeakerVisible needs more than this level while the speech bubble is refused only below it,
    // so at exactly 0.5 a conversation prompt stays hidden but a bubble still opens.
    constexpr float VISIBLE_FADE = 0.5f;
    constexpr float PERSONAL_SPACE = 0.5f;
    constexpr const char* TALK_SOUND = "TalkSFX1.audio";

    // Entity 0 stands for none throughout these scripts, so a missing entity and a missing
    // hierarchy both give 0, and callers test for that before any lookup.
    Entity ParentOf(Entity entity)
    {
        const cHeirachy* hierarchy = entity != 0 ? Core::Get().GetComponent<cHeirachy>(entity) : nullptr;
        return hierarchy != nullptr ? hierarchy->parent : 0;
    }

    // A sprite faded through SetFadeLevel has every channel at its fade level.
    bool SpeakerVisible(Entity speaker)
    {
        const cSprite* sprite = speaker != 0 ? Core::Get().GetComponent<cSprite>(speaker) : nullptr;
        return sprite != nullptr && sprite->SpriteColor.z > VISIBLE_FADE;
    }

    // A one-shot clip (a talk transition) is playing on the entity.
    bool PlaysOneShot(Entity entity)
    {
        const cAnimation* animation = entity != 0 ? Core::Get().GetComponent<cAnimation>(entity) : nullptr;
        return animation != nullptr && !animation->Loop;
    }

    // Shows or hides the prompt and starts or halts its clip with it. Without a sprite the
    // animation is left alone too.
    void SetPrompt(cSprite* sprite, cAnimation* animation, bool shown)
    {
        if (sprite == nullptr)
            return;
        if (animation != nullptr)
        {
            if (shown)
                animation->Play();
            else
                animation->playAnimationFlag = false;
        }
        sprite->visible = shown;
    }

    // dx is the player's x minus the speaker's. With the player at 3 and the speaker at 5 it is
    // -2, so the player is on the left; 0 counts as right, so exactly one side flag is set.
    void PublishStart(Entity player, Entity speaker, bool playerFirst, float dx)
    {
        auto* event = new Events_Gameplay::OnInitateDialogue();
        event->playerEntityID = player;
        event->speakerEntityID = speaker;
        event->isPlayerFirst = playerFirst;
        event->isPlayerOnLeft = dx < 0.0f;
        event->isPlayerOnRight = !(dx < 0.0f);
        Core::Get().Publish(event);
    }

    // The side that is to speak passes its id and the other side is passed as 0.
    void PublishReply(Entity player, Entity speaker)
    {
        auto* event = new Events_Gameplay::OnReplyDialogue();
        event->playerEntityID = player;
        event->speakerEntityID = speaker;
        Core::Get().Publish(event);
    }

    void PublishEnd(Entity player, Entity speaker)
    {
        auto* event = new Events_Gameplay::OnEndDialogue();
        event->playerEntityID = player;
        event->speakerEntityID = speaker;
        Core::Get().Publish(event);
    }
}

// ---------------------------------------------------------------------------------------------
// One-way conversation

void OneWayDialogueTriggerScript::Start()
{
    Core& core = Core::Get();
    _speaker = ParentOf(entityID);
    _dialogue = core.GetComponent<cDialogue>(entityID);
    if (_dialogue != nullptr)
        _dialogue->anchor = CENTRED;
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _promptSprite = core.GetComponent<cSprite>(entityID);
    _promptAnimation = core.GetComponent<cAnimation>(entityID);
    if (_promptSprite != nullptr)
        _promptSprite->visible = false;
    _promptShown = false;
    // True means the next accepted press opens the conversation rather than advancing it.
    _opensNext = true;
    _inProgress = false;
}

// Searches the current contacts for the entity whose name the switch holds. Update calls it only
// when the prompt appears, and without a match the previously found player is kept.
void OneWayDialogueTriggerScript::FindPlayer()
{
    Core& core = Core::Get();
    const cCollider* collider = core.GetComponent<cCollider>(entityID);
    if (collider == nullptr)
        return;
    // The last match wins.
    for (const auto& [other, normal] : collider->contactMap)
    {
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(other);
        if (info != nullptr && info->entityName == _switch->entityName)
        {
            _player = other;
            // The cached transform may belong to an earlier player, so it is dropped and Update
            // looks it up again.
            _playerTransform = nullptr;
        }
    }
    if (_player != 0)
        _playerAttribute = core.GetComponent<cPlayerAttribute>(_player);
}

// Keeps the prompt in step with contact, then turns each accepted key press into one event: start,
// reply or end.
void OneWayDialogueTriggerScript::Update()
{
    if (_switch == nullptr)
        return;
    // The speaker's visibility matters only for showing the prompt. Once shown, it stays until
    // contact ends, even if the speaker fades out.
    if (!_promptShown && _switch->isContactedByTriggerEntity && SpeakerVisible(_speaker))
    {
        _promptShown = true;
        SetPrompt(_promptSprite, _promptAnimation, true);
        FindPlayer();
    }
    if (_promptShown && !_switch->isContactedByTriggerEntity)
    {
        _promptShown = false;
        SetPrompt(_promptSprite, _promptAnimation, false);
    }
    // The player is busy in a conversation this trigger did not open. _inProgress lets the
    // trigger's own conversation through, since the player is talking then as well.
    if (_playerAttribute != nullptr && _playerAttribute->currentState == TALKING && !_inProgress)
        return;
    if (!RisingEdge(*_switch))
        return;
    // _promptShown stays true although the prompt is now hidden. It therefore does not reappear
    // during the conversation, only after the player has left and touched the trigger again.
    SetPrompt(_promptSprite, _promptAnimation, false);
    if (_dialogue == nullptr)
        return;
    // A press during the speaker's talk transition is dropped, so lines cannot run ahead of the
    // animation. The opening press is exempt.
    if (!_opensNext && PlaysOneShot(_speaker))
        return;

    Core& core = Core::Get();
    // Both transforms are fetched together on the first press that needs them, and again after
    // FindPlayer has cleared the player's.
    if (_playerTransform == nullptr || _speakerTransform == nullptr)
    {
        _playerTransform = _player != 0 ? core.GetComponent<cTransform>(_player) : nullptr;
        _speakerTransform = _speaker != 0 ? core.GetComponent<cTransform>(_speaker) : nullptr;
    }
    // No player known yet (no prompt has shown) or nobody to measure from: nothing to open.
    if (_playerTransform == nullptr || _speakerTransform == nullptr)
        return;
    const float dx = _playerTransform->GetGlobalPosition().x - _speakerTransform->GetGlobalPosition().x;

    _dialogue->Interact = true;
    if (_opensNext)
    {
        _opensNext = false;
        _inProgress = true;
        PublishStart(_player, _speaker, false, dx);
    }
    else if (_dialogue->atLastLine)
    {
        // The press made on the last line closes the conversation, and the press after that opens
        // it anew.
        PublishEnd(_player, _speaker);
        _opensNext = true;
        _inProgress = false;
    }
    else
    {
        PublishReply(0, _speaker);
    }
}

// ---------------------------------------------------------------------------------------------
// Two-way conversation

void TwoWayDialogueTriggerScript::Start()
{
    Core& core = Core::Get();
    _speaker = ParentOf(entityID);
    _speakerDialogue = core.GetComponent<cDialogue>(entityID);
    if (_speakerDialogue != nullptr)
        _speakerDialogue->anchor = CENTRED;
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    // The switch names the entity holding the player's lines, and the player is that entity's
    // parent. Both are resolved once here, so no contact search is needed as in the one-way
    // script.
    _playerDialogueEntity = _switch != nullptr ? _switch->entityID.handleID : 0;
    _player = ParentOf(_playerDialogueEntity);
    _playerDialogue = _playerDialogueEntity != 0 ? core.GetComponent<cDialogue>(_playerDialogueEntity) : nullptr;
    if (_playerDialogue != nullptr)
        _playerDialogue->anchor = CENTRED;
    _playerAttribute = _player != 0 ? core.GetComponent<cPlayerAttribute>(_player) : nullptr;
    _playerAudio = _player != 0 ? core.GetComponent<cAudioSource>(_player) : nullptr;
    _promptSprite = core.GetComponent<cSprite>(entityID);
    _promptAnimation = core.GetComponent<cAnimation>(entityID);
    if (_promptSprite != nullptr)
        _promptSprite->visible = false;
    _promptShown = false;
    _awaitingStart = true;
    _ownsConversation = false;
}

// Follows the one-way flow, but two dialogues share the conversation and _turn says whose line is
// due: 0 for the speaker, 1 for the player.
void TwoWayDialogueTriggerScript::Update()
{
    if (_switch == nullptr)
        return;
    if (!_promptShown && _switch->isContactedByTriggerEntity && SpeakerVisible(_speaker))
    {
        _promptShown = true;
        SetPrompt(_promptSprite, _promptAnimation, true);
    }
    else if (_promptShown && !_switch->isContactedByTriggerEntity)
    {
        _promptShown = false;
        SetPrompt(_promptSprite, _promptAnimation, false);
    }
    // Another conversation has the player, or is still winding down in FINISHEDTALKING.
    // _ownsConversation exempts the one opened here, which would otherwise block its own replies.
    if (_playerAttribute != nullptr && !_ownsConversation &&
        (_playerAttribute->currentState == TALKING || _playerAttribute->currentState == FINISHEDTALKING))
        return;
    if (!RisingEdge(*_switch))
        return;
    // A switch naming no player dialogue, or one that hangs under no player: nobody to talk to.
    if (_player == 0)
        return;
    const float dx = Spacing();
    // NaN reports a missing transform, because each ordinary number, 0 included, is a valid
    // distance.
    if (std::isnan(dx))
        return;
    SetPrompt(_promptSprite, _promptAnimation, false);
    if (_speakerDialogue == nullptr || _playerDialogue == nullptr)
        return;
    if (!_awaitingStart)
    {
        // The sound answers each press after the opening one, even a press that is then dropped
        // because a transition is playing.
        if (_playerAudio != nullptr)
        {
            _playerAudio->SetAudioFile(TALK_SOUND);
            _playerAudio->SetisPlaying(true);
        }
        // Only the side whose turn it is can hold the conversation up with its transition.
        if (PlaysOneShot(_turn == 0 ? _speaker : _player))
            return;
    }
    // Both dialogues are flagged on each accepted press, whichever side is speaking.
    _speakerDialogue->Interact = true;
    _playerDialogue->Interact = true;
    if (_awaitingStart)
        Open(dx);
    else
        Continue();
}

// Returns the player's x offset from the speaker and moves a player who stands too close. It runs
// on each accepted press, so a player who has drifted in is also moved in mid-conversation.
float TwoWayDialogueTriggerScript::Spacing()
{
    Core& core = Core::Get();
    cTransform* player = core.GetComponent<cTransform>(_player);
    const cTransform* speaker = _speaker != 0 ? core.GetComponent<cTransform>(_speaker) : nullptr;
    if (player == nullptr || speaker == nullptr)
        return NAN;
    MathLib::Vector3D at = player->GetGlobalPosition();
    const float d = at.x - speaker->GetGlobalPosition().x;
    if (std::fabs(d) < PERSONAL_SPACE)
    {
        // Level with the speaker: out to the right, the side a player at d = 0 is given.
        at.x += d < 0.0f ? -1.0f : 1.0f;
        // A player at offset -0.2 ends up at -1.2, one at 0.3 at 1.3, and one at 0 at 1.0. The
        // push keeps the side, so the offset returned below, measured before the move, still has
        // the right sign for PublishStart.
        player->SetGlobalPosition(at, true);
    }
    return d;
}

// The player opens if its dialogue has a first line; otherwise the speaker does. An empty first
// line is thus how the scene data hands the opening to the other side.
void TwoWayDialogueTriggerScript::Open(float dx)
{
    _awaitingStart = false;
    _ownsConversation = true;
    if (!_playerDialogue->firstLineEmpty)
    {
        PublishStart(_player, _speaker, true, dx);
        _turn = 1;
    }
    else if (!_speakerDialogue->firstLineEmpty)
    {
        PublishStart(_player, _speaker, false, dx);
        _turn = 0;
    }
}

// Ends the conversation or asks one side for its next line. The end depends on the player's
// dialogue alone, whoever spoke last.
void TwoWayDialogueTriggerScript::Continue()
{
    if (_playerDialogue->atLastLine)
    {
        PublishEnd(_player, _speaker);
        _awaitingStart = true;
        _ownsConversation = false;
        // Without a repeat dialogue the speaker has nothing more to say in this scene.
        if (_speakerDialogue->RepeatDialog.size() < 2)
            _switch->_isOneTimeUse = true;
        _switch->isNoMoreUse = true;
        return;
    }
    // The turn passes only when the current side has finished its part, so one side can speak
    // several lines in a row. Subtracting from 1 swaps 0 and 1.
    const bool partEnded = _turn == 0 ? _speakerDialogue->endOfPart : _playerDialogue->endOfPart;
    if (partEnded)
        _turn = 1 - _turn;
    if (_turn == 1)
        PublishReply(_player, 0);
    else
        PublishReply(0, _speaker);
}

// ---------------------------------------------------------------------------------------------
// Speech bubble

void TriggerDialogueScript::Start()
{
    Core& core = Core::Get();
    _source = core.GetComponent<cLabel>(entityID);
    _fade = core.GetComponent<cFadeEffect>(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    if (_source != nullptr)
        _source->Visible = false;
    const Entity textEntity = _switch != nullptr ? _switch->entityID.handleID : 0;
    _text = textEntity != 0 ? core.GetComponent<cLabel>(textEntity) : nullptr;
    _bubble = textEntity != 0 ? core.GetComponent<cDynamicBackground>(textEntity) : nullptr;
    if (_text != nullptr)
    {
        _text->Visible = false;
        if (_bubble != nullptr)
            _bubble->Visible = false;
        else
            Debug::WriteLine("Dynamic Background component on entity not found! Attach the bg comp to display the bubble.");
    }
    else
    {
        Debug::WriteLine("Text component on entity not found! Attach the text entity to display the text.");
    }
}

// Advances the fade on each call, and on a key press fills and shows the bubble.
void TriggerDialogueScript::Update()
{
    if (_switch == nullptr || _switch->entityID.handleID == 0 || _text == nullptr)
        return;
    UpdateLabelFadeEffect(_text, _fade, _switch);
    // The background takes its fade level from the text, so the two cannot drift apart.
    if (_bubble != nullptr)
        _bubble->SetFadeLevel(_text->DrawColor.w);
    if (!RisingEdge(*_switch))
        return;
    // The text entity hangs under the speaker. A speaker without a sprite does not hold the bubble
    // back; only one that is faded out does.
    const Entity speaker = ParentOf(_switch->entityID.handleID);
    const cSprite* speakerSprite = speaker != 0 ? Core::Get().GetComponent<cSprite>(speaker) : nullptr;
    if (speakerSprite != nullptr && speakerSprite->SpriteColor.z < VISIBLE_FADE)
    {
        _text->Visible = false;
        if (_bubble != nullptr)
            _bubble->Visible = false;
        return;
    }
    if (_source != nullptr)
    {
        // The template is copied at each trigger, so a text entity named by several switches shows
        // the words of the one triggered last.
        _text->SetText(_source->Text);
        _text->SetFontColor(_source->FontColor);
        _text->SetFontName(_source->FontName);
        // The display label uses twice the template's size: 12 becomes 24.
        _text->SetFontSize(_source->FontSize * 2);
        _text->SetCharPerLine(_source->CharPerLine);
    }
    _text->Visible = true;
    if (_bubble != nullptr)
        _bubble->Visible = true;
    // With no fade in or out set, the bubble simply stays visible at its present level.
    if (_fade == nullptr || (_fade->fadeEffectType != FADE_IN && _fade->fadeEffectType != FADE_OUT))
        return;
    // This sets only the starting point, 0 for a fade in and 1 for a fade out;
    // UpdateLabelFadeEffect takes over on the following calls.
    const float level = _fade->fadeEffectType == FADE_IN ? 0.0f : 1.0f;
    _text->SetFadeLevel(level);
    if (_bubble != nullptr)
        _bubble->SetFadeLevel(level);
}

// ---------------------------------------------------------------------------------------------
// Thoughts

void TriggerPlayerThoughtsScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _thought = core.GetComponent<cTriggerPlayerThought>(entityID);
}

void TriggerPlayerThoughtsScript::Update()
{
    // The null tests must come first, because RisingEdge dereferences the switch.
    if (_switch == nullptr || _thought == nullptr || !RisingEdge(*_switch) || _thought->attachedID == 0)
        return;
    // The thought belongs to another entity, so it is looked up at each press and skipped if that
    // entity has no dialogue.
    if (cDialogue* dialogue = Core::Get().GetComponent<cDialogue>(_thought->attachedID))
        dialogue->Interact = true;
}

void PlayerThoughtsScript::Start()
{
    Core& core = Core::Get();
    _transform = core.GetComponent<cTransform>(entityID);
    _dialogue = core.GetComponent<cDialogue>(entityID);
}
