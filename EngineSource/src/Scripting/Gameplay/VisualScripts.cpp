/*
 * Runs the per-frame tweens of interface elements and the extra work some of them need. Each
 * Update looks up its entity's components afresh and hands a rule set to UiTween, which computes
 * the values. Plain sprites pass their kept tween member to PlaySprite; the others call Play with
 * fresh fields and a callback that writes the values to their components. Where a script needs
 * several components and one is missing, that frame is skipped.
 */
#include "Scripting/VisualScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "WinFramework/FrameTimer.h"

#include <string>

namespace
{
    // The cloud texture moves one width sideways in this many seconds.
    constexpr float CLOUD_SCROLL_SECONDS = 300.0f;

    // The totem count "collected/win" in the label, then the label's tweens; nothing without
    // the director (found in world 0 when inWorld0, else in the current world).
    void PlayTotemText(const UiTween::Rules& rules, Entity entity, const char* directorName, bool inWorld0)
    {
        Core& core = Core::Get();
        const cEpisodeLevelDirector* director = nullptr;
        if (inWorld0)
        {
            // The block keeps world 0 in force for the director alone; the entity's own components
            // are looked up after it ends.
            WorldScope scope(0);
            director = core.GetComponent<cEpisodeLevelDirector>(core.FindEntityByName(directorName));
        }
        else
            director = core.GetComponent<cEpisodeLevelDirector>(core.FindEntityByName(directorName));
        cRectTransform* r = core.GetComponent<cRectTransform>(entity);
        cUiLogic* l = core.GetComponent<cUiLogic>(entity);
        cLabel* label = core.GetComponent<cLabel>(entity);
        if (director == nullptr || r == nullptr || l == nullptr || label == nullptr)
            return;
        // Rewritten on each call, so the label follows the director: 2 collected of 5 reads "2/5".
        label->SetText(std::to_string(director->collectedTotemCount) + "/" + std::to_string(director->winTotemCount));
        UiTween::PlayerFields fields; // these players keep no state of their own
        UiTween::Play(rules, *l, fields, FrameTimer::GetDeltaTime(), [r, label](const UiTween::Values& v) {
            r->Position = v.position;
            label->SetFontColor(v.colour);
        });
    }
}

void SpriteScript::Update()
{
    UiTween::PlaySprite(UiTween::SPRITE, tween, entityID, UiTween::SpriteWrites::MARKED_RECT);
}

void BounceScript::Update()
{
    UiTween::PlaySprite(UiTween::BOUNCE, tween, entityID, UiTween::SpriteWrites::MARKED_RECT);
}

void CloudScript::Update()
{
    if (cSprite* s = Core::Get().GetComponent<cSprite>(entityID))
    {
        // Both corners move by the same step, so the visible part keeps its size while it slides.
        // Three seconds of frames add 3 / 300 = 0.01. The values are not brought back below 1
        // here.
        const float step = FrameTimer::GetDeltaTime() / CLOUD_SCROLL_SECONDS;
        s->SetMinUV(MathLib::Vector2D(s->MinUV.x + step, s->MinUV.y));
        s->SetMaxUV(MathLib::Vector2D(s->MaxUV.x + step, s->MaxUV.y));
    }
    UiTween::PlaySprite(UiTween::CLOUD, tween, entityID, UiTween::SpriteWrites::MARKED_RECT);
}

void ParentScript::Update()
{
    Core& core = Core::Get();
    cRectTransform* r = core.GetComponent<cRectTransform>(entityID);
    cUiLogic* l = core.GetComponent<cUiLogic>(entityID);
    if (r == nullptr || l == nullptr)
        return;
    UiTween::PlayerFields fields;
    // The callback holds copies of the component pointers and writes through them. isDirty is set
    // along with the new position and scale to mark the rectangle as changed.
    UiTween::Play(UiTween::PARENT, *l, fields, FrameTimer::GetDeltaTime(), [r](const UiTween::Values& v) {
        r->Position = v.position;
        r->Scale = v.scale;
        r->isDirty = true;
    });
}

void LampText::Update()
{
    // The lamp's director is looked up in world 0, the light's in the current world, each under
    // its own entity name.
    PlayTotemText(UiTween::LAMP_TEXT, entityID, "Episode_LevelDirector_Prefab", true);
}

void LightText::Update()
{
    PlayTotemText(UiTween::LIGHT_TEXT, entityID, "Episode_LevelDirector", false);
}

// The new colour is built completely from the old one before it is stored: (0.2, 0.4, 0.6, 0.8)
// becomes (0.8, 0.2, 0.4, 1). Each further call would shift the channels again.
void TransitionScript::Start()
{
    // (alpha, red, green, 1): each channel takes the one before it; blue's value is dropped.
    if (cSprite* s = Core::Get().GetComponent<cSprite>(entityID))
        s->SpriteColor = MathLib::Vector4D(s->SpriteColor.w, s->SpriteColor.x, s->SpriteColor.y, 1.0f);
}

void TransitionScript::Update()
{
    Core& core = Core::Get();
    cRectTransform* r = core.GetComponent<cRectTransform>(entityID);
    cUiLogic* l = core.GetComponent<cUiLogic>(entityID);
    cSprite* s = core.GetComponent<cSprite>(entityID);
    if (r == nullptr || l == nullptr || s == nullptr)
        return;
    // The rectangle takes the sprite's size before the tween runs, so both agree in size when the
    // callback gives them the same position.
    r->dimensions = s->Dimension;
    UiTween::PlayerFields fields;
    UiTween::Play(UiTween::TRANSITION, *l, fields, FrameTimer::GetDeltaTime(), [r, s](const UiTween::Values& v) {
        r->Position = v.position;
        s->position = v.position;
    });
}
