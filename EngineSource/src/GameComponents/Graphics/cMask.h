#pragma once
// A second texture that masks the entity's sprite.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/Renderable2D.h"

#include <string>
#include <vector>

class cMask : public Component
{
public:
    Texture* texture = nullptr; // owned by the texture manager
    std::string TextureName = " ";
    MathLib::Vector2D MinUV{0.0f, 0.0f};
    MathLib::Vector2D MaxUV{1.0f, 1.0f};
    std::vector<MathLib::Vector2D> CornerUVs = DefaultQuadUVs();
    bool RawOrSprite = false;
};

DECLARE_COMPONENT(cMask);
