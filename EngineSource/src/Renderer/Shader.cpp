/*
 * Builds GLSL programs from a vertex and a fragment text and sets their uniforms by name. Create
 * goes through CompileShaderProgram, which compiles each stage with CompileShaderStage, and stores
 * the resulting GL name. Setters find the uniform in their own program through Location, but GL
 * writes to the current program, so Bind must come first.
 */
#include "Renderer/Shader.h"

#include "Debug/Diagnostics.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

namespace
{
    constexpr int INFO_LOG_SIZE = 512;
}

bool CompileShaderStage(const char* source, std::uint32_t stageType, std::uint32_t& shader)
{
    shader = glCreateShader(stageType);
    // With null lengths GL reads up to the terminator, so source must be null-terminated.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return true;
    char log[INFO_LOG_SIZE] = {};
    // Read before the shader is deleted, as the log goes with it; at most 511 characters and a
    // terminator are kept.
    glGetShaderInfoLog(shader, INFO_LOG_SIZE, nullptr, log);
    Debug::WriteLine("Error: Shader_" + std::to_string(stageType) + " compilation failed!\n" + log);
    glDeleteShader(shader);
    shader = 0;
    return false;
}

bool CompileShaderProgram(std::uint32_t& program, const char* vertexSource, const char* fragmentSource)
{
    program = 0;
    std::uint32_t vertex = 0, fragment = 0;
    if (!CompileShaderStage(vertexSource, GL_VERTEX_SHADER, vertex))
        return false;
    if (!CompileShaderStage(fragmentSource, GL_FRAGMENT_SHADER, fragment))
    {
        // The vertex stage is attached to no program yet, so it would leak without this.
        glDeleteShader(vertex);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached stages live on with the program; deleting them now frees them with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return true;
    char log[INFO_LOG_SIZE] = {};
    glGetProgramInfoLog(program, INFO_LOG_SIZE, nullptr, log);
    Debug::WriteLine(std::string("Error: Shader program compilation failed!\n") + log);
    // program keeps its name here, so Shader::Delete can still free it.
    return false;
}

Shader* Shader::Create(const char* name, const char* vertexSource, const char* fragmentSource)
{
    Shader* shader = new Shader();
    shader->_name = name;
    shader->_vertexSource = vertexSource;
    shader->_fragmentSource = fragmentSource;
    CompileShaderProgram(shader->_program, vertexSource, fragmentSource);
    return shader;
}

void Shader::Bind() const
{
    glUseProgram(_program);
}

void Shader::Delete()
{
    if (_program != 0)
        glDeleteProgram(_program);
    // Makes a second call do nothing.
    _program = 0;
}

int Shader::Location(const std::string& name) const
{
    // Looked up on every call, nothing is cached. Setters pass a -1 on, and GL ignores writes to
    // that location.
    const int location = glGetUniformLocation(_program, name.c_str());
    if (location == -1)
        Debug::WriteLine("[OpenGL Error] Shader: Uniform " + name + " does not exist!");
    return location;
}

void Shader::SetInt(const std::string& name, int value) const
{
    glUniform1i(Location(name), value);
}

void Shader::SetIntArray(const std::string& name, const int* values, std::uint32_t count) const
{
    // An array's name resolves to its first element, and count elements are written from there.
    glUniform1iv(Location(name), static_cast<GLsizei>(count), values);
}

void Shader::SetMat4(const std::string& name, const glm::mat4& matrix) const
{
    // glm stores matrices by column, as GL expects, so no transpose is asked for.
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(matrix));
}

void Shader::SetVec4(const std::string& name, const MathLib::Vector4D& vector) const
{
    const float values[4] = {vector.x, vector.y, vector.z, vector.w};
    glUniform4fv(Location(name), 1, values);
}
