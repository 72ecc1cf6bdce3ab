// Icon files (.ico): a directory of images, each stored as PNG or as a bitmap with an
// optional transparency mask. The entry nearest the asked size is decoded and scaled to it.

#include "Platform/FileSystem.h"
#include "Platform/PlatformInternal.h"
#include "Platform/Window.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Platform
{
    namespace
    {
        // Handed to ReadWholeFile as its limit, so a larger file is refused at the read. It also
        // keeps every image size in the directory far below INT_MAX, which DecodePng relies on
        // when it casts the size to int.
        constexpr std::size_t MAX_ICON_FILE_BYTES = 16u * 1024u * 1024u;
        // Bounds each side of a decoded image. The pixel buffer then stays at or below 1024 * 1024
        // * 4 bytes (4 MiB), and the int products in Scale cannot overflow.
        constexpr int MAX_ICON_SIDE = 1024;
        // Bounds the size a caller may ask for. Scale multiplies target coordinates by source
        // sides, so both limits together keep those products near 1024 * 1024, well inside an int.
        constexpr int MAX_REQUESTED_SIDE = 1024;
        constexpr std::size_t DIRECTORY_BYTES = 6;
        constexpr std::size_t ENTRY_BYTES = 16;
        constexpr std::size_t BITMAP_HEADER_BYTES = 40;

        // Decoded pixels in the one layout both decoders produce: four bytes per pixel in the
        // order red, green, blue, alpha, rows from top to bottom, width * height * 4 bytes in
        // total.
        struct Image
        {
            int width = 0;
            int height = 0;
            std::vector<std::uint8_t> rgba;
        };

        // One directory record. Its sides and bit count only steer ChooseEntry; the decoders take
        // the real dimensions from the image data, so the two may disagree without harm to the
        // buffers.
        struct Entry
        {
            int width = 0;
            int height = 0;
            int bitCount = 0;
            std::uint32_t size = 0;
            std::uint32_t offset = 0;
        };

        // Little-endian read, byte by byte, so p needs no alignment: the bytes 0x34 0x12 give
        // 0x1234. The caller must already have checked that two bytes are there.
        std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
        std::uint32_t Read32(const std::uint8_t* p)
        {
            // Each byte is widened before its shift. Left as an int, a top byte of 0x80 or more
            // would be shifted into the sign bit.
            return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        }

        // Stores the reason and returns false, so a check can fail in a single return statement.
        // The error pointer is written without a test and must not be null.
        bool Fail(std::string* error, const std::string& text)
        {
            *error = text;
            return false;
        }

        // Reads the dimensions first and decodes second, so an oversized picture is turned away
        // before memory is spent on its pixels.
        bool DecodePng(const std::uint8_t* data, std::uint32_t size, Image& image, std::string* error)
        {
            int width = 0, height = 0, channels = 0;
            const int length = static_cast<int>(size);
            if (!stbi_info_from_memory(data, length, &width, &height, &channels))
                return Fail(error, "an icon image is not a readable PNG");
            if (width <= 0 || height <= 0 || width > MAX_ICON_SIDE || height > MAX_ICON_SIDE)
                return Fail(error, "an icon image is larger than 1024 pixels");
            // The last argument makes stb_image deliver four channels whatever the file holds,
            // which is what the size calculation below counts on. The channels variable still
            // receives the file's own count.
            stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
            if (pixels == nullptr)
                return Fail(error, std::string("an icon image cannot be decoded: ") + stbi_failure_reason());
            image.width = width;
            image.height = height;
            // The pixels are copied into the vector because stb_image owns its buffer, which has
            // to go back through stbi_image_free.
            image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
            stbi_image_free(pixels);
            return true;
        }

        // Unpacks an uncompressed bitmap laid out as header, optional palette, colour rows, then
        // mask rows. Each part's end is checked against size before it is read, and alpha is
        // settled last, once all colour rows have been seen.
        bool DecodeBitmap(const std::uint8_t* data, std::uint32_t size, Image& image, std::string* error)
        {
            // The fixed-offset reads below reach up to byte 35, so this check must come before
            // them.
            if (size < BITMAP_HEADER_BYTES)
                return Fail(error, "an icon bitmap is shorter than its header");
            const std::uint32_t headerSize = Read32(data);
            const std::int32_t width = static_cast<std::int32_t>(Read32(data + 4));
            const std::int32_t doubledHeight = static_cast<std::int32_t>(Read32(data + 8));
            const int bitCount = Read16(data + 14);
            const std::uint32_t compression = Read32(data + 16);
            std::uint32_t colorsUsed = Read32(data + 32);
            // A header longer than 40 bytes is accepted. Its extra fields are skipped, because the
            // palette or pixels are looked for at headerSize, not at 40.
            if (headerSize < BITMAP_HEADER_BYTES || headerSize > size)
                return Fail(error, "an icon bitmap has a bad header size");
            // The height counts the colour rows and the mask rows.
            const std::int32_t height = doubledHeight / 2;
            // A 32 by 32 icon stores a height of 64, halved to 32 above. A negative stored height,
            // or a stored 1 that halves to 0, is refused here.
            if (width <= 0 || height <= 0 || width > MAX_ICON_SIDE || height > MAX_ICON_SIDE)
                return Fail(error, "an icon bitmap has a bad size");
            if (compression != 0)
                return Fail(error, "an icon bitmap is compressed");
            if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
                return Fail(error, "an icon bitmap has an unsupported bit depth");

            // Runs along the data as parts are consumed: first past the header, then past the
            // palette if there is one.
            std::size_t offset = headerSize;
            std::vector<std::uint32_t> palette;
            if (bitCount <= 8)
            {
                const std::uint32_t maxColors = 1u << bitCount;
                // Zero stands for a full palette, so a 4-bit image with 0 here gets 16 colours. A
                // count above the maximum is cut down to it, since no pixel index could reach
                // further.
                if (colorsUsed == 0 || colorsUsed > maxColors)
                    colorsUsed = maxColors;
                if (offset + static_cast<std::size_t>(colorsUsed) * 4 > size)
                    return Fail(error, "an icon bitmap's palette runs past its data");
                // Palette bytes lie in the order blue, green, red, unused. Read as a little-endian
                // number, red ends up in bits 16 to 23, where the pixel loop picks it out.
                for (std::uint32_t i = 0; i < colorsUsed; ++i)
                    palette.push_back(Read32(data + offset + i * 4));
                offset += static_cast<std::size_t>(colorsUsed) * 4;
            }
            // Rows are padded to whole 4-byte units. At 24 bits a width of 17 needs 408 bits: (408
            // + 31) / 32 = 13 units, or 52 bytes, for 51 bytes of pixels.
            const std::size_t colorStride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
            // The mask has one bit per pixel and the same padding, so a width of 48 takes two
            // units, 8 bytes per row.
            const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
            const std::size_t colorBytes = colorStride * height;
            // Covers every colour read in the loop below, which does no checks of its own.
            if (offset + colorBytes > size)
                return Fail(error, "an icon bitmap's pixels run past its data");
            const std::uint8_t* colors = data + offset;
            // Some files leave the mask out; every pixel is then opaque.
            const bool hasMask = offset + colorBytes + maskStride * height <= size;
            // With no mask in the data this may point at or near the end of the buffer, so it is
            // read only when hasMask is true.
            const std::uint8_t* mask = colors + colorBytes;

            image.width = width;
            image.height = height;
            image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
            // Notes whether a 32-bit image uses its alpha bytes at all. The answer is known only
            // after the last pixel, so transparency is decided after this loop.
            bool anyAlpha = false;
            for (int row = 0; row < height; ++row)
            {
                // Bitmap rows run bottom to top.
                const std::uint8_t* source = colors + colorStride * (height - 1 - row);
                for (int x = 0; x < width; ++x)
                {
                    // Output rows count from the top while source counts from the bottom, so this
                    // pairing turns the picture upright.
                    std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(row) * width + x) * 4];
                    if (bitCount == 32 || bitCount == 24)
                    {
                        // Three or four bytes per pixel, stored blue first; the assignments below
                        // swap blue and red to reach RGBA order.
                        const std::uint8_t* pixel = source + static_cast<std::size_t>(x) * (bitCount / 8);
                        out[0] = pixel[2];
                        out[1] = pixel[1];
                        out[2] = pixel[0];
                        out[3] = bitCount == 32 ? pixel[3] : 255;
                        anyAlpha = anyAlpha || (bitCount == 32 && pixel[3] != 0);
                    }
                    else
                    {
                        // Packed pixels start at the high bits of each byte. At 4 bits, x = 3
                        // begins at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. For x = 2
                        // the shift is 4, the high half.
                        const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                        const int shift = 8 - bitCount - static_cast<int>(bit % 8);
                        const std::uint32_t index = (source[bit / 8] >> shift) & ((1u << bitCount) - 1);
                        // A palette may hold fewer colours than the bit depth can index. An index
                        // past its end becomes black instead of reading outside the vector.
                        const std::uint32_t color = index < palette.size() ? palette[index] : 0;
                        out[0] = static_cast<std::uint8_t>((color >> 16) & 0xFF);
                        out[1] = static_cast<std::uint8_t>((color >> 8) & 0xFF);
                        out[2] = static_cast<std::uint8_t>(color & 0xFF);
                        out[3] = 255;
                    }
                }
            }
            // A 32-bit image with any alpha carries its own transparency; otherwise the mask does.
            if (hasMask && !(bitCount == 32 && anyAlpha))
            {
                // The mask replaces whatever alpha the colour pass wrote. Its rows also run bottom
                // to top, so they are flipped the same way to stay aligned with the colours.
                for (int row = 0; row < height; ++row)
                {
                    const std::uint8_t* source = mask + maskStride * (height - 1 - row);
                    for (int x = 0; x < width; ++x)
                    {
                        // The leftmost pixel is the highest bit, and a set bit means transparent.
                        // For x = 10 this tests byte 1 after a shift of 5.
                        const bool transparent = (source[x / 8] >> (7 - x % 8)) & 1;
                        image.rgba[(static_cast<std::size_t>(row) * width + x) * 4 + 3] = transparent ? 0 : 255;
                    }
                }
            }
            else if (bitCount == 32 && !anyAlpha)
            {
                // With neither a mask nor a nonzero alpha byte the whole picture would be
                // invisible, so each alpha byte, starting at index 3, is set to opaque.
                for (std::size_t i = 3; i < image.rgba.size(); i += 4)
                    image.rgba[i] = 255;
            }
            return true;
        }

        // Area-average scaling to the exact size asked for.
        Image Scale(const Image& source, int width, int height)
        {
            if (source.width == width && source.height == height)
                return source;
            Image result;
            result.width = width;
            result.height = height;
            result.rgba.resize(static_cast<std::size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y)
            {
                // Each target row averages the source rows y0 up to but not including y1. Going
                // from 48 rows to 32, row 0 takes source row 0 and row 1 takes rows 1 and 2.
                const int y0 = y * source.height / height;
                // When enlarging, both bounds can round to the same row: from 16 to 32, row 0
                // would span 0 to 0. Forcing at least one row keeps count from being zero in the
                // division below.
                const int y1 = std::max(y0 + 1, (y + 1) * source.height / height);
                for (int x = 0; x < width; ++x)
                {
                    const int x0 = x * source.width / width;
                    const int x1 = std::max(x0 + 1, (x + 1) * source.width / width);
                    // Large enough for the extreme case: 1024 * 1024 samples of 255 add up to
                    // about 267 million, which fits in 32 bits.
                    unsigned sum[4] = {0, 0, 0, 0};
                    for (int sy = y0; sy < y1; ++sy)
                        for (int sx = x0; sx < x1; ++sx)
                            for (int c = 0; c < 4; ++c)
                                sum[c] += source.rgba[(static_cast<std::size_t>(sy) * source.width + sx) * 4 + c];
                    // Half of count is added before dividing so the mean rounds to nearest: a sum
                    // of 5 over 2 samples gives (5 + 1) / 2 = 3.
                    const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
                    for (int c = 0; c < 4; ++c)
                        result.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
                            static_cast<std::uint8_t>((sum[c] + count / 2) / count);
                }
            }
            return result;
        }

        // Exact size first, then the smallest larger one, then the largest; deeper colour wins ties.
        const Entry* ChooseEntry(const std::vector<Entry>& entries, int width, int height)
        {
            // Points into the caller's vector, so the result is good only while that vector is
            // left unchanged. It stays null only for an empty list.
            const Entry* best = nullptr;
            // Lower is better. For a request of 32 by 32, a 48 by 48 entry ranks 1, while 16 by 16
            // and 64 by 16 both rank 2, because both sides must be large enough for rank 1.
            auto rank = [width, height](const Entry& entry) {
                if (entry.width == width && entry.height == height)
                    return 0;
                if (entry.width >= width && entry.height >= height)
                    return 1;
                return 2;
            };
            for (const Entry& entry : entries)
            {
                if (best == nullptr)
                {
                    best = &entry;
                    continue;
                }
                const int r = rank(entry), rb = rank(*best);
                bool better = r < rb;
                if (r == rb)
                {
                    // Within a rank, area decides: of 64 and 48 pixel squares for a 32 pixel
                    // request the 48 wins, and of 16 and 24 the 24 wins.
                    const long area = static_cast<long>(entry.width) * entry.height;
                    const long bestArea = static_cast<long>(best->width) * best->height;
                    if (r == 1 && area != bestArea)
                        better = area < bestArea;
                    else if (r == 2 && area != bestArea)
                        better = area > bestArea;
                    else
                        better = entry.bitCount > best->bitCount;
                }
                // The comparisons are strict, so among entries equal in size and depth the first
                // in the file is kept.
                if (better)
                    best = &entry;
            }
            return best;
        }

        // Validates the whole directory, picks one entry, decodes it and scales it. image is
        // written only on success.
        bool DecodeIconFile(const std::vector<std::uint8_t>& file, int width, int height, Image& image,
                            std::string* error)
        {
            if (file.size() < DIRECTORY_BYTES)
                return Fail(error, "the file is too short to be an icon file");
            const std::uint8_t* data = file.data();
            // The first field must be zero and the second is the type: 1 for icons. Cursor files
            // share this layout but carry 2, and are refused.
            if (Read16(data) != 0 || Read16(data + 2) != 1)
                return Fail(error, "the file is not an icon file");
            const std::size_t count = Read16(data + 4);
            if (count == 0)
                return Fail(error, "the icon file holds no images");
            // Three entries, for example, need 6 + 3 * 16 = 54 bytes. Passing this check lets the
            // loop read raw records freely.
            if (DIRECTORY_BYTES + count * ENTRY_BYTES > file.size())
                return Fail(error, "the icon directory runs past the end of the file");
            std::vector<Entry> entries;
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::uint8_t* raw = data + DIRECTORY_BYTES + i * ENTRY_BYTES;
                Entry entry;
                // A side is stored in one byte, which cannot hold 256, so the format writes 0 for
                // it.
                entry.width = raw[0] == 0 ? 256 : raw[0];
                entry.height = raw[1] == 0 ? 256 : raw[1];
                entry.bitCount = Read16(raw + 6);
                entry.size = Read32(raw + 8);
                entry.offset = Read32(raw + 12);
                // The offset is tested first so that the subtraction cannot wrap; adding offset
                // and size could overflow where size_t has 32 bits. One bad entry rejects the file
                // even if another would have been chosen.
                if (entry.size == 0 || entry.offset > file.size() || entry.size > file.size() - entry.offset)
                    return Fail(error, "an icon image lies outside the file");
                entries.push_back(entry);
            }
            // Never null here, since a count of zero was refused above.
            const Entry* chosen = ChooseEntry(entries, width, height);
            const std::uint8_t* imageData = data + chosen->offset;
            Image decoded;
            static const std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
            // The kind of image is told from its data, as the directory does not record it. The
            // size test comes first so the comparison stays inside the image.
            const bool png = chosen->size >= 8 && std::memcmp(imageData, PNG_SIGNATURE, 8) == 0;
            const bool ok = png ? DecodePng(imageData, chosen->size, decoded, error)
                                : DecodeBitmap(imageData, chosen->size, decoded, error);
            if (!ok)
                return false;
            // Width and height are scaled separately, so a square image asked for at 32 by 16
            // comes out squeezed.
            image = Scale(decoded, width, height);
            return true;
        }

        // Uses a string as the byte container ReadWholeFile fills, then copies it over. An
        // oversized file gets wording of its own; other failures take theirs from FileReadProblem.
        bool ReadIconFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error)
        {
            std::string text;
            const FileRead read = ReadWholeFile(path, MAX_ICON_FILE_BYTES, text);
            if (read == FileRead::TooLarge)
                return Fail(error, "the file is larger than an icon file can be");
            if (read != FileRead::Read)
                return Fail(error, "the file " + FileReadProblem(read, MAX_ICON_FILE_BYTES));
            bytes.assign(text.begin(), text.end());
            return true;
        }
    }

    // Every failure returns null and leaves its reason in the last error text. On success the
    // returned handle is the address of the icon object itself, which State().icons owns until
    // DestroyIcon.
    HANDLE LoadImageW(HINSTANCE instance, const wchar_t* name, UINT type, int width, int height, UINT flags)
    {
        (void)instance;
        // A width or height of zero, which Windows takes as a default size, is refused: Scale
        // needs a real target size.
        if (name == nullptr || type != IMAGE_ICON || !(flags & LR_LOADFROMFILE) || width <= 0 ||
            height <= 0 || width > MAX_REQUESTED_SIDE || height > MAX_REQUESTED_SIDE)
        {
            SetLastErrorText("LoadImageW: only icon files at a given size can be loaded");
            return nullptr;
        }
        // Paths built for Windows may use either separator.
        const std::string path = NormalizePath(WideToUtf8(name));
        std::vector<std::uint8_t> bytes;
        std::string error;
        Image image;
        // The order matters: decoding is tried only if the read succeeded, so error holds the
        // first failure.
        if (!ReadIconFile(path, bytes, &error) || !DecodeIconFile(bytes, width, height, image, &error))
        {
            SetLastErrorText(error);
            return nullptr;
        }
        auto icon = std::make_unique<IconObject>();
        icon->width = image.width;
        icon->height = image.height;
        icon->pixels = std::move(image.rgba);
        // The handle must be taken before the move below, which leaves icon empty.
        HICON handle = icon.get();
        State().icons.push_back(std::move(icon));
        return handle;
    }

    // The handle is only compared with known addresses, not dereferenced, so null or an already
    // destroyed icon simply gives FALSE.
    BOOL DestroyIcon(HICON icon)
    {
        auto& icons = State().icons;
        const auto found = std::find_if(icons.begin(), icons.end(), [icon](const auto& item) { return item.get() == icon; });
        if (found == icons.end())
            return FALSE;
        // Windows keep no pointer to an icon that is gone.
        for (auto& window : State().windows)
        {
            if (window->bigIcon == icon)
                window->bigIcon = nullptr;
            if (window->smallIcon == icon)
                window->smallIcon = nullptr;
        }
        // Last, since this gives up the list's ownership of the icon; the windows must have
        // dropped their handles by then.
        icons.erase(found);
        return TRUE;
    }

    // Looks the handle up before reading through it. Each output is optional and may be null, and
    // the pixels are copied, so the caller's vector outlives the icon.
    BOOL GetIconImage(HICON icon, int* width, int* height, std::vector<std::uint8_t>* rgba)
    {
        auto& icons = State().icons;
        const auto found = std::find_if(icons.begin(), icons.end(), [icon](const auto& item) { return item.get() == icon; });
        if (found == icons.end())
            return FALSE;
        if (width != nullptr)
            *width = icon->width;
        if (height != nullptr)
            *height = icon->height;
        if (rgba != nullptr)
            *rgba = icon->pixels;
        return TRUE;
    }
}
