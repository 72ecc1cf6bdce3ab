#pragma once
// What the animation systems change on a cSprite: the texture-coordinate rectangle of one
// sprite-sheet frame, and the whole sprite sheet. They do what cSprite's own setters for the
// same fields do (SetMinUV/SetMaxUV and SetSpriteMetaData), which the animation code calls
// through here so that it keeps one way of changing a sprite.

#include "GameComponents/Graphics/cSprite.h"
#include "Serialization/SpriteFiles.h"

#include <cstdint>
#include <string>

class Texture;

namespace SpriteFrames
{
    // MinUV and MaxUV from the rectangle, and the quad's four corners rebuilt from them
    // (lower-left, upper-left, upper-right, lower-right).
    // Inline: clip stepping calls it at every frame change.
    inline void ApplyFrame(cSprite& sprite, const UVRectangle& frame)
    {
        // One rebuild of the corners for both.
        sprite.MinUV = frame.min;
        sprite.SetMaxUV(frame.max);
    }
    // Applies the named sprite metadata: its frame list, its texture and frame 0 with the
    // drawn size. An unknown name changes nothing; a texture the texture manager does not hold
    // leaves the sprite without texture.
    void ApplySpriteSheet(cSprite& sprite, const std::string& name);

    // What ApplySpriteSheet found for a sheet name and its texture name, kept by a caller that
    // applies the same sheets often; each is looked up again when the name or its manager's
    // generation differs. A texture not found is not kept: the look-up reports it every time.
    struct SheetBinding
    {
        std::string name;
        SpriteMetaData* sheet = nullptr;
        std::uint64_t sheetGeneration = 0;
        std::string textureName;
        Texture* texture = nullptr;
        std::uint64_t textureGeneration = 0;
    };
    // ApplySpriteSheet through binding.
    void ApplySpriteSheet(cSprite& sprite, const std::string& name, SheetBinding& binding);
}
