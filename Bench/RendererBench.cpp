// The batch renderer against SDL2's batched renderer (OpenGL back end) drawing the same
// sprites in the same run. Needs a display (run under Xvfb); without one the cases are skipped.
//
// BM_Renderer2DSubmit / BM_SdlRenderCopy: the submitting thread's CPU time
// (CLOCK_THREAD_CPUTIME_ID, so the software rasteriser's own threads are not counted) from the
// first submit to the return of the last draw call (Renderer2D::Flush; SDL_RenderFlush, or
// SDL_RenderPresent with present:1). Each frame ends with glFinish outside the timed span.
// Both count the minor page faults of the timed span (faults_per_frame).
// BM_*FrameTime: wall time of a whole frame into an off-screen target including glFinish.

#include "BenchWindow.h"
#include "Platform/WGL.h"
#include "Platform/Window.h"
#include "Renderer/FrameBuffer.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/Renderer2D.h"
#include "Renderer/Texture.h"
#include "WinFramework/Window.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Both windows, both off-screen targets, the engine's projection and the sprite positions use
    // this one size, so the two renderers fill the same number of pixels.
    constexpr int VIEW_W = 1280;
    constexpr int VIEW_H = 720;
    constexpr float SPRITE_SIZE = 16.0f; // pixels
    constexpr int TEXTURE_SIZE = 32;
    // Upper bound for the "textures" argument: MakeSprites yields indices up to textures - 1, and
    // these index the two texture vectors unchecked. The largest argument registered below is 32,
    // which gives index 31.
    constexpr int MAX_TEXTURES = 32;

    using BenchSupport::ThreadSeconds;

    // Minor page faults of the calling thread: the driver's per-frame storage coming back from
    // the kernel shows here, and it moves the CPU time more than anything the renderers do.
    long ThreadPageFaults()
    {
        // The kernel's count runs from the thread's start, so callers read it twice and subtract.
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }

    // Wall time, unlike the thread's CPU time, also takes in the wait for the rasteriser's
    // threads. The monotonic clock has no meaningful zero, so just the difference of two readings
    // counts.
    double WallSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    struct Sprite
    {
        // Corner of the sprite with the smallest x and y, in pixels. SDL takes it as it stands;
        // EngineFrame adds half a sprite to get the centre.
        float x, y;
        int texture;
    };

    // The same sprites for both renderers: fixed seed, positions over the view, a texture
    // picked at random per sprite.
    std::vector<Sprite> MakeSprites(int count, int textures)
    {
        // The generator is seeded anew in each call, so equal arguments give an equal list, and
        // the engine and SDL cases with the same arguments draw the same sprites.
        std::mt19937 random(1234u);
        // Taking off the sprite size keeps the whole sprite in view: x stays below 1280 - 16 =
        // 1264, so its right edge stays within 1280.
        std::uniform_real_distribution<float> x(0.0f, VIEW_W - SPRITE_SIZE), y(0.0f, VIEW_H - SPRITE_SIZE);
        std::uniform_int_distribution<int> pick(0, textures - 1);
        std::vector<Sprite> sprites(static_cast<std::size_t>(count));
        // A braced initialiser is evaluated left to right, so x, y and texture are drawn from the
        // generator in a fixed order. As plain function arguments their order would be up to the
        // compiler.
        for (Sprite& s : sprites)
            s = Sprite{x(random), y(random), pick(random)};
        return sprites;
    }

    std::vector<std::uint8_t> TexturePixels(int index)
    {
        std::vector<std::uint8_t> pixels(TEXTURE_SIZE * TEXTURE_SIZE * 4);
        for (int i = 0; i < TEXTURE_SIZE * TEXTURE_SIZE; ++i)
        {
            // Red rises and blue falls with the index, so the textures differ. For the last one,
            // index 31, red is 217 and blue 38, both within a byte.
            pixels[i * 4 + 0] = static_cast<std::uint8_t>(index * 7);
            // The cast wraps at 256, so over the 1024 pixels the green ramp repeats four times,
            // once per 8 rows of 32.
            pixels[i * 4 + 1] = static_cast<std::uint8_t>(i);
            pixels[i * 4 + 2] = static_cast<std::uint8_t>(255 - index * 7);
            pixels[i * 4 + 3] = 255;
        }
        return pixels;
    }

    // One engine window and one SDL renderer window, each with its own GL context.
    struct Environment : BenchSupport::EngineWindow
    {
        // Set on the constructor's last line; an early return leaves it false, and Ready then
        // skips the case with the text in error.
        bool ready = false;
        std::string error;
        std::unique_ptr<Renderer2D> renderer;
        std::unique_ptr<FrameBuffer> target;
        std::vector<std::unique_ptr<Texture>> textures;

        SDL_Window* sdlWindow = nullptr;
        SDL_Renderer* sdlRenderer = nullptr;
        SDL_Texture* sdlTarget = nullptr;
        std::vector<SDL_Texture*> sdlTextures;

        Environment()
        {
            // Comes first because the engine's renderer, frame buffer and textures below are GL
            // objects and need a current context.
            if (!OpenEngineWindow(L"Bench Window Class", L"Bench", VIEW_W, VIEW_H, error))
                return;
            renderer = std::make_unique<Renderer2D>();
            target = std::make_unique<FrameBuffer>(VIEW_W, VIEW_H);
            for (int i = 0; i < MAX_TEXTURES; ++i)
            {
                textures.push_back(std::make_unique<Texture>(TEXTURE_SIZE, TEXTURE_SIZE, GL_NEAREST, GL_CLAMP_TO_EDGE));
                const auto pixels = TexturePixels(i);
                textures.back()->SetData(pixels.data(), static_cast<std::uint32_t>(pixels.size()));
            }

            // SDL's own renderer on its own window; batching must be asked for once a driver is named.
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
            SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
            sdlWindow = SDL_CreateWindow("SDL reference", 0, 0, VIEW_W, VIEW_H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            // When the window failed, no renderer is tried, and SDL_GetError below still reports
            // the window's failure.
            sdlRenderer = sdlWindow ? SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
            if (sdlRenderer == nullptr)
            {
                error = std::string("SDL renderer: ") + SDL_GetError();
                return;
            }
            SDL_RendererInfo info{};
            // The hint is a preference, and SDL may settle on another back end. Comparing the name
            // keeps a software or GLES renderer from being measured as the OpenGL one.
            SDL_GetRendererInfo(sdlRenderer, &info);
            if (std::string(info.name) != "opengl")
            {
                error = std::string("SDL chose the ") + info.name + " renderer";
                return;
            }
            sdlTarget = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, VIEW_W, VIEW_H);
            for (int i = 0; i < MAX_TEXTURES; ++i)
            {
                SDL_Texture* t =
                    SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, TEXTURE_SIZE, TEXTURE_SIZE);
                const auto pixels = TexturePixels(i);
                // The pitch is the bytes in one row, 32 * 4 = 128. RGBA32 means the bytes lie in
                // the order R, G, B, A on any machine, which is how TexturePixels writes them.
                SDL_UpdateTexture(t, nullptr, pixels.data(), TEXTURE_SIZE * 4);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                sdlTextures.push_back(t);
            }
            ready = true;
        }

        // SDL makes its own context current when it renders, so an engine case has to call this
        // before its first GL call; otherwise its commands would go to SDL's context.
        void UseEngineContext() { Platform::wglMakeCurrent(dc, context); }
    };

    Environment& Env()
    {
        // Built on the first call and then shared by all the cases, so the cost of opening windows
        // stays out of the timed loops. A failed set-up is not tried again.
        static Environment environment;
        return environment;
    }

    const std::vector<MathLib::Vector2D>& QuadUVs()
    {
        // Built once, so that the per-sprite calls do not allocate a vector inside the timed span.
        static const std::vector<MathLib::Vector2D> uvs = {MathLib::Vector2D(0, 0), MathLib::Vector2D(0, 1),
                                                          MathLib::Vector2D(1, 1), MathLib::Vector2D(1, 0)};
        return uvs;
    }

    // One engine frame into the off-screen target; returns the draw calls it issued.
    std::uint64_t EngineFrame(Environment& env, const std::vector<Sprite>& sprites)
    {
        // The counter keeps running across frames, so the frame's own draws are the difference,
        // read after Flush has issued the queued ones.
        const std::uint64_t before = GetDrawCallCount();
        // One unit is one pixel. A sprite at x = 0 is passed with its centre at 8 and covers 0 to
        // 16.
        const glm::mat4 projection = glm::ortho(0.0f, float(VIEW_W), 0.0f, float(VIEW_H), -1.0f, 1.0f);
        env.renderer->Begin(projection, glm::mat4(1.0f), MathLib::Vector4D(1, 1, 1, 1));
        const MathLib::Vector4D white(1, 1, 1, 1);
        const MathLib::Vector2D size(SPRITE_SIZE, SPRITE_SIZE);
        for (const Sprite& s : sprites)
            env.renderer->DrawSpriteNoMask(MathLib::Vector3D(s.x + SPRITE_SIZE / 2, s.y + SPRITE_SIZE / 2, 0), 0.0f,
                                           size, white, env.textures[s.texture].get(), QuadUVs(), false, false, 0);
        env.renderer->Flush();
        return GetDrawCallCount() - before;
    }

    // With batching on, the copies are merely queued here. The caller has to flush or present
    // afterwards, within its timed span, for the GL work to be counted.
    void SdlSubmit(Environment& env, const std::vector<Sprite>& sprites)
    {
        for (const Sprite& s : sprites)
        {
            const SDL_FRect rect{s.x, s.y, SPRITE_SIZE, SPRITE_SIZE};
            SDL_RenderCopyF(env.sdlRenderer, env.sdlTextures[s.texture], nullptr, &rect);
        }
    }

    // The software driver compiles shader variants at the first draws: keep that out of the figures.
    constexpr int WARM_FRAMES = 3;

    // Draws into whatever is bound, so the caller makes the engine's context current and binds the
    // target first.
    void Warm(Environment& env, const std::vector<Sprite>& sprites)
    {
        for (int i = 0; i < WARM_FRAMES; ++i)
        {
            EngineFrame(env, sprites);
            glFinish();
        }
    }

    void WarmSdl(Environment& env, const std::vector<Sprite>& sprites)
    {
        for (int i = 0; i < WARM_FRAMES; ++i)
        {
            SDL_RenderClear(env.sdlRenderer);
            SdlSubmit(env, sprites);
            // Sends the queued copies to GL; without it glFinish would have nothing of this frame
            // to wait for.
            SDL_RenderFlush(env.sdlRenderer);
            glFinish();
        }
    }

    bool Ready(benchmark::State& state)
    {
        Environment& env = Env();
        if (!env.ready)
        {
            state.SkipWithError(("needs a display and both renderers: " + env.error).c_str());
            return false;
        }
        return true;
    }

    void BM_Renderer2DSubmit(benchmark::State& state)
    {
        if (!Ready(state))
            return;
        Environment& env = Env();
        env.UseEngineContext();
        const auto sprites = MakeSprites(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        env.target->Bind();
        Warm(env, sprites);
        std::uint64_t draws = 0;
        long faults = 0;
        for (auto _ : state)
        {
            // The fault count is read before the clock starts and again after it stops, so the
            // getrusage calls do not add to the CPU time.
            const long faultsBefore = ThreadPageFaults();
            const double start = ThreadSeconds();
            draws += EngineFrame(env, sprites);
            state.SetIterationTime(ThreadSeconds() - start);
            faults += ThreadPageFaults() - faultsBefore;
            // Lets the driver finish this frame, so that its backlog does not slow the next
            // frame's submit.
            glFinish();
        }
        state.counters["faults_per_frame"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
        env.target->Unbind();
        state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
        state.counters["sprites"] = static_cast<double>(sprites.size());
    }

    void BM_SdlRenderCopy(benchmark::State& state)
    {
        if (!Ready(state))
            return;
        Environment& env = Env();
        const auto sprites = MakeSprites(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        const bool present = state.range(2) != 0;
        // A null target means the window itself, which is what SDL_RenderPresent shows; otherwise
        // the frame goes to the off-screen texture, like the engine's.
        SDL_SetRenderTarget(env.sdlRenderer, present ? nullptr : env.sdlTarget);
        WarmSdl(env, sprites);
        long faults = 0;
        for (auto _ : state)
        {
            SDL_RenderClear(env.sdlRenderer);
            // The clear is queued too. Flushing it here keeps it out of the timed span, as
            // EngineFrame issues no glClear of its own in the submit case.
            SDL_RenderFlush(env.sdlRenderer);
            const long faultsBefore = ThreadPageFaults();
            const double start = ThreadSeconds();
            SdlSubmit(env, sprites);
            if (present)
                SDL_RenderPresent(env.sdlRenderer);
            else
                SDL_RenderFlush(env.sdlRenderer);
            state.SetIterationTime(ThreadSeconds() - start);
            faults += ThreadPageFaults() - faultsBefore;
            glFinish(); // SDL's context is current after its flush
        }
        state.counters["faults_per_frame"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
        // The renderer is shared, so the target is put back to the window before the next case.
        SDL_SetRenderTarget(env.sdlRenderer, nullptr);
        state.counters["sprites"] = static_cast<double>(sprites.size());
    }

    void BM_Renderer2DFrameTime(benchmark::State& state)
    {
        if (!Ready(state))
            return;
        Environment& env = Env();
        env.UseEngineContext();
        const auto sprites = MakeSprites(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        env.target->Bind();
        Warm(env, sprites);
        for (auto _ : state)
        {
            const double start = WallSeconds();
            // Cleared inside the span because BM_SdlFrameTime times its clear as well.
            glClear(GL_COLOR_BUFFER_BIT);
            EngineFrame(env, sprites);
            // Must come before the second clock reading: GL calls may return before the drawing is
            // done, and the span would otherwise cover little more than submission.
            glFinish();
            state.SetIterationTime(WallSeconds() - start);
        }
        env.target->Unbind();
    }

    void BM_SdlFrameTime(benchmark::State& state)
    {
        if (!Ready(state))
            return;
        Environment& env = Env();
        const auto sprites = MakeSprites(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        SDL_SetRenderTarget(env.sdlRenderer, env.sdlTarget);
        WarmSdl(env, sprites);
        for (auto _ : state)
        {
            const double start = WallSeconds();
            SDL_RenderClear(env.sdlRenderer);
            SdlSubmit(env, sprites);
            SDL_RenderFlush(env.sdlRenderer);
            glFinish();
            state.SetIterationTime(WallSeconds() - start);
        }
        SDL_SetRenderTarget(env.sdlRenderer, nullptr);
    }

    void SubmitArgs(benchmark::internal::Benchmark* b)
    {
        // The names follow the order of state.range(0) and state.range(1). Three sprite counts by
        // three texture counts give 9 cases.
        b->ArgNames({"sprites", "textures"});
        for (int n : {1000, 10000, 50000})
            for (int t : {1, 4, 32})
                b->Args({n, t});
    }

    void SdlArgs(benchmark::internal::Benchmark* b)
    {
        // The third value is read as state.range(2), and doubles the 9 combinations to 18.
        b->ArgNames({"sprites", "textures", "present"});
        for (int n : {1000, 10000, 50000})
            for (int t : {1, 4, 32})
                for (int p : {0, 1})
                    b->Args({n, t, p});
    }

    // Used by both frame-time cases, so their rows pair up; the texture count stays at 4 and the
    // sprite count varies.
    void FrameArgs(benchmark::internal::Benchmark* b)
    {
        b->ArgNames({"sprites", "textures"});
        for (int n : {1000, 10000, 50000})
            b->Args({n, 4});
    }
}

// UseManualTime makes the library report what SetIterationTime was given; otherwise it would time
// the whole loop body, glFinish included.
BENCHMARK(BM_Renderer2DSubmit)->Apply(SubmitArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRenderCopy)->Apply(SdlArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Renderer2DFrameTime)->Apply(FrameArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlFrameTime)->Apply(FrameArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
