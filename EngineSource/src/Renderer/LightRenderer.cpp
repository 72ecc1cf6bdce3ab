/*
 * Batches lights as quads in a CPU array and draws them with one indexed call per full or flushed
 * batch; a second class draws a single textured quad from a fixed buffer. A light pass runs Begin,
 * then SetTransform and an Add call for each light, then Flush. Corners are transformed on the
 * CPU, so lights with different transforms can share a draw call. The caller binds the target
 * frame buffer, because nothing here binds the light map. Each class has one program-wide
 * instance, owned here and replaced through SetInstance.
 */
#include "Renderer/LightRenderer.h"

#include "Renderer/Buffers.h"
#include "Renderer/FrameBuffer.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/Shader.h"
#include "WinFramework/Window.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

namespace
{
    std::unique_ptr<LightRenderer> g_lightRenderer;
    std::unique_ptr<LightMapQuad> g_lightMapQuad;

    constexpr std::uint32_t MAX_VERTICES = LightRenderer::MAX_QUADS * 4;
    // Corners run bottom left, top left, top right, bottom right. CORNER_COORDS and the trapezoid
    // of AddSpotLight follow the same order, and changing one alone would twist the quads or their
    // coordinates.
    const std::array<glm::vec4, 4> UNIT_CORNERS = {glm::vec4(-0.5f, -0.5f, 0, 1), glm::vec4(-0.5f, 0.5f, 0, 1),
                                                   glm::vec4(0.5f, 0.5f, 0, 1), glm::vec4(0.5f, -0.5f, 0, 1)};
    // Coordinates run from -1 to 1, so they are zero at the middle of a point light's quad.
    const std::array<glm::vec2, 4> CORNER_COORDS = {glm::vec2(-1, -1), glm::vec2(-1, 1), glm::vec2(1, 1),
                                                    glm::vec2(1, -1)};

    // Takes the pointer by reference so that the owner's member is nulled, which makes a repeated
    // call harmless.
    void DeleteShader(Shader*& shader)
    {
        if (shader == nullptr)
            return;
        shader->Delete();
        delete shader;
        shader = nullptr;
    }
}

LightRenderer::LightRenderer()
{
    _vertexArray = std::make_unique<VertexArray>();
    _vertexArray->Bind();
    _vertexBuffer = std::make_unique<VertexBuffer>(GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW);
    _vertexBuffer->Bind();
    // Reserves the full batch up front: 4000 vertices of 52 bytes, or 208000 bytes.
    _vertexBuffer->Allocate(MAX_VERTICES * sizeof(LightVertex));
    VertexBufferLayout& layout = _vertexBuffer->GetLayout();
    // The attributes must follow the field order and sizes of LightVertex: 12 + 16 + 8 + 4 * 4 =
    // 52 bytes. A field added there needs its entry here.
    layout.Push("a_position", GL_FLOAT, 12, 3, false);
    layout.Push("a_color", GL_FLOAT, 16, 4, false);
    layout.Push("a_texCoord", GL_FLOAT, 8, 2, false);
    layout.Push("a_constant", GL_FLOAT, 4, 1, false);
    layout.Push("a_linear", GL_FLOAT, 4, 1, false);
    layout.Push("a_quadratic", GL_FLOAT, 4, 1, false);
    layout.Push("a_lightType", GL_FLOAT, 4, 1, false);
    _vertexArray->AddBuffer(*_vertexBuffer);
    _vertices = std::make_unique<LightVertex[]>(MAX_VERTICES);
    // The index pattern is the same for every quad, so it is built once and only vertices are sent
    // per draw.
    const std::vector<std::uint32_t> indices = MakeQuadIndices(MAX_QUADS);
    _vertexArray->SetIndexBuffer(indices.data(), MAX_INDICES);
    _shader = CreateLightShader();
    // Without window settings the map is 1 x 1, which still gives a valid texture.
    const int width = g_WindowSettings != nullptr ? g_WindowSettings->screenWidth : 1;
    const int height = g_WindowSettings != nullptr ? g_WindowSettings->screenHeight : 1;
    _lightMap = std::make_unique<FrameBuffer>(width, height);
}

LightRenderer::~LightRenderer()
{
    _vertexBuffer.reset();
    _vertexArray.reset();
    _vertices.reset();
    DeleteShader(_shader);
    _lightMap.reset();
}

LightRenderer* LightRenderer::Get()
{
    return g_lightRenderer.get();
}

void LightRenderer::SetInstance(std::unique_ptr<LightRenderer> renderer)
{
    // The previous renderer is destroyed here, which deletes GL objects, so the context must be
    // current even when passing null.
    g_lightRenderer = std::move(renderer);
}

void LightRenderer::Begin(const glm::mat4& projection, const glm::mat4& view, std::int32_t mode)
{
    _shader->Bind();
    _shader->SetMat4("u_projection", projection);
    _shader->SetMat4("u_view", view);
    SetBlendMode(mode);
    // Lights still queued from an earlier pass are dropped without being drawn; Flush has to come
    // first.
    _vertexCount = 0;
    _indexCount = 0;
}

void LightRenderer::SetTransform(const glm::mat4& matrix)
{
    _transform = matrix;
    // glm stores matrices by column, so column 3 holds the translation: an x of 2 units becomes
    // 512 pixels. Rotation and scale carry no unit and stay as they are.
    _transform[3][0] *= PIXELS_PER_UNIT;
    _transform[3][1] *= PIXELS_PER_UNIT;
}

void LightRenderer::MakeRoom()
{
    // Each quad adds 6 indices, so the count lands exactly on 6000 after 1000 quads. The next
    // light draws that batch and starts an empty one, still within the same pass.
    if (_indexCount < MAX_INDICES)
        return;
    DrawQueued();
    _vertexCount = 0;
    _indexCount = 0;
}

// Does not check for space itself; the caller must have called MakeRoom, or the write could run
// past the vertex array.
void LightRenderer::WriteQuad(const glm::mat4& model, const std::array<glm::vec4, 4>& corners,
                              const glm::vec4& colour, float constant, float linear, float quadratic, float type)
{
    LightVertex* vertex = _vertices.get() + _vertexCount;
    for (int i = 0; i < 4; ++i, ++vertex)
    {
        const glm::vec4 p = model * corners[i];
        vertex->position[0] = p.x;
        vertex->position[1] = p.y;
        vertex->position[2] = p.z;
        vertex->color[0] = colour.r;
        vertex->color[1] = colour.g;
        vertex->color[2] = colour.b;
        vertex->color[3] = colour.a;
        vertex->texCoord[0] = CORNER_COORDS[i].x;
        vertex->texCoord[1] = CORNER_COORDS[i].y;
        vertex->constant = constant;
        vertex->linear = linear;
        vertex->quadratic = quadratic;
        vertex->lightType = type;
    }
    _vertexCount += 4;
    _indexCount += 6;
}

void LightRenderer::AddPointLight(const glm::vec3& position, const glm::vec2& size, const glm::vec4& colour,
                                  float constant, float linear, float quadratic)
{
    MakeRoom();
    // Read from right to left: the unit quad is scaled, moved to its position, then placed by the
    // parent transform. A size of 512 puts the corners 256 pixels from the position.
    const glm::mat4 model =
        glm::scale(glm::translate(_transform, position), glm::vec3(size.x, size.y, 1.0f));
    WriteQuad(model, UNIT_CORNERS, colour, constant, linear, quadratic, 0.0f);
}

void LightRenderer::AddSpotLight(const glm::vec3& position, float angle, const glm::vec2& size,
                                 const glm::vec4& colour, float constant, float linear, float quadratic,
                                 float upperLimit, float lowerLimit)
{
    MakeRoom();
    glm::mat4 model = glm::translate(_transform, position);
    // Rotating between the translation and the scale turns the light about its own centre without
    // skewing it.
    model = glm::rotate(model, angle, glm::vec3(0.0f, 0.0f, 1.0f));
    model = glm::scale(model, glm::vec3(size.x, size.y, 1.0f));
    // The limits are fractions of size.x. With size 100 x 200, lowerLimit 0.5 and upperLimit 2,
    // the bottom edge is 50 wide, the top edge 200, and the height 200.
    const std::array<glm::vec4, 4> trapezoid = {
        glm::vec4(-lowerLimit / 2.0f, -0.5f, 0, 1), glm::vec4(-upperLimit / 2.0f, 0.5f, 0, 1),
        glm::vec4(upperLimit / 2.0f, 0.5f, 0, 1), glm::vec4(lowerLimit / 2.0f, -0.5f, 0, 1)};
    WriteQuad(model, trapezoid, colour, constant, linear, quadratic, 1.0f);
}

// Leaves the counters alone; both callers reset them afterwards, or the same lights would be drawn
// twice.
void LightRenderer::DrawQueued()
{
    // Only the filled part of the array is sent.
    _vertexBuffer->SetData(_vertices.get(), _vertexCount * static_cast<std::uint32_t>(sizeof(LightVertex)));
    _shader->Bind();
    DrawIndexed(*_vertexArray, _indexCount);
}

void LightRenderer::Flush()
{
    // An empty pass makes no GL call, and the map keeps just its clear colour.
    if (_indexCount == 0)
        return;
    DrawQueued();
    // Drawn lights are not drawn again by a later flush.
    _vertexCount = 0;
    _indexCount = 0;
}

LightMapQuad::LightMapQuad()
{
    const float w = g_WindowSettings != nullptr ? g_WindowSettings->viewWidth : 1280.0f;
    const float h = g_WindowSettings != nullptr ? g_WindowSettings->viewHeight : 720.0f;
    _vertexArray = std::make_unique<VertexArray>();
    _vertexArray->Bind();
    _vertexBuffer = std::make_unique<VertexBuffer>(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    _vertexBuffer->Bind();
    // Each corner is x, y, z, u, v. A 1280 x 720 view gives corners at -640 to 640 and -360 to
    // 360, with texture coordinate (0, 0) at the bottom left, where GL textures start.
    const float vertices[20] = {-w / 2, -h / 2, 0, 0, 0, -w / 2, h / 2, 0, 0, 1,
                                w / 2,  h / 2,  0, 1, 1, w / 2,  -h / 2, 0, 1, 0};
    _vertexBuffer->Allocate(sizeof(vertices));
    _vertexBuffer->SetData(vertices, sizeof(vertices));
    VertexBufferLayout& layout = _vertexBuffer->GetLayout();
    layout.Push("a_position", GL_FLOAT, 12, 3, false);
    layout.Push("a_texCoord", GL_FLOAT, 8, 2, false);
    _vertexArray->AddBuffer(*_vertexBuffer);
    const std::uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    _vertexArray->SetIndexBuffer(indices, 6);
    _shader = CreateDeferredShader();
    _shader->Bind();
    // Setting a uniform needs its program bound. The value stays with the program, so once is
    // enough, and it must match the texture unit used in Draw.
    _shader->SetInt("u_lightmap", 0);
}

LightMapQuad::~LightMapQuad()
{
    _vertexArray.reset();
    _vertexBuffer.reset();
    DeleteShader(_shader);
}

LightMapQuad* LightMapQuad::Get()
{
    return g_lightMapQuad.get();
}

void LightMapQuad::SetInstance(std::unique_ptr<LightMapQuad> quad)
{
    g_lightMapQuad = std::move(quad);
}

// Call this before Draw, which sets neither the projection nor the blend mode.
void LightMapQuad::SetProjection(const glm::mat4& projection, std::int32_t mode)
{
    _shader->Bind();
    _shader->SetMat4("u_projection", projection);
    SetBlendMode(mode);
}

void LightMapQuad::Draw(std::uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    _shader->Bind();
    DrawIndexed(*_vertexArray, 6);
}
