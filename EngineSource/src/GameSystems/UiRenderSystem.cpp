/*
 * Copies the entity set into the draw list each update, then refreshes the visible sprites: the
 * rect gets the unscaled dimensions, the sprite its dimensions times the rect's scale and a packed
 * colour.
 */
#include "GameSystems/UiRenderSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"

void UiRenderSystem::Init() { DeclareSystemSignature<UiRenderSystem>({COMPONENT_RECTTRANSFORM, COMPONENT_SPRITE}); }

void UiRenderSystem::Update()
{
    renderEntities.clear();
    for (Entity e : entities)
        renderEntities.insert(e);
    Core& core = Core::Get();
    for (Entity e : renderEntities)
    {
        cRectTransform* r = core.GetComponent<cRectTransform>(e);
        cSprite* s = core.GetComponent<cSprite>(e);
        // A hidden sprite stays in the list and keeps its last size and colour.
        if (r == nullptr || s == nullptr || !s->visible)
            continue;
        r->dimensions = s->Dimension;
        s->size = MathLib::Vector2D(s->Dimension.x * r->Scale.x, s->Dimension.y * r->Scale.y);
        s->color = GraphicsJson::PackColor(s->SpriteColor);
    }
}
