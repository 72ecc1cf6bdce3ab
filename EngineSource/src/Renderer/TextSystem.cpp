#include "Renderer/TextSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cLabel.h"
#include "WinFramework/Window.h"

void TextSystem::Init() { DeclareSystemSignature<TextSystem>({COMPONENT_TRANSFORM, COMPONENT_LABEL}); }

void TextSystem::Update()
{
    Core& core = Core::Get();
    const float p = g_WindowSettings ? g_WindowSettings->pixelsPerUnit : 256.0f;
    for (Entity e : entities)
    {
        const cTransform* t = core.GetComponent<cTransform>(e);
        cLabel* l = core.GetComponent<cLabel>(e);
        if (t == nullptr || l == nullptr)
            continue;
        l->Position = MathLib::Vector2D(p * t->localPosition.x + l->TextOffset.x,
                                        p * t->localPosition.y + l->TextOffset.y + l->TextExtents[2] + l->TextExtents[3]);
    }
}
