#include "Renderer/Texture.h"

#include "Debug/Diagnostics.h"
#include "Platform/FileSystem.h"
#include "Platform/WGL.h"
#include "Renderer/GLContextScope.h"

#include <GL/glew.h>
#include <stb_image.h>

#include <atomic>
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

    // Largest image or DDS file read; far above any texture a game ships.
    constexpr std::uint64_t MAX_TEXTURE_FILE_BYTES = 256ull * 1024 * 1024;
    // Largest decoded image: 8192 x 8192 pixels, 256 MiB at four bytes each.
    constexpr std::uint64_t MAX_TEXTURE_PIXELS = 8192ull * 8192;

    // A missing file is left to the caller's own line; a refused one is reported here.
    Platform::FileRead ReadTextureFile(const std::string& path, const std::string& name, std::string& bytes)
    {
        const Platform::FileRead read = Platform::ReadWholeFile(path, MAX_TEXTURE_FILE_BYTES, bytes);
        if (read != Platform::FileRead::Read && read != Platform::FileRead::NotFound)
            Debug::Diagnostic(SOURCE, "Texture file " + path + " (" + name + ") " +
                                          Platform::FileReadProblem(read, MAX_TEXTURE_FILE_BYTES) +
                                          "; it is not loaded.");
        return read;
    }

    // The context's largest texture side in pixels, remembered from the last upload scope so that
    // a file's header can be judged before anything is decoded or the context is borrowed; 0
    // before the first upload.
    std::atomic<int> g_maxTextureSide{0};

    // Inside an upload scope: asks the context for its largest side.
    void RememberMaxTextureSide()
    {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        g_maxTextureSide.store(value);
    }

    int MaxTextureSide()
    {
        // A thread with the context current may ask it at once; a loader thread learns it at its
        // first upload.
        if (g_maxTextureSide.load() == 0 && Platform::wglGetCurrentContext() != nullptr)
            RememberMaxTextureSide();
        return g_maxTextureSide.load();
    }

    // Why an image of width x height pixels cannot become a texture; empty when it can.
    std::string SizeProblem(std::uint64_t width, std::uint64_t height)
    {
        if (width == 0 || height == 0)
            return "has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        const int side = MaxTextureSide();
        if (side > 0 && (width > static_cast<std::uint64_t>(side) || height > static_cast<std::uint64_t>(side)))
            return "is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, larger than the largest texture side of " + std::to_string(side);
        // Both sides fit in 32 bits, so the product cannot wrap.
        if (width * height > MAX_TEXTURE_PIXELS)
            return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
                   std::to_string(MAX_TEXTURE_PIXELS) + " pixels";
        return {};
    }

    // Drops errors left by earlier GL calls, so that the check after an upload sees its own.
    void ClearGlErrors()
    {
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
        {
        }
    }

    // The first GL error since ClearGlErrors, or GL_NO_ERROR; drains the rest.
    GLenum TakeGlError()
    {
        const GLenum first = glGetError();
        ClearGlErrors();
        return first;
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
    std::string file;
    const Platform::FileRead read = ReadTextureFile(_path, _name, file);
    if (read == Platform::FileRead::NotFound)
        Debug::Diagnostic(SOURCE, "Could not read DDS file " + _path + " (" + _name + ")");
    if (read != Platform::FileRead::Read)
        return 0;
    if (file.size() < DDS_HEADER_SIZE)
    {
        Debug::Diagnostic(SOURCE, "DDS file " + _path + " is shorter than its header (" +
                                      std::to_string(file.size()) + " bytes)");
        return 0;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(file.data());
    if (std::memcmp(header, "DDS ", 4) != 0)
    {
        Debug::Diagnostic(SOURCE, "Not a DDS file: " + _path);
        return 0;
    }
    const std::uint64_t height = ReadU32(header + 12);
    const std::uint64_t width = ReadU32(header + 16);
    std::uint32_t mipCount = ReadU32(header + 28);
    // Writers leave the count 0 for an image without a mip chain.
    if (mipCount == 0)
        mipCount = 1;

    GLenum format = 0;
    std::uint64_t blockSize = 0;
    const unsigned char* fourCC = header + 84;
    if (std::memcmp(fourCC, "DXT1", 4) == 0)
        format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, blockSize = 8;
    else if (std::memcmp(fourCC, "DXT3", 4) == 0)
        format = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, blockSize = 16;
    else if (std::memcmp(fourCC, "DXT5", 4) == 0)
        format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, blockSize = 16;
    if (format == 0)
    {
        Debug::Diagnostic(SOURCE, "DDS file " + _path + " is not DXT1, DXT3 or DXT5");
        return 0;
    }
    if (const std::string problem = SizeProblem(width, height); !problem.empty())
    {
        Debug::Diagnostic(SOURCE, "DDS file " + _path + " " + problem + "; it is not loaded.");
        return 0;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    // No chain is longer than the halvings of the longer side.
    std::uint32_t longestChain = 1;
    for (std::uint64_t side = std::max(width, height); side > 1; side /= 2)
        ++longestChain;
    mipCount = std::min(mipCount, longestChain);

    const unsigned char* data = header + DDS_HEADER_SIZE;
    const std::uint64_t dataSize = file.size() - DDS_HEADER_SIZE;

    GLContextScope scope(SOURCE);
    if (!scope.HasContext())
        return 0;
    ClearGlErrors();
    if (MaxTextureSide() == 0)
    {
        // The first upload: the side limit is known only now.
        RememberMaxTextureSide();
        if (const std::string problem = SizeProblem(width, height); !problem.empty())
        {
            Debug::Diagnostic(SOURCE, "DDS file " + _path + " " + problem + "; it is not loaded.");
            return 0;
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mipCount - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));

    // Sides are at most the largest texture side, so sizes stay far from wrapping.
    std::uint64_t w = width, h = height;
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
    if (const GLenum error = TakeGlError(); error != GL_NO_ERROR)
    {
        Debug::Diagnostic(SOURCE, "OpenGL refused DDS file " + _path + " (error " + std::to_string(error) +
                                      "); it is not loaded.");
        glDeleteTextures(1, &id);
        return 0;
    }
    return id;
}

void Texture::LoadImage(std::uint32_t filter, std::uint32_t wrap)
{
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = nullptr;
    std::string file;
    const Platform::FileRead read = ReadTextureFile(_path, _name, file);
    if (read != Platform::FileRead::Read && read != Platform::FileRead::NotFound)
        return;
    if (read == Platform::FileRead::Read)
    {
        const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
        // The file's size fits an int: it is below MAX_TEXTURE_FILE_BYTES.
        const int length = static_cast<int>(file.size());
        // The header's size is checked before the decoder allocates anything for it.
        if (stbi_info_from_memory(bytes, length, &width, &height, &channels) != 0)
        {
            const std::string problem =
                SizeProblem(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
            if (!problem.empty())
            {
                Debug::Diagnostic(SOURCE, "Image file " + _path + " (" + _name + ") " + problem + "; it is not loaded.");
                return;
            }
            pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 0);
        }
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
        if (scope.HasContext() && MaxTextureSide() == 0)
        {
            // The first upload: the side limit is known only now.
            RememberMaxTextureSide();
            if (const std::string problem = SizeProblem(static_cast<std::uint64_t>(width),
                                                        static_cast<std::uint64_t>(height));
                !problem.empty())
            {
                Debug::Diagnostic(SOURCE, "Image file " + _path + " (" + _name + ") " + problem + "; it is not loaded.");
                stbi_image_free(pixels);
                return;
            }
        }
        if (scope.HasContext())
        {
            ClearGlErrors();
            glGenTextures(1, &_id);
            glBindTexture(GL_TEXTURE_2D, _id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(_internalFormat), width, height, 0, _dataFormat,
                         GL_UNSIGNED_BYTE, pixels);
            SetFilterWrapAndMipmaps(filter, wrap);
            if (const GLenum error = TakeGlError(); error != GL_NO_ERROR)
            {
                Debug::Diagnostic(SOURCE, "OpenGL refused image file " + _path + " (error " +
                                              std::to_string(error) + "); it is not loaded.");
                glDeleteTextures(1, &_id);
                _id = 0;
            }
        }
    }
    stbi_image_free(pixels);
}
