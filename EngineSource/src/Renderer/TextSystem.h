#pragma once
// Places world-space labels at their transforms each update.

#include "Architecture/ECS/System.h"
#include "Math/Vector3D.h"

class TextSystem : public System
{
public:
    void Init() override;
    // Position = transform position x pixels per unit + offset, moved by the last drawing's
    // line-break height and half line height (so it follows its text one frame late).
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // The placement of Update for labels anchored to another component's position (the UI
    // text system's rect transforms); built for cTransform and cRectTransform.
    template <typename Anchor>
    static void PlaceLabels(const EntitySet& entities, MathLib::Vector3D Anchor::*position);
};
