/*
 * Drives the stamina display around the player: its parts follow the player, hide while the camera
 * shows cinematic bars, and animate the experience mask and the level-up snail. The controller's
 * Start resolves names into handles and resets the system's segment count. The other scripts keep
 * no pointers and look up their own components, the player, the camera or the controller by name
 * in each Update, doing nothing when one is missing. The level-up flag is shared with the player's
 * stamina component, and the snail script clears it when its move has ended.
 */
#include "Scripting/StaminaDisplayScripts.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Assert.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cMask.h"
#include "GameComponents/Graphics/cParticleEmitter.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/StaminaBarUiSystem.h"
#include "Scripting/Gameplay/UiTweenPlayer.h"
#include "Scripting/MenuScripts.h"
#include "WinFramework/FrameTimer.h"

#include <cmath>
#include <string>

namespace
{
    constexpr const char* PLAYER_NAME = "PlayerZuz";
    constexpr const char* CAMERA_NAME = "Game Camera Entity";
    constexpr const char* CONTROLLER_NAME = "StaminaBarUiController";

    // The segment group stands this far right of the player per segment missing from eleven.
    constexpr float SEGMENT_STEP = 0.2f;
    constexpr std::int32_t GROUP_SLOTS = 11;
    // The experience particles aim above and behind the player and close this share a frame.
    const MathLib::Vector3D PARTICLE_OFFSET(-1.5f, 1.5f, 0.0f);
    constexpr float PARTICLE_CATCH_UP = 0.1f;
    // The mask's moving edge closes this share of the way to its target a frame.
    constexpr double MASK_CATCH_UP = 0.1;

    // Treats entity 0 as "not found" and returns null. That lets Named pass a failed name lookup
    // straight through, leaving the caller a single null test.
    template <typename T>
    T* Of(Entity entity)
    {
        return entity != 0 ? Core::Get().GetComponent<T>(entity) : nullptr;
    }

    template <typename T>
    T* Named(const char* name)
    {
        return Of<T>(Core::Get().FindEntityByName(name));
    }

    // Null without the camera: the scripts that need it then do nothing.
    const cCamera* GameCamera() { return Named<cCamera>(CAMERA_NAME); }

    // The display's own entity follows a point; the local position moves with it.
    void Follow(Entity entity, const MathLib::Vector3D& offset)
    {
        // Both transforms are fetched on each call, so a player that is replaced or removed
        // between frames does not leave a stale pointer behind.
        cTransform* own = Of<cTransform>(entity);
        const cTransform* player = Named<cTransform>(PLAYER_NAME);
        if (own != nullptr && player != nullptr)
            own->SetGlobalPosition(player->GetGlobalPosition() + offset, true);
    }

    void PlaySegment(Entity entity)
    {
        cUiLogic* logic = Of<cUiLogic>(entity);
        cSprite* sprite = Of<cSprite>(entity);
        const cCamera* camera = GameCamera();
        if (logic == nullptr || sprite == nullptr || camera == nullptr)
            return;
        // Set before the early return, so the segment is hidden in the very frame the bars appear.
        sprite->visible = !camera->showCinematicBars;
        if (camera->showCinematicBars)
            return; // the tween waits until the bars are gone
        UiTween::PlayerFields fields; // no state of its own
        UiTween::Play(UiTween::STAMINA_BALL, *logic, fields, FrameTimer::GetDeltaTime(),
                      [sprite](const UiTween::Values& v) { sprite->SetSpriteColor(v.colour); });
    }
}

void StaminaBarUiControllerScript::Start()
{
    Core& core = Core::Get();
    const std::shared_ptr<StaminaBarUiSystem> system = core.GetSystem<StaminaBarUiSystem>();
    // The assertion's result is also the condition, so a world without the system skips the reset
    // instead of dereferencing null.
    if (ENGINE_ASSERT(system != nullptr && "The current world has no StaminaBarUiSystem."))
        system->_segmentCount = 0;
    cStaminaBarUiController* c = core.GetComponent<cStaminaBarUiController>(entityID);
    if (c == nullptr)
        return;
    const auto find = [&core](const std::string& name) { return ENTITYHANDLE{core.FindEntityByName(name)}; };
    c->playerHandle = find(PLAYER_NAME);
    c->fillerHandles = {find("staminafiller1"), find("staminafiller2"), find("staminafill_Prefab")};
    // The arrays count from 0 but the entity names from 1, so ballHandles[0] holds "ball1".
    for (std::size_t k = 0; k < cStaminaBarUiController::BALL_COUNT; ++k)
    {
        c->ballHandles[k] = find("ball" + std::to_string(k + 1));
        c->ballBaseHandles[k] = find("ballbase" + std::to_string(k + 1));
    }
    c->snailHandle = find("staminasnail");
    // Appended, not replaced: the system reads only the first entries.
    for (const ENTITYHANDLE& ball : c->ballHandles)
        c->ballList.push_back(ball.handleID);
    for (const ENTITYHANDLE& base : c->ballBaseHandles)
        c->ballBaseList.push_back(base.handleID);
}

void StaminaGroupFollowScript::Update() { Follow(entityID, MathLib::Vector3D(0.0f, 0.0f, 0.0f)); }

void StaminaGroupBallFollowScript::Update()
{
    const cStaminaBarUiController* c = Named<cStaminaBarUiController>(CONTROLLER_NAME);
    if (c == nullptr)
        return;
    // With 8 segments the group stands (11 - 8) * 0.2 = 0.6 to the right of the player, and with
    // 11 it stands on the player.
    Follow(entityID, MathLib::Vector3D(static_cast<float>(GROUP_SLOTS - c->segmentCount) * SEGMENT_STEP, 0.0f, 0.0f));
}

void StaminaExpVFXScript::Update()
{
    const cParticleEmitter* emitter = Of<cParticleEmitter>(entityID);
    cTransform* own = Of<cTransform>(entityID);
    const cTransform* player = Named<cTransform>(PLAYER_NAME);
    // While the emitter simulates, its entity stays where it is; the catching up happens only
    // between bursts.
    if (emitter == nullptr || own == nullptr || player == nullptr || emitter->Simulate)
        return;
    // Each frame covers a tenth of what is left, so a gap of 2 shrinks to 1.8 and then 1.62. The
    // pace depends on the number of frames, not on elapsed time.
    own->SetGlobalPosition(MathLib::Vector3DLerp(own->GetGlobalPosition(), player->GetGlobalPosition() + PARTICLE_OFFSET,
                                                 PARTICLE_CATCH_UP),
                           true);
}

void StaminaGlassScript::Update()
{
    cSprite* sprite = Of<cSprite>(entityID);
    const cCamera* camera = GameCamera();
    if (sprite != nullptr && camera != nullptr)
        sprite->visible = !camera->showCinematicBars;
}

void StaminaBallScript::Update() { PlaySegment(entityID); }

void StaminaBallBaseScript::Update() { PlaySegment(entityID); }

void StaminaMaskScript::Update()
{
    cSprite* sprite = Of<cSprite>(entityID);
    cMask* mask = Of<cMask>(entityID);
    const cStamina* stamina = Named<cStamina>(PLAYER_NAME);
    const cCamera* camera = GameCamera();
    if (sprite == nullptr || mask == nullptr || stamina == nullptr || camera == nullptr)
        return;
    sprite->visible = !camera->showCinematicBars;
    double f = 0.0; // an unusable level target shows the window of an empty bar
    StaminaBarUiSystem::ExperienceFraction(*stamina, f);
    // The mask shows a window of the texture, and which edge moves depends on the half the
    // fraction lies in. At exactly 0.5 both branches aim for the full range of 0 to 1, so the
    // targets meet there.
    const double d = f - 0.5;
    if (f <= 0.5)
    {
        // Lower half: the far edge is pinned at 1 and the near edge heads for |d|. For f = 0.2 the
        // target is 0.3, so an edge at 0.5 moves to 0.48 this frame.
        const double m = mask->MinUV.y;
        mask->SetMaxUV(MathLib::Vector2D(1.0f, 1.0f));
        mask->SetMinUV(MathLib::Vector2D(0.0f, static_cast<float>(m + (std::fabs(d) - m) * MASK_CATCH_UP)));
    }
    else
    {
        // Upper half: the near edge is pinned at 0 and the far edge heads for 1 - d. For f = 0.8
        // the target is 0.7, so an edge at 1.0 moves to 0.97 this frame.
        const double m = mask->MaxUV.y;
        mask->SetMinUV(MathLib::Vector2D(0.0f, 0.0f));
        mask->SetMaxUV(MathLib::Vector2D(1.0f, static_cast<float>(m + ((1.0 - d) - m) * MASK_CATCH_UP)));
    }
}

void StaminaSnailScript::Update()
{
    const Entity self = entityID;
    cRectTransform* rect = Of<cRectTransform>(self);
    cUiLogic* logic = Of<cUiLogic>(self);
    cSprite* sprite = Of<cSprite>(self);
    cStamina* stamina = Named<cStamina>(PLAYER_NAME);
    const cCamera* camera = GameCamera();
    if (rect == nullptr || logic == nullptr || sprite == nullptr || stamina == nullptr || camera == nullptr)
        return;
    sprite->visible = !camera->showCinematicBars;
    // Returning here also stops the level-up timer, so a level-up that meets the bars continues
    // after them.
    if (camera->showCinematicBars)
        return;
    if (stamina->isLevellingUp)
    {
        logic->animateTimeCounter += FrameTimer::GetDeltaTime();
        rect->Position = rect->Position + (logic->NewPosition - logic->OriginalPosition);
        if (logic->animateTimeCounter > logic->AnimateTime)
        {
            logic->animateTimeCounter = 0.0f;
            logic->LevelUpFlag = false;
            // Both anchors advance by the same shift, so the next move starts where this one ended
            // and has the same length. Anchors at 0.2 and 0.3 become 0.3 and 0.4.
            const MathLib::Vector3D shift = logic->NewAnchor - logic->OriginalAnchor;
            logic->OriginalAnchor = logic->OriginalAnchor + shift;
            logic->NewAnchor = logic->NewAnchor + shift;
            // TotemScript::LevelUp raises this flag. Leaving it set would start the move again in
            // the next frame.
            stamina->isLevellingUp = false;
        }
    }
    UiTween::PlayerFields fields; // no state of its own
    UiTween::PlaySprite(UiTween::STAMINA_SNAIL, fields, self, UiTween::SpriteWrites::MARKED_RECT);
}
