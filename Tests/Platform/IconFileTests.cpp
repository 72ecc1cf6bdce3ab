// Icon files: decoding, size choice and scaling, and hostile files.

#include "Platform/Window.h"

#include "Support/IconFileBuilder.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using TestSupport::IconImageDesc;

    // Asks for a square icon from a file; a null result means failure, with the reason in
    // GetLastErrorText.
    Platform::HICON Load(const std::filesystem::path& path, int size)
    {
        return static_cast<Platform::HICON>(Platform::LoadImageW(nullptr, Platform::Utf8ToWide(path.string()).c_str(),
                                                                 Platform::IMAGE_ICON, size, size,
                                                                 Platform::LR_LOADFROMFILE));
    }

    // Returns four bytes per pixel in the order red, green, blue, alpha; the size is optional.
    std::vector<std::uint8_t> Pixels(Platform::HICON icon, int* width = nullptr, int* height = nullptr)
    {
        std::vector<std::uint8_t> rgba;
        Platform::GetIconImage(icon, width, height, &rgba);
        return rgba;
    }

    IconImageDesc Solid(int size, bool png, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        IconImageDesc image;
        image.width = image.height = size;
        image.png = png;
        image.r = r;
        image.g = g;
        image.b = b;
        return image;
    }

    class IconFileTest : public ::testing::Test
    {
    protected:
        // Runs after a failed test too, so platform state does not reach the next one.
        void TearDown() override { Platform::ShutdownPlatform(); }
        TestSupport::TempDir _dir;
    };
}

TEST_F(IconFileTest, TheEntryNearestTheSizeIsChosenAndScaled)
{
    // 16 red bitmap, 32 green PNG, 64 blue bitmap.
    const auto file = TestSupport::BuildIconFile({Solid(16, false, 255, 0, 0), Solid(32, true, 0, 255, 0),
                                                  Solid(64, false, 0, 0, 255)});
    const auto path = _dir.WriteFile("game.ico", TestSupport::ToString(file));
    struct Case
    {
        int size;
        std::uint8_t r, g, b;
    };
    // An exact size wins. 24 lies 8 from both 16 and 32, and 48 lies 16 from both 32 and 64; in
    // each tie the larger image is taken, so 24 is green and 48 blue. 128 is scaled up from 64.
    const Case cases[] = {{16, 255, 0, 0}, {32, 0, 255, 0}, {48, 0, 0, 255}, {24, 0, 255, 0}, {128, 0, 0, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        Platform::HICON icon = Load(path, c.size);
        ASSERT_NE(icon, nullptr) << Platform::GetLastErrorText();
        int width = 0, height = 0;
        const auto rgba = Pixels(icon, &width, &height);
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
        // Stops the test before the first pixel is read from a buffer that may be too short.
        ASSERT_EQ(rgba.size(), static_cast<std::size_t>(c.size * c.size * 4));
        EXPECT_EQ(rgba[0], c.r);
        EXPECT_EQ(rgba[1], c.g);
        EXPECT_EQ(rgba[2], c.b);
        EXPECT_EQ(rgba[3], 255);
        EXPECT_TRUE(Platform::DestroyIcon(icon));
    }
}

TEST_F(IconFileTest, BitmapRowsRunBottomUpAndKeepTheirAlpha)
{
    // Top row opaque white, bottom row half-transparent black, in a 2 x 2 image.
    IconImageDesc image;
    image.width = image.height = 2;
    // Listed top row first, as the loader returns it, while the file stores bitmap rows from the
    // bottom. A missed flip would swap white and black.
    image.rgba = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 128, 0, 0, 0, 128};
    const auto path = _dir.WriteFile("rows.ico", TestSupport::ToString(TestSupport::BuildIconFile({image})));
    // Asking for the stored size avoids scaling, so the bytes can be compared exactly.
    Platform::HICON icon = Load(path, 2);
    ASSERT_NE(icon, nullptr) << Platform::GetLastErrorText();
    EXPECT_EQ(Pixels(icon), image.rgba);
}

TEST_F(IconFileTest, HostileFilesGiveNoIconAndAReason)
{
    // The base for most broken files: each one changes a single property, so the named fault is
    // the only cause of refusal.
    const auto good = TestSupport::BuildIconFile({Solid(16, false, 1, 2, 3)});
    auto truncated = good;
    truncated.resize(good.size() / 2);
    auto badOffset = good;
    // The icon header takes 6 bytes, and the image offset sits 12 bytes into the first directory
    // entry: 6 + 12 = 18.
    badOffset[18] = 0xFF; // image offset far past the end
    badOffset[19] = 0xFF;
    auto noImages = good;
    // The low byte of the image count, which was 1.
    noImages[4] = 0;
    auto hugeBitmap = good;
    // With one 16-byte entry the image starts at 6 + 16 = 22, and the bitmap width lies 4 bytes
    // into its header.
    hugeBitmap[22 + 4] = 0xFF; // bitmap width 65535
    hugeBitmap[22 + 5] = 0xFF;
    auto badPng = TestSupport::BuildIconFile({Solid(16, true, 1, 2, 3)});
    // A PNG's closing chunk is 12 bytes long, so cutting 20 also damages the chunk before it.
    badPng.resize(badPng.size() - 20);

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not an icon", {'P', 'K', 3, 4, 0, 0, 0, 0}},
        {"truncated", truncated},
        {"image outside the file", badOffset},
        {"no images", noImages},
        {"bitmap larger than allowed", hugeBitmap},
        {"broken PNG", badPng},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = _dir.WriteFile("bad.ico", TestSupport::ToString(c.bytes));
        EXPECT_EQ(Load(path, 32), nullptr);
        EXPECT_STRNE(Platform::GetLastErrorText(), "");
    }
    EXPECT_EQ(Load(_dir.Path() / "missing.ico", 32), nullptr);
    EXPECT_STREQ(Platform::GetLastErrorText(), "the file cannot be opened");
}

TEST_F(IconFileTest, WindowsStylePathsOpen)
{
    const auto file = TestSupport::BuildIconFile({Solid(16, false, 9, 9, 9)});
    _dir.WriteFile("Sprites/UI_GameIcon_1.ico", TestSupport::ToString(file));
    // Backslashes and a doubled separator must still reach the file written with a forward slash
    // above.
    const std::string path = _dir.Path().string() + "\\Sprites\\\\UI_GameIcon_1.ico";
    Platform::HANDLE icon = Platform::LoadImageW(nullptr, Platform::Utf8ToWide(path).c_str(), Platform::IMAGE_ICON,
                                                 16, 16, Platform::LR_LOADFROMFILE);
    EXPECT_NE(icon, nullptr) << Platform::GetLastErrorText();
}
