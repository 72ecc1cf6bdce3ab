// The GLSL texts of the built-in programs. Slot indices travel as whole bytes in the vertex
// buffer and reach the fragment stage as flat integers, so interpolation can never truncate them.

#include "Renderer/Shader.h"

namespace
{
    // The locations must follow the order in which the vertex layout pushes its attributes.
    // a_slots arrives as floats, and ivec2 recovers the whole numbers exactly. Both matrices start
    // as identity, so positions count as clip coordinates until the uniforms are set.
    const char* const DEFAULT_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec4 a_texMaskCoord;
layout(location = 3) in vec2 a_slots;

uniform mat4 u_projection = mat4(1.0);
uniform mat4 u_view = mat4(1.0);

// Texture and mask coordinates share one vec4 and both slot indices one ivec2: every
// interpolated slot costs set-up work per triangle in software drivers.
out vec4 v_color;
out vec4 v_texMaskCoord;
flat out ivec2 v_texMaskIndex;

void main()
{
    // Two matrix-vector products: multiplying the matrices first would repeat that per vertex.
    gl_Position = u_projection * (u_view * vec4(a_position, 1.0));
    v_color = a_color;
    v_texMaskCoord = a_texMaskCoord;
    v_texMaskIndex = ivec2(a_slots);
}
)";

    // Slot 0 in v_texMaskIndex.y means "no mask", so a mask texture has to sit in slots 1 to 15,
    // and just its red channel counts. A slot outside 0 to 15 leaves the texel at zero, which
    // draws transparent black. The texture's colour is multiplied by its own alpha before the
    // other factors: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). The alphas of v_color and
    // u_ambienceColor scale the result's alpha alone.
    const char* const DEFAULT_FRAGMENT = R"(#version 330 core
layout(location = 0) out vec4 color;

in vec4 v_color;
in vec4 v_texMaskCoord;
flat in ivec2 v_texMaskIndex;

uniform sampler2D u_textures[16];
uniform vec4 u_ambienceColor;

vec4 SampleSlot(int slot, vec2 uv)
{
    // Sampler arrays take constant indices only.
    vec4 texel = vec4(0.0);
    switch (slot)
    {
        case 0: texel = texture(u_textures[0], uv); break;
        case 1: texel = texture(u_textures[1], uv); break;
        case 2: texel = texture(u_textures[2], uv); break;
        case 3: texel = texture(u_textures[3], uv); break;
        case 4: texel = texture(u_textures[4], uv); break;
        case 5: texel = texture(u_textures[5], uv); break;
        case 6: texel = texture(u_textures[6], uv); break;
        case 7: texel = texture(u_textures[7], uv); break;
        case 8: texel = texture(u_textures[8], uv); break;
        case 9: texel = texture(u_textures[9], uv); break;
        case 10: texel = texture(u_textures[10], uv); break;
        case 11: texel = texture(u_textures[11], uv); break;
        case 12: texel = texture(u_textures[12], uv); break;
        case 13: texel = texture(u_textures[13], uv); break;
        case 14: texel = texture(u_textures[14], uv); break;
        case 15: texel = texture(u_textures[15], uv); break;
    }
    return texel;
}

void main()
{
    vec4 texColor = SampleSlot(v_texMaskIndex.x, v_texMaskCoord.xy);
    texColor.rgb *= texColor.a;
    vec4 maskColor = vec4(1.0);
    if (v_texMaskIndex.y > 0)
        maskColor = SampleSlot(v_texMaskIndex.y, v_texMaskCoord.zw);
    color = texColor * u_ambienceColor * v_color * maskColor.r;
}
)";

    // Adding 0.5 before int() rounds the type to the nearest whole number, where plain truncation
    // would turn 0.9999 into 0. The type is flat because GLSL does not interpolate integers. The
    // three factors are interpolated, so the corners of a light need equal values for them to stay
    // constant across it.
    const char* const LIGHT_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_texCoord;
layout(location = 3) in float a_constant;
layout(location = 4) in float a_linear;
layout(location = 5) in float a_quadratic;
layout(location = 6) in float a_lightType;

uniform mat4 u_projection = mat4(1.0);
uniform mat4 u_view = mat4(1.0);

out vec4 v_color;
out vec2 v_texCoord;
out float v_constant;
out float v_linear;
out float v_quadratic;
flat out int v_lightType;

void main()
{
    gl_Position = u_projection * u_view * vec4(a_position, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
    v_constant = a_constant;
    v_linear = a_linear;
    v_quadratic = a_quadratic;
    v_lightType = int(a_lightType + 0.5);
}
)";

    // Type 0 fades with the distance d from the centre. At d = 1 both terms equal att, so the
    // light reaches zero there whatever the factors are; with c = 2 the centre gets 1 - 0.5 = 0.5
    // of the colour. Type 1 reuses the factors: c is the steepness at the edges, l the falloff
    // around corners and q the strength of the darkening. With k0 and k3 at 1 and the others at 0,
    // just fade0, fade3 and fadeT can be non-zero, so the darkening starts from the uv.y = 0 edge.
    // For c = 4, l = 1, q = 1, mid-edge at uv.y = 0.125, gradT is 0.5 and half the colour remains.
    // Other types give zero.
    const char* const LIGHT_FRAGMENT = R"(#version 330 core
layout(location = 0) out vec4 color;

in vec4 v_color;
in vec2 v_texCoord;
in float v_constant;
in float v_linear;
in float v_quadratic;
flat in int v_lightType;

uniform sampler2D u_texture;

void main()
{
    float c = v_constant;
    float l = v_linear;
    float q = v_quadratic;
    vec2 st = v_texCoord;
    vec2 uv = st * 0.5 + 0.5;
    color = vec4(0.0);
    if (v_lightType == 0)
    {
        float d = length(st);
        float att = 1.0 / (c + l * d + q * d * d);
        color = v_color * (pow(att, d) - att);
    }
    else if (v_lightType == 1)
    {
        float gradL = min(1.0, uv.x * c);
        float gradT = min(1.0, uv.y * c);
        float gradR = min(1.0, (1.0 - uv.x) * c);
        float gradB = min(1.0, (1.0 - uv.y) * c);
        const float k0 = 1.0;
        const float k1 = 0.0;
        const float k2 = 0.0;
        const float k3 = 1.0;
        float fade0 = k0 * max(0.0, 1.0 - l * (gradL + gradT));
        float fade1 = k1 * max(0.0, 1.0 - l * (gradL + gradB));
        float fade2 = k2 * max(0.0, 1.0 - l * (gradR + gradB));
        float fade3 = k3 * max(0.0, 1.0 - l * (gradR + gradT));
        float fadeL = k0 * k1 * (1.0 - gradL);
        float fadeB = k1 * k2 * (1.0 - gradB);
        float fadeR = k2 * k3 * (1.0 - gradR);
        float fadeT = k3 * k0 * (1.0 - gradT);
        float fade = max(max(max(fade0, fade1), max(fade2, fade3)), max(max(fadeL, fadeB), max(fadeR, fadeT)));
        color = v_color * (1.0 - fade * q);
    }
}
)";

    // There is no view matrix here, so the geometry stays put when the camera moves.
    const char* const DEFERRED_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_texCoord;

uniform mat4 u_projection = mat4(1.0);

out vec2 v_texCoord;

void main()
{
    gl_Position = u_projection * vec4(a_position, 1.0);
    v_texCoord = a_texCoord;
}
)";

    // Writes the light map's texel unchanged; how it combines with the picture is left to the
    // blend state.
    const char* const DEFERRED_FRAGMENT = R"(#version 330 core
layout(location = 0) out vec4 color;

in vec2 v_texCoord;

uniform sampler2D u_lightmap;

void main()
{
    color = texture(u_lightmap, v_texCoord);
}
)";
}

// The two texts of a pair meet through their v_ names and types: a fragment input that is used but
// has no matching vertex output makes the link fail, so change both together.
Shader* CreateDefaultShader()
{
    return Shader::Create("Default", DEFAULT_VERTEX, DEFAULT_FRAGMENT);
}

// Its vertices carry seven attributes, and location 2 is a vec2 where the default program has a
// vec4, so the two programs need different vertex layouts.
Shader* CreateLightShader()
{
    return Shader::Create("Light", LIGHT_VERTEX, LIGHT_FRAGMENT);
}

// Needs just a position and a texture coordinate per vertex.
Shader* CreateDeferredShader()
{
    return Shader::Create("Deferred", DEFERRED_VERTEX, DEFERRED_FRAGMENT);
}
