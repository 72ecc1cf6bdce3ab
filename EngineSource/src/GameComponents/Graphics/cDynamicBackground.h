#pragma once
// A nine-piece speech-bubble panel with a tail, laid out around the entity's label.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/Renderable2D.h"
#include "Math/Vector4D.h"

#include <array>
#include <string>
#include <vector>

class cDynamicBackground : public Component
{
public:
    static constexpr std::size_t PIECE_COUNT = 9;

    Texture* texture = nullptr; // owned by the texture manager
    std::string TextureName;
    Texture* tailTexture = nullptr;
    std::string TailTextureName;
    bool ShowBorderPadding = false;
    bool ShowTextCenter = false;
    MathLib::Vector2D MarginUVs{0.34f, 0.34f};
    MathLib::Vector2D BorderPadding{50.0f, 50.0f};
    MathLib::Vector2D TextPadding;
    MathLib::Vector2D ManualOffset;
    MathLib::Vector2D TailSize{256.0f, 256.0f};
    std::vector<MathLib::Vector2D> tailUVs = DefaultQuadUVs();
    MathLib::Vector2D MinUV{0.0f, 0.0f};
    MathLib::Vector2D MaxUV{1.0f, 1.0f};
    MathLib::Vector2D ManualTailOffset;
    MathLib::Vector4D colour{1.0f, 1.0f, 1.0f, 1.0f};
    MathLib::Vector2D anchor;
    MathLib::Vector2D tailPosition;
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    bool Visible = false;
    bool rebuild = true;
    std::array<MathLib::Vector2D, PIECE_COUNT> piecePositions{};
    std::array<MathLib::Vector2D, PIECE_COUNT> pieceSizes{};
    std::array<std::vector<MathLib::Vector2D>, PIECE_COUNT> pieceUVs;
};

DECLARE_COMPONENT(cDynamicBackground);
