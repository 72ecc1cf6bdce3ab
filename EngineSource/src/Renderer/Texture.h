#pragma once
// A GPU texture record: an image file (DDS with S3TC blocks, or PNG/JPEG) loaded into an
// OpenGL 2D texture, remembering where it came from. Creation may run on loader threads: every
// constructor that touches OpenGL follows the context hand-over of GLContextGlobals.h.

#include <cstdint>
#include <string>

class Texture
{
public:
    // Loads path (DDS when isDDS, else PNG/JPEG through stb_image, flipped vertically).
    // filter and wrap are OpenGL enums (GL_NEAREST, GL_REPEAT, ...). Never fails: a failed
    // load leaves GetID() == 0.
    Texture(const std::string& path, const std::string& name, std::uint32_t filter, std::uint32_t wrap,
            bool isDDS);
    // An empty RGBA8 texture of width x height pixels, named "Empty"; left bound to GL_TEXTURE_2D.
    Texture(int width, int height, std::uint32_t filter, std::uint32_t wrap);
    Texture(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture& operator=(Texture&&) = delete;
    // Deletes the GL texture unless moved from; the caller has the context current.
    ~Texture();

    // Replaces level 0 of the currently bound texture; size is not used.
    void SetData(const void* pixels, std::uint32_t size);

    const std::string& GetPath() const { return _path; }
    const std::string& GetName() const { return _name; }
    std::uint32_t GetID() const { return _id; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    bool IsDDS() const { return _isDDS; }
    std::uint32_t GetInternalFormat() const { return _internalFormat; }
    std::uint32_t GetDataFormat() const { return _dataFormat; }

private:
    std::uint32_t LoadDDS(std::uint32_t wrap);
    void LoadImage(std::uint32_t filter, std::uint32_t wrap);

    std::string _path;
    std::string _name;
    std::uint32_t _id = 0;
    int _width = 0;
    int _height = 0;
    bool _movedFrom = false;
    bool _isDDS = false;
    std::uint32_t _internalFormat = 0;
    std::uint32_t _dataFormat = 0;
};
