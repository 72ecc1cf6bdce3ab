#pragma once
// Plays the dialogues of the entities with a cTransform, a cDialogue and a cLabel: shows the
// current line in the label, moves it in and out with the pop-up transition, fades the label
// and the speech bubble (an optional cDynamicBackground), starts each line's voice sound on an
// optional cAudioSource, and advances on Interact or autoplay. Runs while the world is paused.

#include "Architecture/ECS/System.h"

class World;
class cAudioSource;
class cDialogue;
class cDynamicBackground;
class cLabel;
class cTransform;

class DialogueSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // One frame of dt seconds for one entity, as Update makes it; bubble and sound may be null.
    // pixelsPerUnit converts the entity's world position into the label's pixels.
    static void Step(const cTransform& transform, cDialogue& dialogue, cLabel& label, cDynamicBackground* bubble,
                     cAudioSource* sound, float dt, float pixelsPerUnit);

private:
    World* _world = nullptr;
};
