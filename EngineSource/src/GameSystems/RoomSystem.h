#pragma once
// Camera rooms: while "PlayerZuz" stands inside a room, the room's behaviour zooms, pins,
// shakes or swings the game camera or raises its effect switches; leaving undoes it.

#include "Architecture/ECS/System.h"
#include "Math/Vector4D.h"

#include <memory>

class TextSystem;
class TotemSystem;
class ParticleSystem;
class cRoom;

class RoomSystem : public System
{
public:
    // Takes the current world's text, totem and particle systems (registered before this one).
    RoomSystem();

    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    // The last room going away forgets lowered layers.
    void OnEntityRemoved(Entity entity) override;

    void EnterRoom(cRoom& room);
    void LeaveRoom(cRoom& room);

    // The room whose entry lowered layers, 0 when none are lowered.
    Entity LayersLoweredBy() const { return _loweredBy; }
    const MathLib::Vector4D& SavedFadeColour() const { return _savedFadeColour; }

private:
    void ResetOtherRooms(const cRoom& room);
    void MarkLowered();
    void ClearLowered();
    // Lowers (true) or restores the labels of the text system, or the level-up set.
    void ShiftLabelLayers(bool lower);
    void ShiftLevelUpLayers(bool lower);

    std::shared_ptr<TextSystem> _texts;
    std::shared_ptr<TotemSystem> _totems;
    std::shared_ptr<ParticleSystem> _particles;
    // Only the room that lowered layers restores them: a leave of another room would put
    // back layers it never saved.
    bool _layersLowered = false;
    Entity _loweredBy = 0;
    Entity _current = 0; // the room being entered or left
    MathLib::Vector4D _savedFadeColour{0.0f, 0.0f, 0.0f, 0.0f};
};
