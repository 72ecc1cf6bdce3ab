#pragma once
// Thin owners of GL buffer objects: a vertex buffer with its attribute layout, an index
// buffer and the vertex array that ties them together. Each creates its GL object in its
// constructor and deletes it in its destructor; the context must be current for both.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VertexAttribute
{
    std::string name; // informational: attributes are bound by position
    std::uint32_t type = 0;
    std::uint32_t size = 0; // bytes
    std::uint32_t count = 0; // components
    std::uint32_t offset = 0; // bytes into the vertex
    bool normalized = false;
};

class VertexBufferLayout
{
public:
    // Appends an attribute right after the previous one.
    void Push(const std::string& name, std::uint32_t type, std::uint32_t sizeInBytes, std::uint32_t componentCount,
              bool normalized);

    std::uint32_t GetStride() const { return _stride; }
    const std::vector<VertexAttribute>& GetAttributes() const { return _attributes; }

private:
    std::uint32_t _stride = 0;
    std::vector<VertexAttribute> _attributes;
};

class VertexBuffer
{
public:
    VertexBuffer(std::uint32_t target, std::uint32_t usage);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    void Bind() const;
    // Allocates size bytes with no data for the buffer bound to the target.
    void Allocate(std::uint32_t size);
    // Writes bytes from data at the start of the store Allocate made; bytes <= allocated size.
    // The store is kept: a fresh one per upload costs software drivers new pages every time.
    void SetData(const void* data, std::uint32_t bytes);

    VertexBufferLayout& GetLayout() { return _layout; }
    const VertexBufferLayout& GetLayout() const { return _layout; }
    std::uint32_t GetID() const { return _id; }
    std::uint32_t GetSize() const { return _size; }

private:
    std::uint32_t _id = 0;
    std::uint32_t _target;
    std::uint32_t _usage;
    std::uint32_t _size = 0;
    VertexBufferLayout _layout;
};

class IndexBuffer
{
public:
    // Uploads count u32 indices (static).
    IndexBuffer(const std::uint32_t* indices, std::uint32_t count);
    ~IndexBuffer();
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    void Bind() const;
    std::uint32_t GetCount() const { return _count; }

private:
    std::uint32_t _id = 0;
    std::uint32_t _count;
};

class VertexArray
{
public:
    VertexArray();
    ~VertexArray();
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    // Attribute i of the buffer's layout becomes shader location i.
    void AddBuffer(const VertexBuffer& vertexBuffer);
    // Creates the owned index buffer and records it in the vertex array.
    void SetIndexBuffer(const std::uint32_t* indices, std::uint32_t count);
    void Bind() const;

    const IndexBuffer* GetIndexBuffer() const { return _indexBuffer.get(); }
    std::uint32_t GetID() const { return _id; }

private:
    std::uint32_t _id = 0;
    std::unique_ptr<IndexBuffer> _indexBuffer;
};

// The 0,1,2, 2,3,0 pattern of quads drawn from four corners each, for quadCount quads.
std::vector<std::uint32_t> MakeQuadIndices(std::uint32_t quadCount);
