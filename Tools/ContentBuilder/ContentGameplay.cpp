/*
 * Computes sprite strips and 16-bit mono sounds from formulas and returns them in memory; nothing
 * here touches the disk. The image functions lay their frames side by side in one Image and write
 * pixels through Image::Set. The sound functions take a Noise sequence, a Triangle wave or a
 * square wave, multiply it by a volume envelope and pass the result through Clip. Each Noise
 * object is local and starts from a fixed or given seed, so no state carries over between calls
 * and their order does not matter.
 */
#include "Tools/ContentBuilder/ContentGameplay.h"

namespace
{
    // A fixed linear congruential sequence: noise that is the same on every machine.
    struct Noise
    {
        std::uint32_t state;
        std::int32_t Next() // -32768 to 32767
        {
            // The unsigned product wraps modulo 2^32, which is defined behaviour and part of the
            // sequence. The low bits of such a sequence repeat in short cycles, so the result is
            // taken from the upper 16.
            state = state * 1664525u + 1013904223u;
            return static_cast<std::int32_t>(state >> 16) - 32768;
        }
    };

    // A triangle wave of period samples, -32767 to 32767.
    std::int32_t Triangle(std::int64_t t, std::int64_t period)
    {
        const std::int64_t phase = t % period;
        const std::int64_t half = period / 2;
        // With a period of 200, phase 0 gives -32767, phase 50 gives 0 and phase 100 gives 32767,
        // after which the wave descends. The period must be at least 2, or half is zero and
        // divides.
        const std::int64_t v = phase < half ? phase * 65534 / half : (period - phase) * 65534 / half;
        return static_cast<std::int32_t>(v - 32767);
    }

    // Takes 64 bits so that scaled products reach the clamp before they are narrowed; a bare cast
    // could wrap a loud sample to the opposite sign.
    std::int16_t Clip(std::int64_t v)
    {
        return static_cast<std::int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }

    // Soft crunches of gravel: noise in bursts, one per step, a second long so it loops evenly.
    std::vector<std::int16_t> Gravel()
    {
        const int n = GAMEPLAY_SOUND_RATE;
        // 44100 / 4 is exactly 11025, so four whole steps fill the buffer and the loop's seam
        // falls where a new step begins.
        const int step = n / 4;
        std::vector<std::int16_t> out(n);
        Noise noise{12345u};
        std::int32_t low = 0;
        for (int i = 0; i < n; ++i)
        {
            const int inStep = i % step;
            // Falls from 256 to 0 over the first 3675 samples of a step; the other 7350 are
            // silent.
            const std::int64_t envelope = inStep < step / 3 ? (step / 3 - inStep) * 256 / (step / 3) : 0;
            low += (noise.Next() - low) / 4; // a little darker than white noise
            out[i] = Clip(low * envelope / 256 / 3);
        }
        return out;
    }

    // A rising chirp that fades.
    std::vector<std::int16_t> Jump()
    {
        const int n = GAMEPLAY_SOUND_RATE / 4;
        std::vector<std::int16_t> out(n);
        for (int i = 0; i < n; ++i)
        {
            const std::int64_t period = 200 - 120 * static_cast<std::int64_t>(i) / n; // 220 Hz up to 550 Hz
            out[i] = Clip(static_cast<std::int64_t>(Triangle(i, period)) * (n - i) / n / 3);
        }
        return out;
    }

    // A short low thump.
    std::vector<std::int16_t> Landing()
    {
        const int n = GAMEPLAY_SOUND_RATE / 5;
        std::vector<std::int16_t> out(n);
        Noise noise{777u};
        for (int i = 0; i < n; ++i)
        {
            // A squared fade still scaled to n: 8820 at the start but 2205, a quarter, at the
            // halfway point, so the thump dies faster than a straight ramp.
            const std::int64_t fade = static_cast<std::int64_t>(n - i) * (n - i) / n;
            const std::int64_t v = Triangle(i, 490) + noise.Next() / 8; // 90 Hz and a little grit
            out[i] = Clip(v * fade / n / 2);
        }
        return out;
    }

    // A whoosh: noise that swells and falls away.
    std::vector<std::int16_t> Throw()
    {
        const int n = GAMEPLAY_SOUND_RATE * 3 / 10;
        std::vector<std::int16_t> out(n);
        Noise noise{4242u};
        std::int32_t band = 0;
        for (int i = 0; i < n; ++i)
        {
            // The ramps meet at 256: the rise takes 4410 samples, the fall 8820.
            const std::int64_t envelope = i < n / 3 ? static_cast<std::int64_t>(i) * 256 / (n / 3)
                                                    : static_cast<std::int64_t>(n - i) * 256 / (n - n / 3);
            band += (noise.Next() - band) / 2;
            out[i] = Clip(band * envelope / 256 / 3);
        }
        return out;
    }

}

// Three frames of 64 pixels get radii of 16, 24 and 32, the last being half the frame. size must
// be at least frames + 1, or the first radius is zero and the alpha calculation divides by it.
Image SparkSheet(int frames, int size)
{
    Image image(frames * size, size);
    const int centre = size / 2;
    for (int f = 0; f < frames; ++f)
    {
        // The flare grows, then the last frame is a faint ring.
        const int radius = size * (f + 2) / (2 * (frames + 1));
        const int alpha = f + 1 < frames ? 255 : 110;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const int dx = x - centre;
                const int dy = y - centre;
                const int d2 = dx * dx + dy * dy;
                if (d2 > radius * radius)
                    continue;
                const int inner = radius * radius - d2; // brighter towards the centre
                const int a = alpha * inner / (radius * radius);
                image.Set(f * size + x, y, 255, 240, 170, static_cast<std::uint8_t>(a));
            }
    }
    return image;
}

Image FigureSheet(int frames, int size, Rgb8 colour)
{
    Image image(frames * size, size);
    const int radius = size * 3 / 8;
    for (int f = 0; f < frames; ++f)
    {
        const int cx = size / 2;
        // At size 64 the centre alternates between rows 28 and 36 with a radius of 24, so the
        // circle spans rows 4 to 60 at most and is not cut off. Even frames share one picture, odd
        // frames the other.
        const int cy = size / 2 + (f % 2 == 0 ? -size / 16 : size / 16);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const int dx = x - cx;
                const int dy = y - cy;
                const int d2 = dx * dx + dy * dy;
                if (d2 > radius * radius)
                    continue;
                // Lighter towards the top left, a dark rim at the edge.
                const int shade = d2 > (radius - 2) * (radius - 2) ? 96 : 192 + 64 * (cx - x + cy - y) / (2 * radius) / 2;
                const auto tint = [shade](std::uint8_t c) { return static_cast<std::uint8_t>(c * shade / 256); };
                image.Set(f * size + x, y, tint(colour.r), tint(colour.g), tint(colour.b), 255);
            }
    }
    return image;
}

Image BlockSheet(int frames, int size, Rgb8 colour)
{
    Image image(frames * size, size);
    const int rim = std::max(1, size / 32);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const bool edge = x < rim || y < rim || x >= size - rim || y >= size - rim;
                // The top band is lit; each frame a little darker, so a sheet's frames differ.
                const int shade = edge ? 96 : (y < size / 8 ? 240 : 200) - f * 8;
                // A shade of 200 leaves the colour unchanged, so the lit band can exceed a byte:
                // 230 * 240 / 200 is 276, held at 255. The rim stays at 96, while the other shades
                // drop by 8 a frame and remain non-negative for up to 26 frames.
                const auto tint = [shade](std::uint8_t c) { return static_cast<std::uint8_t>(std::min(255, c * shade / 200)); };
                image.Set(f * size + x, y, tint(colour.r), tint(colour.g), tint(colour.b), 255);
            }
    return image;
}

// Any tone other than "noise" and "chirp" yields the notes. The chirp does not depend on seed.
// seconds must not be negative, because the count becomes a vector size; zero gives an empty
// result.
std::vector<std::int16_t> ToneSamples(const std::string& tone, float seconds, std::uint32_t seed)
{
    const int n = static_cast<int>(seconds * static_cast<float>(GAMEPLAY_SOUND_RATE));
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    Noise noise{seed | 1u};
    if (tone == "noise")
    {
        std::int32_t low = 0;
        for (int i = 0; i < n; ++i)
        {
            low += (noise.Next() - low) / 3;
            out[static_cast<std::size_t>(i)] = Clip(static_cast<std::int64_t>(low) * (n - i) / n / 3);
        }
        return out;
    }
    if (tone == "chirp")
    {
        for (int i = 0; i < n; ++i)
        {
            const std::int64_t period = 160 - 100 * static_cast<std::int64_t>(i) / n;
            out[static_cast<std::size_t>(i)] = Clip(static_cast<std::int64_t>(Triangle(i, period)) * (n - i) / n / 3);
        }
        return out;
    }
    static const std::int64_t NOTES[] = {262, 294, 330, 349, 392, 440, 494, 523};
    const int noteFrames = GAMEPLAY_SOUND_RATE / 4;
    for (int i = 0; i < n; ++i)
    {
        const int note = i / noteFrames;
        // Steps of 3 through 8 entries visit each note before one repeats: seed 0 gives the
        // indices 0, 3, 6, 1, 4, 7, 2, 5.
        const std::int64_t hz = NOTES[(static_cast<std::uint32_t>(note) * 3u + seed) % 8u];
        const std::int64_t period = GAMEPLAY_SOUND_RATE / hz;
        const std::int64_t level = (i % period) < period / 2 ? 6000 : -6000;
        const std::int64_t inNote = i % noteFrames;
        out[static_cast<std::size_t>(i)] = Clip(level * (noteFrames - inNote) / noteFrames);
    }
    return out;
}

// The braces follow the member order of GameplaySound, so reordering that struct means reordering
// these rows.
std::vector<GameplaySound> GameplaySounds()
{
    return {
        {"Gravel2.wav", "Gravel2.audio", true, 0.6f, Gravel()},
        {"Jump_SFX.wav", "Jump_SFX.audio", false, 0.8f, Jump()},
        {"LandedSFX.wav", "LandedSFX.audio", false, 0.8f, Landing()},
        {"ThrowSFX.wav", "ThrowSFX.audio", false, 0.8f, Throw()},
    };
}
