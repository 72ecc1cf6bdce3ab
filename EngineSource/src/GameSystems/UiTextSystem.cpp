/*
 * Rebuilds the list of labels to draw from the entity set, then has TextSystem place them by their
 * rect's Position.
 */
#include "GameSystems/UiTextSystem.h"

#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "Renderer/TextSystem.h"

void UiTextSystem::Init() { DeclareSystemSignature<UiTextSystem>({COMPONENT_RECTTRANSFORM, COMPONENT_LABEL}); }

void UiTextSystem::Update()
{
    renderEntities.clear();
    for (Entity e : entities)
        renderEntities.insert(e);
    TextSystem::PlaceLabels(entities, &cRectTransform::Position);
}
