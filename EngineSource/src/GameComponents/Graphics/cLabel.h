#pragma once
// Text drawn in a font at a size and colour, in world space or on screen.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/TextAlignment.h"
#include "Math/Vector2D.h"
#include "Math/Vector4D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Font;

class cLabel : public Component
{
public:
    cLabel();
    static std::shared_ptr<cLabel> CreateShared() { return std::make_shared<cLabel>(); }

    // Marks the label changed only when the text differs.
    void SetText(std::string text);
    void SetFontName(std::string name);
    void SetFontSize(std::uint32_t size);
    // Channels clamped to [0, 1]; the draw colour follows.
    void SetFontColor(const MathLib::Vector4D& colour);
    void SetCharPerLine(std::uint32_t count) { CharPerLine = count; }
    // The draw colour becomes the font colour times x, x clamped to [0, 1].
    void SetFadeLevel(float level);

    bool Visible = true;
    std::int32_t Layer = 0;
    TextAlignment Alignment = LEFT;
    std::string Text = "Empty";
    MathLib::Vector2D Position; // pixels
    MathLib::Vector2D TextOffset;
    Font* CurrentFont = nullptr; // owned by the font manager
    std::string FontName = "Ruda-Bold.ttf";
    std::uint32_t FontSize = 40;
    std::uint32_t CharPerLine = 100;
    MathLib::Vector4D FontColor{1.0f, 1.0f, 1.0f, 1.0f};
    MathLib::Vector4D DrawColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Widest line, half the line height, height added by line breaks, minus half the line height.
    std::array<float, 4> TextExtents{};
    bool TextChanged = false;
    std::int32_t savedLayer = 0;
};

DECLARE_COMPONENT(cLabel);
