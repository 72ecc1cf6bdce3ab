// Builds the assembled sample content: copies the hand-written files, copies the fonts under
// the names the game loads, generates every texture, sound and the window icon
// deterministically, and builds the sample scenes and prefabs from their descriptions
// (Assets/Content) through the engine's own ECS, component readers and scene and prefab
// writers, so the files always match what the game reads.
//
// Usage: ContentBuilder <hand-written Assets folder> <font folder> <output Assets folder>

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/EditorHub.h"
#include "GameSystems/Audio/ChannelGroupType.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Platform/FileSystem.h"
#include "Platform/SoundFileWriter.h"
#include "Renderer/Font/Font.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/SpriteFiles.h"
#include "Serialization/TextureTableFile.h"
#include "Tools/ContentBuilder/ContentGameplay.h"
#include "Tools/ContentBuilder/ContentImages.h"
#include "Tools/ContentDescription/ContentDescription.h"
#include "Tools/ContentDescription/ContentNames.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // Prefix of the console lines this tool prints itself, both the errors from Fail and the
    // closing success line in main.
    const char* const SOURCE = "ContentBuilder";
    // The scene descriptions and their templates, read here and not copied into the tree.
    const char* const CONTENT_FOLDER = "Content";

    // One font to install: the file name looked up in the font folder and the name it gets under
    // Fonts in the new tree. TEXT_SPRITES refers to fonts by the second name, so renaming a target
    // here means changing that table too, or GenerateMenuTextures stops with a font error.
    struct FontCopy
    {
        const char* from;
        const char* to;
    };
    // The game's two fonts, made from the DejaVu family.
    const FontCopy FONTS[] = {{"DejaVuSans-Bold.ttf", "Gaegu-Bold.ttf"}, {"DejaVuSansCondensed-Bold.ttf", "Ruda-Bold.ttf"}};

    // Prints the message and returns false in every case, which lets callers write "ok &= step ||
    // Fail(...)" or "return Fail(...)". Assignment binds looser than ||, so the message is printed
    // only when the step failed, and ok then stays false for the rest of the run.
    bool Fail(const std::string& message)
    {
        std::cerr << "[" << SOURCE << "]: " << message << std::endl;
        return false;
    }

    // The sizes scenes need of each generated texture.
    struct TextureInfo
    {
        std::string name;
        int width = 0;
        int height = 0;
    };
    // Filled by WriteTexture, emptied at the start of generation in Assemble and searched by the
    // findImage callback in BuildScenes. That makes texture generation a precondition of scene
    // building. Pictures copied from the hand-written folder are not in it, because only
    // WriteTexture adds entries.
    std::vector<TextureInfo> g_textures;

    // Records the picture's size for the scenes, makes the target folder and writes the file. The
    // extension picks the writer: exactly ".DDS" in capitals gives a DDS file in the requested
    // format, anything else gives a PNG and the format argument is ignored.
    bool WriteTexture(const fs::path& root, const std::string& folder, const std::string& name, const Image& image,
                      DdsFormat format)
    {
        const fs::path path = root / folder / name;
        // The entry holds the bare file name without its folder, and lookups take the first match.
        // Two textures of the same name in different folders would therefore both report the size
        // of the one written first.
        g_textures.push_back({name, image.width, image.height});
        std::error_code error;
        // A failure to make the folder is not tested here; it shows up as the failed write below.
        fs::create_directories(path.parent_path(), error);
        const bool dds = path.extension() == ".DDS";
        if (!(dds ? WriteDds(path, image, format) : WritePng(path, image)))
            return Fail("Cannot write " + path.string());
        return true;
    }

    // Draws the fixed set of pictures. The "&=" does not short-circuit, so a failed texture is
    // reported and the remaining ones are still tried. DXT1 takes half the space of DXT5 but has
    // no graded alpha, so a picture with soft or translucent edges needs DXT5. Both formats store
    // 4 x 4 pixel blocks, and the sizes passed here are multiples of 4.
    bool GenerateTextures(const fs::path& out)
    {
        bool ok = true;
        // Start-up and splash.
        ok &= WriteTexture(out, "Sprites/UI", "CorvaneLogo.DDS", StudioLogo(512, 256), DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI", "MadeWithFMOD.DDS", SoundCreditPlate(256, 128), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Credits", "CorvaneCopyrightText.DDS", TextPlate(512, 64), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Paused", "UI_PauseMenu_ZuzSketch_1.DDS", CharacterSketch(256, 256),
                           DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Paused", "UI_PauseMenu_Book.DDS", BookSpread(512, 320), DdsFormat::DXT1);
        // Loading screen: an eight-frame run cycle.
        ok &= WriteTexture(out, "Sprites/Gameplay", "SS_Zuz_Run-WHITE2.DDS", RunCycleSheet(8, 128), DdsFormat::DXT5);
        // The light ball's spark.
        ok &= WriteTexture(out, "Sprites/Gameplay", "SS_PuffSparkVFX_1.DDS", SparkSheet(SPARK_FRAMES, 64),
                           DdsFormat::DXT5);
        // Main menu.
        ok &= WriteTexture(out, "Sprites/UI/MainMenu", "UI_KVRLogo_1.DDS", TitleLogo(512, 128), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/MainMenu", "UI_MainMenu_Background.DDS", MenuBackground(320, 180),
                           DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI/MainMenu", "UI_MainMenu_Button.DDS", ButtonPlate(256, 64), DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI", "UI_DialogueBubble.DDS", DialogueBubble(64), DdsFormat::DXT1);
        // The stamina display.
        ok &= WriteTexture(out, "Sprites/UI/Stamina", "UI_Stamina_Ball.DDS", StaminaBall(32), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Stamina", "UI_Stamina_BallBase.DDS", StaminaBallBase(40), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Stamina", "UI_Stamina_Glass.DDS", StaminaGlass(96, 32), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Stamina", "UI_Stamina_Fill.DDS", StaminaFill(48, 24), DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI/Stamina", "UI_Stamina_Mask.DDS", StaminaMask(96, 32), DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI/Stamina", "UI_Stamina_Snail.DDS", StaminaSnail(32), DdsFormat::DXT5);
        // Cut-scene pictures and the credits' card.
        for (int i = 1; i <= 4; ++i)
            ok &= WriteTexture(out, "Sprites/Cutscenes", "Cutscene" + std::to_string(i) + "_Panel.DDS",
                               StoryPanel(320, 180, i), DdsFormat::DXT1);
        // StoryPanel's index selects the picture. The cut scenes use 1 to 4, the credits' card
        // takes the otherwise unused 0, and the win screen below reuses 2, the same drawing as the
        // second cut scene.
        ok &= WriteTexture(out, "Sprites/Cutscenes", "EndCredits_Panel.DDS", StoryPanel(320, 180, 0), DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI", "WinScreen_Panel.DDS", StoryPanel(320, 180, 2), DdsFormat::DXT1);
        if (!WriteIcon(out / "Sprites" / "UI_GameIcon_1.ico", {GameIcon(32), GameIcon(16)}))
            ok = Fail("Cannot write the window icon");
        return ok;
    }

    // The stamina fill: a rising chirp that dies away, from integer steps only so every
    // machine writes the same bytes.
    std::vector<std::int16_t> FillChirp(std::uint32_t rate)
    {
        // A quarter of a second: 11025 samples at 44100.
        const std::uint32_t frames = rate / 4;
        std::vector<std::int16_t> samples(frames);
        // A phase accumulator in which the full 32-bit range is one turn of the wave. Unsigned
        // overflow wraps by definition, so the phase needs no explicit reduction and carries no
        // rounding error from one sample to the next.
        std::uint32_t phase = 0;
        for (std::uint32_t i = 0; i < frames; ++i)
        {
            phase += 50000000u + i * 2000u; // about 500 to 730 Hz, in 1/2^32 turns a frame
            // The top 16 bits of the phase, 0 to 65535, are shifted to the range -32768 to 32767,
            // which is a sawtooth.
            const std::int32_t triangle = static_cast<std::int32_t>(phase >> 16) - 32768;
            // Folding the sawtooth at zero turns it into a triangle. Phase 0 gives -32768, folded
            // to 32768; half a turn gives 0, folded to -32768. The value 32768 does not fit 16
            // bits, which is why this stays in 32 bits until it has been divided by 4.
            const std::int32_t folded = (triangle < 0 ? -triangle : triangle) * 2 - 32768;
            // Falls in a straight line from the frame count to 1. The product below peaks at 8192
            // * 11025, about 90 million, which fits 32 bits at this rate; a much longer sound or a
            // smaller divisor has to be checked against that limit.
            const std::int32_t envelope = static_cast<std::int32_t>(frames - i);
            samples[i] = static_cast<std::int16_t>(folded / 4 * envelope / static_cast<std::int32_t>(frames));
        }
        return samples;
    }

    // A short tune of square-wave notes, its own per index, from integer steps only.
    std::vector<std::int16_t> StoryTune(std::uint32_t rate, int index)
    {
        // Whole-number pitches in hertz, kept as integers so that no floating-point rounding
        // enters the tune.
        static const std::uint32_t NOTES[] = {262, 294, 330, 349, 392, 440, 494, 523};
        const std::uint32_t noteFrames = rate / 4;
        std::vector<std::int16_t> samples;
        for (int n = 0; n < 8; ++n)
        {
            // The index sets the stride through the table. Index 0 steps by 3 and plays entries 0,
            // 3, 6, 1, 4, 7, 2, 5; index 1 steps by 4 and alternates between entries 0 and 4;
            // index 4 steps by 7 and runs down from entry 7 after the first note. Indexes that
            // differ by 8 would give the same tune.
            const std::uint32_t hz = NOTES[static_cast<std::uint32_t>(n * (index + 3)) % 8];
            // Samples per wave, rounded down: 44100 / 262 gives 168 and 44100 / 523 gives 84. The
            // pitch heard is therefore slightly higher than the table's where the division is not
            // exact. A rate below the highest note would make this zero and break the modulo
            // below.
            const std::uint32_t period = rate / hz;
            for (std::uint32_t i = 0; i < noteFrames; ++i)
            {
                const std::int32_t level = (i % period) < period / 2 ? 6000 : -6000;
                // The fade restarts with each note, as i counts within the note, so notes are
                // separated by their attacks. Eight quarter-second notes make a tune of two
                // seconds.
                const std::int32_t envelope = static_cast<std::int32_t>(noteFrames - i);
                samples.push_back(static_cast<std::int16_t>(level * envelope / static_cast<std::int32_t>(noteFrames)));
            }
        }
        return samples;
    }

    // Writes the stamina sound and the five tunes, each as a WAV plus its ".audio" record. The
    // record writer returns a string, and an empty one is taken as failure. It is given bare names
    // without a folder, so Assemble must have installed the path resolvers before this runs.
    bool GenerateSounds(const fs::path& out)
    {
        constexpr std::uint32_t RATE = 44100;
        std::error_code error;
        fs::create_directories(out / "Audio", error);
        bool ok = WriteWav(out / "Audio" / "SFX02.wav", FillChirp(RATE), RATE) || Fail("Cannot write Audio/SFX02.wav");
        ok &= !Serializer::WriteAudioMetaFile(SFX, "SFX02.wav", "SFX02.audio", false, 1.0f, false).empty() ||
              Fail("Cannot write the sound record SFX02.audio");
        // The cut-scenes' narration and the credits' music.
        for (int i = 0; i <= 4; ++i)
        {
            // Index 0 is the credits' music and goes to the BGM group; 1 to 4 become Cutscene1 to
            // Cutscene4 in the NARRATION group. The same index also selects the tune, so
            // renumbering the files changes what they sound like.
            const std::string stem = i == 0 ? "CreditsMusic" : "Cutscene" + std::to_string(i);
            ok &= WriteWav(out / "Audio" / (stem + ".wav"), StoryTune(RATE, i), RATE) ||
                  Fail("Cannot write Audio/" + stem + ".wav");
            ok &= !Serializer::WriteAudioMetaFile(i == 0 ? BGM : NARRATION, stem + ".wav", stem + ".audio", false, 0.8f,
                                                  false)
                       .empty() ||
                  Fail("Cannot write the sound record " + stem + ".audio");
        }
        return ok;
    }

    // The title menus' texts, drawn with the game's fonts: texture, text, font, pixel size.
    struct TextSprite
    {
        // The file to write, the words to draw, the font's name in the new tree's Fonts folder and
        // the size handed to the font loader. GenerateMenuTextures makes one texture per row, so
        // the file names must be unique.
        const char* texture;
        const char* text;
        const char* font;
        int size;
    };
    const TextSprite TEXT_SPRITES[] = {
        {"UI_Title_Info1.DDS", "A journey of light and stamina", "Ruda-Bold.ttf", 32},
        {"UI_Title_Info2.DDS", "Press Space or A", "Gaegu-Bold.ttf", 40},
        {"UI_Menu_StartGame.DDS", "Start Game", "Gaegu-Bold.ttf", 48},
        {"UI_Menu_HowToPlay.DDS", "How To Play", "Gaegu-Bold.ttf", 48},
        {"UI_Menu_Options.DDS", "Options", "Gaegu-Bold.ttf", 48},
        {"UI_Menu_Credits.DDS", "Credits", "Gaegu-Bold.ttf", 48},
        {"UI_Menu_QuitGame.DDS", "Quit Game", "Gaegu-Bold.ttf", 48},
        {"UI_Options_Title.DDS", "Options", "Gaegu-Bold.ttf", 64},
        {"UI_Options_Music.DDS", "Music", "Gaegu-Bold.ttf", 44},
        {"UI_Options_Sound.DDS", "Sound", "Gaegu-Bold.ttf", 44},
        {"UI_Options_Dialogue.DDS", "Dialogue", "Gaegu-Bold.ttf", 44},
        {"UI_Options_Back.DDS", "Back", "Gaegu-Bold.ttf", 44},
        {"UI_Confirm_Question.DDS", "Quit the game?", "Gaegu-Bold.ttf", 56},
        {"UI_Confirm_Yes.DDS", "Yes", "Gaegu-Bold.ttf", 48},
        {"UI_Confirm_No.DDS", "No", "Gaegu-Bold.ttf", 48},
        {"UI_HowTo_Title.DDS", "How To Play", "Gaegu-Bold.ttf", 64},
        {"UI_HowTo_Walk.DDS", "Walk", "Ruda-Bold.ttf", 36},
        {"UI_HowTo_Jump.DDS", "Jump", "Ruda-Bold.ttf", 36},
        {"UI_HowTo_Throw.DDS", "Throw the light", "Ruda-Bold.ttf", 36},
        {"UI_Key_Left.DDS", "<", "Ruda-Bold.ttf", 40},
        {"UI_Key_Right.DDS", ">", "Ruda-Bold.ttf", 40},
        {"UI_Key_Space.DDS", "Space", "Ruda-Bold.ttf", 36},
        {"UI_Key_X.DDS", "X", "Ruda-Bold.ttf", 40},
        {"UI_Credits_Title.DDS", "Credits", "Gaegu-Bold.ttf", 64},
        {"UI_Credits_Qoba.DDS", "Design", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_QobaNames.DDS", "Ilse Marrow  Tomas Quill", "Ruda-Bold.ttf", 32},
        {"UI_Credits_Zuno.DDS", "Art", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_ZunoNames.DDS", "Nadia Fenwick  Oren Pike", "Ruda-Bold.ttf", 32},
        {"UI_Credits_Kest.DDS", "Programming", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_KestNames.DDS", "Lio Brandt  Sefa Okoro", "Ruda-Bold.ttf", 32},
        {"UI_Credits_Pym.DDS", "Sound", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_PymNames.DDS", "Rune Halvard", "Ruda-Bold.ttf", 32},
        {"UI_Credits_President.DDS", "President", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_PresidentName.DDS", "Mira Castell", "Ruda-Bold.ttf", 32},
        {"UI_Credits_Instructors.DDS", "Instructors", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_InstructorNames.DDS", "Aldo Vance  Petra Lund", "Ruda-Bold.ttf", 32},
        {"UI_Credits_Executives.DDS", "Executives", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_ExecutivesLeft.DDS", "Hana Voss", "Ruda-Bold.ttf", 32},
        {"UI_Credits_ExecutivesRight.DDS", "Emil Sarto", "Ruda-Bold.ttf", 32},
        {"UI_Credits_ExecutiveRight.DDS", "Jon Arkwright", "Ruda-Bold.ttf", 32},
        {"UI_Credits_Thanks.DDS", "Special Thanks", "Gaegu-Bold.ttf", 44},
        {"UI_Credits_ThanksNames.DDS", "Everyone who played", "Ruda-Bold.ttf", 32},
        {"UI_Credits_Next.DDS", ">", "Gaegu-Bold.ttf", 56},
        {"UI_Credits_Prev.DDS", "<", "Gaegu-Bold.ttf", 56},
        // The pause book's.
        {"UI_Book_Title.DDS", "Paused", "Gaegu-Bold.ttf", 56},
        {"UI_Book_Resume.DDS", "Resume", "Gaegu-Bold.ttf", 40},
        {"UI_Book_RestartLevel.DDS", "Restart Level", "Gaegu-Bold.ttf", 40},
        {"UI_Book_Options.DDS", "Options", "Gaegu-Bold.ttf", 40},
        {"UI_Book_ExitToMainMenu.DDS", "Exit To Main Menu", "Gaegu-Bold.ttf", 40},
        {"UI_Book_QuitGame.DDS", "Quit Game", "Gaegu-Bold.ttf", 40},
        {"UI_Book_Controls.DDS", "Controls", "Gaegu-Bold.ttf", 36},
        {"UI_Book_ControlsInfo.DDS", "Arrows walk   Space jump   X throw   Esc resume", "Ruda-Bold.ttf", 26},
        {"UI_Confirm_Sure.DDS", "Are you sure?", "Gaegu-Bold.ttf", 56},
    };

    // The text's coverage on a transparent plate a little larger than its glyphs, sized to
    // whole 4 x 4 blocks.
    Image DrawText(Font& font, const std::string& text, Rgb8 colour)
    {
        // Clear pixels kept on each side of the text, so that glyph edges do not touch the border
        // of the picture.
        constexpr int PAD = 4;
        // Both start at 0, the baseline, so the box includes the baseline even for text that lies
        // wholly above or below it. Heights count upwards here: bottom turns negative when a
        // letter such as "y" hangs below the line.
        int top = 0, bottom = 0;
        float width = 0.0f;
        for (const char c : text)
            if (const TextureGlyph* glyph = font.GetGlyph(static_cast<unsigned char>(c)))
            {
                // offset_y is the height of the glyph's top edge above the baseline, so
                // subtracting the glyph's height gives its lower edge. Characters the font lacks
                // are skipped in this pass and in the drawing pass alike, which keeps the measured
                // width equal to the width drawn.
                top = std::max(top, glyph->offset_y);
                bottom = std::min(bottom, glyph->offset_y - glyph->height);
                width += glyph->advance_x;
            }
        // Adding 3 and then dividing and multiplying by 4 rounds up to a multiple of 4. A text 101
        // pixels wide becomes 101 + 8 = 109, then 112. Empty text still gives a blank 8 x 8 plate
        // rather than an image of size zero.
        const int w = (static_cast<int>(width) + 2 * PAD + 3) / 4 * 4;
        const int h = (top - bottom + 2 * PAD + 3) / 4 * 4;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w * h), 0);
        const TextureAtlas& atlas = font.GetAtlas();
        // The pen keeps its fraction between letters and is cut to a whole pixel only when a glyph
        // is placed, so rounding does not add up over a long text.
        float pen = static_cast<float>(PAD);
        for (const char c : text)
        {
            const TextureGlyph* glyph = font.GetGlyph(static_cast<unsigned char>(c));
            if (glyph == nullptr)
                continue;
            // The glyph's texture coordinates are fractions of the atlas. Multiplying by the atlas
            // size and adding one half before the cast finds the nearest whole texel; a plain cast
            // could land one texel short when the product comes out just under the whole number.
            const int ax = static_cast<int>(glyph->s0 * static_cast<float>(atlas.GetWidth()) + 0.5f);
            const int ay = static_cast<int>(glyph->t0 * static_cast<float>(atlas.GetHeight()) + 0.5f);
            const int x0 = static_cast<int>(pen) + glyph->offset_x;
            // Converts from heights above the baseline to rows counted downwards. The tallest
            // glyph starts at row PAD, and one whose top is 10 lower starts 10 rows further down.
            const int y0 = PAD + top - glyph->offset_y;
            for (int y = 0; y < glyph->height; ++y)
                for (int x = 0; x < glyph->width; ++x)
                {
                    const int px = x0 + x, py = y0 + y;
                    // A glyph may reach left of the pen or beyond its own advance, so pixels that
                    // fall outside the plate are dropped instead of being written outside the
                    // buffer.
                    if (px < 0 || py < 0 || px >= w || py >= h)
                        continue;
                    // Byte offset of the atlas pixel: rows of GetWidth() pixels with GetDepth()
                    // bytes each. The last byte of the pixel is the one read as coverage, which
                    // works for a one-channel atlas as well as for one with several channels.
                    const std::size_t at = static_cast<std::size_t>(((ay + y) * atlas.GetWidth() + ax + x) * atlas.GetDepth());
                    std::uint8_t& out = coverage[static_cast<std::size_t>(py * w + px)];
                    // Taking the larger value keeps what a neighbouring letter has already drawn
                    // where two glyph boxes overlap; a plain assignment would punch empty
                    // rectangles into it.
                    out = std::max(out, atlas.GetData()[at + atlas.GetDepth() - 1]);
                }
            pen += glyph->advance_x;
        }
        return CoverageImage(w, h, coverage, colour);
    }

    // Draws the text sprites and then the plain shapes of the menus. It opens the fonts from the
    // new tree, so the font copy in Assemble has to come first.
    bool GenerateMenuTextures(const fs::path& out)
    {
        bool ok = true;
        for (const TextSprite& sprite : TEXT_SPRITES)
        {
            // The font is loaded afresh for each row because the glyphs are rasterised at the size
            // passed here, and the rows use different sizes.
            Font font(sprite.font, (out / "Fonts" / sprite.font).string(), static_cast<float>(sprite.size));
            // A font that cannot be loaded ends the function at once, leaving the remaining texts
            // and the shapes below undrawn, while a texture that cannot be written only marks the
            // run as failed.
            if (!font.IsLoaded())
                return Fail(std::string("Cannot draw with the font ") + sprite.font);
            ok &= WriteTexture(out, "Sprites/UI/MainMenu", sprite.texture, DrawText(font, sprite.text, LOGO_CREAM),
                               DdsFormat::DXT5);
        }
        const std::string folder = "Sprites/UI/MainMenu";
        ok &= WriteTexture(out, folder, "UI_Menu_Puff.DDS", LightPuff(64), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_Dark.DDS", SolidPlate(64, 36, {0, 0, 0}, 170), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_Panel.DDS", SolidPlate(64, 64, {30, 20, 50}, 230), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_Line.DDS", SolidPlate(512, 8, LOGO_CREAM, 255), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_BackBar.DDS", SliderBar(512, 32, LOGO_RING), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_SliderBar.DDS", SliderBar(512, 32, LOGO_ORANGE), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_Knob.DDS", SliderKnob(48), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_ArrowL.DDS", ArrowHead(32, true), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_ArrowR.DDS", ArrowHead(32, false), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_Shell.DDS", SliderKnob(40), DdsFormat::DXT5);
        ok &= WriteTexture(out, folder, "UI_Menu_Icon.DDS", SelectionIcon(32), DdsFormat::DXT5);
        return ok;
    }

    // The title's button click, its looping music (an MP3) and the pause book's opening sound, with
    // their ".audio" records.
    bool GenerateMenuSounds()
    {
        constexpr int RATE = 44100;
        constexpr double TAU = 6.283185307179586;
        // 44100 / 25 = 1764 samples, or 40 ms. By then the decay e^(-90t) has fallen to about
        // 0.03, so the click is practically silent where the data ends.
        std::vector<float> click(static_cast<std::size_t>(RATE / 25));
        for (std::size_t i = 0; i < click.size(); ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            click[i] = static_cast<float>(0.5 * std::sin(TAU * 1800.0 * t) * std::exp(-90.0 * t));
        }
        // Eight bars of a slow arpeggio, each note fading out before the next.
        const double NOTES[] = {220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 246.94, 293.66};
        // Half a second per note. Sixteen notes make eight seconds, which is the table of eight
        // pitches played twice.
        const std::size_t noteFrames = RATE / 2;
        std::vector<float> music(noteFrames * 16);
        for (std::size_t i = 0; i < music.size(); ++i)
        {
            // Time restarts with each note, so each sine begins at zero with the envelope at full
            // height. The envelope then runs down to e^-1.5, about 0.22, over the half second.
            const double t = static_cast<double>(i % noteFrames) / RATE;
            const double f = NOTES[(i / noteFrames) % 8];
            music[i] = static_cast<float>(0.25 * std::sin(TAU * f * t) * std::exp(-3.0 * t));
        }
        // These paths come from the installed resolver instead of an explicit folder, unlike the
        // WAV files of GenerateSounds. Calling this before Assemble has set the resolvers would
        // not aim at the new tree.
        bool ok = Platform::WriteSoundFile(Serializer::ResolveResourcePath("ButtonClick.wav"), click, 1, RATE,
                                           Platform::SoundFileKind::WAV_PCM16);
        ok &= Platform::WriteSoundFile(Serializer::ResolveResourcePath("MenuMusic.mp3"), music, 1, RATE,
                                       Platform::SoundFileKind::MP3);
        ok &= !Serializer::WriteAudioMetaFile(0, "ButtonClick.wav", "ButtonClick.audio", false, 1.0f, false).empty();
        ok &= !Serializer::WriteAudioMetaFile(1, "MenuMusic.mp3", "MenuMusic.audio", true, 0.8f, false).empty();
        // The book's page turn: a falling sweep, in the group the book never pauses.
        std::vector<float> page(static_cast<std::size_t>(RATE / 4));
        for (std::size_t i = 0; i < page.size(); ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            // The pitch heard is the rate of change of the phase (900 - 1600t)t, which is 900 -
            // 3200t, not the bracket itself. It falls from 900 Hz to 100 Hz at a quarter of a
            // second. It would reach zero at about 0.28 s and climb again after that, so a longer
            // sound needs a gentler slope.
            page[i] = static_cast<float>(0.3 * std::sin(TAU * (900.0 - 1600.0 * t) * t) * std::exp(-12.0 * t));
        }
        ok &= Platform::WriteSoundFile(Serializer::ResolveResourcePath("BookOpen.wav"), page, 1, RATE,
                                       Platform::SoundFileKind::WAV_PCM16);
        ok &= !Serializer::WriteAudioMetaFile(SFX_PAUSE, "BookOpen.wav", "BookOpen.audio", false, 1.0f, false).empty();
        // The steps above carry no messages of their own, so one line stands for a failure in any
        // of them.
        return ok || Fail("Cannot write the menu sounds");
    }

    // Writes the sprite records and clips for the run cycle, the title logo and the spark, plus an
    // empty texture table. The frame counts must match the sheets GenerateTextures drew: the 8
    // here is the 8 given to RunCycleSheet, and the spark shares SPARK_FRAMES on both sides.
    bool WriteSheets()
    {
        // Frames 0..n-1 of a horizontal strip.
        const auto strip = [](int frames) {
            std::vector<UVRectangle> uvs;
            for (int i = 0; i < frames; ++i)
            {
                // Each frame covers an equal share of the width and the full height. With 8 frames
                // the step is 0.125, so frame 3 spans 0.375 to 0.5.
                const float step = 1.0f / static_cast<float>(frames);
                uvs.push_back({MathLib::Vector2D(step * static_cast<float>(i), 0.0f),
                               MathLib::Vector2D(step * static_cast<float>(i + 1), 1.0f)});
            }
            return uvs;
        };
        // The first frame index is the frame the clip starts on: UV frame numbers count from 0.
        const auto clip = [](int frames, float seconds) {
            AnimMetaDataType record;
            for (int i = 0; i < frames; ++i)
            {
                record.frameIndices.push_back(i);
                record.frameTimings.push_back(seconds);
            }
            // The total is the sum of the equal frame times: 8 frames of 0.08 s make 0.64 s. A
            // change to the timings has to change this as well.
            record.totalTime = seconds * static_cast<float>(frames);
            record.looping = true;
            return record;
        };
        bool ok = !Serializer::WriteSpriteMetaFile(strip(8), 0, "SS_Zuz_Run-WHITE2.DDS", "SS_Zuz_Run-WHITE2.sprite").empty();
        ok &= !Serializer::WriteSpriteMetaFile(strip(1), 0, "UI_KVRLogo_1.DDS", "UI_KVRLogo_1.sprite").empty();
        ok &= !Serializer::WriteAnimationClipFile(clip(8, 0.08f), "SS_Zuz_Run-WHITE2.anim").empty();
        ok &= !Serializer::WriteAnimationClipFile(clip(1, 1.0f), "UI_KVRLogo_1.anim").empty();
        // The spark plays once.
        AnimMetaDataType spark = clip(SPARK_FRAMES, 0.1f);
        // The helper makes looping clips, so the flag is cleared on this copy before it is
        // written.
        spark.looping = false;
        ok &= !Serializer::WriteSpriteMetaFile(strip(SPARK_FRAMES), 0, "SS_PuffSparkVFX_1.DDS", "SS_PuffSparkVFX_1.sprite")
                   .empty();
        ok &= !Serializer::WriteAnimationClipFile(spark, "SS_PuffSparkVFX_1.anim").empty();
        // The light-weight list is filled by the record mode; it ships empty.
        ok &= Serializer::WriteLightWeightTextureFile({}, {}, {}, {}, {}, 0);
        return ok || Fail("Cannot write the sprite sheets, clips or texture table");
    }

    // Writes the sounds listed by GameplaySounds, all in the SFX group. A record is written only
    // after its WAV succeeded, and a failure moves on to the next sound while the result stays
    // false.
    bool WriteSounds(const fs::path& out)
    {
        bool ok = true;
        for (const GameplaySound& sound : GameplaySounds())
        {
            if (!WriteWav(out / "Audio" / sound.file, sound.samples, GAMEPLAY_SOUND_RATE))
                ok = Fail("Cannot write the sound " + sound.file);
            else if (Serializer::WriteAudioMetaFile(SFX, sound.file, sound.record, sound.looping, sound.volume, false)
                         .empty())
                ok = Fail("Cannot write the audio settings " + sound.record);
        }
        return ok;
    }

    // A text file of the tree, written under a temporary name and then renamed.
    bool WriteTextAsset(const std::string& fileName, const std::string& text)
    {
        const fs::path path = Serializer::ResolveResourcePath(fileName);
        const fs::path temporary = path.string() + ".tmp";
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        {
            // Binary mode keeps the line ends as they are in the text, so the bytes are the same
            // on each platform.
            std::ofstream out(temporary, std::ios::binary);
            out << text;
            // Output is buffered, so a full disk may show only when the data is flushed; testing
            // the stream before that could miss it. The enclosing block closes the file before the
            // rename, which Windows needs in the usual case.
            if (!out.flush())
                return Fail("Cannot write " + path.string());
        }
        fs::rename(temporary, path, error);
        return !error || Fail("Cannot write " + path.string() + ": " + error.message());
    }

    // The ".json" files of a folder, sorted, so that two builds do the same work in the same order.
    std::vector<fs::path> DescriptionFiles(const fs::path& folder)
    {
        std::vector<fs::path> files;
        // With an error code the iterator does not throw on a missing folder but yields nothing,
        // so the result is an empty list. BuildAssets accepts that, while BuildScenes reports it.
        // Subfolders are not entered, which keeps the Assets and Templates folders from being read
        // as scenes.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Every asset description of Content/Assets, sorted, before any scene names its files.
    bool BuildAssets(const fs::path& folder, const fs::path& out)
    {
        const std::vector<fs::path> files = DescriptionFiles(folder);
        // One set is passed to the reading of each file in turn, so the state names it holds span
        // the whole folder and not a single description.
        std::set<std::string> stateNames;
        bool ok = true;
        // Advances only when a tone is really generated, since the increment sits in an argument
        // that is skipped for sounds already present. With the sorted file order, the same input
        // gives each tone the same seed in each build; adding a sound shifts the seeds of the ones
        // after it.
        std::uint32_t seed = 1;
        for (const fs::path& file : files)
        {
            ContentDescription::Assets assets = ContentDescription::ReadAssetsFile(file, stateNames);
            // A description that could not be read contributes nothing, but the others are still
            // built so that one run shows as many problems as possible.
            if (!assets.ok)
            {
                ok = false;
                continue;
            }
            for (const ContentDescription::Sheet& sheet : assets.sheets)
            {
                // Texture, sprite record and clip are each optional; an empty name leaves that
                // part out. The two sheet painters share a signature, so the block flag simply
                // picks which function is called.
                if (!sheet.texture.empty())
                    ok &= WriteTexture(out, "Sprites/" + sheet.folder, sheet.texture,
                                       (sheet.block ? BlockSheet : FigureSheet)(sheet.frames, sheet.size,
                                                                               {sheet.colour[0], sheet.colour[1], sheet.colour[2]}),
                                       DdsFormat::DXT5);
                if (!sheet.sprite.empty())
                {
                    std::vector<UVRectangle> uvs;
                    const float step = 1.0f / static_cast<float>(sheet.frames);
                    for (int i = 0; i < sheet.frames; ++i)
                        uvs.push_back({MathLib::Vector2D(step * static_cast<float>(i), 0.0f),
                                       MathLib::Vector2D(step * static_cast<float>(i + 1), 1.0f)});
                    ok &= !Serializer::WriteSpriteMetaFile(uvs, 0, sheet.texture, sheet.sprite).empty() ||
                          Fail("Cannot write the sprite record " + sheet.sprite);
                }
                if (!sheet.clip.empty())
                {
                    AnimMetaDataType clip;
                    for (int i = 1; i <= sheet.frames; ++i)
                    {
                        clip.frameIndices.push_back(i);
                        clip.frameTimings.push_back(sheet.seconds);
                    }
                    clip.totalTime = sheet.seconds * static_cast<float>(sheet.frames);
                    clip.looping = sheet.looping;
                    ok &= !Serializer::WriteAnimationClipFile(clip, sheet.clip).empty() ||
                          Fail("Cannot write the clip " + sheet.clip);
                }
            }
            for (const ContentDescription::Sound& sound : assets.sounds)
            {
                // A file already in the Audio folder is kept, whether it was copied from the
                // hand-written assets or generated by an earlier step, and only its record is
                // written. This is why BuildAssets comes after the copy and the other sound steps.
                if (!fs::exists(out / "Audio" / sound.file))
                    ok &= WriteWav(out / "Audio" / sound.file, ToneSamples(sound.tone, sound.seconds, seed++),
                                   GAMEPLAY_SOUND_RATE) ||
                          Fail("Cannot write the sound " + sound.file);
                ok &= !Serializer::WriteAudioMetaFile(sound.group, sound.file, sound.record, sound.looping, sound.volume,
                                                      false)
                           .empty() ||
                      Fail("Cannot write the sound record " + sound.record);
            }
            for (const auto& dialogue : assets.dialogues)
                ok &= WriteTextAsset(dialogue.first, dialogue.second);
            for (ContentDescription::Graph& graph : assets.graphs)
            {
                // A graph goes directly under Mechanim and its states under Mechanim/States, a
                // folder Assemble has made beforehand.
                ok &= !Serializer::WriteAnimGraphFile(graph.graph, "Mechanim/" + graph.file, graph.file).empty() ||
                      Fail("Cannot write the graph " + graph.file);
                for (const auto& state : graph.states)
                    ok &= !Serializer::WriteAnimStateFile(state.second, "Mechanim/States/" + state.first).empty() ||
                          Fail("Cannot write the state " + state.first);
            }
        }
        return ok;
    }

    // "Prefab_VFX.prefab" -> "VFX", the name the prefab store makes the file name from.
    std::string PrefabBaseName(const std::string& file)
    {
        const std::string prefix = "Prefab_";
        const std::string suffix = ".prefab";
        // The length test comes first because it guards the subtraction after it: for a name
        // shorter than the suffix the unsigned result would wrap. Using <= also refuses
        // "Prefab_.prefab", whose 14 characters leave nothing for the name.
        if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            return "";
        // For "Prefab_VFX.prefab", 17 characters long, this takes 17 - 7 - 7 = 3 characters from
        // position 7. The empty string returned above is what BuildScenes treats as a bad name.
        return file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    }

    // ---- Scenes, read from their descriptions into world 0 and written with the engine's scene writer ----

    bool BuildScenes(const fs::path& descriptions, const fs::path& out)
    {
        // The engine objects are locals of this function, registered through global pointers
        // before core.Init() runs. Each pointer has to be reset before the function returns, or it
        // would point at a destroyed object; that is why failures below set ok and carry on to the
        // shared clean-up instead of returning.
        FrameTimer::Init();
        EditorHub hub;
        EditorHub::SetInstance(&hub);
        EventHandlerMap globalBus;
        EventHandlerMap::SetGlobal(&globalBus);
        Core core;
        Core::Provide(&core);
        core.Init();

        ContentDescription::Options options;
        options.templateFolder = descriptions / "Templates";
        // Answers size queries for generated textures by bare file name. For an unknown name it
        // returns false and leaves width and height untouched.
        options.findImage = [](const std::string& name, int& width, int& height) {
            for (const TextureInfo& info : g_textures)
                if (info.name == name)
                {
                    width = info.width;
                    height = info.height;
                    return true;
                }
            return false;
        };

        const std::vector<fs::path> files = DescriptionFiles(descriptions);
        std::error_code error;

        // The dialogue components look their texts up as they are read.
        DialogueResourceManager dialogues;
        // Filled from the Dialog folder of the new tree, so the dialogue texts must be in place
        // before the first description is read.
        DialogueResourceManager::SetInstance(&dialogues);
        for (const fs::directory_entry& entry : fs::directory_iterator(out / "Dialog", error))
            dialogues.Load(entry.path().filename().string().c_str(), entry.path().string().c_str());

        PrefabResourceManager prefabs;
        const fs::path prefabFolder = out / "Prefabs";
        fs::create_directories(prefabFolder, error);
        // The resolver holds its own copy of the folder path and directs the prefab store into the
        // new tree.
        prefabs.SetPathResolver([prefabFolder](const std::string& fileName) { return (prefabFolder / fileName).string(); });

        // No descriptions at all counts as a failure. The loop then has nothing to do, but the
        // clean-up below still runs.
        bool ok = !files.empty() || Fail("No scene descriptions in " + descriptions.string());
        // World 0 is shared by all the descriptions, one after the other, and is emptied at the
        // end of each pass.
        World& world = *core.GetWorld(0);
        for (const fs::path& file : files)
        {
            ContentNames::ResetSharedNames();
            const ContentDescription::Result scene = ContentDescription::ReadFile(world, file, options);
            std::vector<std::string> names;
            // Names are checked only for scenes that were read successfully. A prefab leaves the
            // list empty and so passes the test below without a check.
            if (scene.ok && scene.prefabFile.empty())
                names = ContentNames::Check(world, scene.sceneFile, scene.entities, scene.places, file.string());
            // Called for its message alone; the test below turns a non-empty list into a failed
            // result.
            for (const std::string& problem : names)
                Fail(problem);
            // The order of the cases matters. An unreadable or badly named description is not
            // written at all, a prefab is told apart by its file name, and what remains is a
            // scene. A scene name that is empty or contains "/" or ".." is refused because it
            // would not name a file directly in the Scene folder.
            if (!scene.ok || !names.empty())
                ok = false;
            else if (!scene.prefabFile.empty())
            {
                // A prefab is its description's one entity, written by the prefab store.
                const std::string name = PrefabBaseName(scene.prefabFile);
                // Two conditions: the name must have the prefix, the suffix and something between
                // them, and the prefab store must accept it as well. The store is given only the
                // middle part, so a name of another shape could not be reproduced.
                if (name.empty() || !PrefabResourceManager::IsSafePrefabName(scene.prefabFile))
                    ok = Fail(file.string() + ": \"Prefab\" must be a plain file name \"Prefab_<name>.prefab\"");
                else if (scene.entities.size() != 1)
                    ok = Fail(file.string() + ": a prefab description holds exactly one entity");
                else
                    ok &= prefabs.CreatePrefabFromEntity(scene.entities[0], name) ||
                          Fail("Cannot write the prefab " + scene.prefabFile);
            }
            else if (scene.sceneFile.empty() || scene.sceneFile.find('/') != std::string::npos ||
                     scene.sceneFile.find("..") != std::string::npos)
                ok = Fail(file.string() + ": \"Scene\" must be a plain file name");
            else
                ok &= ContentDescription::WriteScene(world, out / "Scene" / scene.sceneFile) ||
                      Fail("Cannot write the scene " + scene.sceneFile);
            // Runs after the scene or prefab is handled. Timelines in a prefab description are an
            // error; otherwise each is written under its own file name, even if the scene file
            // itself was refused, since ok is already false in that case.
            if (scene.ok && !scene.timelines.empty() && !scene.prefabFile.empty())
                ok = Fail(file.string() + ": a prefab description holds no timelines");
            else if (scene.ok && names.empty())
                for (const auto& timeline : scene.timelines)
                    ok &= Serializer::WriteTimelineFile(timeline.second, timeline.first) ||
                          Fail("Cannot write the timeline " + timeline.first);
            // Each pass must get here, or the entities of one description would be saved with the
            // next. An early "continue" added to this loop would skip it.
            world.DestroyAllEntities();
        }

        // The core shuts down while the dialogue store, the event bus and the hub are still
        // registered. After that the global pointers are cleared, and the bus and the hub are
        // emptied before they go out of scope.
        core.Shutdown();
        DialogueResourceManager::SetInstance(nullptr);
        Core::Provide(nullptr);
        globalBus.Clear();
        EventHandlerMap::SetGlobal(nullptr);
        hub.Cleanup();
        EditorHub::SetInstance(nullptr);
        return ok;
    }

    // Everything but the descriptions, which become the scenes.
    bool CopyHandWritten(const fs::path& source, const fs::path& out)
    {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(source, error))
        {
            // Only a top-level entry of this name is skipped; a folder called the same deeper in
            // the tree would be copied along.
            if (entry.path().filename() == CONTENT_FOLDER)
                continue;
            fs::copy(entry.path(), out / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
            if (error)
                return Fail("Cannot copy " + entry.path().string() + ": " + error.message());
        }
        // If the source folder cannot be opened, the loop does not run and the iterator's error is
        // still here to be reported. After a normal run it holds the result of the last copy,
        // which has already been tested.
        return !error || Fail("Cannot read " + source.string() + ": " + error.message());
    }

    // Fills one output tree from start to end. The hand-written files go first so that generated
    // ones may replace them. Fonts must precede the menu textures, the resolvers must precede the
    // writers that take bare names, and the scenes come last because they use the texture sizes
    // and dialogue texts made before them.
    bool Assemble(const fs::path& source, const fs::path& fonts, const fs::path& out)
    {
        std::error_code error;
        fs::create_directories(out, error);
        if (!CopyHandWritten(source, out))
            return false;
        // Made up front for the writers that are given a full path or a bare name. Errors are not
        // tested here and appear as failed writes later.
        for (const char* folder :
             {"Fonts", "Scene", "Sprites", "SpritesMetaData", "Animation", "Data", "Audio", "AudioMetaData", "Timelines",
              "Mechanim/States", "Dialog"})
            fs::create_directories(out / folder, error);

        for (const FontCopy& font : FONTS)
        {
            fs::copy_file(fonts / font.from, out / "Fonts" / font.to, fs::copy_options::overwrite_existing, error);
            if (error)
                return Fail("Cannot copy the font " + (fonts / font.from).string() + ": " + error.message());
        }

        // The resolvers join strings directly, so the root has to end in a slash.
        const std::string root = out.string() + "/";
        Serializer::SetDataFilePathResolvers(
            [root](const std::string& fileName) {
                // A bare file name is given the folder that belongs to it, in the platform's path
                // form. The second resolver takes paths that already include their folder and only
                // puts the root in front.
                return root + Platform::NormalizePath(ResourceFileinfoManager::FolderForFileName(fileName)) + fileName;
            },
            [root](const std::string& relative) { return root + relative; });

        g_textures.clear();
        // The steps are joined with "&=" and not "&&", so a later step still runs after a failed
        // one and a single build lists the problems of them all. Its output may then be
        // incomplete, but main discards the tree when the result is false.
        bool ok = GenerateTextures(out);
        ok &= GenerateMenuTextures(out);
        ok &= GenerateMenuSounds();
        ok &= WriteSheets();
        ok &= WriteSounds(out);
        ok &= GenerateSounds(out);
        ok &= BuildAssets(source / CONTENT_FOLDER / "Assets", out);
        ok &= BuildScenes(source / CONTENT_FOLDER, out);
        // Clears the resolvers again. The early returns above come before they are installed, so
        // no path out of this function leaves them set.
        Serializer::SetDataFilePathResolvers({}, {});
        return ok;
    }
}

// Checks the arguments, builds into a temporary tree and swaps it in by renaming. The exit code is
// 0 on success, 1 when the build or the swap failed and 2 for a wrong number of arguments. In
// "return Fail(...), 1" the comma operator prints the message first and then returns the 1.
int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "Usage: ContentBuilder <hand-written Assets folder> <font folder> <output Assets folder>\n";
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path fonts = argv[2];
    const fs::path out = argv[3];
    std::error_code error;
    if (!fs::is_directory(source, error))
        return Fail("No folder " + source.string()), 1;

    // The tree is assembled beside the old one and replaces it only when complete, so a failed
    // build leaves the tree as it was; a fresh tree each time, so nothing of an earlier run (or of
    // a game run on it) stays.
    const fs::path fresh = out.string() + ".assembling";
    const fs::path old = out.string() + ".old";
    // Leftovers of an interrupted run are removed first. Stale files would otherwise end up in the
    // new tree, and a directory cannot be renamed onto one that still has content.
    fs::remove_all(fresh, error);
    fs::remove_all(old, error);
    if (!Assemble(source, fonts, fresh))
    {
        fs::remove_all(fresh, error);
        return Fail("The content was not assembled; " + out.string() + " is unchanged"), 1;
    }
    // On a first build there is no tree to move aside, so this step is skipped.
    if (fs::exists(out, error))
    {
        fs::rename(out, old, error);
        if (error)
            return fs::remove_all(fresh, error), Fail("Cannot move the old tree aside: " + error.message()), 1;
    }
    fs::rename(fresh, out, error);
    if (error)
    {
        // The reason is saved before the old tree is moved back, because that rename overwrites
        // the error code.
        const std::string reason = error.message();
        fs::rename(old, out, error);
        return Fail("Cannot put the new tree in place: " + reason), 1;
    }
    // The old tree is deleted only once the new one is in place. A failure here does not fail the
    // build; the next run clears what is left before it starts.
    fs::remove_all(old, error);
    std::cout << "[" << SOURCE << "]: Content assembled in " << out.string() << std::endl;
    return 0;
}
