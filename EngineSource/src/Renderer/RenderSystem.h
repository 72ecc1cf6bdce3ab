#pragma once
// Turns a world's drawables into batch-renderer commands: the world pass (sprites with layer
// parallax, tilemaps, world-space labels, particles, speech-bubble panels) through the current
// camera, the light-map composite for world 0, then the screen pass (UI sprites and labels).

#include "Architecture/ECS/System.h"
#include "Math/Vector2D.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class ComponentManager;
class Camera;
class DynamicBackgroundSystem;
class GlobalLightingSystem;
class LightMapQuad;
class LightRenderer;
class ParticleSystem;
class Renderer2D;
class TextSystem;
class TilemapSystem;
class UiRenderSystem;
class UiTextSystem;

class RenderSystem : public System
{
public:
    // (first layer, last layer): last exclusive.
    using LayerRange = std::pair<int, int>;
    // Rows of tiles below the view are passed over this many cells at a time.
    static constexpr std::size_t TILE_SKIP_STRIDE = 40;

    void Init() override;
    // Refreshes the drawn position and size of every visible sprite from its transform.
    void Update() override;
    // Draw: the frame's passes for the current world.
    void Render() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    void SetLayerParallax(int firstLayer, int lastLayer, float factor);
    void RemoveLayerParallax(int firstLayer, int lastLayer);
    std::map<LayerRange, float>& GetLayerParallaxMap() { return _layerParallax; }

private:
    void WorldPass(Camera& camera, ComponentManager& components);
    void DrawSprites(Camera& camera, ComponentManager& components);
    void DrawTilemaps(Camera& camera, ComponentManager& components);
    void DrawLabels(Camera& camera, ComponentManager& components);
    void DrawParticles(Camera& camera, ComponentManager& components);
    void DrawBackgrounds(ComponentManager& components);
    void ScreenPass(ComponentManager& components);

    Renderer2D* _renderer = nullptr;
    LightRenderer* _lightRenderer = nullptr;
    LightMapQuad* _lightMapQuad = nullptr;
    std::shared_ptr<GlobalLightingSystem> _globalLighting;
    std::shared_ptr<TilemapSystem> _tilemaps;
    std::shared_ptr<TextSystem> _texts;
    std::shared_ptr<ParticleSystem> _particles;
    std::shared_ptr<DynamicBackgroundSystem> _backgrounds;
    std::shared_ptr<UiRenderSystem> _uiSprites;
    std::shared_ptr<UiTextSystem> _uiTexts;
    float _pixelsPerUnit = 256.0f;
    std::map<LayerRange, float> _layerParallax;
    std::vector<MathLib::Vector2D> _tileUVs = std::vector<MathLib::Vector2D>(4);
};
