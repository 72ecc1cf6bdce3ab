#pragma once
// An off-screen colour target (RGBA8, linear filtering, no depth or stencil): the light map.

#include <cstdint>

class FrameBuffer
{
public:
    FrameBuffer(int width, int height);
    virtual ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // (Re)creates the frame buffer and its colour texture; leaves frame buffer 0 bound.
    void Invalidate();
    // Binds it and sets the viewport to its size.
    void Bind() const;
    // Binds frame buffer 0; the viewport stays as it is.
    void Unbind() const;

    std::uint32_t GetID() const { return _id; }
    std::uint32_t GetColorAttachment() const { return _colorAttachment; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }

private:
    void Release();

    std::uint32_t _id = 0;
    std::uint32_t _colorAttachment = 0;
    int _width;
    int _height;
};
