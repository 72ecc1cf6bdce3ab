/*
 * Packs rectangles into horizontal shelves of one byte buffer and mirrors that buffer in a GL
 * texture. A caller first gets a region from Allocate, fills it through SetRegion, and later calls
 * Upload. The last two share a range of dirty rows, which SetRegion widens and Upload empties.
 * Regions are never given back, so the shelves only fill up.
 */
#include "Renderer/Font/TextureAtlas.h"

#include "Platform/WGL.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace
{
    constexpr int GAP = 1;
}

// The whole height starts dirty, although the first Upload sends the full buffer whatever the
// range says.
TextureAtlas::TextureAtlas(int width, int height, int depth)
    : _width(width), _height(height), _depth(depth),
      _data(static_cast<std::size_t>(width) * height * depth, 0), _dirtyTop(0), _dirtyBottom(height)
{
}

TextureAtlas::~TextureAtlas()
{
    // GL calls need a current context, so the texture is deleted only when this thread has one.
    if (_id != 0 && Platform::wglGetCurrentContext() != nullptr)
        glDeleteTextures(1, &_id);
}

bool TextureAtlas::Allocate(int width, int height, AtlasRegion& region)
{
    if (width < 0 || height < 0)
        return false;
    // The gap is counted on the right and bottom; the left and top border comes from starting
    // shelves at GAP. A 10 x 12 glyph needs 11 x 13.
    const int needW = width + GAP, needH = height + GAP;
    if (needW > _width - GAP || needH > _height - GAP)
        return false;
    // Best fit: the lowest shelf that is tall enough and not much taller.
    Shelf* best = nullptr;
    for (Shelf& shelf : _shelves)
    {
        if (shelf.height >= needH && shelf.used + needW <= _width - GAP &&
            (best == nullptr || shelf.height < best->height))
            best = &shelf;
    }
    // A shelf over twice the needed height is used only if no new one fits. With needH 6, a shelf
    // of 13 is passed over while there are rows left below, yet still serves as the fallback.
    if (best == nullptr || best->height > needH * 2)
    {
        const int nextY = _shelves.empty() ? GAP : _shelves.back().y + _shelves.back().height;
        if (nextY + needH <= _height)
        {
            _shelves.push_back(Shelf{nextY, needH, GAP});
            // push_back may move the shelves, so the pointer is taken again.
            best = &_shelves.back();
        }
    }
    if (best == nullptr)
        return false;
    region = AtlasRegion{best->used, best->y, width, height};
    best->used += needW;
    return true;
}

void TextureAtlas::SetRegion(const AtlasRegion& region, const std::uint8_t* data, int stride)
{
    const std::size_t rowBytes = static_cast<std::size_t>(region.width) * _depth;
    for (int row = 0; row < region.height; ++row)
    {
        std::uint8_t* target =
            _data.data() + (static_cast<std::size_t>(region.y + row) * _width + region.x) * _depth;
        std::memcpy(target, data + static_cast<std::size_t>(row) * stride, rowBytes);
    }
    if (region.height > 0)
    {
        _dirtyTop = std::min(_dirtyTop, region.y);
        _dirtyBottom = std::max(_dirtyBottom, region.y + region.height);
    }
}

void TextureAtlas::Upload()
{
    const GLenum format = _depth == 1 ? GL_RED : _depth == 2 ? GL_RG : _depth == 3 ? GL_RGB : GL_RGBA;
    const GLint internalFormat = _depth == 1 ? GL_R8 : _depth == 2 ? GL_RG8 : _depth == 3 ? GL_RGB8 : GL_RGBA8;
    // Rows are tightly packed; the default alignment of 4 would misread rows whose byte length is
    // not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (_id == 0)
    {
        glGenTextures(1, &_id);
        glBindTexture(GL_TEXTURE_2D, _id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (_depth == 2)
        {
            // Two channels are luminance and coverage: sampled as white with alpha.
            const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, _width, _height, 0, format, GL_UNSIGNED_BYTE, _data.data());
    }
    else if (IsDirty())
    {
        glBindTexture(GL_TEXTURE_2D, _id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, _dirtyTop, _width, _dirtyBottom - _dirtyTop, format, GL_UNSIGNED_BYTE,
                        _data.data() + static_cast<std::size_t>(_dirtyTop) * _width * _depth);
    }
    // An inverted range means clean, and lets the next SetRegion's min and max take over its rows
    // exactly.
    _dirtyTop = _height;
    _dirtyBottom = 0;
}
