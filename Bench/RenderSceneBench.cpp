// One frame of a 3000-entity scene (sprites over 8 textures, 20 lights, 500 particles, 50
// labels) through the rendering systems, against the batch renderer submitting the same quads
// alone, in the same run. Needs a display (run under Xvfb); without one the cases are skipped.
//
// All figures are the main thread's CPU time (CLOCK_THREAD_CPUTIME_ID, so the software
// rasteriser's threads are not counted), per frame, with glFinish outside the timed span.
// BM_SceneFrame: every rendering system's Update, then the render list (light-map pass, world and
//   screen passes); the counters give each system's share in milliseconds per frame.
//   "build_ms" is update and command building: every Update, plus the render passes from the
//   end of each Begin to the first GL call of its flush ("pass_build_ms"); "flush_gl_ms" is the
//   flushes from that call on, "other_gl_ms" the render passes' GL calls outside them (clear,
//   Begin, light-map composite); the light-map pass ("light_map_pass_ms") is reported apart.
// BM_SubmitAlone: Renderer2D::Begin, the same sprite, particle and glyph quads queued, Flush;
//   "submit_ms" is Begin and the queuing, "flush_build_ms" the flush up to its first GL call
//   (sort, first batch filled), "flush_gl_ms" the rest of the flush; "build_ms" is measured as
//   the scene's is: from the end of Begin to the flush's first GL call.

#include "Architecture/ECS/Core.h"
#include "GameComponents/AllComponents.h"
#include "GameSystems/UiRenderSystem.h"
#include "GameSystems/UiTextSystem.h"
#include "Math/MathLib.h"
#include "BenchWindow.h"
#include "Platform/WGL.h"
#include "Platform/Window.h"
#include "Renderer/CameraSystem.h"
#include "Renderer/DynamicBackgroundSystem.h"
#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"
#include "Renderer/GlobalLightingSystem.h"
#include "Renderer/LightRenderer.h"
#include "Renderer/LightingSystem.h"
#include "Renderer/ParticleSystem.h"
#include "Renderer/RenderSystem.h"
#include "Renderer/Renderer2D.h"
#include "Renderer/SpotLightSystem.h"
#include "Renderer/SpriteMaskingSystem.h"
#include "Renderer/TextSystem.h"
#include "Renderer/Texture.h"
#include "Renderer/TilemapSystem.h"
#include "Support/HeadlessCore.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/Window.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr int VIEW_W = 1280;
    constexpr int VIEW_H = 720;
    constexpr int ENTITIES = 3000;
    constexpr int TEXTURES = 8;
    constexpr int POINT_LIGHTS = 10;
    constexpr int SPOT_LIGHTS = 10;
    constexpr int EMITTERS = 5;
    constexpr int PARTICLES_PER_EMITTER = 100;
    constexpr int LABELS = 50;
    const char* const FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* const LABEL_TEXT = "Label text";

    using BenchSupport::ThreadSeconds;

    struct Scene : BenchSupport::EngineWindow
    {
        bool ready = false;
        std::string error;
        std::vector<std::unique_ptr<Texture>> textures;
        FontManager fonts;
        Font* font = nullptr;
        std::unique_ptr<TestSupport::HeadlessCore> ecs;
        // What the systems draw, for the renderer-alone case: sprite quads and particle quads.
        struct Quad
        {
            MathLib::Vector3D position;
            MathLib::Vector2D size;
            const Texture* texture;
            int layer; // the scene's layers, so that the baseline's flush sorts as the scene's does
        };
        std::vector<Quad> quads;
        std::vector<MathLib::Vector2D> labelPositions;

        Scene()
        {
            if (!OpenEngineWindow(L"Scene Bench Window Class", L"Scene Bench", VIEW_W, VIEW_H, error))
                return;
            Renderer2D::SetInstance(std::make_unique<Renderer2D>());
            LightRenderer::SetInstance(std::make_unique<LightRenderer>());
            LightMapQuad::SetInstance(std::make_unique<LightMapQuad>());
            for (int i = 0; i < TEXTURES; ++i)
            {
                textures.push_back(std::make_unique<Texture>(32, 32, GL_NEAREST, GL_CLAMP_TO_EDGE));
                std::vector<std::uint8_t> pixels(32 * 32 * 4, static_cast<std::uint8_t>(40 + i * 25));
                textures.back()->SetData(pixels.data(), static_cast<std::uint32_t>(pixels.size()));
            }
            FontManager::SetInstance(&fonts);
            fonts.RegisterFontFile("Sans", FONT_PATH);
            font = fonts.GetFont("Sans", 24);
            ecs = std::make_unique<TestSupport::HeadlessCore>();
            Build();
            ready = true;
        }

        void Build()
        {
            World& world = ecs->WorldAt(0);
            ComponentManager& components = world.GetComponentManager();
            std::mt19937 random(99u);
            std::uniform_real_distribution<float> x(-2.4f, 2.4f), y(-1.3f, 1.3f);
            auto entity = [&](std::initializer_list<COMPONENTID> ids) {
                const Entity e = world.CreateEntity("E", true);
                for (COMPONENTID id : ids)
                    world.AddComponent(e, id);
                return e;
            };
            auto place = [&](Entity e, float px, float py) {
                components.GetComponent<cTransform>(e)->SetGlobalPosition(MathLib::Vector3D(px, py, 0.0f));
            };
            entity({COMPONENT_TRANSFORM, COMPONENT_CAMERA});
            entity({COMPONENT_TRANSFORM, COMPONENT_GLOBALLIGHT});
            for (int i = 0; i < POINT_LIGHTS; ++i)
                place(entity({COMPONENT_TRANSFORM, COMPONENT_POINTLIGHT}), x(random), y(random));
            for (int i = 0; i < SPOT_LIGHTS; ++i)
                place(entity({COMPONENT_TRANSFORM, COMPONENT_SPOTLIGHT}), x(random), y(random));
            MathLib::SeedRandom(5u);
            for (int i = 0; i < EMITTERS; ++i)
            {
                const Entity e = entity({COMPONENT_TRANSFORM, COMPONENT_PARTICLEEMITTER});
                place(e, x(random), y(random));
                cParticleEmitter& emitter = *components.GetComponent<cParticleEmitter>(e);
                emitter.Loop = false;
                emitter.Simulate = true;
                emitter.EmissionRate = MathLib::Vector2D(PARTICLES_PER_EMITTER, 1e9f);
                emitter.TotalDuration = 1e9f; // every particle stays alive for the whole run
                emitter.Velocity = MathLib::Vector2D();
                emitter.VelocityVariance = MathLib::Vector2D(0.0001f, 0.0001f);
            }
            for (int i = 0; i < LABELS; ++i)
            {
                const Entity e = entity({COMPONENT_TRANSFORM, COMPONENT_LABEL});
                place(e, x(random), y(random));
                cLabel& label = *components.GetComponent<cLabel>(e);
                label.Text = LABEL_TEXT;
                label.CurrentFont = font;
            }
            const int sprites = ENTITIES - static_cast<int>(world.GetEntityCount());
            for (int i = 0; i < sprites; ++i)
            {
                const Entity e = entity({COMPONENT_TRANSFORM, COMPONENT_SPRITE});
                place(e, x(random), y(random));
                cSprite& s = *components.GetComponent<cSprite>(e);
                s.texture = textures[static_cast<std::size_t>(i % TEXTURES)].get();
                s.Dimension = MathLib::Vector2D(16.0f, 16.0f);
                s.layer = i % 4;
            }
            // One frame so that the particles exist and every drawn value is in place.
            FrameTimer::StartFrame();
            FrameTimer::EndFrame();
            ecs->core.Update();
            ecs->core.Render();
            glFinish();
            for (Entity e : world.GetSystemManager().GetSystem<RenderSystem>()->entities)
            {
                const cSprite* s = components.GetComponent<cSprite>(e);
                quads.push_back({s->position, s->size, s->texture, s->layer});
            }
            for (Entity e : world.GetSystemManager().GetSystem<ParticleSystem>()->entities)
            {
                const cParticleEmitter& emitter = *components.GetComponent<cParticleEmitter>(e);
                for (const Particle& p : emitter.particlePool)
                    if (p.active)
                        quads.push_back({MathLib::Vector3D(p.position.x * 256.0f, p.position.y * 256.0f, 0.0f),
                                         MathLib::Vector2D(p.size, p.size), nullptr, emitter.Layer});
            }
            for (Entity e : world.GetSystemManager().GetSystem<TextSystem>()->entities)
                labelPositions.push_back(components.GetComponent<cLabel>(e)->Position);
        }

        void Use() { Platform::wglMakeCurrent(dc, context); }
    };

    Scene& TheScene()
    {
        static Scene scene;
        return scene;
    }

    // Splits the batch renderer's passes (it tells this clock): command building runs from the
    // end of Begin to the first GL call of the flush (or the flush's end when it draws nothing),
    // GL submission from that call to the flush's end.
    struct FlushClock
    {
        enum class State
        {
            IDLE,
            BUILDING,
            SUBMITTING
        };
        double buildSeconds = 0.0;
        double glSeconds = 0.0;
        double since = 0.0;
        State state = State::IDLE;

        static void Observe(void* context, Renderer2D::FlushPoint point)
        {
            FlushClock& clock = *static_cast<FlushClock*>(context);
            const double now = ThreadSeconds();
            if (clock.state == State::BUILDING && point != Renderer2D::FlushPoint::BEGUN)
                clock.buildSeconds += now - clock.since;
            else if (clock.state == State::SUBMITTING && point == Renderer2D::FlushPoint::END)
                clock.glSeconds += now - clock.since;
            clock.since = now;
            if (point == Renderer2D::FlushPoint::BEGUN)
                clock.state = State::BUILDING;
            else if (point == Renderer2D::FlushPoint::FIRST_GL_CALL)
                clock.state = State::SUBMITTING;
            else
                clock.state = State::IDLE;
        }
    };

    struct Step
    {
        const char* name;
        std::function<void()> run;
        double seconds = 0.0;
    };

    template <typename T>
    Step UpdateOf(World& world, const char* name)
    {
        std::shared_ptr<T> system = world.GetSystemManager().GetSystem<T>();
        return {name, [system] { system->Update(); }};
    }
    template <typename T>
    Step RenderOf(World& world, const char* name)
    {
        std::shared_ptr<T> system = world.GetSystemManager().GetSystem<T>();
        return {name, [system] { system->Render(); }};
    }
}

static void BM_SceneFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready)
    {
        state.SkipWithError(("no display: " + scene.error).c_str());
        return;
    }
    scene.Use();
    World& world = scene.ecs->WorldAt(0);
    // The rendering systems in their registered order, then the render list's drawing ones.
    std::vector<Step> steps = {
        UpdateOf<SpriteMaskingSystem>(world, "masking"),   UpdateOf<CameraSystem>(world, "camera"),
        UpdateOf<LightingSystem>(world, "point_lights"),   UpdateOf<SpotLightSystem>(world, "spot_lights"),
        UpdateOf<GlobalLightingSystem>(world, "global_light"), UpdateOf<ParticleSystem>(world, "particles"),
        UpdateOf<UiRenderSystem>(world, "ui_sprites"),     UpdateOf<TextSystem>(world, "text"),
        UpdateOf<UiTextSystem>(world, "ui_text"),          UpdateOf<TilemapSystem>(world, "tilemaps"),
        UpdateOf<RenderSystem>(world, "render_update"),    UpdateOf<DynamicBackgroundSystem>(world, "backgrounds"),
        RenderOf<GlobalLightingSystem>(world, "light_map_pass"), RenderOf<RenderSystem>(world, "render_passes"),
    };
    const std::size_t lightMapStep = steps.size() - 2;
    const std::size_t renderStep = steps.size() - 1;
    FlushClock clock;
    Renderer2D::Get()->SetFlushObserver(&FlushClock::Observe, &clock);
    for (auto _ : state)
    {
        FrameTimer::StartFrame();
        FrameTimer::EndFrame();
        const double start = ThreadSeconds();
        for (Step& step : steps)
        {
            const double t0 = ThreadSeconds();
            step.run();
            step.seconds += ThreadSeconds() - t0;
        }
        const double frame = ThreadSeconds() - start;
        state.SetIterationTime(frame);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    Renderer2D::Get()->SetFlushObserver(nullptr, nullptr);
    const double n = static_cast<double>(state.iterations());
    double updates = 0.0;
    for (std::size_t i = 0; i < lightMapStep; ++i)
        updates += steps[i].seconds;
    state.counters["flush_gl_ms"] = benchmark::Counter(clock.glSeconds * 1e3 / n);
    state.counters["pass_build_ms"] = benchmark::Counter(clock.buildSeconds * 1e3 / n);
    state.counters["build_ms"] = benchmark::Counter((updates + clock.buildSeconds) * 1e3 / n);
    // Clear, Begin's uniforms and the light-map composite: GL calls outside the flushes.
    state.counters["other_gl_ms"] = benchmark::Counter(
        (steps[renderStep].seconds - clock.buildSeconds - clock.glSeconds) * 1e3 / n);
    for (const Step& step : steps)
        state.counters[std::string(step.name) + "_ms"] =
            benchmark::Counter(step.seconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["quads"] = static_cast<double>(scene.quads.size());
}

static void BM_SubmitAlone(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready)
    {
        state.SkipWithError(("no display: " + scene.error).c_str());
        return;
    }
    scene.Use();
    Renderer2D& renderer = *Renderer2D::Get();
    Camera camera(VIEW_W, VIEW_H);
    const std::vector<MathLib::Vector2D> uvs = DefaultQuadUVs();
    const MathLib::Vector4D white(1.0f, 1.0f, 1.0f, 1.0f);
    double submit = 0.0, flush = 0.0;
    FlushClock clock;
    renderer.SetFlushObserver(&FlushClock::Observe, &clock);
    for (auto _ : state)
    {
        const double t0 = ThreadSeconds();
        renderer.Begin(camera.projection, camera.view, white);
        renderer.SetTransform(glm::mat4(1.0f));
        for (const Scene::Quad& q : scene.quads)
            renderer.DrawSprite(q.position, 0.0f, q.size, white, q.texture, nullptr, uvs, uvs, false, false, q.layer);
        float a = 0, b = 0, c = 0, d = 0;
        for (const MathLib::Vector2D& at : scene.labelPositions)
            renderer.DrawText(at, white, LABEL_TEXT, scene.font, -20, 100, LEFT, a, b, c, d);
        const double t1 = ThreadSeconds();
        renderer.Flush();
        const double t2 = ThreadSeconds();
        submit += t1 - t0;
        flush += t2 - t1;
        state.SetIterationTime(t2 - t0);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    renderer.SetFlushObserver(nullptr, nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["submit_ms"] = benchmark::Counter(submit * 1e3 / n);
    state.counters["flush_build_ms"] = benchmark::Counter((flush - clock.glSeconds) * 1e3 / n);
    state.counters["flush_gl_ms"] = benchmark::Counter(clock.glSeconds * 1e3 / n);
    state.counters["build_ms"] = benchmark::Counter(clock.buildSeconds * 1e3 / n);
}

BENCHMARK(BM_SceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitAlone)->UseManualTime()->Unit(benchmark::kMillisecond);
