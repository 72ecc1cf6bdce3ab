/*
 * Paints and synthesises the game's world content in memory and hands it to writers: standalone
 * textures, animation strips with their sprite and clip records, and sounds with their audio
 * records. GenerateWorldContent drives it, looping over tables built by Textures and Sheets and a
 * local list of sounds. Each strip is painted frame by frame by small integer painters, and its
 * frame count is stored beside it so that the UV rectangles and the clip are derived from the same
 * number. Pixel noise and the placing of drips come from seeded generators local to each call, so
 * no state is shared and the order of the entries does not affect their content.
 */
#include "Tools/ContentBuilder/ContentWorld.h"

#include "GameSystems/Audio/ChannelGroupType.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/SpriteFiles.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <vector>

namespace
{
    const char* const SOURCE = "ContentBuilder";
    // Both the note lengths and the WAV headers use this rate. The periods below are counted in
    // frames, so changing it would shift every pitch.
    constexpr std::uint32_t RATE = 44100;

    // The result is false in every case, so a caller can report and clear its flag in one
    // statement, ok = Fail(...), and carry on with the next item.
    bool Fail(const std::string& message)
    {
        std::cerr << "[" << SOURCE << "]: " << message << std::endl;
        return false;
    }

    // A fixed sequence, the same on every machine.
    struct Lcg
    {
        std::uint32_t state;
        std::uint32_t Next()
        {
            // Unsigned arithmetic wraps modulo 2^32 by definition, which the sequence relies on; a
            // signed state would overflow with undefined behaviour.
            state = state * 1103515245u + 12345u;
            // The low bits of a generator with a power-of-two modulus repeat after very short
            // cycles, so the lowest eight are dropped. The result has 24 bits and stays
            // non-negative when cast to int.
            return state >> 8;
        }
    };

    // An ellipse; soft: the alpha falls off towards the rim.
    void Ellipse(Image& image, int cx, int cy, int rx, int ry, Rgb8 c, int alpha, bool soft)
    {
        // Guards the divisions by rx and ry below. It also lets a caller pass a radius of 0 to
        // leave a shape out, as Glow does for its core.
        if (rx <= 0 || ry <= 0)
            return;
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x)
            {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                    continue;
                // Distance to the rim in 1/1024ths: 1024 at the centre, 0 on the rim.
                const std::int64_t dx = static_cast<std::int64_t>(x - cx) * 1024 / rx;
                // Each offset from the centre is scaled by its own radius, giving 0 at the centre
                // and 1024 in size at the rim. This turns the ellipse into a circle, so one
                // squared distance serves both axes.
                const std::int64_t dy = static_cast<std::int64_t>(y - cy) * 1024 / ry;
                const std::int64_t d2 = dx * dx + dy * dy;
                // Comparing squares avoids a square root and keeps the test in integers. Pixels in
                // the corners of the bounding box are dropped here.
                if (d2 > 1024 * 1024)
                    continue;
                // The falloff follows the squared distance, so it is slow near the centre and
                // steep at the rim. With alpha 220, a pixel halfway out has d2 = 262144 and gets
                // 220 * 3/4 = 165; one on the rim gets 0.
                const std::int64_t a = soft ? alpha * (1024 * 1024 - d2) / (1024 * 1024) : alpha;
                // The cast keeps only the low eight bits, so callers must pass an alpha from 0 to
                // 255.
                image.Set(x, y, c.r, c.g, c.b, static_cast<std::uint8_t>(a));
            }
    }

    // A stone block: speckled body, a lighter top lip and a dark rim.
    void Block(Image& image, int x0, int y0, int x1, int y1, Rgb8 c, std::uint32_t seed)
    {
        Lcg noise{seed};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                // The number is drawn before the clipping test, so a pixel outside the image still
                // uses up its turn and the visible speckles do not depend on how much is cut off.
                // The range is -12 to 11.
                const int grit = static_cast<int>(noise.Next() % 24) - 12;
                if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                    continue;
                int shade = grit;
                // The lip is a sixth of the height, rounded down: 10 rows of a 64-pixel block, 2
                // rows of a 16-pixel one.
                if (y < y0 + (y1 - y0) / 6)
                    shade += 40;
                // Only the left, bottom and right edges are darkened; the top keeps its lip. Where
                // lip and side edge meet, both apply, giving 40 - 50 = -10 plus the grit.
                if (x == x0 || y == y1 - 1 || x == x1 - 1)
                    shade -= 50;
                const auto channel = [shade](std::uint8_t v) {
                    // The sum is an int, so it can leave the byte range and must be clamped. A
                    // channel of 20 on the rim can reach 20 - 50 - 12 = -42, which would wrap to a
                    // bright 214.
                    const int s = v + shade;
                    return static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
                };
                image.Set(x, y, channel(c.r), channel(c.g), channel(c.b));
            }
    }

    // The block covers the whole image and is written with the default alpha of 255, so the result
    // is fully opaque and can be stored as DXT1.
    Image BlockTexture(int width, int height, Rgb8 c, std::uint32_t seed)
    {
        Image image(width, height);
        Block(image, 0, 0, width, height, c, seed);
        return image;
    }

    // The soft disc reaches the image's edges and fades to nothing there; the solid core is
    // painted second so that it lies on top. A coreRadius of 0 draws no core, and the core colour
    // then has no effect.
    Image Glow(int size, Rgb8 c, int coreRadius, Rgb8 core)
    {
        Image image(size, size);
        Ellipse(image, size / 2, size / 2, size / 2, size / 2, c, 255, true);
        Ellipse(image, size / 2, size / 2, coreRadius, coreRadius, core, 255, false);
        return image;
    }

    // A strip of frames square frames; paint draws frame f of frames into the square at ox.
    template <typename Paint> Image Strip(int frames, int size, Paint paint)
    {
        // Painters receive the left edge ox and must add it to every x themselves. Clipping is
        // against the whole strip, so anything drawn past a square lands in the neighbouring
        // frame.
        Image image(frames * size, size);
        for (int f = 0; f < frames; ++f)
            paint(image, f * size, f, frames, size);
        return image;
    }

    // A ring of dust blobs that spreads and thins out.
    void DustFrame(Image& image, int ox, int f, int frames, int size, Rgb8 c)
    {
        // All sizes scale with the frame's size. For 4 frames of 64 pixels the spread goes 10, 15,
        // 20, 26, the radius 10, 8, 6, 4 and the alpha 230, 185, 140, 95.
        const int spread = size / 6 + size * f / (3 * frames);
        const int radius = size / 6 - size * f / (8 * frames);
        const int alpha = 230 - 180 * f / frames;
        // Five blobs, the outermost a full spread from the middle. The squared term lifts the
        // outer ones, by 1 and 6 pixels at size 64, which bends the row into an arc.
        for (int i = -2; i <= 2; ++i)
            Ellipse(image, ox + size / 2 + i * spread / 2, size * 3 / 4 - (i * i) * size / 40, radius, radius * 3 / 4, c,
                    alpha, true);
    }

    void SplashFrame(Image& image, int ox, int f, int frames, int size)
    {
        const Rgb8 water{120, 180, 255};
        // Dividing by frames + 1 keeps the drops from starting at rest or reaching half the
        // frame's height: 6, 12, 19 and 25 pixels up for 4 frames of 64.
        const int up = size * (f + 1) / (frames + 1) / 2;
        // The fades here and below are fixed steps per frame, not fractions of the clip. Beyond
        // six frames the drops' alpha would turn negative (230 - 240 = -10) and wrap in Ellipse.
        Ellipse(image, ox + size / 2, size - size / 8, size / 4 + f * size / 16, size / 12, water, 200 - 30 * f, true);
        for (const int side : {-1, 1})
            Ellipse(image, ox + size / 2 + side * (size / 6 + f * size / 16), size - size / 6 - up, size / 16, size / 12,
                    water, 230 - 40 * f, false);
    }

    // The critter: a shelled bug; pose 0..3 shifts the legs, tuck pulls it into its shell.
    void CritterFrame(Image& image, int ox, int pose, int tuck, int size)
    {
        const Rgb8 shell{150, 70, 120};
        const Rgb8 body{240, 190, 120};
        const Rgb8 eye{20, 20, 30};
        const int ground = size - size / 8;
        // The shell sinks as the critter tucks in: at size 64 its centre moves from y = 40 at tuck
        // 0 to 48 at tuck 4, with the ground at 56.
        const int shellY = ground - size / 4 + tuck * size / 32;
        const int legShift[4] = {-2, 0, 2, 0};
        // At tuck 4 the legs, head and eye are left out and only the shell remains. Below that
        // they are painted before the shell, which must come later to cover what has been drawn
        // in.
        if (tuck < 4)
        {
            for (int leg = -1; leg <= 1; ++leg)
            {
                // Neighbouring legs read neighbouring entries, so they step out of phase. The + 4
                // keeps the index from going negative: pose 0 with leg -1 reads entry 3, while -1
                // % 4 would be -1.
                const int lx = ox + size / 2 + leg * size / 5 + legShift[(pose + leg + 4) % 4] * size / 32;
                Ellipse(image, lx, ground - size / 24, size / 20, size / 12 - tuck * size / 64, body, 255, false);
            }
            // The head slides back under the shell by 2, 5 and 8 pixels for tucks 1 to 3 at size
            // 64. The eye uses the same term, so it stays on the head.
            Ellipse(image, ox + size * 3 / 4 - tuck * size / 24, shellY, size / 8, size / 10, body, 255, false);
            Ellipse(image, ox + size * 3 / 4 + size / 24 - tuck * size / 24, shellY - size / 32, size / 40 + 1,
                    size / 40 + 1, eye, 255, false);
        }
        Ellipse(image, ox + size / 2, shellY, size * 3 / 10, size / 5, shell, 255, false);
        Ellipse(image, ox + size / 2 - size / 12, shellY - size / 12, size / 10, size / 16, {200, 120, 170}, 255, false);
    }

    // One strip with the names of the files that describe it. The frames count must equal the one
    // the image was painted with, because the UV rectangles and the clip are derived from it.
    struct Sheet
    {
        std::string folder;
        std::string texture;             // ".DDS"
        std::string sprite;              // ".sprite"; empty: none
        std::string clip;                // ".anim"; empty: none
        int frames;
        float seconds;                   // a frame
        bool looping;
        Image image;
    };

    // Splits the strip into equal full-height columns from left to right: with 4 frames, the
    // second runs from u = 0.25 to 0.5.
    std::vector<UVRectangle> StripFrames(int frames)
    {
        std::vector<UVRectangle> uvs;
        const float step = 1.0f / static_cast<float>(frames);
        for (int i = 0; i < frames; ++i)
            uvs.push_back({MathLib::Vector2D(step * static_cast<float>(i), 0.0f),
                           MathLib::Vector2D(step * static_cast<float>(i + 1), 1.0f)});
        return uvs;
    }

    // Frame numbers in a clip start at 1, and all frames last equally long: 4 frames of 0.08
    // seconds give the indices 1 to 4 and a total of 0.32.
    AnimMetaDataType Clip(int frames, float seconds, bool looping)
    {
        AnimMetaDataType record;
        for (int i = 1; i <= frames; ++i)
        {
            record.frameIndices.push_back(i);
            record.frameTimings.push_back(seconds);
        }
        record.totalTime = seconds * static_cast<float>(frames);
        record.looping = looping;
        return record;
    }

    std::vector<Sheet> Sheets()
    {
        const int S = 64;
        const Rgb8 dust{200, 180, 150};
        std::vector<Sheet> sheets;
        // The texture and sprite names share the stem, but the clip is named separately, since it
        // may be empty or serve more than one sheet.
        const auto add = [&sheets](const std::string& folder, const std::string& stem, const std::string& clip, int frames,
                                   float seconds, bool looping, Image image) {
            sheets.push_back({folder, stem + ".DDS", stem + ".sprite", clip, frames, seconds, looping, std::move(image)});
        };
        // Effect kinds 1, 3 and 5 (2 is the light ball's spark, written with the player's content).
        add("Sprites/VFX", "SS_JumpDustVFX_1", "SS_JumpDustVFX_1.anim", 4, 0.08f, false,
            Strip(4, S, [&](Image& i, int ox, int f, int n, int s) { DustFrame(i, ox, f, n, s, dust); }));
        add("Sprites/VFX", "SS_VFX_WaterDrop_1", "SS_VFX_WaterDrop_1.anim", 4, 0.08f, false,
            Strip(4, S, [](Image& i, int ox, int f, int n, int s) { SplashFrame(i, ox, f, n, s); }));
        // The frames are half size here; DustFrame scales with them, so the blobs shrink from a
        // radius of 5 to 2.
        add("Sprites/VFX", "SS_WalklingDustVFX_1", "SS_WalklingpDustVFX_1.anim", 4, 0.06f, false,
            Strip(4, S / 2, [&](Image& i, int ox, int f, int n, int s) { DustFrame(i, ox, f, n, s, {180, 165, 140}); }));
        // The moth torch's refill orb (effect kind 8 keeps the prefab's look) and the lamp plant's idle glow.
        add("Sprites/VFX", "SS_StaminaRefillOrbVFX_1", "SS_StaminaRefillOrbVFX_1.anim", 6, 0.07f, false,
            Strip(6, S, [](Image& i, int ox, int f, int n, int s) {
                // The halo closes in on the core while fading: radii 32, 29, 25, 22, 18, 15 and
                // alphas 220 down to 95. The core below keeps its size of 8 and is painted over
                // it.
                Ellipse(i, ox + s / 2, s / 2, s / 2 - f * s / (3 * n), s / 2 - f * s / (3 * n), {120, 255, 180},
                        220 - 25 * f, true);
                Ellipse(i, ox + s / 2, s / 2, s / 8, s / 8, {240, 255, 240}, 255, false);
            }));
        add("Sprites/VFX", "SS_LampPlantIdleVFX_1", "SS_LampPlantIdleVFX_1.anim", 4, 0.15f, true,
            Strip(4, S, [](Image& i, int ox, int f, int, int s) {
                // The table rises and falls so that the last frame leads back to the first without
                // a jump in the loop. It has one entry per frame, so the frame count must stay 4.
                const int pulse[4] = {0, 2, 4, 2};
                Ellipse(i, ox + s / 2, s / 2, s / 3 + pulse[f], s / 3 + pulse[f], {255, 220, 120}, 160, true);
            }));
        // The critter: walking, curling up in defence, hiding and emerging (one clip, two sheets).
        add("Sprites/Characters", "SS_Mob_Walk", "SS_Mob_Walk.anim", 4, 0.12f, true,
            Strip(4, S, [](Image& i, int ox, int f, int, int s) { CritterFrame(i, ox, f, 0, s); }));
        add("Sprites/Characters", "SS_Mob_Defensive", "SS_Mob_Defensive.anim", 4, 0.1f, false,
            Strip(4, S, [](Image& i, int ox, int f, int, int s) {
                // Tuck runs from 1 to 4, so the clip ends on the closed shell.
                CritterFrame(i, ox, 0, f + 1, s);
                Ellipse(i, ox + s / 2, s / 3, s / 3 - f * s / 16, s / 3 - f * s / 16, {255, 255, 200}, 90, true);
            }));
        add("Sprites/Characters", "SS_Mob_Hide1", "SS_Mob_Hide.anim", 4, 0.1f, false,
            Strip(4, S, [](Image& i, int ox, int f, int, int s) { CritterFrame(i, ox, 0, f + 1, s); }));
        // Tuck runs 4, 3, 2, 1, the reverse of the hiding sheet. The empty clip name means no clip
        // is written; having the same 4 frames lets this sheet be played with the first one's
        // clip.
        add("Sprites/Characters", "SS_Mob_Hide2", "", 4, 0.1f, false,
            Strip(4, S, [](Image& i, int ox, int f, int, int s) { CritterFrame(i, ox, 0, 4 - f, s); }));
        // The lift's bandana, fluttering until the lift arrives.
        add("Sprites/Environment/Cave", "SS_LiftBandana_1", "SS_LiftBandana_1.anim", 4, 0.12f, true,
            Strip(4, S, [](Image& i, int ox, int f, int, int s) {
                // Each 12-pixel stretch of cloth reads the next entry, so the 48 columns show one
                // full wave. Advancing f moves it along by one stretch, and after 4 frames it is
                // back at its start.
                const int wave[4] = {0, 3, 0, -3};
                for (int x = 0; x < s * 3 / 4; ++x)
                    Ellipse(i, ox + s / 8 + x, s / 2 + wave[(f + x / 12) % 4], 2, s / 10 - x / 16, {220, 40, 50}, 255,
                            false);
            }));
        // A crumbling tile breaking apart.
        add("Sprites/Environment/Cave", "SS_Cave_CrumblingTile", "SS_Cave_CrumblingTile.anim", 4, 0.1f, false,
            Strip(4, S, [](Image& i, int ox, int f, int, int s) {
                for (int piece = 0; piece < 4; ++piece)
                {
                    // The pieces drift apart in proportion to their place: the first goes left,
                    // the second stays, the third and fourth go right by f and 2f.
                    const int x0 = ox + piece * s / 4 + (piece - 1) * f;
                    // The fall grows with the square of the frame, like an accelerating drop, and
                    // odd pieces fall twice as far: 9 against 18 pixels in the last frame.
                    const int drop = f * f * (piece % 2 + 1);
                    // Each piece is 15 pixels wide in a 16-pixel slot, which leaves a crack
                    // between them. Capping the bottom at the frame's height keeps the dark lower
                    // rim visible when 48 + 18 would pass 64. The seed depends on the piece alone,
                    // so its speckles travel with it from frame to frame.
                    Block(i, x0, s / 4 + drop, x0 + s / 4 - 1, std::min(s, s * 3 / 4 + drop), {130, 100, 80},
                          static_cast<std::uint32_t>(31 + piece));
                }
            }));
        return sheets;
    }

    struct Texture
    {
        std::string folder;
        std::string name;
        Image image;
        DdsFormat format;
    };

    // Opaque block textures use DXT1; the glows and the rocks need graded or transparent pixels
    // and use DXT5. Every side is a multiple of 4, as WriteDds requires. The blocks have different
    // seeds so that their speckles differ.
    std::vector<Texture> Textures()
    {
        std::vector<Texture> textures;
        const std::string vfx = "Sprites/VFX";
        const std::string cave = "Sprites/Environment/Cave";
        const std::string ug = "Sprites/Environment/Underground";
        // Effect kinds 4, 6 and 7 show a texture alone.
        textures.push_back({vfx, "VFX_Underground1_WaterDrop_1.DDS", Glow(16, {120, 180, 255}, 3, {220, 240, 255}),
                            DdsFormat::DXT5});
        textures.push_back({vfx, "SS_PulseVFX_1.DDS", Glow(64, {255, 240, 170}, 0, {0, 0, 0}), DdsFormat::DXT5});
        textures.push_back({vfx, "VFX_Underground1_FloatiesWhite__3.DDS", Glow(16, {255, 255, 255}, 2, {255, 255, 255}),
                            DdsFormat::DXT5});
        // The rock heap's stones: every file of the folder is one.
        const Rgb8 stones[] = {{120, 110, 100}, {100, 95, 90}, {140, 120, 95}, {90, 100, 110}};
        for (int i = 0; i < 4; ++i)
        {
            Image rock(32, 32);
            // The four stones differ in outline as well as colour: half-widths 15, 14, 13, 12 and
            // half-heights 12, 14, 12, 14, which all fit the 32-pixel image.
            Ellipse(rock, 16, 17, 15 - i, 12 + i % 2 * 2, stones[i], 255, false);
            Ellipse(rock, 12, 12, 5, 3, {200, 190, 180}, 120, true);
            textures.push_back({"Sprites/Environment/Rocks", "Rock_" + std::to_string(i + 1) + ".DDS", std::move(rock),
                                DdsFormat::DXT5});
        }
        // The cave.
        textures.push_back({cave, "Cave_Backdrop.DDS", BlockTexture(256, 128, {35, 30, 45}, 7), DdsFormat::DXT1});
        textures.push_back({cave, "Cave_Tile.DDS", BlockTexture(64, 64, {110, 90, 75}, 11), DdsFormat::DXT1});
        textures.push_back({cave, "Cave_BouncyTile.DDS", BlockTexture(64, 32, {80, 170, 110}, 13), DdsFormat::DXT1});
        textures.push_back({cave, "Cave_Platform.DDS", BlockTexture(128, 32, {150, 120, 90}, 17), DdsFormat::DXT1});
        textures.push_back({cave, "Cave_Lift.DDS", BlockTexture(128, 32, {170, 140, 60}, 19), DdsFormat::DXT1});
        textures.push_back({cave, "Cave_Vent.DDS", BlockTexture(64, 16, {90, 90, 100}, 23), DdsFormat::DXT1});
        textures.push_back({cave, "Cave_BubblePit.DDS", BlockTexture(128, 32, {60, 90, 140}, 29), DdsFormat::DXT1});
        textures.push_back({cave, "Cave_Baby.DDS", Glow(32, {255, 230, 160}, 6, {255, 250, 230}), DdsFormat::DXT5});
        // The underground.
        textures.push_back({ug, "UG_Backdrop.DDS", BlockTexture(256, 128, {20, 25, 40}, 37), DdsFormat::DXT1});
        textures.push_back({ug, "UG_Tile.DDS", BlockTexture(64, 64, {70, 80, 100}, 41), DdsFormat::DXT1});
        textures.push_back({ug, "UG_LightPlatform.DDS", BlockTexture(128, 32, {90, 140, 170}, 43), DdsFormat::DXT1});
        textures.push_back({ug, "UG_LightTile.DDS", BlockTexture(64, 32, {110, 170, 190}, 47), DdsFormat::DXT1});
        textures.push_back({ug, "UG_AirOrb.DDS", Glow(32, {170, 230, 255}, 5, {255, 255, 255}), DdsFormat::DXT5});
        textures.push_back({ug, "UG_LightPuff.DDS", Glow(32, {255, 245, 200}, 3, {255, 255, 240}), DdsFormat::DXT5});
        textures.push_back({ug, "UG_Highlight.DDS", Glow(64, {255, 255, 160}, 0, {0, 0, 0}), DdsFormat::DXT5});
        return textures;
    }

    // Saturates, because a plain cast would wrap a loud peak to the opposite sign and be heard as
    // a crack.
    std::int16_t Clip16(std::int64_t v)
    {
        return static_cast<std::int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }

    // A square wave of the given period in frames, at level.
    std::int64_t Square(std::int64_t t, std::int64_t period, std::int64_t level)
    {
        // Expects t of at least 0 and a period above 0. An odd period has a low half one frame
        // longer: 337 splits into 168 high and 169 low.
        return (t % period) < period / 2 ? level : -level;
    }

    // The critter curling up: a quick falling squeak.
    std::vector<std::int16_t> Squeak()
    {
        const std::int64_t n = RATE / 6;
        std::vector<std::int16_t> out(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i)
        {
            const std::int64_t period = 40 + 80 * i / n; // about 1100 Hz down to 370 Hz
            // The linear fade brings the last sample to 7000 / 7350 = 0, so the sound ends in
            // silence. Multiplying before dividing keeps the integer fade smooth.
            out[static_cast<std::size_t>(i)] = Clip16(Square(i, period, 7000) * (n - i) / n);
        }
        return out;
    }

    // A looping piece of notes over a drone; notes are periods in frames, one per half second.
    std::vector<std::int16_t> Music(const std::vector<std::int64_t>& notes, std::int64_t dronePeriod, std::uint32_t seed)
    {
        // A note lasts 22050 frames, so a list of eight makes a four-second loop.
        const std::int64_t noteFrames = RATE / 2;
        std::vector<std::int16_t> out;
        Lcg drops{seed};
        for (std::size_t n = 0; n < notes.size(); ++n)
        {
            // Now and then a drip rings out above the tune.
            const bool drip = drops.Next() % 3 == 0;
            for (std::int64_t i = 0; i < noteFrames; ++i)
            {
                const std::int64_t fade = noteFrames - i;
                // Each note starts at full level and fades to nothing just before the next, while
                // the drone added below stays level. The largest possible sum, with a drip, is
                // 6500.
                std::int64_t v = Square(i, notes[n], 3000) * fade / noteFrames;
                v += Square(i, dronePeriod, 1500);
                // A drip lasts the first eighth of the note, 2756 frames or about 62 ms, at 1470
                // Hz. Without the upper bound on i its fade factor would turn negative and the
                // tone would swell again.
                if (drip && i < noteFrames / 8)
                    v += Square(i, 30, 2000) * (noteFrames / 8 - i) / (noteFrames / 8);
                out.push_back(Clip16(v));
            }
        }
        return out;
    }

    // The stem names both the WAV file and its .audio record, and the other fields except the
    // samples go into that record.
    struct Sound
    {
        std::string stem;
        std::int32_t group;
        bool looping;
        float volume;
        std::vector<std::int16_t> samples;
    };
}

// Returns true only if every file was written. A failure does not stop the run, so one pass
// attempts all the content and can report several problems.
bool GenerateWorldContent(const std::filesystem::path& out, const TextureWriter& writeTexture)
{
    bool ok = true;
    // The call stands on the right of &=, which does not short-circuit, so later textures are
    // still written after one has failed.
    for (const Texture& texture : Textures())
        ok &= writeTexture(texture.folder, texture.name, texture.image, texture.format);
    for (const Sheet& sheet : Sheets())
    {
        ok &= writeTexture(sheet.folder, sheet.texture, sheet.image, DdsFormat::DXT5);
        // The serializer's writers return an empty result on failure, and that is what is tested
        // here and below.
        if (Serializer::WriteSpriteMetaFile(StripFrames(sheet.frames), 0, sheet.texture, sheet.sprite).empty())
            ok = Fail("Cannot write the sprite sheet " + sheet.sprite);
        if (!sheet.clip.empty() &&
            Serializer::WriteAnimationClipFile(Clip(sheet.frames, sheet.seconds, sheet.looping), sheet.clip).empty())
            ok = Fail("Cannot write the clip " + sheet.clip);
    }
    // Periods in frames at 44.1 kHz: the cave low and slow, the underground brighter.
    const std::vector<std::int64_t> caveNotes = {337, 300, 267, 300, 337, 401, 337, 450};
    // A smaller period is a higher note: 200 frames is 220.5 Hz and 134 is about 329 Hz, whereas
    // the cave's 450 is 98 Hz.
    const std::vector<std::int64_t> ugNotes = {200, 168, 150, 168, 134, 150, 168, 225};
    const Sound sounds[] = {
        {"CritterSFX", SFX, false, 0.8f, Squeak()},
        {"CaveMusic", BGM, true, 0.6f, Music(caveNotes, 800, 5u)},
        {"UndergroundMusic", BGM, true, 0.6f, Music(ugNotes, 600, 9u)},
    };
    for (const Sound& sound : sounds)
    {
        const std::string file = sound.stem + ".wav";
        // The record is written only once its WAV file exists, so a failed sound leaves no new
        // record pointing at it.
        if (!WriteWav(out / "Audio" / file, sound.samples, RATE))
            ok = Fail("Cannot write the sound " + file);
        else if (Serializer::WriteAudioMetaFile(sound.group, file, sound.stem + ".audio", sound.looping, sound.volume,
                                                false)
                     .empty())
            ok = Fail("Cannot write the sound record " + sound.stem + ".audio");
    }
    return ok;
}
