#pragma once
// The 2D light map: LightRenderer batches point and spot lights as quads shaded by the "Light"
// program into its light-map frame buffer (the window's client size); LightMapQuad lays the
// light map over the picture with the "Deferred" program, and the blend mode decides how
// light and scene combine. Main thread only, with the OpenGL context current.

#include "GameComponents/Graphics/BlendMode.h"
#include "Math/Vector4D.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>

class FrameBuffer;
class Shader;
class VertexArray;
class VertexBuffer;

// One corner of a light quad: 52 bytes, tightly packed.
struct LightVertex
{
    float position[3];
    float color[4];
    float texCoord[2];
    float constant;
    float linear;
    float quadratic;
    float lightType; // 0 point, 1 spot
};
static_assert(sizeof(LightVertex) == 52, "the light layout is 52 bytes");

class LightRenderer
{
public:
    static constexpr std::uint32_t MAX_QUADS = 1000;
    static constexpr std::uint32_t MAX_INDICES = MAX_QUADS * 6;
    static constexpr float PIXELS_PER_UNIT = 256.0f;

    // Sizes the light map from WindowSettings' client size.
    LightRenderer();
    ~LightRenderer();
    LightRenderer(const LightRenderer&) = delete;
    LightRenderer& operator=(const LightRenderer&) = delete;

    // Starts a light pass: binds "Light", sets its matrices and the blend mode, empties the batch.
    void Begin(const glm::mat4& projection, const glm::mat4& view, std::int32_t mode);
    // The transform of later lights; its x and y translation are world units.
    void SetTransform(const glm::mat4& matrix);
    // A size-pixel quad centred on position (pixels) with the point-light attenuation terms.
    void AddPointLight(const glm::vec3& position, const glm::vec2& size, const glm::vec4& colour, float constant,
                       float linear, float quadratic);
    // A trapezoid size.y high, lowerLimit * size.x wide at its bottom and upperLimit * size.x
    // at its top, turned counter-clockwise by angle radians.
    void AddSpotLight(const glm::vec3& position, float angle, const glm::vec2& size, const glm::vec4& colour,
                      float constant, float linear, float quadratic, float upperLimit, float lowerLimit);
    // Draws what is queued.
    void Flush();

    FrameBuffer* GetLightMap() const { return _lightMap.get(); }
    const glm::mat4& GetTransform() const { return _transform; }

    static LightRenderer* Get();
    static void SetInstance(std::unique_ptr<LightRenderer> renderer);

private:
    void DrawQueued();
    void MakeRoom();
    void WriteQuad(const glm::mat4& model, const std::array<glm::vec4, 4>& corners, const glm::vec4& colour,
                   float constant, float linear, float quadratic, float type);

    std::unique_ptr<VertexArray> _vertexArray;
    std::unique_ptr<VertexBuffer> _vertexBuffer;
    Shader* _shader = nullptr;
    std::unique_ptr<LightVertex[]> _vertices;
    std::uint32_t _vertexCount = 0;
    std::uint32_t _indexCount = 0;
    glm::mat4 _transform{1.0f};
    std::unique_ptr<FrameBuffer> _lightMap;
};

class LightMapQuad
{
public:
    // Covers the design view size of WindowSettings, centred on the origin.
    LightMapQuad();
    ~LightMapQuad();
    LightMapQuad(const LightMapQuad&) = delete;
    LightMapQuad& operator=(const LightMapQuad&) = delete;

    // Binds "Deferred", sets its projection and the blend mode.
    void SetProjection(const glm::mat4& projection, std::int32_t mode);
    // Draws the quad sampling texture (a GL name) on unit 0.
    void Draw(std::uint32_t texture);

    static LightMapQuad* Get();
    static void SetInstance(std::unique_ptr<LightMapQuad> quad);

private:
    std::unique_ptr<VertexArray> _vertexArray;
    std::unique_ptr<VertexBuffer> _vertexBuffer;
    Shader* _shader = nullptr;
};
