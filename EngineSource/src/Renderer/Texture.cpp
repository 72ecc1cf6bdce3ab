#include "Renderer/Texture.h"

#include "Debug/Diagnostics.h"
#include "Platform/WGL.h"
#include "Renderer/GLContextScope.h"

#include <GL/glew.h>
#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    const char* const SOURCE = "Texture";
    constexpr std::size_t DDS_HEADER_SIZE = 128;

    std::uint32_t ReadU32(const unsigned char* bytes)
    {
        return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
               (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    }

    // For the bound texture, after its level 0 is set.
    void SetFilterWrapAndMipmaps(std::uint32_t filter, std::uint32_t wrap)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
        glGenerateMipmap(GL_TEXTURE_2D);
    }

    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return false;
        std::unique_ptr<std::FILE, FileCloser> closer(file);
        if (std::fseek(file, 0, SEEK_END) != 0)
            return false;
        const long size = std::ftell(file);
        if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
            return false;
        bytes.resize(static_cast<std::size_t>(size));
        return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }

    // Decoded rows come top row first; OpenGL wants the bottom row first. Flipping here keeps
    // the decoder's global flip setting untouched on loader threads.
    void FlipRows(unsigned char* pixels, int width, int height, int channels)
    {
        const std::size_t stride = static_cast<std::size_t>(width) * channels;
        std::vector<unsigned char> row(stride);
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        {
            unsigned char* a = pixels + stride * top;
            unsigned char* b = pixels + stride * bottom;
            std::memcpy(row.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row.data(), stride);
        }
    }
}

Texture::Texture(const std::string& path, const std::string& name, std::uint32_t filter, std::uint32_t wrap,
                 bool isDDS)
    : _path(path), _name(name), _isDDS(isDDS)
{
    if (isDDS)
        _id = LoadDDS(wrap);
    else
        LoadImage(filter, wrap);
}

Texture::Texture(int width, int height, std::uint32_t filter, std::uint32_t wrap)
    : _path("Empty"), _name("Empty"), _width(width), _height(height), _internalFormat(GL_RGBA8),
      _dataFormat(GL_RGBA)
{
    GLContextScope scope(SOURCE);
    if (!scope.HasContext())
        return;
    glGenTextures(1, &_id);
    glBindTexture(GL_TEXTURE_2D, _id);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(_internalFormat), width, height, 0, _dataFormat,
                 GL_UNSIGNED_BYTE, nullptr);
    SetFilterWrapAndMipmaps(filter, wrap);
}

Texture::Texture(Texture&& other) noexcept
    : _path(std::move(other._path)), _name(std::move(other._name)), _id(other._id), _width(other._width),
      _height(other._height), _isDDS(other._isDDS), _internalFormat(other._internalFormat),
      _dataFormat(other._dataFormat)
{
    other._movedFrom = true;
}

Texture::~Texture()
{
    // With no context current (after the window is gone) there is nothing left to delete.
    if (!_movedFrom && _id != 0 && Platform::wglGetCurrentContext() != nullptr)
        glDeleteTextures(1, &_id);
}

void Texture::SetData(const void* pixels, std::uint32_t /*size*/)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, _width, _height, _dataFormat, GL_UNSIGNED_BYTE, pixels);
}

std::uint32_t Texture::LoadDDS(std::uint32_t wrap)
{
    std::vector<unsigned char> file;
    if (!ReadWholeFile(_path, file))
    {
        Debug::Diagnostic(SOURCE, "Could not read DDS file " + _path + " (" + _name + ")");
        return 0;
    }
    if (file.size() < DDS_HEADER_SIZE)
    {
        Debug::Diagnostic(SOURCE, "DDS file " + _path + " is shorter than its header (" +
                                      std::to_string(file.size()) + " bytes)");
        return 0;
    }
    const unsigned char* header = file.data();
    if (std::memcmp(header, "DDS ", 4) != 0)
    {
        Debug::Diagnostic(SOURCE, "Not a DDS file: " + _path);
        return 0;
    }
    _height = static_cast<int>(ReadU32(header + 12));
    _width = static_cast<int>(ReadU32(header + 16));
    std::uint32_t mipCount = ReadU32(header + 28);
    // Writers leave the count 0 for an image without a mip chain.
    if (mipCount == 0)
        mipCount = 1;

    GLenum format = 0;
    std::uint64_t blockSize = 0;
    if (header[84] == 'D')
    {
        switch (header[87])
        {
        case '1': format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT; blockSize = 8; break;
        case '3': format = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT; blockSize = 16; break;
        case '5': format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT; blockSize = 16; break;
        default: break;
        }
    }
    if (format == 0)
    {
        Debug::Diagnostic(SOURCE, "DDS file " + _path + " is not DXT1, DXT3 or DXT5");
        return 0;
    }

    const unsigned char* data = file.data() + DDS_HEADER_SIZE;
    const std::uint64_t dataSize = file.size() - DDS_HEADER_SIZE;

    GLContextScope scope(SOURCE);
    if (!scope.HasContext())
        return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mipCount - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));

    std::uint64_t w = static_cast<std::uint32_t>(_width), h = static_cast<std::uint32_t>(_height);
    std::uint64_t offset = 0;
    int uploaded = 0;
    for (std::uint32_t level = 0; level < mipCount && w != 0 && h != 0; ++level)
    {
        const std::uint64_t levelSize = ((w + 3) / 4) * ((h + 3) / 4) * blockSize;
        if (levelSize > dataSize - offset)
            break;
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format, static_cast<GLsizei>(w),
                               static_cast<GLsizei>(h), 0, static_cast<GLsizei>(levelSize), data + offset);
        offset += levelSize;
        w /= 2;
        h /= 2;
        ++uploaded;
    }
    if (uploaded == 0)
    {
        // A texture without level 0 samples black and hides the fault: report it as failed.
        Debug::Diagnostic(SOURCE, "DDS file " + _path + " holds no complete image level");
        glDeleteTextures(1, &id);
        return 0;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, uploaded - 1);
    return id;
}

void Texture::LoadImage(std::uint32_t filter, std::uint32_t wrap)
{
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = nullptr;
    if (std::FILE* file = std::fopen(_path.c_str(), "rb"))
    {
        pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
        std::fclose(file);
    }
    if (pixels == nullptr)
    {
        Debug::WriteLine("SOIL_IMAGE: Error loading texture! Texture Name: " + _name + ", from: " + _path);
        return;
    }
    _width = width;
    _height = height;
    if (channels == 4)
    {
        _internalFormat = GL_RGBA8;
        _dataFormat = GL_RGBA;
    }
    else if (channels == 3)
    {
        _internalFormat = GL_RGB8;
        _dataFormat = GL_RGB;
    }
    else
    {
        Debug::WriteLine("SOIL_IMAGE: Unsupported image bit-depth! Name: " + _name + ", from: " + _path);
        stbi_image_free(pixels);
        return;
    }
    FlipRows(pixels, width, height, channels);
    {
        GLContextScope scope(SOURCE);
        if (scope.HasContext())
        {
            glGenTextures(1, &_id);
            glBindTexture(GL_TEXTURE_2D, _id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(_internalFormat), width, height, 0, _dataFormat,
                         GL_UNSIGNED_BYTE, pixels);
            SetFilterWrapAndMipmaps(filter, wrap);
        }
    }
    stbi_image_free(pixels);
}
