#include "GameSystems/SpriteFrames.h"

#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Renderer/Texture.h"
#include "Serialization/SpriteFiles.h"

namespace SpriteFrames
{
    void ApplyFrame(cSprite& sprite, const UVRectangle& frame)
    {
        // One rebuild of the corners for both.
        sprite.MinUV = frame.min;
        sprite.SetMaxUV(frame.max);
    }

    void ApplySpriteSheet(cSprite& sprite, const std::string& name)
    {
        SpriteMetaDataResourceManager* sheets = SpriteMetaDataResourceManager::Get();
        SpriteMetaData* sheet = sheets ? sheets->GetSpriteMetaData(name) : nullptr;
        if (sheet == nullptr)
            return;
        sprite.SpriteMeta = sheet;
        sprite.SpriteMetaName = name;
        sprite.TextureName = sheets->GetTextureName(name);
        Texture2DResourceManager* textures = Texture2DResourceManager::Get();
        sprite.texture = textures ? textures->GetTexture(sprite.TextureName) : nullptr;
        if (sprite.texture == nullptr || sheet->uvFrames.empty())
            return;
        ApplyFrame(sprite, sheet->uvFrames[0]);
        const float width = static_cast<float>(sprite.texture->GetWidth());
        const float height = static_cast<float>(sprite.texture->GetHeight());
        sprite.Dimension = MathLib::Vector2D(width, height);
        sprite.size = MathLib::Vector2D((sprite.MaxUV.x - sprite.MinUV.x) * width, (sprite.MaxUV.y - sprite.MinUV.y) * height);
    }
}
