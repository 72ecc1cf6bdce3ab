#pragma once
// A textured quad drawn at its entity: texture or sprite-sheet frame, colour and offset.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/Renderable2D.h"
#include "Math/Vector4D.h"

#include <cstdint>
#include <string>

struct SpriteMetaData;

class cSprite : public Component, public Renderable2D
{
    RTTR_ENABLE(Renderable2D)

public:
    cSprite() : Renderable2D(MathLib::Vector3D(), 0.0f, 0xFFFFFFFFu) {}
    cSprite(const cSprite&) = default;
    cSprite& operator=(const cSprite&) = default;
    ~cSprite() override = default;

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
};

DECLARE_COMPONENT(cSprite);
