/*
 * Wraps GL buffers and vertex arrays so that each GL name lives exactly as long as its C++ object.
 * Push builds up a layout and AddBuffer later reads it to set the attribute pointers, so a layout
 * must be complete before its buffer is added. Allocate must likewise come before SetData, which
 * overwrites the start of an existing store.
 */
#include "Renderer/Buffers.h"

#include <GL/glew.h>

void VertexBufferLayout::Push(const std::string& name, std::uint32_t type, std::uint32_t sizeInBytes,
                              std::uint32_t componentCount, bool normalized)
{
    VertexAttribute attribute;
    attribute.name = name;
    attribute.type = type;
    attribute.size = sizeInBytes;
    attribute.count = componentCount;
    // Sizes of 12, 4 and 16 bytes give offsets 0, 12 and 16, and the stride grows from 12 to 16 to
    // 32.
    attribute.offset = _attributes.empty() ? 0 : _attributes.back().offset + _attributes.back().size;
    attribute.normalized = normalized;
    _stride = attribute.offset + attribute.size;
    _attributes.push_back(attribute);
}

VertexBuffer::VertexBuffer(std::uint32_t target, std::uint32_t usage) : _target(target), _usage(usage)
{
    glGenBuffers(1, &_id);
}

VertexBuffer::~VertexBuffer()
{
    glDeleteBuffers(1, &_id);
}

void VertexBuffer::Bind() const
{
    glBindBuffer(_target, _id);
}

void VertexBuffer::Allocate(std::uint32_t size)
{
    // Call Bind first: unlike SetData, this does not bind, and the store would go to another
    // buffer.
    glBufferData(_target, size, nullptr, _usage);
    _size = size;
}

void VertexBuffer::SetData(const void* data, std::uint32_t bytes)
{
    Bind();
    glBufferSubData(_target, 0, bytes, data);
}

IndexBuffer::IndexBuffer(const std::uint32_t* indices, std::uint32_t count) : _count(count)
{
    glGenBuffers(1, &_id);
    // Bound as an array buffer so that uploading does not disturb the vertex array bound now.
    glBindBuffer(GL_ARRAY_BUFFER, _id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 4, indices, GL_STATIC_DRAW);
}

IndexBuffer::~IndexBuffer()
{
    glDeleteBuffers(1, &_id);
}

void IndexBuffer::Bind() const
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _id);
}

VertexArray::VertexArray()
{
    glGenVertexArrays(1, &_id);
}

VertexArray::~VertexArray()
{
    // Members die after this body, so the reset makes the index buffer go before the array.
    _indexBuffer.reset();
    glDeleteVertexArrays(1, &_id);
}

void VertexArray::AddBuffer(const VertexBuffer& vertexBuffer)
{
    Bind();
    // glVertexAttribPointer records the buffer bound at the time of the call, so both binds come
    // before the loop.
    vertexBuffer.Bind();
    const VertexBufferLayout& layout = vertexBuffer.GetLayout();
    const auto& attributes = layout.GetAttributes();
    for (std::uint32_t i = 0; i < attributes.size(); ++i)
    {
        const VertexAttribute& attribute = attributes[i];
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, static_cast<GLint>(attribute.count), attribute.type,
                              attribute.normalized ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(layout.GetStride()),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute.offset)));
    }
}

void VertexArray::SetIndexBuffer(const std::uint32_t* indices, std::uint32_t count)
{
    _indexBuffer = std::make_unique<IndexBuffer>(indices, count);
    // The element buffer binding is part of the vertex array's state, so the array must be bound
    // first.
    Bind();
    _indexBuffer->Bind();
}

void VertexArray::Bind() const
{
    glBindVertexArray(_id);
}

std::vector<std::uint32_t> MakeQuadIndices(std::uint32_t quadCount)
{
    std::vector<std::uint32_t> indices;
    indices.reserve(static_cast<std::size_t>(quadCount) * 6);
    for (std::uint32_t k = 0; k < quadCount; ++k)
    {
        // Quad 1 has corners 4 to 7 and yields 4, 5, 6, 6, 7, 4.
        const std::uint32_t first = 4 * k;
        indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    return indices;
}
