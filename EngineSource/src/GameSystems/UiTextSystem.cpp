#include "GameSystems/UiTextSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "WinFramework/Window.h"

void UiTextSystem::Init() { DeclareSystemSignature<UiTextSystem>({COMPONENT_RECTTRANSFORM, COMPONENT_LABEL}); }

void UiTextSystem::Update()
{
    Core& core = Core::Get();
    const float p = g_WindowSettings ? g_WindowSettings->pixelsPerUnit : 256.0f;
    for (Entity e : entities)
    {
        const cRectTransform* r = core.GetComponent<cRectTransform>(e);
        cLabel* l = core.GetComponent<cLabel>(e);
        if (r == nullptr || l == nullptr)
            continue;
        l->Position = MathLib::Vector2D(p * r->Position.x + l->TextOffset.x,
                                        p * r->Position.y + l->TextOffset.y + l->TextExtents[2] + l->TextExtents[3]);
    }
}
