#pragma once
// A nine-piece speech-bubble panel with a tail, laid out around the entity's label.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/Renderable2D.h"
#include "Math/Vector4D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cDynamicBackground : public Component
{
public:
    static constexpr std::size_t PIECE_COUNT = 9;
    static constexpr const char* BORDER_DEBUG_TEXTURE = "speechbubbletest_PNG_BC3_1.DDS";

    cDynamicBackground();
    static std::shared_ptr<cDynamicBackground> CreateShared() { return std::make_shared<cDynamicBackground>(); }

    void SetShowBorderPadding(bool show);
    void SetMarginUVs(const MathLib::Vector2D& v);
    void SetBorderPadding(const MathLib::Vector2D& v);
    void SetTextPadding(const MathLib::Vector2D& v);
    void SetManualOffset(const MathLib::Vector2D& v);
    void SetTexture(const char* name);
    void GetTextureUV(MathLib::Vector2D&, MathLib::Vector2D&) const {}
    std::uint32_t GetTextureID() const;
    bool ToggleRawOrSprite(bool) { return false; }
    void SetTailSize(const MathLib::Vector2D& v);
    void SetManualTailOffset(const MathLib::Vector2D& v);
    // An unknown name leaves no tail texture; the requested name is kept.
    void SetTailTextureName(std::string name);
    void SetMinUV(const MathLib::Vector2D& uv);
    void SetMaxUV(const MathLib::Vector2D& uv);
    // colour = (x, x, x, x), x clamped to [0, 1].
    void SetFadeLevel(float level);
    // Lays the nine pieces and the tail out around anchor from the text size and paddings.
    void BuildQuads();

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
