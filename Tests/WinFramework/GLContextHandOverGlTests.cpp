// The one OpenGL context moves between the main thread and a loader thread under
// GLContextMutex, through the published handles; a second taker is refused by the layer.

#include "Platform/WGL.h"
#include "WinFramework/GLContextGlobals.h"

#include "Support/AssertionWatch.h"
#include "Support/GameWindowFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <thread>

using namespace Platform;

namespace
{
    // Stays below 128, because ColourOf doubles the round number into a byte. The last round, 99,
    // gives 198, 57, 99.
    constexpr int HAND_OVERS = 100;
    constexpr int TEXTURE_SIZE = 4;

    // No vertex buffer is read: ids 0, 1 and 2 become the corners (0,0), (2,0) and (0,2), so the
    // positions are (-1,-1), (3,-1) and (-1,3). That one triangle covers the whole viewport, and
    // uv runs from 0 to 1 across the visible part.
    const char* const VERTEX_SHADER = R"(#version 330 core
out vec2 uv;
void main()
{
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

    const char* const FRAGMENT_SHADER = R"(#version 330 core
in vec2 uv;
out vec4 color;
uniform sampler2D image;
void main()
{
    color = texture(image, uv);
})";

    // A failed compile is recorded as a test failure but the shader is still returned, since a
    // fatal ASSERT cannot be used in a function that returns a value. Needs the context current on
    // the calling thread.
    GLuint Compile(GLenum kind, const char* source)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        EXPECT_TRUE(ok);
        return shader;
    }

    // A full-screen triangle that shows a texture.
    struct TexturedQuad
    {
        GLuint program = 0;
        GLuint vertexArray = 0;

        void Create()
        {
            const GLuint vertex = Compile(GL_VERTEX_SHADER, VERTEX_SHADER);
            const GLuint fragment = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
            program = glCreateProgram();
            glAttachShader(program, vertex);
            glAttachShader(program, fragment);
            glLinkProgram(program);
            // Attached shaders are only marked for deletion here; they go when the program is
            // deleted in Destroy.
            glDeleteShader(vertex);
            glDeleteShader(fragment);
            GLint ok = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            EXPECT_TRUE(ok);
            // Holds no attributes, but a core profile will not draw without a bound vertex array.
            glGenVertexArrays(1, &vertexArray);
        }

        void Draw(GLuint texture) const
        {
            glUseProgram(program);
            glBindVertexArray(vertexArray);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Unit 0 matches the GL_TEXTURE0 chosen above.
            glUniform1i(glGetUniformLocation(program, "image"), 0);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }

        void Destroy()
        {
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteProgram(program);
        }
    };

    // Gives each round its own colour, so a texture left from an earlier round cannot pass for the
    // current one. Round 10 gives 20, 235, 10.
    TestSupport::Rgba ColourOf(int round)
    {
        return TestSupport::Rgba{static_cast<std::uint8_t>(round * 2), static_cast<std::uint8_t>(255 - round * 2),
                                 static_cast<std::uint8_t>(round), 255};
    }

    // What a loader thread does: take the lock and the context, upload, release both.
    GLuint UploadOnLoaderThread(int round)
    {
        // Stays 0 when the loader is refused the context, which the caller checks for.
        GLuint texture = 0;
        std::thread loader([&texture, round] {
            // The caller must not hold this mutex: it waits in join below, so the two threads
            // would block each other for good.
            std::lock_guard<std::mutex> lock(GLContextMutex);
            if (!wglMakeCurrent(*MainDeviceContext, *MainGLContext))
                return;
            const TestSupport::Rgba colour = ColourOf(round);
            std::uint8_t pixels[TEXTURE_SIZE * TEXTURE_SIZE * 4];
            for (int i = 0; i < TEXTURE_SIZE * TEXTURE_SIZE; ++i)
            {
                pixels[i * 4 + 0] = colour.r;
                pixels[i * 4 + 1] = colour.g;
                pixels[i * 4 + 2] = colour.b;
                pixels[i * 4 + 3] = colour.a;
            }
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Only level 0 is uploaded. The default minifying filter expects mipmaps and would
            // leave the texture incomplete, so it would not show its colour.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            glBindTexture(GL_TEXTURE_2D, 0);
            // Waits until the upload is complete before the context moves, so the main thread can
            // draw with the texture at once.
            glFinish();
            // Comes before the lock is released at the end of the lambda, so the next holder of
            // the mutex finds the context free.
            wglMakeCurrent(nullptr, nullptr);
        });
        // After the join, texture can be read without a lock.
        loader.join();
        return texture;
    }

    class GLContextHandOverGlTest : public TestSupport::GameWindowFixture
    {
    };
}

TEST_F(GLContextHandOverGlTest, TheContextMovesToALoaderAndBackAHundredTimes)
{
    ShowAndSettle();
    PresentFrame();
    const int w = _settings.screenWidth, h = _settings.screenHeight;
    TexturedQuad quad;
    quad.Create();

    for (int round = 0; round < HAND_OVERS; ++round)
    {
        SCOPED_TRACE(round);
        {
            // The main thread gives the context up while loading is flagged.
            std::lock_guard<std::mutex> lock(GLContextMutex);
            // Set under the same lock as the release, so a thread that takes the mutex sees both
            // changes together. The flag stays set until the last round is over.
            AssetLoadingActive = true;
            ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
        }
        ASSERT_EQ(wglGetCurrentContext(), nullptr);
        const GLuint texture = UploadOnLoaderThread(round);
        ASSERT_NE(texture, 0u);

        // Held to the end of this round and released before the next one locks again; std::mutex
        // cannot be locked twice by the same thread.
        std::lock_guard<std::mutex> lock(GLContextMutex);
        ASSERT_TRUE(wglMakeCurrent(*MainDeviceContext, *MainGLContext));
        glViewport(0, 0, w, h);
        // Black is no round's colour, so a draw that does nothing fails the pixel checks.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        quad.Draw(texture);
        // Read before SwapBuffers, which leaves the back buffer undefined. The second point, near
        // a corner, shows that the triangle reaches the edges as well as the centre.
        ASSERT_TRUE(TestSupport::PixelNear(w / 2, h / 2, ColourOf(round), 0, w, h));
        ASSERT_TRUE(TestSupport::PixelNear(3, h - 3, ColourOf(round), 0, w, h));
        ASSERT_TRUE(SwapBuffers(*MainDeviceContext));
        glDeleteTextures(1, &texture);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    AssetLoadingActive = false;
    // The last round left the context current on this thread, which the delete calls need.
    quad.Destroy();
}

TEST_F(GLContextHandOverGlTest, ASecondTakerIsRefusedWhileTheContextIsCurrentElsewhere)
{
    ASSERT_EQ(wglGetCurrentContext(), _context); // the main thread still has it
    TestSupport::AssertionWatch watch;
    // These start as the opposite of what is expected, so a thread that never wrote its results
    // would fail the checks.
    bool taken = true, deleted = true;
    HGLRC seen = reinterpret_cast<HGLRC>(1);
    // Takes no GLContextMutex, so the refusal has to come from the wgl calls themselves and not
    // from waiting on a lock.
    std::thread intruder([&] {
        taken = wglMakeCurrent(*MainDeviceContext, *MainGLContext) != FALSE;
        seen = wglGetCurrentContext();
        deleted = wglDeleteContext(*MainGLContext) != FALSE;
    });
    intruder.join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(seen, nullptr);
    EXPECT_FALSE(deleted);
    // Both the take and the delete are refused, yet the two together raise a single assertion.
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "!currentElsewhere && \"The OpenGL context is still current on another thread.\"");
    EXPECT_EQ(watch.LastFile(), "EngineSource/src/Platform/WGL.cpp");

    // The main thread goes on drawing as before.
    ShowAndSettle();
    PresentFrame();
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    // No swap follows, so the check reads this clear straight from the buffer just drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(TestSupport::PixelNear(10, 10, {255, 0, 255, 255}, 0, _settings.screenWidth, _settings.screenHeight));

    // Once released here, another thread may take it, and then this thread may not.
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    // Starts false, so only a successful take on the worker can set it.
    bool workerTook = false;
    std::thread worker([&] {
        workerTook = wglMakeCurrent(*MainDeviceContext, *MainGLContext) != FALSE;
        glFinish();
        // Without this release the main thread could not take the context back after the join.
        wglMakeCurrent(nullptr, nullptr);
    });
    worker.join();
    EXPECT_TRUE(workerTook);
    EXPECT_TRUE(wglMakeCurrent(_dc, _context));
    // Still the one report from the intruder: a hand-over with a release first raises nothing.
    EXPECT_EQ(watch.Fired(), 1u);
}
