/*
 * Turns the state of a cCamera into camera movement, screen colour and mask bars. The damping and
 * shake scripts sit on the camera entity: Start stores the player in the camera, and Update
 * resolves camera, transform and target through FindFollow. The fade and cinematic scripts sit on
 * overlay entities and find the game camera by name. A shake runs once per raising of shakeCamera:
 * _isShaking is armed while the switch is down and cleared when the time is up. Colour, swipe and
 * bars move by a fixed share of the remaining way per frame, so their pace follows the frame rate.
 */
#include "Scripting/CameraScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cMask.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Math/MathLib.h"
#include "Renderer/CameraSystem.h"
#include "WinFramework/FrameTimer.h"

#include <cfloat>
#include <cmath>

namespace
{
    constexpr const char* PLAYER = "PlayerZuz";
    constexpr const char* CAMERA = "Game Camera Entity";
    constexpr float SHAKE_SPREAD = 0.05f; // CameraShake's bound of the offset
    constexpr float EFFECT_RATE = 0.05f;  // share of the remaining colour or bar change per frame
    constexpr float SWIPE_RETURN = 0.1f;  // share of the way back to the centre per frame
    constexpr float VEIL_ALPHA = 0.65f;

    // The name is looked up once, from Start, so a player created or replaced later is not picked
    // up by the camera.
    void HookUpPlayer(Entity entity)
    {
        Core& core = Core::Get();
        if (cCamera* camera = core.GetComponent<cCamera>(entity))
            camera->playerEntity.Setter(core.FindEntityByName(PLAYER));
    }

    // Left at full strength at the start and nothing at the end; a vanishing duration ends at once.
    float Falloff(float elapsed, float duration)
    {
        // One second into four leaves 0.75. The last step can overshoot, and the absolute value
        // keeps its strength small and positive: 4.1 of 4 seconds gives 0.025.
        const float f = duration <= FLT_EPSILON ? 1.0f : elapsed / duration;
        return std::fabs(f - 1.0f);
    }

    // A whole draw in [0, 32767] mapped onto [-1, 1].
    float SignedDraw()
    {
        const float r = std::floor(static_cast<float>(MathLib::RandomUnit() * 32768.0));
        return r * 2.0f / 32767.0f - 1.0f;
    }

    struct Follow
    {
        cCamera* camera = nullptr;
        cTransform* transform = nullptr;
        const cTransform* target = nullptr;
        bool Complete() const { return camera != nullptr && transform != nullptr && target != nullptr; }
    };

    // The camera entity's own component and transform, and its player's transform.
    Follow FindFollow(Entity entity)
    {
        Core& core = Core::Get();
        Follow f;
        f.camera = core.GetComponent<cCamera>(entity);
        f.transform = core.GetComponent<cTransform>(entity);
        // A missing camera gives entity 0, and entity 0 gives a null target, so Complete covers
        // each of these failures in one test.
        const Entity followed = f.camera != nullptr ? f.camera->playerEntity.handleID : 0;
        f.target = followed != 0 ? core.GetComponent<cTransform>(followed) : nullptr;
        return f;
    }

    // Looked up by name on each call and not cached, so a game camera that is replaced is found in
    // the next frame.
    cCamera* GameCamera()
    {
        Core& core = Core::Get();
        const Entity camera = core.FindEntityByName(CAMERA);
        return camera != 0 ? core.GetComponent<cCamera>(camera) : nullptr;
    }
}

void CameraFollowScript::Update()
{
    // The scene-view camera belongs to the editing front end, which this program does not hold.
    if (GetEditorCamera() == nullptr)
        return;
}

void CameraSmoothDamp::Start() { HookUpPlayer(entityID); }

void CameraSmoothDamp::Update()
{
    const Follow f = FindFollow(entityID);
    MathLib::Vector3D velocity(0.0f, 0.0f, 0.0f);
    if (!f.Complete())
        return;
    // The const covers the copied pointers and not what they point to, so camera and transform can
    // still be changed through them.
    const auto [camera, transform, target] = f;
    // Lowering the switch arms the next shake. Without this a finished shake would leave
    // _isShaking false and later ones would not start.
    if (!camera->shakeCamera)
        _isShaking = true;
    if (camera->shakeCamera && _isShaking)
    {
        _shakeElapsed += FrameTimer::GetDeltaTime();
        // m is the bound shared by both axes, and each axis then scales it with a draw of its own.
        // With strength 1, one second into four, neither offset exceeds 0.75.
        const float m = RandomFloat(-_shakeStrength, _shakeStrength) * Falloff(_shakeElapsed, _shakeDuration);
        MathLib::Vector3D p = target->GetGlobalPosition();
        p.x += SignedDraw() * m;
        p.y += SignedDraw() * m;
        transform->SetLocalPosition(p);
        if (_shakeElapsed > _shakeDuration)
        {
            _isShaking = false;
            _shakeElapsed = 0.0f;
        }
    }
    // While a shake runs, following is skipped so that it does not overwrite the shaken position.
    // If the shake ran out just above, _isShaking is already false and following resumes in this
    // same frame.
    if ((camera->lockFollow || camera->shakeCamera) && _isShaking)
        return;
    const MathLib::Vector3D current = transform->localPosition;
    const MathLib::Vector3D goal = target->GetGlobalPosition() + camera->cameraOffset;
    const MathLib::Vector3D out =
        MathLib::Vector3DSmoothDamp(goal, current, velocity, camera->smoothTime, camera->spring);
    transform->SetGlobalPosition(out, false);
    // Rounds down to hundredths, towards the lower value for negatives too: 1.239 becomes 1.23 and
    // -1.234 becomes -1.24. This write comes last, so the next frame starts from the rounded
    // position.
    transform->SetLocalPosition(MathLib::Vector3D(std::floor(100.0f * out.x) / 100.0f, std::floor(100.0f * out.y) / 100.0f,
                                             std::floor(100.0f * out.z) / 100.0f));
}

void CameraShake::Start() { HookUpPlayer(entityID); }

void CameraShake::Update()
{
    const Follow f = FindFollow(entityID);
    if (!f.Complete())
        return;
    const auto [camera, transform, target] = f;
    if (!camera->shakeCamera)
    {
        _isShaking = true;
        return;
    }
    if (!_isShaking)
        return;
    _shakeElapsed += FrameTimer::GetDeltaTime();
    // One offset serves x and y, so this shake runs along a diagonal. Halfway through the duration
    // it stays within 0.025 of the target on each axis.
    const float offset = RandomFloat(-SHAKE_SPREAD, SHAKE_SPREAD) * Falloff(_shakeElapsed, _shakeDuration);
    transform->SetGlobalPosition(target->GetGlobalPosition() + MathLib::Vector3D(offset, offset, 0.0f), true);
    if (_shakeElapsed > _shakeDuration)
    {
        _isShaking = false;
        _shakeElapsed = 0.0f;
    }
}

void CameraEffectsFadeScript::Start()
{
    // Visibility is switched on once; from then on this script shows or hides the overlay through
    // the alpha of its colour.
    if (cSprite* sprite = Core::Get().GetComponent<cSprite>(entityID))
        sprite->visible = true;
}

void CameraEffectsFadeScript::Update()
{
    Core& core = Core::Get();
    cCamera* camera = GameCamera();
    cSprite* sprite = core.GetComponent<cSprite>(entityID);
    cRectTransform* rect = core.GetComponent<cRectTransform>(entityID);
    // Either kind of transform will do, but swipes move the overlay only when it has a
    // cRectTransform.
    if (camera == nullptr || sprite == nullptr || (rect == nullptr && core.GetComponent<cTransform>(entityID) == nullptr))
        return;
    // A full fade wins over the blur veil when both are on. With neither, the overlay eases back
    // to fully transparent.
    const MathLib::Vector4D target = camera->fadeToBlack ? MathLib::Vector4D(0.0f, 0.0f, 0.0f, 1.0f)
                                     : camera->uiBlur   ? MathLib::Vector4D(0.0f, 0.0f, 0.0f, VEIL_ALPHA)
                                                        : MathLib::Vector4D(0.0f, 0.0f, 0.0f, 0.0f);
    // Each frame covers 5% of what is left: towards black, alpha goes 0, 0.05, 0.0975 and so on.
    sprite->SetSpriteColor(MathLib::Vector4DLerp(sprite->SpriteColor, target, EFFECT_RATE));
    // A swipe is a one-shot: the overlay jumps to full black at its start position and the request
    // is cleared. It comes after the easing so that the jump is not softened.
    if (camera->swipeDirection != 0)
    {
        sprite->SetSpriteColor(MathLib::Vector4D(0.0f, 0.0f, 0.0f, 1.0f));
        if (rect != nullptr)
        {
            static const MathLib::Vector3D STARTS[] = {
                {0.0f, 3.0f, 0.0f}, {0.0f, -3.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}};
            // Directions 1 to 4 index the table from 0. A higher value still blackens the screen
            // but leaves the overlay where it is.
            if (camera->swipeDirection <= 4)
                rect->SetPosition(STARTS[camera->swipeDirection - 1]);
        }
        camera->swipeDirection = 0;
    }
    // Also runs in the frame of the swipe, so an overlay started at y 3 is already at 2.7 when
    // that frame ends.
    if (rect != nullptr)
        rect->SetPosition(MathLib::Vector3DLerp(rect->Position, MathLib::Vector3D(0.0f, 0.0f, 0.0f), SWIPE_RETURN));
}

void CameraEffectsCinematicScript::Update()
{
    Core& core = Core::Get();
    cMask* mask = core.GetComponent<cMask>(entityID);
    cCamera* camera = GameCamera();
    if (mask == nullptr || camera == nullptr || core.GetComponent<cSprite>(entityID) == nullptr)
        return;
    const float lower = camera->showCinematicBars ? 0.15f : 0.25f;
    const float upper = camera->showCinematicBars ? 0.85f : 0.75f;
    // The bounds are eased in y alone and x stays at the full 0 to 1. With the bars switched on, a
    // lower bound of 0.25 moves to 0.245 in the first frame, and the upper bound mirrors it about
    // 0.5.
    mask->SetMinUV(MathLib::Vector2D(0.0f, MathLib::LerpClamped(mask->MinUV.y, lower, EFFECT_RATE)));
    mask->SetMaxUV(MathLib::Vector2D(1.0f, MathLib::LerpClamped(mask->MaxUV.y, upper, EFFECT_RATE)));
}
