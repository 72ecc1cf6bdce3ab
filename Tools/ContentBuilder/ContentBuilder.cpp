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
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Platform/FileSystem.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/SpriteFiles.h"
#include "Serialization/TextureTableFile.h"
#include "Tools/ContentBuilder/ContentGameplay.h"
#include "Tools/ContentBuilder/ContentImages.h"
#include "Tools/ContentDescription/ContentDescription.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const char* const SOURCE = "ContentBuilder";
    // The scene descriptions and their templates, read here and not copied into the tree.
    const char* const CONTENT_FOLDER = "Content";

    struct FontCopy
    {
        const char* from;
        const char* to;
    };
    // The game's two fonts, made from the DejaVu family.
    const FontCopy FONTS[] = {{"DejaVuSans-Bold.ttf", "Gaegu-Bold.ttf"}, {"DejaVuSansCondensed-Bold.ttf", "Ruda-Bold.ttf"}};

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
    std::vector<TextureInfo> g_textures;

    bool WriteTexture(const fs::path& root, const std::string& folder, const std::string& name, const Image& image,
                      DdsFormat format)
    {
        const fs::path path = root / folder / name;
        g_textures.push_back({name, image.width, image.height});
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        const bool dds = path.extension() == ".DDS";
        if (!(dds ? WriteDds(path, image, format) : WritePng(path, image)))
            return Fail("Cannot write " + path.string());
        return true;
    }

    bool GenerateTextures(const fs::path& out)
    {
        bool ok = true;
        // Start-up and splash.
        ok &= WriteTexture(out, "Sprites/UI", "CorvaneLogo.DDS", StudioLogo(512, 256), DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI", "MadeWithFMOD.DDS", SoundCreditPlate(256, 128), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Credits", "CorvaneCopyrightText.DDS", TextPlate(512, 64), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/Paused", "UI_PauseMenu_ZuzSketch_1.DDS", CharacterSketch(256, 256),
                           DdsFormat::DXT5);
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
        const std::uint32_t frames = rate / 4;
        std::vector<std::int16_t> samples(frames);
        std::uint32_t phase = 0;
        for (std::uint32_t i = 0; i < frames; ++i)
        {
            phase += 50000000u + i * 2000u; // about 500 to 730 Hz, in 1/2^32 turns a frame
            const std::int32_t triangle = static_cast<std::int32_t>(phase >> 16) - 32768;
            const std::int32_t folded = (triangle < 0 ? -triangle : triangle) * 2 - 32768;
            const std::int32_t envelope = static_cast<std::int32_t>(frames - i);
            samples[i] = static_cast<std::int16_t>(folded / 4 * envelope / static_cast<std::int32_t>(frames));
        }
        return samples;
    }

    // A short tune of square-wave notes, its own per index, from integer steps only.
    std::vector<std::int16_t> StoryTune(std::uint32_t rate, int index)
    {
        static const std::uint32_t NOTES[] = {262, 294, 330, 349, 392, 440, 494, 523};
        const std::uint32_t noteFrames = rate / 4;
        std::vector<std::int16_t> samples;
        for (int n = 0; n < 8; ++n)
        {
            const std::uint32_t hz = NOTES[static_cast<std::uint32_t>(n * (index + 3)) % 8];
            const std::uint32_t period = rate / hz;
            for (std::uint32_t i = 0; i < noteFrames; ++i)
            {
                const std::int32_t level = (i % period) < period / 2 ? 6000 : -6000;
                const std::int32_t envelope = static_cast<std::int32_t>(noteFrames - i);
                samples.push_back(static_cast<std::int16_t>(level * envelope / static_cast<std::int32_t>(noteFrames)));
            }
        }
        return samples;
    }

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

    bool WriteSheets()
    {
        // Frames 1..n of a horizontal strip.
        const auto strip = [](int frames) {
            std::vector<UVRectangle> uvs;
            for (int i = 0; i < frames; ++i)
            {
                const float step = 1.0f / static_cast<float>(frames);
                uvs.push_back({MathLib::Vector2D(step * static_cast<float>(i), 0.0f),
                               MathLib::Vector2D(step * static_cast<float>(i + 1), 1.0f)});
            }
            return uvs;
        };
        const auto clip = [](int frames, float seconds) {
            AnimMetaDataType record;
            for (int i = 1; i <= frames; ++i)
            {
                record.frameIndices.push_back(i);
                record.frameTimings.push_back(seconds);
            }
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
        spark.looping = false;
        ok &= !Serializer::WriteSpriteMetaFile(strip(SPARK_FRAMES), 0, "SS_PuffSparkVFX_1.DDS", "SS_PuffSparkVFX_1.sprite")
                   .empty();
        ok &= !Serializer::WriteAnimationClipFile(spark, "SS_PuffSparkVFX_1.anim").empty();
        // The light-weight list is filled by the record mode; it ships empty.
        ok &= Serializer::WriteLightWeightTextureFile({}, {}, {}, {}, {}, 0);
        return ok || Fail("Cannot write the sprite sheets, clips or texture table");
    }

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

    // "Prefab_VFX.prefab" -> "VFX", the name the prefab store makes the file name from.
    std::string PrefabBaseName(const std::string& file)
    {
        const std::string prefix = "Prefab_";
        const std::string suffix = ".prefab";
        if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            return "";
        return file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    }

    // ---- Scenes, read from their descriptions into world 0 and written with the engine's scene writer ----

    bool BuildScenes(const fs::path& descriptions, const fs::path& out)
    {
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

        // Sorted, so that two builds do the same work in the same order.
        std::vector<fs::path> files;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(descriptions, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());

        PrefabResourceManager prefabs;
        const fs::path prefabFolder = out / "Prefabs";
        fs::create_directories(prefabFolder, error);
        prefabs.SetPathResolver([prefabFolder](const std::string& fileName) { return (prefabFolder / fileName).string(); });

        bool ok = !files.empty() || Fail("No scene descriptions in " + descriptions.string());
        World& world = *core.GetWorld(0);
        for (const fs::path& file : files)
        {
            const ContentDescription::Result scene = ContentDescription::ReadFile(world, file, options);
            if (!scene.ok)
                ok = false;
            else if (!scene.prefabFile.empty())
            {
                // A prefab is its description's one entity, written by the prefab store.
                const std::string name = PrefabBaseName(scene.prefabFile);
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
            if (scene.ok && !scene.timelines.empty() && !scene.prefabFile.empty())
                ok = Fail(file.string() + ": a prefab description holds no timelines");
            else if (scene.ok)
                for (const auto& timeline : scene.timelines)
                    ok &= Serializer::WriteTimelineFile(timeline.second, timeline.first) ||
                          Fail("Cannot write the timeline " + timeline.first);
            world.DestroyAllEntities();
        }

        core.Shutdown();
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
            if (entry.path().filename() == CONTENT_FOLDER)
                continue;
            fs::copy(entry.path(), out / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
            if (error)
                return Fail("Cannot copy " + entry.path().string() + ": " + error.message());
        }
        return !error || Fail("Cannot read " + source.string() + ": " + error.message());
    }

    bool Assemble(const fs::path& source, const fs::path& fonts, const fs::path& out)
    {
        std::error_code error;
        fs::create_directories(out, error);
        if (!CopyHandWritten(source, out))
            return false;
        for (const char* folder :
             {"Fonts", "Scene", "Sprites", "SpritesMetaData", "Animation", "Data", "Audio", "AudioMetaData", "Timelines"})
            fs::create_directories(out / folder, error);

        for (const FontCopy& font : FONTS)
        {
            fs::copy_file(fonts / font.from, out / "Fonts" / font.to, fs::copy_options::overwrite_existing, error);
            if (error)
                return Fail("Cannot copy the font " + (fonts / font.from).string() + ": " + error.message());
        }

        const std::string root = out.string() + "/";
        Serializer::SetDataFilePathResolvers(
            [root](const std::string& fileName) {
                return root + Platform::NormalizePath(ResourceFileinfoManager::FolderForFileName(fileName)) + fileName;
            },
            [root](const std::string& relative) { return root + relative; });

        g_textures.clear();
        bool ok = GenerateTextures(out);
        ok &= WriteSheets();
        ok &= WriteSounds(out);
        ok &= GenerateSounds(out);
        ok &= BuildScenes(source / CONTENT_FOLDER, out);
        Serializer::SetDataFilePathResolvers({}, {});
        return ok;
    }
}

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
    fs::remove_all(fresh, error);
    fs::remove_all(old, error);
    if (!Assemble(source, fonts, fresh))
    {
        fs::remove_all(fresh, error);
        return Fail("The content was not assembled; " + out.string() + " is unchanged"), 1;
    }
    if (fs::exists(out, error))
    {
        fs::rename(out, old, error);
        if (error)
            return fs::remove_all(fresh, error), Fail("Cannot move the old tree aside: " + error.message()), 1;
    }
    fs::rename(fresh, out, error);
    if (error)
    {
        const std::string reason = error.message();
        fs::rename(old, out, error);
        return Fail("Cannot put the new tree in place: " + reason), 1;
    }
    fs::remove_all(old, error);
    std::cout << "[" << SOURCE << "]: Content assembled in " << out.string() << std::endl;
    return 0;
}
