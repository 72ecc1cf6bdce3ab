#pragma once
// What the animation systems change on a cSprite: the texture-coordinate rectangle of one
// sprite-sheet frame, and the whole sprite sheet. They do what cSprite's own setters for the
// same fields do (SetMinUV/SetMaxUV and SetSpriteMetaData), which the animation code calls
// through here so that it keeps one way of changing a sprite.

#include <string>

class cSprite;
struct UVRectangle;

namespace SpriteFrames
{
    // MinUV and MaxUV from the rectangle, and the quad's four corners rebuilt from them
    // (lower-left, upper-left, upper-right, lower-right).
    void ApplyFrame(cSprite& sprite, const UVRectangle& frame);
    // Applies the named sprite metadata: its frame list, its texture and frame 0 with the
    // drawn size. An unknown name changes nothing; a texture the texture manager does not hold
    // leaves the sprite without texture.
    void ApplySpriteSheet(cSprite& sprite, const std::string& name);
}
