#pragma once
// One linked GLSL program with its uniforms set by name, and the three built-in programs of
// the renderers ("Default", "Light", "Deferred"). Every call needs the OpenGL context current.

#include "Math/Vector4D.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>

class Shader
{
public:
    // Builds the program from the two texts, which must live for the whole run (they are not
    // copied). The record is returned even when compiling or linking failed.
    static Shader* Create(const char* name, const char* vertexSource, const char* fragmentSource);

    // Makes the program current (no program when compilation failed).
    void Bind() const;
    // Deletes the GL program; the owner frees the record afterwards.
    void Delete();

    // Setters act on the bound program; a missing uniform is reported on every call.
    void SetInt(const std::string& name, int value) const;
    void SetIntArray(const std::string& name, const int* values, std::uint32_t count) const;
    void SetMat4(const std::string& name, const glm::mat4& matrix) const;
    void SetVec4(const std::string& name, const MathLib::Vector4D& vector) const;

    const char* GetName() const { return _name; }
    std::uint32_t GetProgram() const { return _program; }

private:
    Shader() = default;
    int Location(const std::string& name) const;

    const char* _name = "";
    const char* _vertexSource = "";
    const char* _fragmentSource = "";
    std::uint32_t _program = 0;
};

// Compiles both stages and links them; false (with the GL log on standard output) on failure.
// program is 0 when a stage failed, and the unlinked program when linking failed.
bool CompileShaderProgram(std::uint32_t& program, const char* vertexSource, const char* fragmentSource);
// Compiles one stage; the shader object through shader (0 on failure, the object is deleted).
bool CompileShaderStage(const char* source, std::uint32_t stageType, std::uint32_t& shader);

// The built-in programs; the caller owns each.
Shader* CreateDefaultShader();
Shader* CreateLightShader();
Shader* CreateDeferredShader();
