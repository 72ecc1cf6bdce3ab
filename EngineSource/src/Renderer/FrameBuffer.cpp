/*
 * Owns a frame buffer object and the texture it draws into, both made in the constructor and
 * replaced together by Invalidate. Every call that reaches GL needs the context current.
 */
#include "Renderer/FrameBuffer.h"

#include <GL/glew.h>

FrameBuffer::FrameBuffer(int width, int height) : _width(width), _height(height)
{
    Invalidate();
}

FrameBuffer::~FrameBuffer()
{
    Release();
}

void FrameBuffer::Release()
{
    // Zeroed names make a second Release harmless.
    if (_id != 0)
    {
        glDeleteFramebuffers(1, &_id);
        glDeleteTextures(1, &_colorAttachment);
    }
    _id = 0;
    _colorAttachment = 0;
}

void FrameBuffer::Invalidate()
{
    Release();
    glGenFramebuffers(1, &_id);
    glBindFramebuffer(GL_FRAMEBUFFER, _id);
    glGenTextures(1, &_colorAttachment);
    glBindTexture(GL_TEXTURE_2D, _colorAttachment);
    // The null pointer reserves storage without filling it, so the contents are undefined until a
    // clear or draw.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, which this texture lacks; without this it
    // would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorAttachment, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameBuffer::Bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, _id);
    glViewport(0, 0, _width, _height);
}

void FrameBuffer::Unbind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
