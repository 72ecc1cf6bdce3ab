/*
 * Draws a world by feeding quads and text to the batch renderer, and refreshes sprite placement
 * beforehand. Update stores each visible sprite's position and size, which the world pass then
 * reads, so it should run before Render. Positions are handed over in the parent's space with the
 * parent's matrix as batch transform, while culling works on global positions in pixels. The world
 * batch is flushed before the light map is laid over it, and the screen batch starts afterwards,
 * so lighting does not touch the UI.
 */
#include "Renderer/RenderSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/Camera.h"
#include "GameComponents/Graphics/cDynamicBackground.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cParticleEmitter.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cTilemap.h"
#include "GameSystems/UiRenderSystem.h"
#include "GameSystems/UiTextSystem.h"
#include "Math/Matrix3x3.h"
#include "Renderer/CameraSystem.h"
#include "Renderer/DynamicBackgroundSystem.h"
#include "Renderer/FrameBuffer.h"
#include "Renderer/GlobalLightingSystem.h"
#include "Renderer/LightRenderer.h"
#include "Renderer/ParticleSystem.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/Renderer2D.h"
#include "Renderer/TextSystem.h"
#include "Renderer/Texture.h"
#include "Renderer/TilemapSystem.h"
#include "WinFramework/Window.h"

#include <cmath>
#include <cstring>

namespace
{
    using MathLib::Vector2D;
    using MathLib::Vector3D;
    using MathLib::Vector4D;

    const Vector4D WHITE(1.0f, 1.0f, 1.0f, 1.0f);
    constexpr int WORLD_LABEL_LAYER = -20;

    // Zero counts as positive, so the result can be multiplied in without collapsing a coordinate
    // to 0.
    float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

    // A sprite that names a texture the texture manager does not have (it reported the name when
    // it was looked up) is not drawn, rather than drawn as a blank quad of the stored size.
    bool TextureMissing(const cSprite& s) { return s.texture == nullptr && s.TextureName.size() >= 3; }
    // Under premultiplied blending a quad tinted transparent black leaves the target as it was:
    // hidden fades and menu pieces cost no fill.
    bool Transparent(const cSprite& s)
    {
        // All four channels must be zero. With alpha 0 but some colour left, premultiplied
        // blending still adds that colour to the target, so such a quad has to be drawn.
        const Vector4D& c = s.SpriteColor;
        return c.x == 0.0f && c.y == 0.0f && c.z == 0.0f && c.w == 0.0f;
    }

    // Sprites under one parent share its matrix: widening it and handing it to the renderer
    // costs more than the quad, so it is done only when the matrix's bits change.
    class TransformCache
    {
    public:
        void Set(Renderer2D& renderer, const MathLib::Matrix3x3& matrix)
        {
            // A bitwise comparison may call equal values different (0.0 and -0.0), which costs
            // only a repeated call. The cache knows just what went through it: a SetTransform made
            // elsewhere during its lifetime would leave it stale, so each sprite pass starts with
            // a new one.
            if (_valid && std::memcmp(&_last, &matrix, sizeof matrix) == 0)
                return;
            _last = matrix;
            _valid = true;
            renderer.SetTransform(MathLib::Matrix3x3ToMatrix4x4(matrix));
        }

    private:
        MathLib::Matrix3x3 _last;
        bool _valid = false;
    };

    // Camera::IsVisible (forced) with the view's half extents worked out once per pass: the same
    // arithmetic in the same order, without a call and the window look-up per quad.
    class ViewCull
    {
    public:
        ViewCull(const Camera& camera, float margin) : _x(camera.x), _y(camera.y)
        {
            const WindowSettings* ws = g_WindowSettings;
            const float w = ws && ws->viewWidth > 0.0f ? ws->viewWidth : 1280.0f;
            const float h = ws && ws->viewHeight > 0.0f ? ws->viewHeight : 720.0f;
            // Half the visible extent in world pixels, which shrinks as the zoom grows: a 1280
            // wide view at zoom 2 and margin 1 gives 320. The camera is read once here, so an
            // instance must not outlive a camera move.
            _halfW = margin * w / camera.zoom * 0.5f;
            _halfH = margin * h / camera.zoom * 0.5f;
        }
        bool Visible(const Vector2D& centre, const Vector2D& size) const
        {
            // How far the quad reaches into the view on each axis. With a half width of 320, a
            // quad 100 wide centred 360 away gives 320 + 50 - 360 = 10 and is visible; at 370 it
            // only touches the edge, gives 0 and is culled.
            const float gapX = _halfW + size.x * 0.5f - std::fabs(centre.x - _x);
            const float gapY = _halfH + size.y * 0.5f - std::fabs(centre.y - _y);
            return gapX > 0.0f && gapY > 0.0f;
        }

    private:
        float _x, _y, _halfW = 0.0f, _halfH = 0.0f;
    };

    void DrawLabel(Renderer2D& renderer, cLabel& l, int layer)
    {
        renderer.DrawText(l.Position, l.DrawColor, l.Text, l.CurrentFont, layer, l.CharPerLine,
                          static_cast<int>(l.Alignment), l.TextExtents[0], l.TextExtents[1], l.TextExtents[2],
                          l.TextExtents[3]);
    }
}

void RenderSystem::Init()
{
    DeclareSystemSignature<RenderSystem>({COMPONENT_TRANSFORM, COMPONENT_SPRITE});
    // The renderers may still be null at this point; Render asks for them again. The systems below
    // are looked up only here, and a pass whose system was not found is skipped.
    _renderer = Renderer2D::Get();
    _lightRenderer = LightRenderer::Get();
    _lightMapQuad = LightMapQuad::Get();
    Core& core = Core::Get();
    _globalLighting = core.GetSystem<GlobalLightingSystem>();
    _tilemaps = core.GetSystem<TilemapSystem>();
    _texts = core.GetSystem<TextSystem>();
    _particles = core.GetSystem<ParticleSystem>();
    _backgrounds = core.GetSystem<DynamicBackgroundSystem>();
    _uiSprites = core.GetSystem<UiRenderSystem>();
    _uiTexts = core.GetSystem<UiTextSystem>();
    _pixelsPerUnit = g_WindowSettings ? g_WindowSettings->pixelsPerUnit : 256.0f;
}

void RenderSystem::Update()
{
    World* world = Core::Get().GetCurrentWorld();
    if (world == nullptr)
        return;
    ComponentManager& components = world->GetComponentManager();
    auto* sprites = components.GetTypedStorage<cSprite>();
    auto* transforms = components.GetTypedStorage<cTransform>();
    if (sprites == nullptr || transforms == nullptr)
        return;
    const float p = _pixelsPerUnit;
    for (Entity e : entities)
    {
        cSprite* s = sprites->GetTyped(e);
        const cTransform* t = transforms->GetTyped(e);
        if (s == nullptr || t == nullptr || !s->visible)
            continue;
        // The local position is used because the parent's matrix is applied as the batch transform
        // when drawing; a global one would count the parent twice. Depth is passed on without the
        // pixel scale.
        s->position = Vector3D(t->localPosition.x * p + s->SpriteOffset.x, t->localPosition.y * p + s->SpriteOffset.y,
                               t->localPosition.z);
        // Only the part of the texture between the two UV corners is shown: a 512 wide sprite
        // using U from 0.25 to 0.75 at scale 2 becomes 512 * 0.5 * 2 = 512 wide.
        s->size = Vector2D(s->Dimension.x * (s->MaxUV.x - s->MinUV.x) * t->localScale.x,
                           s->Dimension.y * (s->MaxUV.y - s->MinUV.y) * t->localScale.y);
    }
}

void RenderSystem::SetLayerParallax(int firstLayer, int lastLayer, float factor)
{
    // Setting the same range again replaces its factor. Different ranges that overlap are separate
    // entries, and DrawSprites adds up their shifts.
    _layerParallax[LayerRange(firstLayer, lastLayer)] = factor;
}

void RenderSystem::RemoveLayerParallax(int firstLayer, int lastLayer)
{
    // Both ends must match the ones given when the range was set; a range that merely overlaps is
    // left alone.
    _layerParallax.erase(LayerRange(firstLayer, lastLayer));
}

void RenderSystem::Render()
{
    Camera* camera = CameraSystem::GetCurrentCamera();
    Core& core = Core::Get();
    World* world = core.GetCurrentWorld();
    // A world made before the renderers existed takes them at its first frame.
    if (_renderer == nullptr)
    {
        _renderer = Renderer2D::Get();
        _lightRenderer = LightRenderer::Get();
        _lightMapQuad = LightMapQuad::Get();
    }
    if (camera == nullptr || world == nullptr || _renderer == nullptr)
        return;
    const std::uint64_t index = core.GetCurrentWorldIndex();
    // World 0 clears the target, as does world 1 during a threaded load. Any other world draws
    // over what is already there, so clearing for it would wipe the worlds drawn before it.
    if (index == 0 || (core.IsThreadedLoadActive() && index == 1))
    {
        SetClearColor(camera->backgroundColor);
        RenderClear();
    }
    ComponentManager& components = world->GetComponentManager();
    const Vector4D ambience = _globalLighting ? _globalLighting->ambienceColor : WHITE;
    _renderer->Begin(camera->projection, camera->view, ambience);
    WorldPass(*camera, components);
    _renderer->Flush();
    // The composite must come after the flush, when the world's quads are in the target, and
    // before the screen batch begins. Only world 0 gets it, and only when a light map exists.
    if (index == 0 && _lightMapQuad != nullptr && _lightRenderer != nullptr && _lightRenderer->GetLightMap())
    {
        _lightMapQuad->SetProjection(camera->orthographic, _globalLighting ? _globalLighting->lightmapBlendMode : LIGHTMAP);
        _lightMapQuad->Draw(_lightRenderer->GetLightMap()->GetColorAttachment());
    }
    // An identity view keeps UI elements fixed while the camera moves, and white replaces the
    // ambience so that the world's ambient colour does not tint them.
    _renderer->Begin(camera->orthographic, glm::mat4(1.0f), WHITE);
    ScreenPass(components);
    _renderer->Flush();
}

void RenderSystem::WorldPass(Camera& camera, ComponentManager& components)
{
    DrawSprites(camera, components);
    DrawTilemaps(camera, components);
    DrawLabels(camera, components);
    DrawParticles(camera, components);
    DrawBackgrounds(components);
}

void RenderSystem::DrawSprites(Camera& camera, ComponentManager& components)
{
    auto* sprites = components.GetTypedStorage<cSprite>();
    auto* transforms = components.GetTypedStorage<cTransform>();
    if (sprites == nullptr || transforms == nullptr)
        return;
    TransformCache transform;
    const ViewCull view(camera, 1.0f);
    const float p = _pixelsPerUnit;
    for (Entity e : entities)
    {
        cSprite* s = sprites->GetTyped(e);
        const cTransform* t = transforms->GetTyped(e);
        if (s == nullptr || t == nullptr || !s->visible || TextureMissing(*s) || Transparent(*s))
            continue;
        // This global centre serves the visibility test only; what gets drawn is the local
        // position below.
        Vector2D centre(t->globalPosition.x * p + s->SpriteOffset.x, t->globalPosition.y * p + s->SpriteOffset.y);
        // A copy, because the parallax shift depends on where the camera is now: written back to
        // the sprite it would add up over repeated draws.
        Vector3D position = s->position;
        for (const auto& [range, factor] : _layerParallax)
        {
            if (range.first > s->layer)
                break; // ordered by first layer: no later entry can match
            // The last layer is exclusive: range (-10, 0) covers -10 to -1. With the camera at x =
            // 200 and a factor of 0.5 the sprite moves 100 pixels left, in both the tested and the
            // drawn position.
            if (s->layer < range.second)
            {
                centre.x -= camera.x * factor;
                position.x -= camera.x * factor;
            }
        }
        if (!view.Visible(centre, s->size))
            continue;
        transform.Set(*_renderer, t->parentMatrix);
        _renderer->DrawSprite(position, t->localRotation, s->size, s->SpriteColor, s->texture, s->maskTexture,
                              s->textureUVs, s->maskUVs, s->mirrored, s->mirroredY, s->layer);
    }
}

void RenderSystem::DrawTilemaps(Camera& camera, ComponentManager& components)
{
    if (!_tilemaps)
        return;
    Vector2D viewMin;
    Vector2D viewMax;
    // These bounds steer the skipping of cells and are wider than the 1.2 margin of the per-tile
    // test, so skipping starts only well outside the view.
    camera.GetViewBounds(viewMin, viewMax, 1.6f);
    const float p = _pixelsPerUnit;
    std::vector<Vector2D>& uvs = _tileUVs; // kept between frames: no allocation per frame
    for (Entity e : _tilemaps->entities)
    {
        const cTilemap* m = components.GetComponent<cTilemap>(e);
        const cTransform* t = components.GetComponent<cTransform>(e);
        if (m == nullptr || t == nullptr || !m->enableTilemap)
            continue;
        const float g = m->gridDimension;
        const Vector3D pos = t->globalPosition;
        const float sx = SignOf(t->globalScale.x);
        const float sy = SignOf(t->globalScale.y);
        const float h = std::fabs(g * 0.5f);
        _renderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(t->worldMatrix));
        // Counts from a file may exceed the lists: only what every list holds is read.
        const std::size_t sets = m->UsableSetCount();
        for (std::size_t i = 0; i < sets; ++i)
        {
            const Texture* texture = m->tileTextures[i];
            if (texture == nullptr)
                continue;
            const std::vector<std::int32_t>& x = m->tileX[i];
            const std::vector<std::int32_t>& y = m->tileY[i];
            const std::vector<Vector2D>& minUV = m->tileMinUV[i];
            const std::vector<Vector2D>& maxUV = m->tileMaxUV[i];
            const std::size_t count = m->UsableTileCount(i);
            const float W = static_cast<float>(texture->GetWidth());
            const float H = static_cast<float>(texture->GetHeight());
            // Approximate centre of a cell for culling, from the sign of the scale and the global
            // position. With column 3, a mirrored map, cells of 128 and the map at x = 2 with 256
            // pixels per unit this is -384 + 512 = 128.
            auto cellX = [&](std::size_t k) { return static_cast<float>(x[k]) * sx * g + p * pos.x; };
            auto cellY = [&](std::size_t k) { return static_cast<float>(y[k]) * sy * g + p * pos.y; };
            std::size_t j = 0;
            while (j < count)
            {
                const Vector2D c(cellX(j), cellY(j));
                if (camera.IsVisible(c, Vector2D(g, g), 1.2f, true))
                {
                    // The corners go round the quad: minimum, then along V, maximum, then back
                    // along V. DrawSpriteNoMask gets the same shared vector each time, so all four
                    // entries are rewritten for every tile.
                    uvs[0] = minUV[j];
                    uvs[1] = Vector2D(minUV[j].x, maxUV[j].y);
                    uvs[2] = maxUV[j];
                    uvs[3] = Vector2D(maxUV[j].x, minUV[j].y);
                    // The tile is drawn at its size in texture pixels, whatever the grid spacing:
                    // a UV width of 0.25 in a 256 wide texture gives 64.
                    const Vector2D size((maxUV[j].x - minUV[j].x) * W, (maxUV[j].y - minUV[j].y) * H);
                    _renderer->DrawSpriteNoMask(Vector3D(static_cast<float>(x[j]) * g, static_cast<float>(y[j]) * g,
                                                         t->localPosition.z),
                                                0.0f, size, WHITE, texture, uvs, false, false, m->layer);
                    ++j;
                    continue;
                }
                const float bottom = c.y - h;
                // Ending the set here relies on its cells being stored by ascending row. In a map
                // flipped vertically later rows lie lower, so a cell above the view does not end
                // the scan.
                if (bottom >= viewMax.y && !(sy < 0.0f && bottom > viewMin.y))
                    break; // the rest of this set lies above the view
                std::size_t r = j;
                std::size_t k = j + TILE_SKIP_STRIDE;
                bool probed = false;
                // Probes one stride at a time while the probed cell is still below the view.
                // Starting at cell 0, if 40 and 80 are below and 120 is not, r ends at 80. This
                // too relies on the row order: the cells between two probes are never looked at.
                while (k < count)
                {
                    const float top = cellY(k) + h;
                    if (top < viewMin.y || (sy < 0.0f && top < viewMax.y))
                    {
                        r = k;
                        k += TILE_SKIP_STRIDE;
                        continue;
                    }
                    probed = true;
                    break;
                }
                // The probe stopped on an existing cell, so reading cell k is within the list;
                // when the probes ran off the end there is no such cell.
                if (probed)
                {
                    const float probeTop = cellY(k) + h;
                    // If the next cell is already in the probed row, the cells left of the view
                    // are passed over. The tolerance is tiny, so in practice the tops must be
                    // equal for two cells to share a row.
                    while (r + 1 < count && cellX(r + 1) + h < viewMin.x &&
                           std::fabs(cellY(r + 1) + h - probeTop) < 1.1920929e-7f)
                        ++r;
                }
                // Cell r is tested again in the next round. When nothing was skipped the scan
                // moves on by one, without which the loop would never end.
                j = r == j ? r + 1 : r;
            }
        }
    }
}

void RenderSystem::DrawLabels(Camera& camera, ComponentManager& components)
{
    if (!_texts)
        return;
    const float p = _pixelsPerUnit;
    for (Entity e : _texts->entities)
    {
        cLabel* l = components.GetComponent<cLabel>(e);
        const cTransform* t = components.GetComponent<cTransform>(e);
        if (l == nullptr || t == nullptr || !l->Visible || l->Text.empty())
            continue;
        const Vector2D centre(t->globalPosition.x * p, t->globalPosition.y * p);
        // The tested box comes from the transform's scale, not from the extents of the text: a
        // scale of 2 by 1 at 256 pixels per unit tests 512 by 256 pixels.
        const Vector2D size(t->globalScale.x * p, t->globalScale.y * p);
        if (!camera.IsVisible(centre, size, 1.0f, true))
            continue;
        _renderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(t->parentMatrix));
        DrawLabel(*_renderer, *l, WORLD_LABEL_LAYER);
    }
}

void RenderSystem::DrawParticles(Camera& camera, ComponentManager& components)
{
    if (!_particles)
        return;
    const float p = _pixelsPerUnit;
    for (Entity e : _particles->entities)
    {
        const cParticleEmitter* em = components.GetComponent<cParticleEmitter>(e);
        const cTransform* t = components.GetComponent<cTransform>(e);
        if (em == nullptr || t == nullptr)
            continue;
        const Vector3D g = t->globalPosition;
        Vector2D centre(g.x * p, g.y * p);
        Vector2D size;
        // The whole emitter is culled first, by the area it spawns in and not by where its
        // particles have got to. A spawn limit takes precedence over the emission shape. A point
        // has no area, so it gets a box of 0.2 units, 51.2 pixels at 256 per unit.
        if (em->UseSpawnLimit)
        {
            centre = Vector2D((g.x + em->SpawnLimitPos.x) * p, (g.y + em->SpawnLimitPos.y) * p);
            size = Vector2D(em->SpawnLimitSize.x * p, em->SpawnLimitSize.y * p);
        }
        else if (em->EmissionShape == EmissionShape::POINT)
            size = Vector2D(0.2f * p, 0.2f * p);
        else if (em->EmissionShape == EmissionShape::CIRCLE)
            size = Vector2D(2.0f * em->CircleRadius * p, 2.0f * em->CircleRadius * p);
        else if (em->EmissionShape == EmissionShape::BOX)
            size = Vector2D(em->BoxDimensions.x * p, em->BoxDimensions.y * p);
        if (!camera.IsVisible(centre, size, 1.0f, true))
            continue;
        Vector2D offset;
        // Local particles are placed by the entity's world matrix, so the offset is needed only to
        // test them in world pixels. World-space particles already hold their final position, and
        // the identity keeps the entity from moving them again.
        if (em->simulateInLocalSpace)
        {
            _renderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(t->worldMatrix));
            offset = Vector2D(g.x, g.y);
        }
        else
            _renderer->SetTransform(glm::mat4(1.0f));
        const ViewCull view(camera, 1.0f);
        for (const Particle& particle : em->particlePool)
        {
            if (!particle.active)
                continue;
            const Vector2D at((offset.x + particle.position.x) * p, (offset.y + particle.position.y) * p);
            // The particle's size is taken as pixels, unlike its position, which is scaled from
            // world units.
            const Vector2D square(particle.size, particle.size);
            if (!view.Visible(at, square))
                continue;
            _renderer->DrawSpriteNoMask(Vector3D(particle.position.x * p, particle.position.y * p, 0.0f),
                                        particle.rotation, square, particle.color, em->texture, em->UVCorners, false,
                                        false, em->Layer);
        }
    }
}

void RenderSystem::DrawBackgrounds(ComponentManager& components)
{
    if (!_backgrounds)
        return;
    const float p = _pixelsPerUnit;
    for (Entity e : _backgrounds->entities)
    {
        cDynamicBackground* d = components.GetComponent<cDynamicBackground>(e);
        cLabel* l = components.GetComponent<cLabel>(e);
        const cTransform* t = components.GetComponent<cTransform>(e);
        if (d == nullptr || l == nullptr || t == nullptr)
            continue;
        const float W = l->TextExtents[0];
        const float U = l->TextExtents[1];
        const float E = l->TextExtents[2];
        const float D = l->TextExtents[3];
        // Both flags are consumed here, so the layout is worked out once per change and the stored
        // pieces are reused in the frames between.
        if (d->rebuild || l->TextChanged)
        {
            d->rebuild = false;
            l->TextChanged = false;
            const float x = t->localPosition.x * p;
            const float y0 = t->localPosition.y * p + (E + D) * 0.5f;
            const cDialogue* dialogue = components.GetComponent<cDialogue>(e);
            // The dialogue's anchor shifts the panel by half the text's width: with a first extent
            // of 300 and x = 1000, 0 gives 850, 1 gives 1000 and 2 gives 1150. Without a dialogue
            // it is handled as 1; any other value keeps the previous anchor.
            if (dialogue == nullptr || dialogue->anchor == 1)
                d->anchor = Vector2D(x, y0);
            else if (dialogue->anchor == 0)
                d->anchor = Vector2D(x - W * 0.5f, y0);
            else if (dialogue->anchor == 2)
                d->anchor = Vector2D(x + W * 0.5f, y0);
            // Empty text hides the panel and zeroes its text size, so padding alone does not leave
            // a small bubble on screen.
            if (l->Text.empty())
            {
                d->Visible = false;
                d->textWidth = 0.0f;
                d->textHeight = 0.0f;
            }
            else
            {
                d->Visible = true;
                d->textWidth = W + d->TextPadding.x;
                d->textHeight = U + d->TextPadding.y - D + E;
            }
            // Comes last because the anchor, the visibility and the text size have to be up to
            // date before the pieces are laid out.
            d->BuildQuads();
        }
        if (!d->Visible)
            continue;
        _renderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(t->parentMatrix));
        // The anchor already holds the local position, which is added again here: every stored
        // bubble is placed with the position counted twice, so it stays.
        const float baseX = t->localPosition.x * p;
        const float baseY = t->localPosition.y * p;
        // The pieces get the layer above the label's own number and the tail the one below it, so
        // a change to the label's layer moves the whole bubble along.
        for (std::size_t k = 0; k < cDynamicBackground::PIECE_COUNT; ++k)
            _renderer->DrawSpriteNoMask(Vector3D(baseX + d->piecePositions[k].x, baseY + d->piecePositions[k].y,
                                                 t->localPosition.z),
                                        0.0f, d->pieceSizes[k], d->colour, d->texture, d->pieceUVs[k], false, false,
                                        l->Layer + 1);
        if (d->tailTexture != nullptr)
            _renderer->DrawSpriteNoMask(Vector3D(baseX + d->tailPosition.x, baseY + d->tailPosition.y, t->localPosition.z),
                                        0.0f, d->TailSize, d->colour, d->tailTexture, d->tailUVs, false, false,
                                        l->Layer - 1);
    }
}

void RenderSystem::ScreenPass(ComponentManager& components)
{
    const float p = _pixelsPerUnit;
    // Walks renderEntities, the UI system's own list, instead of the entity set used by the world
    // passes. Elements are not tested against the view: everything visible in the list is
    // submitted.
    if (_uiSprites)
        for (Entity e : _uiSprites->renderEntities)
        {
            const cRectTransform* r = components.GetComponent<cRectTransform>(e);
            const cSprite* s = components.GetComponent<cSprite>(e);
            if (r == nullptr || s == nullptr || !s->visible || TextureMissing(*s) || Transparent(*s))
                continue;
            // The element's own transform is in the drawn position, rotation and size: the batch
            // transform is only what the hierarchy hands down.
            _renderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(r->parentMatrix));
            // Position and rotation come from the rect transform, scaled to pixels, while the size
            // is the one stored in the sprite. The depth is fixed at 1.
            _renderer->DrawSprite(Vector3D(r->Position.x * p, r->Position.y * p, 1.0f), r->Rotation, s->size,
                                  s->SpriteColor, s->texture, s->maskTexture, s->textureUVs, s->maskUVs, s->mirrored,
                                  s->mirroredY, s->layer);
        }
    if (_uiTexts)
        for (Entity e : _uiTexts->renderEntities)
        {
            const cRectTransform* r = components.GetComponent<cRectTransform>(e);
            cLabel* l = components.GetComponent<cLabel>(e);
            if (r == nullptr || l == nullptr || !l->Visible)
                continue;
            _renderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(r->parentMatrix));
            // UI labels keep their own layer, whereas world labels all share WORLD_LABEL_LAYER.
            DrawLabel(*_renderer, *l, l->Layer);
        }
}
