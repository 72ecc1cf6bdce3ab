#pragma once
// Picks the entity under the mouse in the editing front end's scene view: a release collects
// every entity whose box (or filled tilemap cell) holds the mouse position, orders them by
// depth and selects one (handle 7 and Editor_UI::OnSelectedEntityHeirachy). Releases at the
// press position and at the last pick step through the overlapping entities. Never scheduled:
// its Update runs only from its release handler.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <vector>

class World;

namespace Events_UI
{
    // A press or release in the scene view, world units.
    struct OnMouseClick
    {
        float x = 0.0f;
        float y = 0.0f;
        std::uint8_t button = 0; // not read by the engine
        bool pressed = false;    // true for a press, false for a release
    };
}

class GameSceneWindowSystem : public NonReactiveSystem
{
public:
    // Candidate depth of an invisible entity picked by its collider box, after (debug draw off)
    // or before (debug draw on) every sprite.
    static constexpr std::int32_t COLLIDER_DEPTH = 999;

    // Declares {cTransform} and subscribes the release and the press handlers on the global bus.
    void Init() override;
    // The pick at the stored mouse position.
    void Update() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // Press: handle 46 = 0 when it hits a filled cell of the selected tilemap, else 1.
    bool OnMouseClick(std::int32_t worldIndex, Events_UI::OnMouseClick* event);
    // Release: steps the click cycle (or resets it after a drag) and picks.
    bool OnMouseRelease(std::int32_t worldIndex, Events_UI::OnMouseClick* event);

private:
    struct Candidate
    {
        std::int32_t depth = 0;
        Entity entity = 0;
    };

    // Events reach every world's picker; only the current world's acts.
    bool IsCurrentWorld() const;
    void CollectCandidates(bool debugDraw);

    World* _world = nullptr;
    MathLib::Vector3D _mousePosition;
    std::uint64_t _clickCycle = 0;
    std::vector<Candidate> _candidates;
    std::int32_t _pickedDepth = 0;
    std::uint64_t _pickedIndex = 0;
    Entity _pickedEntity = 0;
    MathLib::Vector3D _pickedPosition;
    bool _hasPicked = false;
};
