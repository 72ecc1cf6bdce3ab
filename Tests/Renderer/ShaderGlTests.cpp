// Shader programs: the built-in programs link, failures are reported with the GL log, and a
// missing uniform is reported on every set.

#include "Renderer/Shader.h"

#include "Support/GameWindowFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Runs shader programs through a real GL context and judges them by the GL state they leave
    // and by the text they print. Shaders are created on the heap and held in ShaderPtr, so the GL
    // program and the C++ object are released together when a test ends. Printed messages are read
    // by capturing stdout around the calls under test, and each capture is closed before the next
    // one opens.
    class ShaderGlTest : public TestSupport::GameWindowFixture
    {
    };

    struct ShaderDeleter
    {
        // The GL program is released through the object, so Delete has to run before the memory
        // goes. unique_ptr does not call its deleter for a null pointer, so no check is needed
        // here.
        void operator()(Shader* shader) const
        {
            shader->Delete();
            delete shader;
        }
    };
    using ShaderPtr = std::unique_ptr<Shader, ShaderDeleter>;

    const char* const GOOD_VERTEX = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* const GOOD_FRAGMENT = "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    const char* const BAD_SOURCE = "#version 330 core\nvoid main() { this is not glsl }\n";
    // A stage without main compiles but does not link.
    const char* const NO_MAIN_FRAGMENT =
        "#version 330 core\nout vec4 color;\nvoid Helper() { color = vec4(1.0); }\n";
}

TEST_F(ShaderGlTest, BuiltInProgramsLinkWithTheirUniforms)
{
    const ShaderPtr programs[] = {ShaderPtr(CreateDefaultShader()), ShaderPtr(CreateLightShader()),
                                  ShaderPtr(CreateDeferredShader())};
    const char* const names[] = {"Default", "Light", "Deferred"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(programs[i]->GetName(), names[i]);
        // A program of 0 ends the test here, because the link query below needs a real program
        // name.
        ASSERT_NE(programs[i]->GetProgram(), 0u);
        GLint linked = 0;
        glGetProgramiv(programs[i]->GetProgram(), GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
    }
    // glUniform calls write to the current program, so each program is bound before its uniforms
    // are set. The empty capture afterwards shows that none of these names was reported as
    // missing.
    programs[0]->Bind();
    testing::internal::CaptureStdout();
    const int units[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    programs[0]->SetIntArray("u_textures", units, 16);
    programs[0]->SetMat4("u_projection", glm::mat4(1.0f));
    programs[0]->SetMat4("u_view", glm::mat4(1.0f));
    programs[0]->SetVec4("u_ambienceColor", MathLib::Vector4D(1, 1, 1, 1));
    programs[2]->Bind();
    programs[2]->SetInt("u_lightmap", 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    GLint unit = -1;
    // Element 15 holds the value 15, so reading it back proves that all 16 entries were passed and
    // not just the first. If the name were not found, unit would keep its -1 and the check would
    // fail.
    glGetUniformiv(programs[0]->GetProgram(), glGetUniformLocation(programs[0]->GetProgram(), "u_textures[15]"), &unit);
    EXPECT_EQ(unit, 15);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderGlTest, AMissingUniformIsReportedOnEverySet)
{
    const ShaderPtr shader(CreateDefaultShader());
    shader->Bind();
    testing::internal::CaptureStdout();
    // This name exists in the deferred program but not in the default one. Setting it twice must
    // give two lines, so remembering a failed lookup must not silence the second report.
    shader->SetInt("u_lightmap", 0);
    shader->SetInt("u_lightmap", 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[OpenGL Error] Shader: Uniform u_lightmap does not exist!\n"
              "[OpenGL Error] Shader: Uniform u_lightmap does not exist!\n");
    glGetError(); // setting location -1 is no error, but clear whatever the driver says
}

TEST_F(ShaderGlTest, CompileAndLinkFailuresPrintTheLog)
{
    struct Case
    {
        const char* vertex;
        const char* fragment;
        const char* message;
        bool programMade;
    };
    // A stage that fails to compile leaves the program at 0, while a failed link still leaves a
    // program name, hence programMade. The number in the first two messages differs with the stage
    // that failed.
    const Case cases[] = {
        {BAD_SOURCE, GOOD_FRAGMENT, "Error: Shader_35633 compilation failed!\n", false},
        {GOOD_VERTEX, BAD_SOURCE, "Error: Shader_35632 compilation failed!\n", false},
        {GOOD_VERTEX, NO_MAIN_FRAGMENT, "Error: Shader program compilation failed!\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStdout();
        const ShaderPtr shader(Shader::Create("Broken", c.vertex, c.fragment));
        const std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // output begins with the message.
        EXPECT_EQ(out.rfind(c.message, 0), 0u) << out;
        EXPECT_GT(out.size(), std::string(c.message).size()) << "the GL log follows";
        EXPECT_EQ(shader->GetProgram() != 0, c.programMade);
        shader->Bind(); // binding a failed program makes no program current
    }
    // Takes any error the failed binds left, so that a later glGetError does not return it.
    glGetError();
}
