#pragma once
// A textured quad drawn at its entity: texture or sprite-sheet frame, colour and offset.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "GameComponents/Graphics/Renderable2D.h"
#include "Math/Vector4D.h"

#include <cstdint>
#include <memory>
#include <string>

struct SpriteMetaData;

class cSprite : public Component, public Renderable2D
{
    RTTR_ENABLE(Renderable2D)

public:
    cSprite();
    cSprite(const cSprite&) = default;
    cSprite& operator=(const cSprite&) = default;
    ~cSprite() override = default;

    static std::shared_ptr<cSprite> CreateShared() { return std::make_shared<cSprite>(); }

    // Channels clamped to [0, 1]; the packed colour follows; marks the sprite for the hierarchy.
    void SetSpriteColor(const MathLib::Vector4D& colour);
    // (x, x, x, x) with x clamped to [0, 1]; the hierarchy flag is left alone.
    void SetFadeLevel(float level);
    float* GetAddressSpriteColor() { return &SpriteColor.w; }
    void SetMinUV(const MathLib::Vector2D& uv)
    {
        MinUV = uv;
        RebuildUVs();
    }
    void SetMaxUV(const MathLib::Vector2D& uv)
    {
        MaxUV = uv;
        RebuildUVs();
    }
    void GetTextureUV(MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV) const;
    std::uint32_t GetTextureID() const;
    // An unknown name changes nothing.
    void SetTexture(const char* name);
    // An unknown name, or a sheet without frames, changes nothing.
    void SetSpriteMetaData(const char* name);
    // Without a sheet, or past its last frame, changes nothing.
    void SetFrameNum(std::uint32_t index);
    bool ToggleRawOrSprite(bool toggle);

    MathLib::Vector4D SpriteColor{1.0f, 1.0f, 1.0f, 1.0f};
    MathLib::Vector2D MinUV{0.0f, 0.0f};
    MathLib::Vector2D MaxUV{1.0f, 1.0f};
    MathLib::Vector2D SpriteOffset;
    std::uint32_t FrameNum = 0;
    std::string TextureName = " ";
    std::string SpriteMetaName = " ";
    SpriteMetaData* SpriteMeta = nullptr; // owned by the sprite metadata manager
    bool RawOrSprite = false;
    std::int32_t savedLayer = 0; // kept by the room camera to restore a changed layer

private:
    void RebuildUVs() { GraphicsJson::SetCorners(textureUVs, MinUV, MaxUV); }
    void ApplyFrame(std::size_t index);
};

DECLARE_COMPONENT(cSprite);
