#pragma once
// Conversations, speech bubbles and player thoughts, stepped on the use key.
// Registered by name and bound by the operations each class overrides.

#include "Architecture/ECS/ECSTypes.h"
#include "Scripting/KVR_Behaviour.h"

class cAnimation;
class cAudioSource;
class cDialogue;
class cDynamicBackground;
class cFadeEffect;
class cLabel;
class cPlayerAttribute;
class cSprite;
class cTransform;
class cTriggerPlayerThought;
class cTriggerSwitch;

// A character's lines, one per use-key press of the player beside it.
class OneWayDialogueTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    void ShowPrompt(bool shown);
    void FindPlayer();

    Entity _speaker = 0;
    Entity _player = 0;
    cPlayerAttribute* _playerAttribute = nullptr;
    cTransform* _playerTransform = nullptr;
    cTransform* _speakerTransform = nullptr;
    cDialogue* _dialogue = nullptr;
    cTriggerSwitch* _switch = nullptr;
    cSprite* _promptSprite = nullptr;
    cAnimation* _promptAnimation = nullptr;
    bool _promptShown = false;
    bool _opensNext = true;
    bool _inProgress = false;
};

// A conversation of the player and a character taking turns, one line per use-key press.
class TwoWayDialogueTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    void ShowPrompt(bool shown);
    // Moves a player standing too close to the speaker out to one unit; the player's x less
    // the speaker's, measured before any move.
    float Spacing();
    void Continue();
    void Open(float dx);

    Entity _speaker = 0;
    Entity _playerDialogueEntity = 0;
    Entity _player = 0;
    cDialogue* _speakerDialogue = nullptr;
    cDialogue* _playerDialogue = nullptr;
    cTriggerSwitch* _switch = nullptr;
    cSprite* _promptSprite = nullptr;
    cAnimation* _promptAnimation = nullptr;
    cPlayerAttribute* _playerAttribute = nullptr;
    cAudioSource* _playerAudio = nullptr;
    bool _promptShown = false;
    bool _awaitingStart = true;
    bool _ownsConversation = false;
    int _turn = 0; // 0: the speaker speaks, 1: the player
};

// A speech bubble: its own label's text shown on another entity's label and bubble.
class TriggerDialogueScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cLabel* _source = nullptr;
    cFadeEffect* _fade = nullptr;
    cTriggerSwitch* _switch = nullptr;
    cLabel* _text = nullptr;
    cDynamicBackground* _bubble = nullptr;
};

// Shows the next thought of another entity's dialogue when its switch turns on.
class TriggerPlayerThoughtsScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cTriggerSwitch* _switch = nullptr;
    cTriggerPlayerThought* _thought = nullptr;
};

// Holds the thoughts' dialogue; the dialogue system shows them.
class PlayerThoughtsScript : public KVR_Behaviour
{
public:
    void Start() override;

private:
    cTransform* _transform = nullptr;
    cDialogue* _dialogue = nullptr;
};
