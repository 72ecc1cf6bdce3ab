/*
 * Places each label at its anchor's position, scaled from world units to pixels and shifted by the
 * label's own offset and extents.
 */
#include "Renderer/TextSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "WinFramework/Window.h"

void TextSystem::Init() { DeclareSystemSignature<TextSystem>({COMPONENT_TRANSFORM, COMPONENT_LABEL}); }

void TextSystem::Update()
{
    PlaceLabels(entities, &cTransform::localPosition);
}

template <typename Anchor>
void TextSystem::PlaceLabels(const EntitySet& entities, MathLib::Vector3D Anchor::*position)
{
    Core& core = Core::Get();
    const float p = g_WindowSettings ? g_WindowSettings->pixelsPerUnit : 256.0f;
    for (Entity e : entities)
    {
        const Anchor* a = core.GetComponent<Anchor>(e);
        cLabel* l = core.GetComponent<cLabel>(e);
        // A label skipped here keeps its previous Position.
        if (a == nullptr || l == nullptr)
            continue;
        const MathLib::Vector3D& at = a->*position;
        // At 256 pixels per unit, an x of 2 with an offset of 10 gives 522. The two extents shift
        // y only.
        l->Position = MathLib::Vector2D(p * at.x + l->TextOffset.x,
                                        p * at.y + l->TextOffset.y + l->TextExtents[2] + l->TextExtents[3]);
    }
}

// The template body is in this source file, so an anchor type used from other files needs a line
// here or those callers fail to link.
template void TextSystem::PlaceLabels<cTransform>(const EntitySet&, MathLib::Vector3D cTransform::*);
template void TextSystem::PlaceLabels<cRectTransform>(const EntitySet&, MathLib::Vector3D cRectTransform::*);
