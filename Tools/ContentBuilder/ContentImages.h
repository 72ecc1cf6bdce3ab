#pragma once
// The sample game's generated images: deterministic painters (the same bytes on every machine,
// integer arithmetic only) and the writers of the three file kinds the game reads.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Math/Vector4D.h"

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows top first

    Image(int w, int h);
    void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
};

struct Rgb8
{
    std::uint8_t r, g, b;
};

// Colours the scenes and their tests agree on.
constexpr Rgb8 LOGO_ORANGE{240, 140, 30};
constexpr Rgb8 LOGO_CREAM{250, 235, 200};
constexpr Rgb8 LOGO_RING{70, 30, 20};
constexpr Rgb8 CREDIT_TEAL{40, 170, 160};
const MathLib::Vector4D SPLASH_BACKGROUND{0.05f, 0.07f, 0.16f, 1.0f};
const MathLib::Vector4D LOADING_BACKGROUND{0.0f, 0.0f, 0.0f, 1.0f};
const MathLib::Vector4D MENU_BACKGROUND{0.10f, 0.06f, 0.18f, 1.0f};

Image StudioLogo(int width, int height);
Image SoundCreditPlate(int width, int height);
Image TextPlate(int width, int height);
Image CharacterSketch(int width, int height);
// The pause book opened flat: a cover, two dark pages and the spine.
Image BookSpread(int width, int height);
// frames squares of size pixels side by side, a running figure in each.
Image RunCycleSheet(int frames, int size);
Image TitleLogo(int width, int height);
Image MenuBackground(int width, int height);
Image ButtonPlate(int width, int height);
// The speech bubbles' nine-slice panel: dark, so the white dialogue text reads on it.
Image DialogueBubble(int size);
Image GameIcon(int size);
// The stamina display: a segment and its background disc, the glass frame, the experience
// fill, the experience mask (opaque: the window is its UV rectangle) and the snail.
Image StaminaBall(int size);
Image StaminaBallBase(int size);
Image StaminaGlass(int width, int height);
Image StaminaFill(int width, int height);
Image StaminaMask(int width, int height);
Image StaminaSnail(int size);
// The title menus' parts.
Image LightPuff(int size);
Image SolidPlate(int width, int height, Rgb8 colour, std::uint8_t alpha);
Image SliderBar(int width, int height, Rgb8 colour);
Image SliderKnob(int size);
Image ArrowHead(int size, bool pointsLeft);
Image SelectionIcon(int size);
// Width x height of coverage (0 to 255, rows top first) turned into a colour with that alpha.
Image CoverageImage(int width, int height, const std::vector<std::uint8_t>& coverage, Rgb8 colour);
// A cut-scene picture: a sky of the given colour, a ground band and shape figures (one per
// index 1..4, so each picture is distinct in a screenshot); index 0 is the credits' card.
Image StoryPanel(int width, int height, int index);

enum class DdsFormat
{
    DXT1,
    DXT5,
};
// One mip level of S3TC blocks; the size must be a multiple of 4.
bool WriteDds(const std::filesystem::path& path, const Image& image, DdsFormat format);
bool WritePng(const std::filesystem::path& path, const Image& image);
// A 16-bit mono PCM WAV of samples at rate frames per second.
bool WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples, std::uint32_t rate);
// An icon file holding each image as PNG.
bool WriteIcon(const std::filesystem::path& path, const std::vector<Image>& images);
