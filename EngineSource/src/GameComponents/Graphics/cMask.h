#pragma once
// A second texture that masks the entity's sprite.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/Renderable2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cMask : public Component
{
public:
    static std::shared_ptr<cMask> CreateShared() { return std::make_shared<cMask>(); }

    void SetMinUV(const MathLib::Vector2D& uv);
    void SetMaxUV(const MathLib::Vector2D& uv);
    void GetTextureUV(MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV) const;
    std::uint32_t GetTextureID() const;
    // An unknown name changes nothing.
    void SetTexture(const char* name);
    bool ToggleRawOrSprite(bool toggle);

    Texture* texture = nullptr; // owned by the texture manager
    std::string TextureName = " ";
    MathLib::Vector2D MinUV{0.0f, 0.0f};
    MathLib::Vector2D MaxUV{1.0f, 1.0f};
    std::vector<MathLib::Vector2D> CornerUVs = DefaultQuadUVs();
    bool RawOrSprite = false;
};

DECLARE_COMPONENT(cMask);
