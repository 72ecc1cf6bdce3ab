#include "Renderer/SpriteMaskingSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Graphics/cMask.h"
#include "GameComponents/Graphics/cSprite.h"

void SpriteMaskingSystem::Init() { DeclareSystemSignature<SpriteMaskingSystem>({COMPONENT_SPRITE, COMPONENT_MASK}); }

void SpriteMaskingSystem::Update()
{
    Core& core = Core::Get();
    for (Entity e : entities)
    {
        cSprite* sprite = core.GetComponent<cSprite>(e);
        const cMask* mask = core.GetComponent<cMask>(e);
        if (sprite == nullptr || mask == nullptr)
            continue;
        sprite->maskTexture = mask->texture;
        sprite->maskUVs = mask->CornerUVs;
    }
}

void SpriteMaskingSystem::OnEntityRemoved(Entity entity)
{
    // Called while the entity still matches: when the mask is the part going away the sprite is
    // still there and must not keep drawing with it.
    if (cSprite* sprite = Core::Get().GetComponent<cSprite>(entity))
    {
        sprite->maskTexture = nullptr;
        sprite->maskUVs = DefaultQuadUVs();
    }
}
