/*
 * Queues sprites and text as transformed quads, then draws them in batches bounded by quad count
 * and texture slots. DrawSprite, DrawText and Submit append to _queue; the first two apply the
 * matrix last given to SetTransform, so it has to be set before them. Flush orders the queue and
 * hands each command to WriteQuad, which copies it into _vertices and asks SlotOf for sampler
 * slots. When either runs out, BreakBatch draws what is there through DrawBatch and starts over.
 * Begin must precede Flush, because the draws rely on the matrices and blend mode it sets.
 */
#include "Renderer/Renderer2D.h"

#include "Debug/Diagnostics.h"
#include "Renderer/Buffers.h"
#include "Renderer/Font/Font.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/Shader.h"
#include "Renderer/Texture.h"
#include "WinFramework/Window.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
    std::unique_ptr<Renderer2D> g_renderer;

    // Entry i here and entry i of UNIT_UVS describe the same corner, so both tables must keep one
    // order. The half-unit offsets centre the quad, which lets size act as full width and height.
    constexpr float UNIT_CORNERS[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    const std::array<MathLib::Vector2D, 4> UNIT_UVS = {MathLib::Vector2D(0.0f, 0.0f), MathLib::Vector2D(0.0f, 1.0f),
                                                       MathLib::Vector2D(1.0f, 1.0f), MathLib::Vector2D(1.0f, 0.0f)};

    // Entries past the fourth are ignored, and an empty list yields the whole image.
    std::array<MathLib::Vector2D, 4> FirstFour(const std::vector<MathLib::Vector2D>& uvs)
    {
        // Short lists keep the unit coordinates for the corners they lack.
        std::array<MathLib::Vector2D, 4> result = UNIT_UVS;
        for (std::size_t i = 0; i < 4 && i < uvs.size(); ++i)
            result[i] = uvs[i];
        return result;
    }

    // Mirrors v about the middle of the image, so 0.25 becomes 0.75.
    void FlipV(std::array<MathLib::Vector2D, 4>& uvs)
    {
        for (auto& uv : uvs)
            uv.y = 1.0f - uv.y;
    }

    float PixelsPerUnit()
    {
        return g_WindowSettings != nullptr ? g_WindowSettings->pixelsPerUnit : 256.0f;
    }

    // Each byte is read as a signed char widened to a 16-bit code.
    std::uint32_t CharacterCode(char c)
    {
        // ASCII passes through unchanged, while bytes from 0x80 up land at the top of the 16-bit
        // range: 0xE9 is -23 as a signed char and comes out as 0xFFE9, or 65513.
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
    }

    // Looks at the two characters after i, so it holds on the last character before a break. In
    // the four characters a, backslash, n, b it is true at i = 0.
    bool EscapeAt(const std::string& text, std::size_t i)
    {
        return i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'n';
    }
}

Renderer2D::Renderer2D()
{
    // GL records attribute and index-buffer bindings in the bound vertex array, so it is bound
    // before either is set up.
    _vertexArray = std::make_unique<VertexArray>();
    _vertexArray->Bind();
    _vertexBuffer = std::make_unique<VertexBuffer>(GL_ARRAY_BUFFER, GL_STREAM_DRAW);
    _vertexBuffer->Bind();
    _vertexBuffer->Allocate(MAX_VERTICES * sizeof(BatchVertex));
    VertexBufferLayout& layout = _vertexBuffer->GetLayout();
    // The byte sizes, 12 + 16 + 16 + 4, must add up to the 48 of BatchVertex and follow its member
    // order. a_slots spans 4 bytes but exposes 2 components, which leaves the last two as padding.
    layout.Push("a_position", GL_FLOAT, 12, 3, false);
    layout.Push("a_color", GL_FLOAT, 16, 4, false);
    layout.Push("a_texMaskCoord", GL_FLOAT, 16, 4, false);
    layout.Push("a_slots", GL_UNSIGNED_BYTE, 4, 2, false);
    _vertexArray->AddBuffer(*_vertexBuffer);
    _vertices = std::make_unique<BatchVertex[]>(MAX_VERTICES);
    // The indices for all 1000 quads are stored once; a batch varies only how many of them are
    // drawn.
    const std::vector<std::uint32_t> indices = MakeQuadIndices(MAX_QUADS);
    _vertexArray->SetIndexBuffer(indices.data(), MAX_INDICES);

    _whiteTexture = std::make_unique<Texture>(1, 1, GL_NEAREST, GL_CLAMP_TO_BORDER);
    const std::uint32_t white = 0xFFFFFFFFu;
    _whiteTexture->SetData(&white, sizeof(white));

    _shader = CreateDefaultShader();
    // glUniform calls write to the current program, so the bind has to come before the array is
    // set.
    _shader->Bind();
    int units[MAX_TEXTURE_SLOTS];
    // Sampler i reads texture unit i, so the slot number stored in a vertex, the entry in _slots
    // and the unit bound by DrawBatch are all the same number.
    for (std::uint32_t i = 0; i < MAX_TEXTURE_SLOTS; ++i)
        units[i] = static_cast<int>(i);
    _shader->SetIntArray("u_textures", units, MAX_TEXTURE_SLOTS);

    // Slot 0 is reserved for the white texture, which is why an empty batch has a slot count of 1.
    _slots[0] = _whiteTexture->GetID();
    _slotCount = 1;
    InitRenderState();
}

// Deletes GL objects, so the context must still be current. Destroying a Shader does not free its
// program, hence Delete before delete.
Renderer2D::~Renderer2D()
{
    _vertexBuffer.reset();
    _vertexArray.reset();
    _whiteTexture.reset();
    if (_shader != nullptr)
    {
        _shader->Delete();
        delete _shader;
    }
}

Renderer2D* Renderer2D::Get()
{
    return g_renderer.get();
}

// Passing null destroys the current renderer, and Get returns null from then on.
void Renderer2D::SetInstance(std::unique_ptr<Renderer2D> renderer)
{
    g_renderer = std::move(renderer);
}

void Renderer2D::Begin(const glm::mat4& projection, const glm::mat4& view, const MathLib::Vector4D& ambience)
{
    _shader->Bind();
    _shader->SetMat4("u_projection", projection);
    _shader->SetMat4("u_view", view);
    _shader->SetVec4("u_ambienceColor", ambience);
    SetBlendMode(PREMULTIPLY);
    ResetBatch();
    if (_flushObserver != nullptr)
        _flushObserver(_flushObserverContext, FlushPoint::BEGUN);
}

void Renderer2D::SetTransform(const glm::mat4& matrix)
{
    _transform = matrix;
    const float ppu = PixelsPerUnit();
    // glm stores columns, so column 3 is the translation. At 256 pixels per unit an x of 2 becomes
    // 512; z, rotation and scale stay as given, because submitted positions and sizes are already
    // in pixels.
    _transform[3][0] *= ppu;
    _transform[3][1] *= ppu;
}

void Renderer2D::DrawSprite(const MathLib::Vector3D& position, float rotation, const MathLib::Vector2D& size,
                            const MathLib::Vector4D& colour, const Texture* texture, const Texture* mask,
                            const std::vector<MathLib::Vector2D>& textureUVs,
                            const std::vector<MathLib::Vector2D>& maskUVs, bool mirrored, bool mirroredY, int layer)
{
    // A texture that failed to load has no GL name; name 0 would draw the white slot instead.
    if (texture != nullptr && texture->GetID() == 0)
        return;
    _queue.emplace_back();
    DrawCommand& command = _queue.back();
    if (texture != nullptr)
    {
        command.texture = texture->GetID();
        command.textureUVs = FirstFour(textureUVs);
        auto& uvs = command.textureUVs;
        // Mirroring trades coordinates between corners and leaves the positions alone: this flag
        // exchanges left and right, mirroredY below exchanges bottom and top.
        if (mirrored)
        {
            std::swap(uvs[0], uvs[3]);
            std::swap(uvs[1], uvs[2]);
        }
        if (texture->IsDDS())
            FlipV(uvs); // DDS images are stored top row first
        if (mirroredY)
        {
            std::swap(uvs[0], uvs[1]);
            std::swap(uvs[2], uvs[3]);
        }
        // A mask keeps its own coordinates, untouched by either mirror flag. A mask whose GL name
        // is 0 is later treated by WriteQuad as no mask.
        if (mask != nullptr)
        {
            command.mask = mask->GetID();
            command.maskUVs = FirstFour(maskUVs);
            if (mask->IsDDS())
                FlipV(command.maskUVs);
        }
        else
            command.maskUVs = uvs;
    }
    else
    {
        // The mask argument is ignored here, as WriteQuad reads a mask only for textured quads.
        command.textureUVs = UNIT_UVS;
        command.maskUVs = UNIT_UVS;
    }

    // Model = transform x translate(position) x rotate(rotation) x scale(size), as its
    // columns: only x, y and the translation of the model part are non-trivial.
    const float c = std::cos(rotation), s = std::sin(rotation);
    const glm::mat4& t = _transform;
    // w = 0 keeps the translation out of the two edge vectors; origin, with w = 1, picks it up
    // once.
    const glm::vec4 axisX = t * glm::vec4(c * size.x, s * size.x, 0.0f, 0.0f);
    const glm::vec4 axisY = t * glm::vec4(-s * size.y, c * size.y, 0.0f, 0.0f);
    const glm::vec4 origin = t * glm::vec4(position.x, position.y, position.z, 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        // With an identity transform, size 100 x 50, no rotation and position (10, 20), axisX is
        // (100, 0) and axisY is (0, 50), so corner 0 lands at (-40, -5) and corner 2 at (60, 45).
        const glm::vec4 corner = origin + UNIT_CORNERS[i][0] * axisX + UNIT_CORNERS[i][1] * axisY;
        command.corners[i] = MathLib::Vector3D(corner.x, corner.y, corner.z);
    }
    command.colour = colour;
    command.layer = layer;
}

void Renderer2D::DrawSpriteNoMask(const MathLib::Vector3D& position, float rotation, const MathLib::Vector2D& size,
                                  const MathLib::Vector4D& colour, const Texture* texture,
                                  const std::vector<MathLib::Vector2D>& textureUVs, bool mirrored, bool mirroredY,
                                  int layer)
{
    // The second textureUVs only fills the parameter; with a null mask DrawSprite does not read
    // it.
    DrawSprite(position, rotation, size, colour, texture, nullptr, textureUVs, textureUVs, mirrored, mirroredY, layer);
}

// Works in two passes because alignment needs the full width of a line before its first glyph can
// be placed. Both passes apply kerning, advances and escapes in the same way, so a change to one
// has to be made in the other.
void Renderer2D::DrawText(const MathLib::Vector2D& position, const MathLib::Vector4D& colour, std::string text,
                          Font* font, int layer, std::uint32_t charsPerLine, int alignment, float& widest, float& top,
                          float& advance, float& bottom)
{
    if (font == nullptr)
        return;
    const float hs = font->GetHorizontalScale(), vs = font->GetVerticalScale();
    const float lineHeight = font->GetHeight();
    // Line breaks use the height cut to an integer, 18.7 giving 18, while top and bottom keep the
    // exact value.
    const float lineStep = std::trunc(lineHeight);
    const std::size_t length = text.size();

    widest = 0.0f;
    top = lineHeight * 0.5f;
    advance = 0.0f;
    bottom = -lineHeight * 0.5f;
    // The share of its width by which a line moves left: right alignment ends it at position.x,
    // centre puts its middle there, and other values start it there.
    const float factor = alignment == RIGHT ? 1.0f : alignment == CENTER ? 0.5f : 0.0f;

    // First pass: the width of every line broken by an escape.
    std::vector<float> widths;
    float w = 0.0f;
    for (std::size_t i = 0; i < length; ++i)
    {
        const TextureGlyph* glyph = font->GetGlyph(CharacterCode(text[i]));
        if (glyph == nullptr)
            continue;
        if (i > 0)
            w += font->GetKerning(*glyph, CharacterCode(text[i - 1])) / hs;
        w += glyph->advance_x / hs;
        if (EscapeAt(text, i))
        {
            widths.push_back(w);
            w = 0.0f;
            i += 2;
        }
    }
    // Text after the last escape, or an empty text, still adds an entry, so widths is never empty
    // and widths.size() - 1 below cannot wrap around.
    widths.push_back(w);

    // The glyphs are in the atlas now; the texture must exist before commands name it.
    font->UploadAtlas();
    const std::uint32_t atlas = font->GetAtlasTextureID();

    // Second pass: queue the glyphs.
    float penX = position.x, penY = position.y;
    // line indexes widths and so moves on only at escapes, whereas count is reset by wraps too.
    std::size_t line = 0;
    std::uint32_t count = 0;
    const glm::mat4& m = _transform;
    for (std::size_t i = 0; i < length; ++i, ++count)
    {
        // A glyph that cannot be had was reported by the font, once.
        const TextureGlyph* glyph = font->GetGlyph(CharacterCode(text[i]));
        if (glyph == nullptr)
            continue;
        if (i > 0)
            penX += font->GetKerning(*glyph, CharacterCode(text[i - 1])) / hs;
        const float x0 = penX + static_cast<float>(glyph->offset_x) / hs;
        const float y0 = penY + static_cast<float>(glyph->offset_y) / vs;
        const float x1 = x0 + static_cast<float>(glyph->width) / hs;
        const float y1 = y0 - static_cast<float>(glyph->height) / vs;
        const float lineWidth = widths[std::min(line, widths.size() - 1)];
        widest = std::max(widest, lineWidth);
        const float shift = lineWidth * factor;

        DrawCommand& command = _queue.emplace_back();
        // Corners run top-left, bottom-left, bottom-right, top-right, unlike those of sprites. The
        // coordinates below use the same order, since the two are paired by index.
        const float xs[4] = {x0 - shift, x0 - shift, x1 - shift, x1 - shift};
        const float ys[4] = {y0, y1, y1, y0};
        // The matrix product written out for z = 0 and w = 1.
        for (int k = 0; k < 4; ++k)
            command.corners[k] = MathLib::Vector3D(m[0][0] * xs[k] + m[1][0] * ys[k] + m[3][0],
                                                   m[0][1] * xs[k] + m[1][1] * ys[k] + m[3][1],
                                                   m[0][2] * xs[k] + m[1][2] * ys[k] + m[3][2]);
        command.textureUVs = {MathLib::Vector2D(glyph->s0, glyph->t0), MathLib::Vector2D(glyph->s0, glyph->t1),
                              MathLib::Vector2D(glyph->s1, glyph->t1), MathLib::Vector2D(glyph->s1, glyph->t0)};
        command.maskUVs = command.textureUVs;
        command.colour = colour;
        command.texture = atlas;
        command.layer = layer;

        penX += glyph->advance_x / hs;
        // With a lineStep of 18, a vertical scale of 2 and an outline of 1, a break drops the pen
        // by 10. Each break adds the same amount to advance, which thus equals the total drop.
        const float breakStep = lineStep / vs + glyph->outline_thickness;

        // Wrap at the space before a word that would pass the line length.
        if (charsPerLine != 0 && i > 0 && i + 2 < length && text[i + 1] == ' ')
        {
            const std::size_t j = text.find(' ', i + 2);
            // For "hello brave new" with charsPerLine 10, i and count are both 4 at the o and the
            // space after brave is at j = 11. The sum 11 + 1 + 4 - 4 = 12 reaches 10, so brave
            // starts a new line.
            if (j != std::string::npos && (j + 1 + (count % charsPerLine) - i) >= charsPerLine)
            {
                penY -= breakStep;
                advance += breakStep;
                penX = position.x;
                count = 0;
                // Drops the space, so the new line begins with the word.
                i += 1;
            }
        }
        if (EscapeAt(text, i))
        {
            penY -= breakStep;
            advance += breakStep;
            penX = position.x;
            ++line;
            count = 0;
            // Steps over the backslash and the n so that neither is laid out.
            i += 2;
        }
    }
}

void Renderer2D::Flush()
{
    if (_queue.empty())
    {
        if (_flushObserver != nullptr)
            _flushObserver(_flushObserverContext, FlushPoint::END);
        return;
    }
    // DrawBatch uses these two flags to report FIRST_GL_CALL once per flush, whether the first
    // draw comes from a batch that filled up midway or from the final call below.
    _inFlush = true;
    _flushReachedGl = false;
    // Stable order by descending layer; the common case of one layer needs no sort.
    bool sorted = true;
    for (std::size_t i = 1; i < _queue.size() && sorted; ++i)
        sorted = _queue[i - 1].layer >= _queue[i].layer;
    if (sorted)
    {
        for (const DrawCommand& command : _queue)
            WriteQuad(command);
    }
    else
    {
        // Keys: inverted layer in the high half (so ascending order is descending layers),
        // submission index in the low half keeps equal layers in order.
        _order.clear();
        _order.reserve(_queue.size());
        for (std::size_t i = 0; i < _queue.size(); ++i)
        {
            // Unsigned wrap-around covers negative layers: 5 gives 0x7FFFFFFA, 0 gives 0x7FFFFFFF
            // and -1 gives 0x80000000, rising as the layer falls.
            const std::uint32_t inverted = 0x7FFFFFFFu - static_cast<std::uint32_t>(_queue[i].layer);
            _order.push_back((static_cast<std::uint64_t>(inverted) << 32) | i);
        }
        // std::sort is not stable, but the index makes each key unique, so no two compare equal.
        std::sort(_order.begin(), _order.end());
        for (std::uint64_t key : _order)
            WriteQuad(_queue[static_cast<std::uint32_t>(key)]);
    }
    // The quads are already copied into _vertices or drawn, so the queue can be emptied before the
    // last batch goes out.
    _queue.clear();
    DrawBatch();
    // A drawn batch is never drawn again by a later flush.
    ResetBatch();
    _inFlush = false;
    if (_flushObserver != nullptr)
        _flushObserver(_flushObserverContext, FlushPoint::END);
}

// Discards vertices not yet drawn. Names beyond _slotCount stay in _slots but are not read.
void Renderer2D::ResetBatch()
{
    _vertexCount = 0;
    _indexCount = 0;
    _slotCount = 1;
}

// Slot numbers in the vertices have meaning only with the current _slots, so pending quads must be
// drawn before the table starts over.
void Renderer2D::BreakBatch()
{
    if (_indexCount != 0)
        DrawBatch();
    ResetBatch();
}

std::uint32_t Renderer2D::SlotOf(std::uint32_t texture, std::uint32_t limit, bool alwaysBreakAtLimit)
{
    if (!(alwaysBreakAtLimit && _slotCount >= limit))
    {
        for (std::uint32_t slot = 1; slot < _slotCount; ++slot)
            if (_slots[slot] == texture)
                return slot;
    }
    if (_slotCount >= limit)
        BreakBatch();
    _slots[_slotCount] = texture;
    // The old count is the new slot's index: after a break the texture gets slot 1 and the count
    // becomes 2.
    return _slotCount++;
}

void Renderer2D::WriteQuad(const DrawCommand& command)
{
    // Tested before slots are chosen, because a break also empties the slot table.
    if (_indexCount >= MAX_INDICES)
        BreakBatch();

    std::uint32_t textureIndex = 0, maskIndex = 0;
    if (command.texture != 0)
    {
        if (command.mask == 0)
            textureIndex = SlotOf(command.texture, MAX_TEXTURE_SLOTS, false);
        else
        {
            // A masked quad needs two free slots in the worst case: with 15 in use it starts
            // a new batch even when its texture is already there.
            textureIndex = SlotOf(command.texture, MAX_TEXTURE_SLOTS - 1, true);
            // This call cannot break the batch, which would invalidate textureIndex: the one above
            // leaves at most 15 slots in use. From 14 in use, a new texture takes slot 14 and a
            // new mask slot 15.
            maskIndex = SlotOf(command.mask, MAX_TEXTURE_SLOTS, false);
        }
    }

    // Computed after the slot calls, since they may break the batch and set _vertexCount back to
    // 0.
    BatchVertex* vertex = _vertices.get() + _vertexCount;
    for (int i = 0; i < 4; ++i, ++vertex)
    {
        const MathLib::Vector3D& corner = command.corners[i];
        vertex->position[0] = corner.x;
        vertex->position[1] = corner.y;
        vertex->position[2] = corner.z;
        vertex->color[0] = command.colour.x;
        vertex->color[1] = command.colour.y;
        vertex->color[2] = command.colour.z;
        vertex->color[3] = command.colour.w;
        vertex->texMaskCoord[0] = command.textureUVs[i].x;
        vertex->texMaskCoord[1] = command.textureUVs[i].y;
        vertex->texMaskCoord[2] = command.maskUVs[i].x;
        vertex->texMaskCoord[3] = command.maskUVs[i].y;
        vertex->slots[0] = static_cast<std::uint8_t>(textureIndex);
        vertex->slots[1] = static_cast<std::uint8_t>(maskIndex);
        vertex->slots[2] = 0;
        vertex->slots[3] = 0;
    }
    _vertexCount += 4;
    _indexCount += 6;
}

// Leaves the counts alone; callers reset the batch afterwards.
void Renderer2D::DrawBatch()
{
    if (_indexCount == 0)
        return;
    if (_inFlush && !_flushReachedGl)
    {
        // This can fire while Flush is still walking _queue, so an observer must not queue
        // commands from here.
        _flushReachedGl = true;
        if (_flushObserver != nullptr)
            _flushObserver(_flushObserverContext, FlushPoint::FIRST_GL_CALL);
    }
    // Uploads only the filled part: 10 quads are 40 vertices, or 1920 bytes.
    _vertexBuffer->SetData(_vertices.get(), _vertexCount * static_cast<std::uint32_t>(sizeof(BatchVertex)));
    // Leaves the last slot's unit active, so a later glBindTexture without glActiveTexture acts on
    // that unit.
    for (std::uint32_t slot = 0; slot < _slotCount; ++slot)
    {
        glActiveTexture(GL_TEXTURE0 + slot);
        glBindTexture(GL_TEXTURE_2D, _slots[slot]);
    }
    // Another program may have been made current since Begin.
    _shader->Bind();
    DrawIndexed(*_vertexArray, _indexCount);
}
