#pragma once
// The quad batcher every sprite, tile, particle and glyph goes through. Callers queue
// DrawCommands between Begin and Flush; Flush sorts them by layer (higher layers first, so
// lower layers end up in front), fills one vertex buffer of up to 1000 quads, assigns textures
// to the 16 sampler slots of the "Default" program and draws once per full batch.
// Main thread only, with the OpenGL context current.

#include "GameComponents/Graphics/TextAlignment.h"
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Font;
class Shader;
class Texture;
class VertexArray;
class VertexBuffer;

// One vertex of the batch buffer: 48 bytes in four attributes. Software drivers pay per
// attribute fetched, so the coordinates share one and the slot indices travel as bytes.
struct BatchVertex
{
    float position[3];
    float color[4];
    float texMaskCoord[4]; // texture u, v, then mask u, v
    std::uint8_t slots[4]; // texture slot, mask slot, two unused
};
static_assert(sizeof(BatchVertex) == 48, "the batch layout is 48 bytes");

// One queued quad: corners already transformed, in pixels.
struct DrawCommand
{
    std::array<MathLib::Vector3D, 4> corners;
    MathLib::Vector4D colour;
    std::uint32_t texture = 0; // GL name; 0 draws untextured
    std::uint32_t mask = 0;    // GL name; 0 for none
    std::array<MathLib::Vector2D, 4> textureUVs;
    std::array<MathLib::Vector2D, 4> maskUVs;
    std::int32_t layer = 0;
};

class Renderer2D
{
public:
    static constexpr std::uint32_t MAX_QUADS = 1000;
    static constexpr std::uint32_t MAX_VERTICES = MAX_QUADS * 4;
    static constexpr std::uint32_t MAX_INDICES = MAX_QUADS * 6;
    static constexpr std::uint32_t MAX_TEXTURE_SLOTS = 16;

    Renderer2D();
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    // Starts a pass: binds "Default", sets its matrices and ambience, blend mode PREMULTIPLY,
    // and empties the batch. The queue is left as it is.
    void Begin(const glm::mat4& projection, const glm::mat4& view, const MathLib::Vector4D& ambience);
    // The transform applied to every later submit; its x and y translation are taken as world
    // units and turned into pixels.
    void SetTransform(const glm::mat4& matrix);

    // Queues a quad of size pixels centred on position, rotated counter-clockwise by rotation
    // radians. UV lists hold the four corners bottom-left, top-left, top-right, bottom-right.
    // A texture that failed to load (GL name 0) queues nothing.
    void DrawSprite(const MathLib::Vector3D& position, float rotation, const MathLib::Vector2D& size,
                    const MathLib::Vector4D& colour, const Texture* texture, const Texture* mask,
                    const std::vector<MathLib::Vector2D>& textureUVs, const std::vector<MathLib::Vector2D>& maskUVs,
                    bool mirrored, bool mirroredY, int layer);
    void DrawSpriteNoMask(const MathLib::Vector3D& position, float rotation, const MathLib::Vector2D& size,
                          const MathLib::Vector4D& colour, const Texture* texture,
                          const std::vector<MathLib::Vector2D>& textureUVs, bool mirrored, bool mirroredY, int layer);

    // Lays text out from position (the first baseline's pen origin, pixels) and queues one quad
    // per glyph. "\n" written as backslash and n breaks a line; charsPerLine > 0 wraps at
    // spaces; alignment is a TextAlignment. Outputs: the widest line, half the line height
    // above and below, and the height added by line breaks. No font: nothing changes.
    void DrawText(const MathLib::Vector2D& position, const MathLib::Vector4D& colour, std::string text, Font* font,
                  int layer, std::uint32_t charsPerLine, int alignment, float& widest, float& top, float& advance,
                  float& bottom);

    // Draws everything queued since the last flush.
    void Flush();

    // Where a pass stands when the observer is told: Begin has made its GL calls; a flush is
    // about to make its first GL call (commands sorted, first batch filled); a flush returns
    // (told for empty flushes too). Begin's end to the first GL call is command building.
    enum class FlushPoint
    {
        BEGUN,
        FIRST_GL_CALL,
        END
    };
    using FlushObserver = void (*)(void* context, FlushPoint point);
    // Lets a profiler split a pass into command building and GL submission; null stops it.
    void SetFlushObserver(FlushObserver observer, void* context)
    {
        _flushObserver = observer;
        _flushObserverContext = context;
    }

    // Queues a command as it stands.
    void Submit(const DrawCommand& command) { _queue.push_back(command); }

    const glm::mat4& GetTransform() const { return _transform; }
    // The commands queued since the last flush, in submission order.
    const std::vector<DrawCommand>& GetQueue() const { return _queue; }
    Shader* GetShader() const { return _shader; }
    const Texture& GetWhiteTexture() const { return *_whiteTexture; }

    // The program's renderer; storing a new one destroys the one held before.
    static Renderer2D* Get();
    static void SetInstance(std::unique_ptr<Renderer2D> renderer);

private:
    void WriteQuad(const DrawCommand& command);
    void DrawBatch();
    void ResetBatch();
    // Draws the current batch if it holds anything, then starts an empty one.
    void BreakBatch();
    // The slot of texture, or a new one (breaking the batch first when slots run out at limit).
    std::uint32_t SlotOf(std::uint32_t texture, std::uint32_t limit, bool alwaysBreakAtLimit);

    std::unique_ptr<VertexArray> _vertexArray;
    std::unique_ptr<VertexBuffer> _vertexBuffer;
    Shader* _shader = nullptr;
    std::unique_ptr<Texture> _whiteTexture;
    std::unique_ptr<BatchVertex[]> _vertices;
    std::uint32_t _vertexCount = 0;
    std::uint32_t _indexCount = 0;
    glm::mat4 _transform{1.0f};
    std::array<std::uint32_t, MAX_TEXTURE_SLOTS> _slots{};
    std::uint32_t _slotCount = 1;
    std::vector<DrawCommand> _queue;
    std::vector<std::uint64_t> _order; // sort keys of one flush, kept for its storage
    FlushObserver _flushObserver = nullptr;
    void* _flushObserverContext = nullptr;
    bool _inFlush = false;
    bool _flushReachedGl = false;
};
