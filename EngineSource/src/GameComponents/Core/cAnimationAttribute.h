#pragma once
// Animation settings a gameplay script applies to an entity when it starts: sprite sheet,
// clip, looping, and an animator condition. No system acts on it.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector2D.h"

#include <cstdint>
#include <string>

class Texture;
struct AnimMetaDataType;

class cAnimationAttribute : public Component
{
public:

    void SetSpriteMetaData(const std::string& name) { spriteName = name; }
    void SetAnimation(const std::string& name) { animationClip = name; }

    // Kept for the editing front end; they answer without looking at the component.
    void GetTextureUV(MathLib::Vector2D&, MathLib::Vector2D&) const {}
    std::uint32_t GetTextureID() const { return 0; }
    bool ToggleRawOrSprite(bool) { return true; }

    bool lockUntilFinish = false;
    bool looping = false;
    Texture* spriteTexture = nullptr; // set only through reflection; owned by the texture manager
    std::string spriteName;
    AnimMetaDataType* clip = nullptr; // set only through reflection; owned by the clip manager
    std::string animationClip;
    std::string animatorCondition;
};

DECLARE_COMPONENT(cAnimationAttribute);
