/*
 * Puts a sprite sheet on a sprite in a fixed order: the sheet is found by name, the sheet's record
 * gives the texture name, and the texture found under it gives the drawn size. One path asks both
 * managers at every call; the other takes the sheet and texture from a binding held by the caller
 * while names and manager generations still match. Both paths finish in the same helper, so they
 * fill the sprite in the same way.
 */
#include "GameSystems/SpriteFrames.h"

#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Renderer/Texture.h"
#include "Serialization/SpriteFiles.h"

namespace SpriteFrames
{
    namespace
    {
        // The part after the sheet and its texture are found.
        void ApplyFound(cSprite& sprite, const SpriteMetaData& sheet)
        {
            // Without a texture or frames the sprite keeps its earlier texture coordinates,
            // Dimension and size, although its sheet and names have already changed.
            if (sprite.texture == nullptr || sheet.uvFrames.empty())
                return;
            // Must come before the size below, which reads MinUV and MaxUV back from the sprite.
            ApplyFrame(sprite, sheet.uvFrames[0]);
            const float width = static_cast<float>(sprite.texture->GetWidth());
            const float height = static_cast<float>(sprite.texture->GetHeight());
            // Dimension is the whole texture in pixels, size only frame 0's part of it: a 256 x
            // 128 texture with a frame from (0, 0) to (0.25, 0.5) gives a size of 64 x 64.
            sprite.Dimension = MathLib::Vector2D(width, height);
            sprite.size =
                MathLib::Vector2D((sprite.MaxUV.x - sprite.MinUV.x) * width, (sprite.MaxUV.y - sprite.MinUV.y) * height);
        }
    }

    void ApplySpriteSheet(cSprite& sprite, const std::string& name)
    {
        SpriteMetaDataResourceManager* sheets = SpriteMetaDataResourceManager::Get();
        SpriteMetaData* sheet = sheets ? sheets->GetSpriteMetaData(name) : nullptr;
        if (sheet == nullptr)
            return;
        sprite.SpriteMeta = sheet;
        // States often share one sheet: the names are then written already.
        if (!SameRecordName(sprite.SpriteMetaName, name))
            sprite.SpriteMetaName = name;
        if (!SameRecordName(sprite.TextureName, sheet->textureName))
            sprite.TextureName = sheet->textureName;
        Texture2DResourceManager* textures = Texture2DResourceManager::Get();
        // Looks up by the sprite's own TextureName, so the name has to be written first.
        sprite.texture = textures ? textures->GetTexture(sprite.TextureName) : nullptr;
        ApplyFound(sprite, *sheet);
    }

    void ApplySpriteSheet(cSprite& sprite, const std::string& name, SheetBinding& binding)
    {
        SpriteMetaDataResourceManager* sheets = SpriteMetaDataResourceManager::Get();
        if (sheets == nullptr)
            return;
        const std::uint64_t sheetGeneration = sheets->Generation();
        // A failed look-up is kept too: an unknown name stays null, and is not asked for again,
        // until the name or the generation changes.
        if (binding.sheetGeneration != sheetGeneration || !SameRecordName(binding.name, name))
        {
            binding.name = name;
            binding.sheet = sheets->GetSpriteMetaData(name);
            binding.sheetGeneration = sheetGeneration;
        }
        SpriteMetaData* sheet = binding.sheet;
        if (sheet == nullptr)
            return;
        sprite.SpriteMeta = sheet;
        // States often share one sheet: the names are then written already.
        if (!SameRecordName(sprite.SpriteMetaName, name))
            sprite.SpriteMetaName = name;
        // The record's own name, as GetTextureName copies it.
        if (!SameRecordName(sprite.TextureName, sheet->textureName))
            sprite.TextureName = sheet->textureName;
        Texture2DResourceManager* textures = Texture2DResourceManager::Get();
        if (textures == nullptr)
        {
            // The sheet and names stay applied; the binding is left as it was.
            sprite.texture = nullptr;
            return;
        }
        const std::uint64_t textureGeneration = textures->Generation();
        // The record mode notes the uses of each scene's textures: every use asks the manager.
        if (binding.texture != nullptr && binding.textureGeneration == textureGeneration &&
            SameRecordName(binding.textureName, sprite.TextureName) && textures->GetLoadMode() != Texture2DResourceManager::LOAD_MODE_RECORD)
            sprite.texture = binding.texture;
        else
        {
            // Record mode also comes through here and refreshes the binding, so the entry is
            // current if the mode changes later.
            sprite.texture = textures->GetTexture(sprite.TextureName);
            binding.texture = sprite.texture;
            binding.textureName = sprite.TextureName;
            binding.textureGeneration = textureGeneration;
        }
        ApplyFound(sprite, *sheet);
    }
}
