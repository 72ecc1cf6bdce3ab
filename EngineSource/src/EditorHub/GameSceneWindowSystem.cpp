/*
 * Turns presses and releases in the scene view into an entity selection. Both handlers listen to
 * the same event type and split it by its pressed flag: the press stores the mouse position, and
 * the release compares itself with that position before overwriting it and running the pick.
 * Update gathers the entities under the stored position, sorts them, then writes and publishes the
 * chosen one. The position, the click cycle and the last pick persist between events, so the
 * release handler settles the cycle before it calls Update.
 */
#include "EditorHub/GameSceneWindowSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/EditedWorld.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cTilemap.h"
#include "WinFramework/Window.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Squared distance below which a release counts as at the same place, world units squared.
    constexpr float SAME_PLACE_EPSILON = 1.1920929e-7f;
    constexpr std::uint8_t PRESS_WRITER_TAG = 1;
    constexpr std::uint8_t PICK_WRITER_TAG = 2;
    constexpr std::uint8_t SELECTION_READER_TAG = 2;
    constexpr std::uint8_t DEBUGDRAW_READER_TAG = 1;
    constexpr float DEFAULT_PIXELS_PER_UNIT = 256.0f;

    // Compares squared lengths, so the limit is about 0.00035 units: a move of 0.0003 gives 9e-8
    // and is the same place, one of 0.0004 gives 1.6e-7 and is not.
    bool SamePlace(const MathLib::Vector3D& a, const MathLib::Vector3D& b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < SAME_PLACE_EPSILON;
    }

    bool TileUnder(const cTilemap& tilemap, const MathLib::Vector3D& origin, const MathLib::Vector3D& mouse)
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        TilemapPositionToCell(mouse, origin, x, y);
        return tilemap.HasTile(x, y);
    }

    // Strict on all four sides: a mouse exactly on an edge is outside, and a box of zero width or
    // height holds nothing.
    bool Inside(const MathLib::Vector3D& mouse, float minX, float minY, float maxX, float maxY)
    {
        return minX < mouse.x && mouse.x < maxX && minY < mouse.y && mouse.y < maxY;
    }
}

void GameSceneWindowSystem::Init()
{
    DeclareSystemSignature<GameSceneWindowSystem>({COMPONENT_TRANSFORM});
    Core& core = Core::Get();
    _world = core.GetCurrentWorld();
    // World::Clear removes both member subscriptions with the system (UnsubscribeObject).
    if (EventHandlerMap* global = EventHandlerMap::GetGlobal())
    {
        const auto index = static_cast<std::int32_t>(core.GetCurrentWorldIndex());
        global->Subscribe<Events_UI::OnMouseClick>(index, this, &GameSceneWindowSystem::OnMouseRelease);
        global->Subscribe<Events_UI::OnMouseClick>(index, this, &GameSceneWindowSystem::OnMouseClick);
    }
}

bool GameSceneWindowSystem::IsCurrentWorld() const
{
    return _world != nullptr && Core::Get().GetCurrentWorld() == _world;
}

bool GameSceneWindowSystem::OnMouseClick(std::int32_t, Events_UI::OnMouseClick* event)
{
    if (!IsCurrentWorld() || !event->pressed)
        return false;
    // Stored before the hub is consulted, so the next release can tell a click from a drag
    // whatever is selected.
    _mousePosition = MathLib::Vector3D(event->x, event->y, 0.0f);
    // Stays 1 unless every check below succeeds; no selection (entity 0), a missing tilemap or
    // transform, or an empty cell all leave it so.
    std::uint8_t offTile = 1;
    EditorHub* hub = EditorHub::Get();
    void* block = nullptr;
    // The size is checked first because the memcpy below reads four bytes from the block.
    if (hub != nullptr && hub->GetDataSize(Hdl_SELECTED_ENTITY) >= sizeof(std::uint32_t)
        && hub->ReadData(block, Hdl_SELECTED_ENTITY, false, false, SELECTION_READER_TAG))
    {
        std::uint32_t selected = 0;
        std::memcpy(&selected, block, sizeof selected);
        ComponentManager& components = _world->GetComponentManager();
        const cTilemap* tilemap = selected != 0 ? components.GetComponent<cTilemap>(selected) : nullptr;
        const cTransform* transform = selected != 0 ? components.GetComponent<cTransform>(selected) : nullptr;
        if (tilemap != nullptr && transform != nullptr && TileUnder(*tilemap, transform->GetGlobalPosition(), _mousePosition))
            offTile = 0;
    }
    if (hub != nullptr)
        hub->WriteData(&offTile, sizeof offTile, sizeof offTile, Hdl_SCENEVIEW_PRESS_OFF_TILE, PRESS_WRITER_TAG);
    return true;
}

bool GameSceneWindowSystem::OnMouseRelease(std::int32_t, Events_UI::OnMouseClick* event)
{
    if (!IsCurrentWorld() || event->pressed)
        return false;
    // With three entities under the mouse, four clicks on one spot give cycles 0, 1, 2 and 3, and
    // Update wraps the last to 0.
    const MathLib::Vector3D release(event->x, event->y, 0.0f);
    // Only a click where the last pick was steps on: the first click picks the topmost depth.
    if (SamePlace(_mousePosition, release) && _hasPicked && SamePlace(_pickedPosition, release))
        ++_clickCycle;
    else
        _clickCycle = 0;
    _mousePosition = release;
    Update();
    return true;
}

// Tests an entity against one shape only: an enabled tilemap by its cell, a collider without a
// visible sprite by its box, anything else by a scaled box around its position. Rotation is not
// considered. It only appends, so the list must be empty on entry; Update clears it after the
// pick.
void GameSceneWindowSystem::CollectCandidates(bool debugDraw)
{
    ComponentManager& components = _world->GetComponentManager();
    const float pixelsPerUnit = g_WindowSettings != nullptr ? g_WindowSettings->pixelsPerUnit : DEFAULT_PIXELS_PER_UNIT;
    for (Entity entity : entities)
    {
        const cTransform* transform = components.GetComponent<cTransform>(entity);
        if (transform == nullptr)
            continue;
        const MathLib::Vector3D p = transform->GetGlobalPosition();
        const MathLib::Vector3D s = transform->GetGlobalScale();
        const cSprite* sprite = components.GetComponent<cSprite>(entity);
        const cTilemap* tilemap = components.GetComponent<cTilemap>(entity);
        const cCollider* collider = components.GetComponent<cCollider>(entity);
        const std::int32_t depth = tilemap != nullptr ? tilemap->layer : sprite != nullptr ? sprite->layer : 0;

        // A disabled tilemap skips this and, since the collider branch requires that there be no
        // tilemap, ends at the box test at the bottom.
        if (tilemap != nullptr && tilemap->enableTilemap)
        {
            if (TileUnder(*tilemap, p, _mousePosition))
                _candidates.push_back({depth, entity});
            continue;
        }
        if (tilemap == nullptr && collider != nullptr && (sprite == nullptr || !sprite->visible))
        {
            // The extents are offsets from the position and are used unscaled: at x = 10 with
            // extents -1 and 2, the mouse must lie between 9 and 12.
            const MathLib::Vector3D& minExtent = collider->AABB.MinExtent;
            const MathLib::Vector3D& maxExtent = collider->AABB.MaxExtent;
            if (Inside(_mousePosition, p.x + minExtent.x, p.y + minExtent.y, p.x + maxExtent.x, p.y + maxExtent.y))
                _candidates.push_back({debugDraw ? -COLLIDER_DEPTH : COLLIDER_DEPTH, entity});
            continue;
        }
        float width = 1.0f;
        float height = 1.0f;
        if (sprite != nullptr)
        {
            // A UV span of 0.5 on a dimension of 512 at 256 pixels per unit gives 1 unit; a scale
            // of 2 then puts the edges 1 unit either side of the position.
            width = (sprite->MaxUV.x - sprite->MinUV.x) * sprite->Dimension.x / pixelsPerUnit;
            height = (sprite->MaxUV.y - sprite->MinUV.y) * sprite->Dimension.y / pixelsPerUnit;
        }
        const float halfWidth = s.x * width / 2.0f;
        const float halfHeight = s.y * height / 2.0f;
        if (Inside(_mousePosition, p.x - halfWidth, p.y - halfHeight, p.x + halfWidth, p.y + halfHeight))
            _candidates.push_back({depth, entity});
    }
}

void GameSceneWindowSystem::Update()
{
    if (_world == nullptr)
        return;
    EditorHub* hub = EditorHub::Get();
    std::uint8_t debugDraw = 0;
    void* block = nullptr;
    if (hub != nullptr && hub->GetDataSize(Hdl_ENABLE_DEBUGDRAW) >= 1
        && hub->ReadData(block, Hdl_ENABLE_DEBUGDRAW, false, false, DEBUGDRAW_READER_TAG))
        std::memcpy(&debugDraw, block, 1);

    CollectCandidates(debugDraw != 0);
    // Equal depths keep ascending ids.
    std::stable_sort(_candidates.begin(), _candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.depth < b.depth; });

    // Stays 0 when nothing is hit and is still written and published, so a click on empty space
    // clears the selection.
    Entity picked = 0;
    if (!_candidates.empty())
    {
        // The modulo keeps the index inside the list even if fewer entities overlap here than at
        // the last click.
        _pickedIndex = _clickCycle == 0 ? 0 : _clickCycle % _candidates.size();
        _clickCycle = _pickedIndex;
        _pickedDepth = _candidates[_pickedIndex].depth;
        picked = _candidates[_pickedIndex].entity;
    }
    EditorLink::WriteSelectedEntity(picked, PICK_WRITER_TAG);
    EditorLink::PublishSelection(picked);
    _pickedEntity = picked;
    _pickedPosition = _mousePosition;
    _hasPicked = true;
    _candidates.clear();
}
