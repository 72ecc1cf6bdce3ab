#pragma once
// The scene chain: the walk along the Common Scenes, the level manager that keeps the pause
// overlay over every level, the loading-screen progress label and the scene transition trigger.

#include "Scripting/KVR_Behaviour.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/SpriteFiles.h"

#include <cstdint>

class cTriggerSwitch;

// Process-wide state of the chain, shared by every caller: the Common Scenes index the next
// change goes to (3, "Custscene 1", at start), and whether that change waits one frame for the
// next SceneTransitionTriggerScript update (only the change out of "Custscene 3" does).
extern std::int32_t PendingCommonScene;
extern bool CommonSceneChangeDeferred;

// The successor of the current scene ("End Credits" is followed by "Main Menu"), changed to at
// once unless deferred. A current scene that is not listed, or the list's last entry, has no
// successor: nothing changes.
void GoToNextCommonScene();
// Changes to PendingCommonScene: stops the sounds of worlds 0 and 1; "Main Menu" unpauses
// world 0 and names its GameGUI in the global menu-system pointer; "Level 3 UG" drops the pause
// overlay at once and loads under the deferred "Loading Screen2" on the scene-load thread.
void PerformCommonSceneChange();
// isPlaying false, through its setter, on every cAudioSource of the Core's current world.
void StopWorldAudioSources();

class GameLevelManagerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    // "Loading Screen2" is on top: the first Update drops it and brings the pause overlay.
    bool _dropLoadingOverlay = false;
};

// On the label of a loading scene: shows the asset loader's progress, and keeps the loading
// animation of entity 2 on its own copies of the clip and the sprite sheet while it lives.
class LoadingScreenPercentage : public KVR_Behaviour
{
public:
    // The fixed entity of a loading scene that carries the animated icon.
    static constexpr Entity ICON_ENTITY = 2;

    LoadingScreenPercentage() = default;
    // Deleting a script skips its End (the host remakes an entity's scripts when its components
    // change), so the icon is pointed back here as well.
    ~LoadingScreenPercentage() override { PointIconBack(); }

    void Start() override;
    void Update() override;
    // Points entity 2's components that still use the copies back at the records they were
    // copied from, so nothing refers into this script after it has gone.
    void End() override { PointIconBack(); }

    AnimMetaDataType _clip;
    SpriteMetaData _sheet;
    AnimMetaDataType* _originalClip = nullptr; // owned by the clip manager
    SpriteMetaData* _originalSheet = nullptr;  // owned by the sprite metadata manager

private:
    void PointIconBack();
};

class SceneTransitionTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    cTriggerSwitch* _switch = nullptr;
};
