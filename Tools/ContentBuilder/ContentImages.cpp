/*
 * Paints flat-coloured artwork into RGBA buffers and encodes images and sound samples as DDS, PNG,
 * ICO and WAV files. A drawing function creates an Image, which starts fully transparent, paints
 * shapes from back to front and returns it by value. Pixels go through Image::Set, which replaces
 * what was there instead of blending and does not check its coordinates, so Rect and Disc clip
 * before calling it. The image writers assemble the whole file in memory and hand it to
 * WriteBytes; the sound writer hands its samples to the platform's sound file writer.
 */
#include "Tools/ContentBuilder/ContentImages.h"

#include "Platform/SoundFileWriter.h"

#include <stb_dxt.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>

namespace
{
    // Compares squared distances, which avoids a square root and keeps the test exact in integers.
    // Points at exactly the radius count as inside.
    bool InsideCircle(int x, int y, int cx, int cy, int radius)
    {
        const int dx = x - cx;
        const int dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    }

    void Fill(Image& image, Rgb8 c, std::uint8_t a = 255)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.Set(x, y, c.r, c.g, c.b, a);
    }

    // x1 and y1 are exclusive, so neighbouring rectangles can share a coordinate without
    // overlapping. Parts outside the image are clipped, and an inverted or empty range draws
    // nothing.
    void Rect(Image& image, int x0, int y0, int x1, int y1, Rgb8 c, std::uint8_t a = 255)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x)
                image.Set(x, y, c.r, c.g, c.b, a);
    }

    // Both ends of the loops are included, so a disc is 2 * radius + 1 pixels across and a radius
    // of 0 paints one pixel. Clipping is against the whole image, not against one frame of a
    // strip.
    void Disc(Image& image, int cx, int cy, int radius, Rgb8 c, std::uint8_t a = 255)
    {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && y >= 0 && x < image.width && y < image.height && InsideCircle(x, y, cx, cy, radius))
                    image.Set(x, y, c.r, c.g, c.b, a);
    }

    // A thick line as a run of discs.
    void Stroke(Image& image, int x0, int y0, int x1, int y1, int radius, Rgb8 c)
    {
        // The extra 1 keeps the divisor above zero when both ends coincide and puts the discs less
        // than a pixel apart along the longer axis. The loop runs up to and including steps, so
        // the end point gets its disc too.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i)
            Disc(image, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, radius, c);
    }

    // The four bands overlap in the corners, which does no harm because Set overwrites. Call it
    // after the fills and shapes that it should cover.
    void Border(Image& image, int thickness, Rgb8 c)
    {
        Rect(image, 0, 0, image.width, thickness, c);
        Rect(image, 0, image.height - thickness, image.width, image.height, c);
        Rect(image, 0, 0, thickness, image.height, c);
        Rect(image, image.width - thickness, 0, image.width, image.height, c);
    }

    // Least significant byte first, whatever the machine's own order, as the DDS and ICO formats
    // require: 124 becomes 7C 00 00 00.
    void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }

    // Writes through a temporary file so a failed run never leaves half a file.
    bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        std::filesystem::path temporary = path;
        temporary += ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // A failed open or write leaves the stream in a failed state, so this one test covers
            // all three steps. The temporary file then stays behind and the target keeps its old
            // contents. The enclosing block closes the file before the rename, which Windows would
            // refuse for a file still open here.
            if (!file.flush())
                return false;
        }
        std::error_code error;
        std::filesystem::rename(temporary, path, error);
        return !error;
    }

    // Callback for stb_image_write; context is the vector whose address PngBytes passes. It
    // appends, so output that arrives in several pieces still ends up in order.
    void AppendBytes(void* context, void* data, int size)
    {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    }

    // Leaves the vector empty when encoding fails, which is how WritePng detects it. The last
    // argument is the row stride in bytes, with rows stored without padding.
    std::vector<std::uint8_t> PngBytes(const Image& image)
    {
        std::vector<std::uint8_t> bytes;
        stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 4, image.rgba.data(), image.width * 4);
        return bytes;
    }
}

// Widening to size_t before multiplying keeps a large image from overflowing int. The zero fill
// means transparent black, which several drawing functions rely on for the areas they leave
// unpainted.
Image::Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0)
{
}

// Rows run from the top, four bytes to a pixel. The caller must keep x and y inside the image: an
// x equal to width would land on the next row, and a y equal to height would lie past the buffer.
void Image::Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// The border and the ring have fixed pixel sizes that do not scale with the image. The ring covers
// distances above 76 and up to 100 from the centre; inside it the orange fill shows through.
Image StudioLogo(int width, int height)
{
    Image image(width, height);
    Fill(image, LOGO_ORANGE);
    Border(image, 16, LOGO_CREAM);
    // A ring around a solid centre.
    const int cx = width / 2;
    const int cy = height / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (InsideCircle(x, y, cx, cy, 100) && !InsideCircle(x, y, cx, cy, 76))
                image.Set(x, y, LOGO_RING.r, LOGO_RING.g, LOGO_RING.b);
    return image;
}

// Two crossing rectangles and four corner discs make a plate with rounded corners, and what lies
// outside the curves stays transparent.
Image SoundCreditPlate(int width, int height)
{
    Image image(width, height);
    const int r = height / 4;
    Rect(image, r, 0, width - r, height, CREDIT_TEAL);
    Rect(image, 0, r, width, height - r, CREDIT_TEAL);
    // A disc reaches r pixels to both sides of its centre, so the far centres need the extra - 1:
    // with a height of 100, r is 25 and the lower centre 74, which ends at row 99, the last one.
    for (int cy : {r, height - r - 1})
        for (int cx : {r, width - r - 1})
            Disc(image, cx, cy, r, CREDIT_TEAL);
    // Three bars standing for a sound wave.
    for (int i = 0; i < 3; ++i)
        Rect(image, width / 2 - 40 + i * 32, height / 2 - 12 - i * 10, width / 2 - 24 + i * 32, height / 2 + 12 + i * 10,
             LOGO_CREAM);
    return image;
}

Image TextPlate(int width, int height)
{
    Image image(width, height);
    // Word-like bars of a fixed pattern.
    int x = 8;
    for (int i = 0; x < width - 8; ++i)
    {
        // Widths range from 12 to 52 and start 12, 49, 45, 41. Since 37 and 41 share no factor, 41
        // bars pass before the pattern repeats. The final bar is cut at the right margin.
        const int w = 12 + (i * 37) % 41;
        Rect(image, x, height / 3, std::min(x + w, width - 8), 2 * height / 3, LOGO_CREAM);
        x += w + 10;
    }
    return image;
}

// The head, spine, two legs and a level bar for the arms are placed in proportion to the image,
// but the strokes keep a radius of 6 at any size.
Image CharacterSketch(int width, int height)
{
    Image image(width, height);
    const Rgb8 ink{200, 200, 210};
    Disc(image, width / 2, height / 4, width / 8, ink);
    Stroke(image, width / 2, height / 4, width / 2, height * 5 / 8, 6, ink);
    Stroke(image, width / 2, height * 5 / 8, width / 3, height * 7 / 8, 6, ink);
    Stroke(image, width / 2, height * 5 / 8, width * 2 / 3, height * 7 / 8, 6, ink);
    Stroke(image, width / 3, height * 3 / 8, width * 2 / 3, height * 3 / 8, 6, ink);
    return image;
}

Image BookSpread(int width, int height)
{
    Image image(width, height);
    Fill(image, LOGO_RING);
    // Two dark pages inside the cover, a spine between them.
    const int margin = width / 32;
    Rect(image, margin, margin, width / 2 - margin / 2, height - margin, {45, 30, 60});
    Rect(image, width / 2 + margin / 2, margin, width - margin, height - margin, {45, 30, 60});
    Rect(image, width / 2 - 2, margin, width / 2 + 2, height - margin, LOGO_ORANGE);
    Border(image, 3, LOGO_ORANGE);
    return image;
}

Image RunCycleSheet(int frames, int size)
{
    Image image(frames * size, size);
    const Rgb8 white{255, 255, 255};
    // Legs and arms swing through a fixed table of offsets (eighths of the frame).
    const int swing[8] = {3, 2, 0, -2, -3, -2, 0, 2};
    for (int f = 0; f < frames; ++f)
    {
        const int ox = f * size;
        // For frames of 128 pixels a table value of 3 gives a swing of 24. The limbs on either
        // side use s with opposite signs, so they mirror each other. The widest reach stays well
        // inside the frame, which matters because Disc would let a stroke run into the
        // neighbouring one. Past eight frames the cycle repeats.
        const int s = swing[f % 8] * size / 16;
        const int hipX = ox + size / 2;
        const int hipY = size * 5 / 8;
        Disc(image, ox + size / 2 + size / 16, size / 5, size / 9, white);
        Stroke(image, ox + size / 2 + size / 16, size / 3, hipX, hipY, size / 24, white);
        Stroke(image, hipX, hipY, hipX + s, size - size / 10, size / 24, white);
        Stroke(image, hipX, hipY, hipX - s, size - size / 10, size / 24, white);
        Stroke(image, ox + size / 2 + size / 32, size * 2 / 5, ox + size / 2 - s, size / 2, size / 28, white);
        Stroke(image, ox + size / 2 + size / 32, size * 2 / 5, ox + size / 2 + s, size / 2, size / 28, white);
    }
    return image;
}

Image TitleLogo(int width, int height)
{
    Image image(width, height);
    const Rgb8 gold{230, 190, 60};
    const Rgb8 shade{120, 80, 20};
    Rect(image, 0, height / 4, width, height * 3 / 4, gold);
    // Nine bars, each 36 wide and starting 54 apart; the last ends at column 492, and Rect cuts
    // off what a narrower image cannot hold.
    for (int i = 0; i < 9; ++i)
        Rect(image, 24 + i * 54, height / 4 + 12, 24 + i * 54 + 36, height * 3 / 4 - 12, shade);
    return image;
}

Image MenuBackground(int width, int height)
{
    Image image(width, height);
    // The gradient runs from (20, 12, 50) in the top row to nearly (40, 20, 30) at the bottom.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, static_cast<std::uint8_t>(20 + 20 * y / height), static_cast<std::uint8_t>(12 + 8 * y / height),
                      static_cast<std::uint8_t>(50 - 20 * y / height));
    // Stars from a fixed linear congruential sequence.
    std::uint32_t seed = 12345;
    // Each star takes two draws, x and then y, so adding or swapping a draw moves the stars after
    // it. Rows come from the upper half only, and the remainders need a width of at least 1 and a
    // height of at least 2.
    for (int i = 0; i < 60; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const int x = static_cast<int>(seed % static_cast<std::uint32_t>(width));
        seed = seed * 1664525u + 1013904223u;
        const int y = static_cast<int>(seed % static_cast<std::uint32_t>(height / 2));
        image.Set(x, y, 230, 230, 255);
    }
    return image;
}

Image ButtonPlate(int width, int height)
{
    Image image(width, height);
    Fill(image, {230, 225, 210});
    Border(image, 4, {120, 110, 150});
    return image;
}

Image DialogueBubble(int size)
{
    Image image(size, size);
    Fill(image, {40, 30, 28});
    // The frame scales with the bubble, and below a size of 16 its thickness rounds down to
    // nothing.
    Border(image, size / 16, {235, 215, 170});
    return image;
}

Image StoryPanel(int width, int height, int index)
{
    static const Rgb8 SKIES[] = {{20, 20, 40}, {90, 150, 210}, {40, 60, 50}, {30, 20, 60}, {200, 120, 80}};
    static const Rgb8 GROUNDS[] = {{60, 60, 90}, {70, 120, 50}, {50, 40, 30}, {20, 20, 30}, {110, 70, 40}};
    // An index outside 0 to 4 falls back to the first scene. The same value picks the sky and the
    // ground and sets the number of figures, so a further scene needs an entry in both tables and
    // a higher limit here.
    const int k = index < 0 || index > 4 ? 0 : index;
    Image image(width, height);
    Fill(image, SKIES[k]);
    Rect(image, 0, height * 3 / 4, width, height, GROUNDS[k]);
    // k figures standing on the ground, and one moon.
    for (int i = 0; i < k; ++i)
    {
        // Spaces the figures evenly with equal gaps at the sides: three of them in a width of 400
        // stand at 100, 200 and 300.
        const int x = width * (i + 1) / (k + 1);
        Rect(image, x - width / 40, height / 2, x + width / 40, height * 3 / 4, LOGO_CREAM);
        Disc(image, x, height / 2 - width / 40, width / 30, LOGO_ORANGE);
    }
    Disc(image, width * 5 / 6, height / 6, height / 10, k == 0 ? Rgb8{CREDIT_TEAL} : Rgb8{240, 240, 200});
    Border(image, 4, LOGO_RING);
    return image;
}

Image GameIcon(int size)
{
    Image image(size, size);
    Fill(image, LOGO_ORANGE);
    // The larger disc has to come first, since the smaller one overwrites its middle.
    Disc(image, size / 2, size / 2, size * 5 / 16, LOGO_CREAM);
    Disc(image, size / 2, size / 2, size / 6, LOGO_RING);
    return image;
}

Image StaminaBall(int size)
{
    Image image(size, size);
    Fill(image, {0, 0, 0}, 0);
    Disc(image, size / 2, size / 2, size * 7 / 16, {250, 250, 250});
    return image;
}

// Uses the same centre and radius as StaminaBall, so the two line up when drawn at the same size.
Image StaminaBallBase(int size)
{
    Image image(size, size);
    Fill(image, {0, 0, 0}, 0);
    Disc(image, size / 2, size / 2, size * 7 / 16, {60, 50, 90});
    return image;
}

// A frame 3 pixels thick around a fully transparent middle, so what is drawn beneath it remains
// visible.
Image StaminaGlass(int width, int height)
{
    Image image(width, height);
    Fill(image, {0, 0, 0}, 0);
    Border(image, 3, {200, 220, 240});
    return image;
}

Image StaminaFill(int width, int height)
{
    Image image(width, height);
    Fill(image, {250, 250, 250});
    return image;
}

Image StaminaMask(int width, int height)
{
    Image image(width, height);
    Fill(image, {255, 255, 255});
    return image;
}

Image StaminaSnail(int size)
{
    Image image(size, size);
    Fill(image, {0, 0, 0}, 0);
    Disc(image, size / 2, size / 2, size * 3 / 8, {150, 110, 60});
    Disc(image, size / 2, size / 2, size / 6, {230, 200, 150});
    return image;
}

Image LightPuff(int size)
{
    Image image(size, size);
    const int c = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            const int r2 = c * c;
            // Opacity falls with the squared distance. At size 64 the centre has 255, a point 16
            // pixels away has 255 * 768 / 1024 = 191, and from 32 pixels on it is 0. For a size of
            // 1, r2 is zero, but the comparison then chooses 0 before the division is reached.
            const int a = d2 >= r2 ? 0 : 255 * (r2 - d2) / r2;
            // Transparent pixels get the cream colour as well, so filtering at the edge of the
            // puff does not mix in black.
            image.Set(x, y, LOGO_CREAM.r, LOGO_CREAM.g, LOGO_CREAM.b, static_cast<std::uint8_t>(a));
        }
    return image;
}

Image SolidPlate(int width, int height, Rgb8 colour, std::uint8_t alpha)
{
    Image image(width, height);
    Fill(image, colour, alpha);
    return image;
}

Image SliderBar(int width, int height, Rgb8 colour)
{
    Image image(width, height);
    Fill(image, {0, 0, 0}, 0);
    const int r = height / 2;
    Rect(image, r, 0, width - r, height, colour);
    Disc(image, r, r, r - 1, colour);
    // The radius of r - 1 keeps the right cap inside: at 100 by 20 its centre is column 90 and it
    // ends at 99.
    Disc(image, width - r, r, r - 1, colour);
    return image;
}

Image SliderKnob(int size)
{
    Image image(size, size);
    Fill(image, {0, 0, 0}, 0);
    Disc(image, size / 2, size / 2, size / 2 - 1, LOGO_RING);
    // The inner disc is 4 pixels smaller in radius, which leaves a rim of that width in the first
    // colour.
    Disc(image, size / 2, size / 2, size / 2 - 5, LOGO_ORANGE);
    return image;
}

Image ArrowHead(int size, bool pointsLeft)
{
    Image image(size, size);
    Fill(image, {0, 0, 0}, 0);
    for (int y = 0; y < size; ++y)
    {
        const int half = std::min(y, size - 1 - y);
        for (int x = 0; x <= half; ++x)
            image.Set(pointsLeft ? size / 2 - half / 2 + x : size / 2 + half / 2 - x, y, LOGO_CREAM.r, LOGO_CREAM.g,
                      LOGO_CREAM.b);
    }
    return image;
}

Image SelectionIcon(int size)
{
    Image image(size, size);
    Fill(image, {0, 0, 0}, 0);
    Disc(image, size / 2, size / 2, size / 2 - 2, LOGO_ORANGE);
    Disc(image, size / 2, size / 2, size / 4, LOGO_CREAM);
    return image;
}

// Uses coverage as the alpha channel over one constant colour. It is read row by row without a
// bounds check, so it must hold at least width * height bytes.
Image CoverageImage(int width, int height, const std::vector<std::uint8_t>& coverage, Rgb8 colour)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, colour.r, colour.g, colour.b, coverage[static_cast<std::size_t>(y * width + x)]);
    return image;
}

// Writes the four-byte magic, the 124-byte header and then the compressed blocks, from left to
// right and top to bottom. Width and height should be multiples of 4: the block counts round down,
// while the header states the full size.
bool WriteDds(const std::filesystem::path& path, const Image& image, DdsFormat format)
{
    const bool dxt5 = format == DdsFormat::DXT5;
    const std::uint32_t blockBytes = dxt5 ? 16 : 8;
    const std::uint32_t blocksX = static_cast<std::uint32_t>(image.width / 4);
    const std::uint32_t blocksY = static_cast<std::uint32_t>(image.height / 4);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    Put32(out, 124);
    Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000); // caps, height, width, pixel format, linear size
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put32(out, static_cast<std::uint32_t>(image.width));
    // Size of the compressed data: 256 by 256 pixels are 64 * 64 blocks, so 65536 bytes as DXT5
    // and 32768 as DXT1.
    Put32(out, blocksX * blocksY * blockBytes);
    Put32(out, 0); // depth
    Put32(out, 1); // one level
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    Put32(out, 32);  // pixel format size
    Put32(out, 0x4); // FourCC
    out.insert(out.end(), {'D', 'X', 'T', static_cast<std::uint8_t>(dxt5 ? '5' : '1')});
    // Bit count and four channel masks, left at zero because the FourCC already defines the
    // layout.
    for (int i = 0; i < 5; ++i)
        Put32(out, 0);
    Put32(out, 0x1000); // texture
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);

    unsigned char block[64];
    unsigned char packed[16];
    for (std::uint32_t by = 0; by < blocksY; ++by)
        for (std::uint32_t bx = 0; bx < blocksX; ++bx)
        {
            // Gathers a 4 by 4 square into 64 consecutive bytes, the layout the compressor reads;
            // each row contributes four pixels, or 16 bytes.
            for (int row = 0; row < 4; ++row)
                std::memcpy(block + row * 16,
                            &image.rgba[((by * 4 + static_cast<std::uint32_t>(row)) * static_cast<std::uint32_t>(image.width) +
                                         bx * 4) *
                                        4],
                            16);
            stb_compress_dxt_block(packed, block, dxt5 ? 1 : 0, STB_DXT_HIGHQUAL);
            // packed has room for the larger format; DXT1 fills just its first 8 bytes, so
            // blockBytes decides how much is kept.
            out.insert(out.end(), packed, packed + blockBytes);
        }
    return WriteBytes(path, out);
}

bool WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples, std::uint32_t rate)
{
    std::vector<float> frames(samples.size());
    // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0. A float holds
    // every 16-bit value exactly, so this step loses nothing.
    for (std::size_t i = 0; i < samples.size(); ++i)
        frames[i] = static_cast<float>(samples[i]) / 32768.0f;
    return Platform::WriteSoundFile(path.string(), frames, 1, static_cast<int>(rate), Platform::SoundFileKind::WAV_PCM16);
}

bool WritePng(const std::filesystem::path& path, const Image& image)
{
    const std::vector<std::uint8_t> bytes = PngBytes(image);
    // An empty result means that encoding failed; stopping here leaves an existing file as it was.
    return !bytes.empty() && WriteBytes(path, bytes);
}

// Writes a 6-byte header, one 16-byte directory entry per image and then the PNG data. The images
// are encoded first because each entry has to state the size and position of its data.
bool WriteIcon(const std::filesystem::path& path, const std::vector<Image>& images)
{
    std::vector<std::vector<std::uint8_t>> pngs;
    for (const Image& image : images)
        pngs.push_back(PngBytes(image));
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1); // icon
    Put16(out, static_cast<std::uint16_t>(images.size()));
    // The data starts after the whole directory: with two images at byte 38, and if the first PNG
    // has 1000 bytes, the second starts at 1038.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i)
    {
        // The format stores a side of 256 as 0, which is what the cast to one byte yields. Larger
        // sides cannot be expressed, so 256 is the limit.
        out.push_back(static_cast<std::uint8_t>(images[i].width));
        out.push_back(static_cast<std::uint8_t>(images[i].height));
        out.push_back(0); // no palette
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, 32); // bits
        Put32(out, static_cast<std::uint32_t>(pngs[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(pngs[i].size());
    }
    // Must keep the order of the directory loop, since the offsets were summed in that order.
    for (const auto& png : pngs)
        out.insert(out.end(), png.begin(), png.end());
    return WriteBytes(path, out);
}
