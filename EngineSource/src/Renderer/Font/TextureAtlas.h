#pragma once
// A glyph atlas: width x height texels of depth bytes each, packed in shelves, kept on the CPU
// and uploaded to one GL texture. Allocation does no GL work (fonts are made on loader
// threads); Upload, on the thread that has the context, sends only the rows changed since.

#include <cstdint>
#include <vector>

struct AtlasRegion
{
    int x = 0, y = 0, width = 0, height = 0;
};

class TextureAtlas
{
public:
    TextureAtlas(int width, int height, int depth);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Reserves width x height texels with a one-texel gap to its neighbours; false when the
    // atlas has no room left for it.
    bool Allocate(int width, int height, AtlasRegion& region);
    // Copies rows of region.width * depth bytes (stride bytes apart) into the region.
    void SetRegion(const AtlasRegion& region, const std::uint8_t* data, int stride);

    // Creates the GL texture on first use, then uploads the changed rows. Needs the context.
    void Upload();
    // The GL texture name, 0 before the first Upload.
    std::uint32_t GetID() const { return _id; }

    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    int GetDepth() const { return _depth; }
    const std::vector<std::uint8_t>& GetData() const { return _data; }
    bool IsDirty() const { return _dirtyTop < _dirtyBottom; }

private:
    struct Shelf
    {
        int y = 0, height = 0, used = 0;
    };

    int _width;
    int _height;
    int _depth;
    std::vector<std::uint8_t> _data;
    std::vector<Shelf> _shelves;
    int _dirtyTop;
    int _dirtyBottom = 0;
    std::uint32_t _id = 0;
};
