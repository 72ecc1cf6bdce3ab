/*
 * Compares the player's position with the bounds of each room every frame and runs that room's
 * camera or screen effect through EnterRoom while the player is inside, or undoes it through
 * LeaveRoom afterwards. Progress is kept in the room's timers and flags, so an effect can stretch
 * over many frames, and all rooms act on one shared game camera. Effects that change drawing
 * layers also share one record of which room changed them, so that the change is made once and
 * undone by the same room.
 */
#include "GameSystems/RoomSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cScriptable.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/TotemSystem.h"
#include "Math/MathLib.h"
#include "Renderer/ParticleSystem.h"
#include "Renderer/TextSystem.h"
#include "Scripting/CameraScripts.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <cfloat>
#include <iostream>

namespace
{
    constexpr const char* PLAYER = "PlayerZuz";
    constexpr const char* CAMERA = "Game Camera Entity";
    constexpr const char* FADE = "CinematicFade";
    constexpr std::int32_t FADE_LAYER = -90;
    constexpr std::int32_t RAISED_LAYER = -15;
    constexpr std::int32_t PLAYER_LAYER = -16;
    constexpr float MAX_LEAVE_STEP = 1.0f / 60.0f;
    // Compared with a squared distance, so it stands for about 0.00035 units.
    constexpr float ARRIVED = 1.1920929e-7f;

    // A zero (or vanishing) time finishes the transition at once instead of dividing by it.
    float Fraction(float timer, float time) { return time <= FLT_EPSILON ? 1.0f : timer / time; }

    // An exact comparison, used by Update to pass over rooms with either corner of their bounds at
    // zero.
    bool IsOrigin(const MathLib::Vector3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

    // One frame of a timed zoom toward size; returns the fraction for the camera move.
    float ZoomStep(cCamera& camera, float& timer, float time, float size)
    {
        // The timer advances before the fraction is taken, so the first frame already moves.
        timer += FrameTimer::GetDeltaTime();
        const float f = Fraction(timer, time);
        // Interpolates from the current size, not from the size at the start, so the zoom runs
        // ahead of a linear one. Going from 10 to 5 over 1 s in steps of 0.25 s gives 8.75, 6.875,
        // about 5.47 and then 5.
        camera.SetOrthographicSize(MathLib::LerpClamped(camera.orthographicSize, size, f));
        return f;
    }

    void MoveCamera(cTransform& camera, const MathLib::Vector3D& target, float f)
    {
        // Starts from the camera's present position each frame, like the zoom, so the target may
        // move during the transition.
        camera.SetGlobalPosition(MathLib::Vector3DLerp(camera.GetGlobalPosition(), target, f), true);
    }

    void LowerSprite(cSprite* sprite, std::int32_t layer)
    {
        if (sprite == nullptr)
            return;
        // A second call before RestoreSprite would overwrite the saved layer with the lowered one.
        // Callers therefore check _layersLowered first.
        sprite->savedLayer = sprite->layer;
        sprite->layer = layer;
    }

    void RestoreSprite(cSprite* sprite)
    {
        if (sprite != nullptr)
            sprite->layer = sprite->savedLayer;
    }

    void ReportLowered() { std::cout << "Line 245" << std::endl; }

    // Lowers (or restores) the sprite of every entity of a system's set.
    void ShiftSprites(const System* set, bool lower, std::int32_t layer)
    {
        if (set == nullptr)
            return;
        for (Entity e : set->entities)
        {
            cSprite* sprite = Core::Get().GetComponent<cSprite>(e);
            if (lower)
                LowerSprite(sprite, layer);
            else
                RestoreSprite(sprite);
        }
    }

    struct GameCamera
    {
        Entity entity = 0;
        cCamera* camera = nullptr;
        cTransform* transform = nullptr;
    };

    // The game camera with its component and transform; null members when any is missing.
    GameCamera FindGameCamera()
    {
        Core& core = Core::Get();
        GameCamera found;
        found.entity = core.FindEntityByName(CAMERA);
        // Entity 0 means that no entity has the name; the null members then make EnterRoom and
        // LeaveRoom return early.
        if (found.entity == 0)
            return found;
        found.camera = core.GetComponent<cCamera>(found.entity);
        found.transform = core.GetComponent<cTransform>(found.entity);
        return found;
    }
}

// The three systems are looked up once, at construction. One that is not found stays null, and its
// part of the layer shifting is then skipped.
RoomSystem::RoomSystem()
    : _texts(CurrentWorldSystemManager().GetSystem<TextSystem>()),
      _totems(CurrentWorldSystemManager().GetSystem<TotemSystem>()),
      _particles(CurrentWorldSystemManager().GetSystem<ParticleSystem>())
{
}

void RoomSystem::Init() { DeclareSystemSignature<RoomSystem>({COMPONENT_ROOM}); }

void RoomSystem::OnEntityRemoved(Entity entity)
{
    // If the room that lowered the layers disappears, it can no longer release them through
    // LeaveRoom, and the set flag would keep other rooms from lowering theirs. Removing the last
    // room clears the record for the same reason.
    if (entity == _loweredBy || (entities.size() == 1 && *entities.begin() == entity))
        ClearLowered();
}

void RoomSystem::MarkLowered()
{
    _layersLowered = true;
    // _current is the room being handled by Update's loop, so this is meaningful only when called
    // from within that loop.
    _loweredBy = _current;
}

void RoomSystem::ClearLowered()
{
    _layersLowered = false;
    _loweredBy = 0;
}

void RoomSystem::ShiftLabelLayers(bool lower)
{
    if (_texts == nullptr)
        return;
    for (Entity e : _texts->entities)
    {
        cLabel* label = Core::Get().GetComponent<cLabel>(e);
        if (label == nullptr)
            continue;
        if (lower)
        {
            // The saved layer lives on the label itself, so lowering must happen once before each
            // restore; a repeated lowering would save RAISED_LAYER as the original.
            label->savedLayer = label->Layer;
            label->Layer = RAISED_LAYER;
        }
        else
            label->Layer = label->savedLayer;
    }
}

void RoomSystem::ShiftLevelUpLayers(bool lower)
{
    ShiftSprites(_totems.get(), lower, RAISED_LAYER);
    ShiftSprites(_particles.get(), lower, RAISED_LAYER);
    const Entity zuz = Core::Get().FindEntityByName(PLAYER);
    cSprite* sprite = zuz != 0 ? Core::Get().GetComponent<cSprite>(zuz) : nullptr;
    // The player goes to -16, one layer away from the -15 given to totems and particles. Both
    // helpers accept a null sprite, so a missing player needs no check here.
    if (lower)
        LowerSprite(sprite, PLAYER_LAYER);
    else
        RestoreSprite(sprite);
}

void RoomSystem::Update()
{
    Core& core = Core::Get();
    const Entity playerEntity = core.FindEntityByName(PLAYER);
    const cTransform* player = playerEntity != 0 ? core.GetComponent<cTransform>(playerEntity) : nullptr;
    if (player == nullptr)
        return;
    for (Entity e : entities)
    {
        cRoom* room = core.GetComponent<cRoom>(e);
        const cTransform* transform = core.GetComponent<cTransform>(e);
        if (room == nullptr || transform == nullptr)
            continue;
        // Positions and bounds are refreshed before the pause check, so they stay current while
        // the effects stand still.
        room->RoomPosition = transform->GetGlobalPosition();
        room->PlayerPosition = player->GetGlobalPosition();
        room->UpdateBounds(room->RoomPosition);
        if (paused || IsOrigin(room->RoomMin) || IsOrigin(room->RoomMax))
            continue;
        const MathLib::Vector3D& p = room->PlayerPosition;
        // The comparisons are strict, so a player exactly on an edge is outside. Depth is ignored.
        const bool inside = room->RoomMin.x < p.x && p.x < room->RoomMax.x && room->RoomMin.y < p.y &&
                            p.y < room->RoomMax.y;
        _current = e;
        if (inside)
        {
            // Reset on every frame inside, so that a later exit starts its transition from zero.
            // The other branch does the same with EnterTimer.
            room->LeaveTimer = 0.0f;
            room->WasInRoom = true;
            room->IsPlayerInRoom = true;
            // EnterRoom runs each frame until the effect sets HasEntered. Zoom, StaticRoom,
            // Boomerang, UiBlur and LevelUpBlur do not set it, so they run for as long as the
            // player stays inside.
            if (!room->HasEntered)
                EnterRoom(*room);
        }
        else
        {
            room->EnterTimer = 0.0f;
            room->IsPlayerInRoom = false;
            // WasInRoom covers the room types that do not set HasEntered. LeaveRoom is then called
            // each frame until it clears both flags.
            if (room->HasEntered || room->WasInRoom)
                LeaveRoom(*room);
        }
    }
    _current = 0;
}

void RoomSystem::ResetOtherRooms(const cRoom& room)
{
    Core& core = Core::Get();
    for (Entity e : entities)
    {
        cRoom* other = core.GetComponent<cRoom>(e);
        // Clearing both flags cancels another room's unfinished exit, which would otherwise pull
        // the same camera elsewhere. The two excepted types keep their flags, so LeaveRoom can
        // still take back their bars or fade.
        if (other == nullptr || other == &room || other->RoomType == CinematicCamera || other->RoomType == LevelUpBlur)
            continue;
        other->EnterTimer = 0.0f;
        other->HasEntered = false;
        other->WasInRoom = false;
    }
}

void RoomSystem::EnterRoom(cRoom& room)
{
    Core& core = Core::Get();
    const GameCamera found = FindGameCamera();
    const Entity cameraEntity = found.entity;
    cCamera* camera = found.camera;
    cTransform* cameraTransform = found.transform;
    if (camera == nullptr || cameraTransform == nullptr || room.RoomType > LevelUpBlur || room.RoomType < Zoom)
        return;
    // The followed entity must have a transform for any effect to start, although only the Zoom
    // case reads its position.
    const Entity followed = camera->playerEntity.handleID;
    const cTransform* target = followed != 0 ? core.GetComponent<cTransform>(followed) : nullptr;
    if (target == nullptr)
        return;
    const float dt = FrameTimer::GetDeltaTime();
    switch (room.RoomType)
    {
    case Zoom:
    {
        ResetOtherRooms(room);
        const float f = ZoomStep(*camera, room.EnterTimer, room.ZoomTime, room.ZoomLevel);
        MoveCamera(*cameraTransform, target->GetGlobalPosition() + room.RoomCameraOffSet, f);
        // The follow lock is released only once the timer has passed ZoomTime, after the last
        // interpolation step has been applied.
        if (room.EnterTimer > room.ZoomTime)
            camera->lockFollow = false;
        break;
    }
    case StaticRoom:
    {
        // Set on every frame inside, and since HasEntered stays false, the camera is held at the
        // room's fixed position until the player leaves.
        camera->lockFollow = true;
        ResetOtherRooms(room);
        const float f = ZoomStep(*camera, room.EnterTimer, room.ZoomTime, room.ZoomLevel);
        MoveCamera(*cameraTransform, room.RoomCameraPosition, f);
        break;
    }
    case CinematicCamera:
        room.DelayTimer += dt;
        // A play-once room that has already played stops here on each frame, before it can show
        // the bars again.
        if (room.DelayTimer < room.DelayTime || (room.PlayOnce && room.HasPlayed))
            break;
        camera->showCinematicBars = true;
        room.HasEntered = true;
        if (room.PlayOnce)
            room.HasPlayed = true;
        break;
    case FadeToBlack:
    {
        camera->fadeToBlack = true;
        room.EnterTimer += dt;
        const Entity fadeEntity = core.FindEntityByName(FADE);
        cSprite* fade = fadeEntity != 0 ? core.GetComponent<cSprite>(fadeEntity) : nullptr;
        if (fade != nullptr)
        {
            if (!_layersLowered)
            {
                // The starting colour is saved only when the layers are first lowered. Saving it
                // on later frames would capture a colour that is already partly faded.
                _savedFadeColour = fade->SpriteColor;
                LowerSprite(fade, FADE_LAYER);
                MarkLowered();
            }
            // Interpolates from the saved colour, so this fade is linear, unlike the zoom. With a
            // ZoomTime of 2 s, 0.5 s inside gives a quarter of the way to opaque black.
            fade->SetSpriteColor(MathLib::Vector4DLerp(_savedFadeColour, MathLib::Vector4D(0.0f, 0.0f, 0.0f, 1.0f),
                                                       Fraction(room.EnterTimer, room.ZoomTime)));
        }
        if (room.EnterTimer > room.ZoomTime)
            room.HasEntered = true;
        break;
    }
    case CameraShake:
    {
        if (!room.NextCondition || (room.PlayOnce && room.HasPlayed))
            break;
        // Set for repeatable rooms as well, but the test above looks at it only together with
        // PlayOnce.
        room.HasPlayed = true;
        camera->shakeCamera = true;
        room.HasEntered = true;
        const cScriptable* scripts = core.GetComponent<cScriptable>(cameraEntity);
        if (CameraSmoothDamp* damp = scripts != nullptr ? scripts->GetScript<CameraSmoothDamp>() : nullptr)
        {
            // This room type uses ZoomTime as the length of the shake and ZoomLevel as its
            // strength.
            damp->_shakeDuration = room.ZoomTime;
            damp->_shakeStrength = room.ZoomLevel;
        }
        break;
    }
    case Boomerang:
    {
        if (!room.NextCondition || (room.PlayOnce && room.HasPlayed))
            break;
        // The lock is taken before the delay is checked, so it already applies while the room
        // waits to start its move.
        camera->lockFollow = true;
        ResetOtherRooms(room);
        // The effect has two phases, out to the room's camera position and back to the player. The
        // phase flag is on the camera, and LeaveRoom clears it so that the next visit starts with
        // the outward move.
        if (!camera->boomerangReturn)
        {
            room.DelayTimer += dt;
            if (room.DelayTimer < room.DelayTime)
                break;
            const float f = ZoomStep(*camera, room.EnterTimer, room.ZoomTime, room.ZoomLevel);
            MoveCamera(*cameraTransform, room.RoomCameraPosition, f);
            if (room.EnterTimer > room.ZoomTime)
            {
                camera->boomerangReturn = true;
                // The way back uses the same timer, so it must restart at zero to get a full
                // ZoomTime of its own.
                room.EnterTimer = 0.0f;
            }
        }
        else
        {
            const float f = ZoomStep(*camera, room.EnterTimer, room.ZoomTime, camera->defaultValue);
            MoveCamera(*cameraTransform, room.PlayerPosition, f);
            const MathLib::Vector3D d = cameraTransform->GetGlobalPosition() - room.PlayerPosition;
            // The return ends on time or on arrival, whichever comes first. A play-once room then
            // stops at the check above, while a repeatable one keeps moving the camera to the
            // player.
            if (room.EnterTimer > room.ZoomTime || d.x * d.x + d.y * d.y + d.z * d.z < ARRIVED)
                room.HasPlayed = true;
        }
        break;
    }
    case UiBlur:
        // This case runs every frame while the player is inside, so the flag keeps the labels'
        // saved layers from being overwritten on the second one.
        if (!_layersLowered)
        {
            ShiftLabelLayers(true);
            ReportLowered();
            MarkLowered();
        }
        camera->uiBlur = true;
        break;
    case SwipeDown:
    case SwipeUp:
    case SwipeLeft:
    case SwipeRight:
        camera->fadeToBlack = true;
        // The direction code comes from the numeric value of the room type, so a value of 7 gives
        // 1. Renumbering the enum would change the directions; LeaveRoom writes 0 when the swipe
        // ends.
        camera->swipeDirection = static_cast<std::uint8_t>(room.RoomType - 6);
        room.HasEntered = true;
        break;
    case LevelUpBlur:
        if (!_layersLowered)
        {
            ShiftLevelUpLayers(true);
            MarkLowered();
            ReportLowered();
        }
        camera->fadeToBlack = true;
        break;
    }
}

void RoomSystem::LeaveRoom(cRoom& room)
{
    Core& core = Core::Get();
    const GameCamera found = FindGameCamera();
    cCamera* camera = found.camera;
    cTransform* cameraTransform = found.transform;
    if (camera == nullptr || cameraTransform == nullptr || room.RoomType > LevelUpBlur || room.RoomType < Zoom)
        return;
    // Only the room that lowered the layers may restore them. Another room leaving at the same
    // time must not undo a change that is still in use.
    const bool mine = _layersLowered && _loweredBy == _current;
    // Ends the exit: with both flags false, Update stops calling LeaveRoom for this room. Zoom,
    // StaticRoom and Boomerang reach it after several frames, the other types on their first call.
    auto finish = [&room] {
        room.HasEntered = false;
        room.WasInRoom = false;
    };
    switch (room.RoomType)
    {
    case Zoom:
        // Released at once because this exit only changes the size and does not move the camera
        // itself. StaticRoom moves the camera back and so waits until that is done.
        camera->lockFollow = false;
        ZoomStep(*camera, room.LeaveTimer, room.ZoomTime, camera->defaultValue);
        if (room.LeaveTimer > room.ZoomTime)
        {
            room.LeaveTimer = 0.0f;
            finish();
        }
        break;
    case StaticRoom:
    {
        const float f = ZoomStep(*camera, room.LeaveTimer, room.ZoomTime, camera->defaultValue);
        // The target is read from the player's current position, so the camera closes in on a
        // player who keeps walking.
        MoveCamera(*cameraTransform, room.PlayerPosition + camera->cameraOffset, f);
        if (room.LeaveTimer > room.ZoomTime)
        {
            camera->lockFollow = false;
            room.LeaveTimer = 0.0f;
            finish();
        }
        break;
    }
    case CinematicCamera:
        camera->showCinematicBars = false;
        finish();
        break;
    case FadeToBlack:
    {
        camera->fadeToBlack = false;
        const Entity fadeEntity = core.FindEntityByName(FADE);
        cSprite* fade = fadeEntity != 0 ? core.GetComponent<cSprite>(fadeEntity) : nullptr;
        if (mine && fade != nullptr)
        {
            RestoreSprite(fade);
            ClearLowered();
        }
        finish();
        break;
    }
    case CameraShake:
        camera->shakeCamera = false;
        finish();
        break;
    case Boomerang:
    {
        camera->boomerangReturn = false;
        room.DelayTimer = 0.0f;
        // Counts at most 1/60 s per frame, so a long frame cannot make the camera jump. ZoomStep
        // has no such cap, which is why the zoom is written out here.
        room.LeaveTimer += std::min(FrameTimer::GetDeltaTime(), MAX_LEAVE_STEP);
        // Doubling the timer makes the exit take half of ZoomTime: with 1 s, the fraction reaches
        // 1 when LeaveTimer is 0.5, after about 30 frames at 60 per second.
        const float f = Fraction(2.0f * room.LeaveTimer, room.ZoomTime);
        camera->SetOrthographicSize(MathLib::LerpClamped(camera->orthographicSize, camera->defaultValue, f));
        MoveCamera(*cameraTransform, room.PlayerPosition + camera->cameraOffset, f);
        if (2.0f * room.LeaveTimer > room.ZoomTime)
        {
            camera->lockFollow = false;
            camera->boomerangReturn = false;
            room.LeaveTimer = 0.0f;
            finish();
        }
        break;
    }
    case UiBlur:
        // If another room holds the lowered layers, the labels are left alone and only the blur
        // flag and this room's state are reset.
        if (mine)
        {
            ShiftLabelLayers(false);
            ClearLowered();
        }
        camera->uiBlur = false;
        finish();
        break;
    case SwipeDown:
    case SwipeUp:
    case SwipeLeft:
    case SwipeRight:
        camera->swipeDirection = 0;
        finish();
        break;
    case LevelUpBlur:
        if (mine)
        {
            ShiftLevelUpLayers(false);
            ClearLowered();
        }
        camera->fadeToBlack = false;
        finish();
        break;
    }
}
