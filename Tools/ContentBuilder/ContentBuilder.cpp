// Builds the assembled sample content: copies the hand-written files, copies the fonts under
// the names the game loads, generates every texture and the window icon deterministically, and
// builds the sample scenes through the engine's own ECS and scene writer, so the files always
// match what the game reads.
//
// Usage: ContentBuilder <hand-written Assets folder> <font folder> <output Assets folder>

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cGlobalLight.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Platform/FileSystem.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/SpriteFiles.h"
#include "Serialization/TextureTableFile.h"
#include "Tools/ContentBuilder/ContentImages.h"
#include "WinFramework/FrameTimer.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const char* const SOURCE = "ContentBuilder";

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
        // Main menu.
        ok &= WriteTexture(out, "Sprites/UI/MainMenu", "UI_KVRLogo_1.DDS", TitleLogo(512, 128), DdsFormat::DXT5);
        ok &= WriteTexture(out, "Sprites/UI/MainMenu", "UI_MainMenu_Background.DDS", MenuBackground(320, 180),
                           DdsFormat::DXT1);
        ok &= WriteTexture(out, "Sprites/UI/MainMenu", "UI_MainMenu_Button.DDS", ButtonPlate(256, 64), DdsFormat::DXT1);
        if (!WriteIcon(out / "Sprites" / "UI_GameIcon_1.ico", {GameIcon(32), GameIcon(16)}))
            ok = Fail("Cannot write the window icon");
        return ok;
    }

    TextureInfo Texture(const std::string& name)
    {
        for (const TextureInfo& info : g_textures)
            if (info.name == name)
                return info;
        return {name, 0, 0};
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
        // The light-weight list is filled by the record mode; it ships empty.
        ok &= Serializer::WriteLightWeightTextureFile({}, {}, {}, {}, {}, 0);
        return ok || Fail("Cannot write the sprite sheets, clips or texture table");
    }

    // ---- Scenes, built in world 0 and written with the engine's scene writer ----

    Entity MakeEntity(Core& core, const std::string& name, MathLib::Vector3D position, MathLib::Vector3D scale)
    {
        const Entity entity = core.CreateEntity(name, false);
        auto transform = std::make_unique<cTransform>();
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
        core.AddComponent<cTransform>(entity, std::move(transform));
        return entity;
    }

    void AddCamera(Core& core, MathLib::Vector4D background)
    {
        const Entity entity = MakeEntity(core, "Game Camera Entity", {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f});
        auto camera = std::make_unique<cCamera>();
        camera->backgroundColor = background;
        core.AddComponent<cCamera>(entity, std::move(camera));
        // Full white light: the sample scenes show their textures' own colours. The light map
        // starts from the fog colour times half the intensity, so a fog of 2 leaves it white.
        const Entity light = MakeEntity(core, "Global Light", {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f});
        auto global = std::make_unique<cGlobalLight>();
        global->AmbienceColor = MathLib::Vector4D(1.0f, 1.0f, 1.0f, 1.0f);
        global->AmbienceIntensity = 1.0f;
        global->FogColor = MathLib::Vector4D(2.0f, 2.0f, 2.0f, 1.0f);
        core.AddComponent<cGlobalLight>(light, std::move(global));
    }

    // position in world units (256 pixels each); the sprite shows the texture at its own size
    // times scale.
    void AddSprite(Core& core, const std::string& name, const std::string& texture, MathLib::Vector3D position,
                   float scale, int layer, const std::string& sheet = " ")
    {
        const Entity entity = MakeEntity(core, name, position, {scale, scale, 0.0f});
        auto sprite = std::make_unique<cSprite>();
        const TextureInfo info = Texture(texture);
        sprite->TextureName = texture;
        sprite->SpriteMetaName = sheet;
        sprite->Dimension = MathLib::Vector2D(static_cast<float>(info.width), static_cast<float>(info.height));
        sprite->size = sprite->Dimension;
        sprite->layer = layer;
        core.AddComponent<cSprite>(entity, std::move(sprite));
    }

    void AddLabel(Core& core, const std::string& name, const std::string& text, MathLib::Vector3D position,
                  const std::string& font, std::uint32_t size, MathLib::Vector4D colour, TextAlignment alignment)
    {
        const Entity entity = MakeEntity(core, name, position, {1.0f, 1.0f, 0.0f});
        auto label = std::make_unique<cLabel>();
        label->Text = text;
        label->FontName = font;
        label->FontSize = size;
        label->FontColor = colour;
        label->Alignment = alignment;
        core.AddComponent<cLabel>(entity, std::move(label));
    }

    bool SaveScene(Core& core, const fs::path& out, const std::string& fileName, const std::string& worldName)
    {
        core.SetWorldName(worldName, WORLD_NAME_NO_NUMBER);
        const bool saved = core.SaveScene((out / "Scene" / fileName).string());
        core.DestroyAllEntities();
        return saved || Fail("Cannot write the scene " + fileName);
    }

    bool BuildScenes(const fs::path& out)
    {
        FrameTimer::Init();
        EditorHub hub;
        EditorHub::SetInstance(&hub);
        EventHandlerMap globalBus;
        EventHandlerMap::SetGlobal(&globalBus);
        Core core;
        Core::Provide(&core);
        core.Init();

        bool ok = true;
        // Splash: the studio logo over a deep blue, the sound credit and the game's name.
        AddCamera(core, SPLASH_BACKGROUND);
        AddSprite(core, "Studio Logo", "CorvaneLogo.DDS", {0.0f, 0.35f, 1.0f}, 1.0f, 1);
        AddSprite(core, "Sound Credit", "MadeWithFMOD.DDS", {0.0f, -0.9f, 1.0f}, 1.0f, 1);
        AddLabel(core, "Game Title", "Brevitane", {0.0f, -0.35f, 1.0f}, "Gaegu-Bold.ttf", 48, {1.0f, 1.0f, 1.0f, 1.0f},
                 CENTER);
        ok &= SaveScene(core, out, "Splash_Screen.scene", "Splash Screen");

        // Loading screen: the running figure and a caption.
        AddCamera(core, LOADING_BACKGROUND);
        AddSprite(core, "Running Zuz", "SS_Zuz_Run-WHITE2.DDS", {2.0f, -0.9f, 1.0f}, 1.0f, 1, "SS_Zuz_Run-WHITE2.sprite");
        AddLabel(core, "Loading Text", "Loading", {1.2f, -1.0f, 1.0f}, "Ruda-Bold.ttf", 40, {1.0f, 1.0f, 1.0f, 1.0f},
                 RIGHT);
        ok &= SaveScene(core, out, "LoadingScreenScene.scene", "Loading Screen");

        // Main menu: background, title and the four entries.
        AddCamera(core, MENU_BACKGROUND);
        AddSprite(core, "Menu Background", "UI_MainMenu_Background.DDS", {0.0f, 0.0f, 1.0f}, 4.0f, 0);
        AddSprite(core, "Title Logo", "UI_KVRLogo_1.DDS", {0.0f, 0.85f, 1.0f}, 1.0f, 2);
        const char* entries[] = {"Start", "Options", "Credits", "Quit"};
        for (int i = 0; i < 4; ++i)
        {
            const float y = 0.1f - 0.35f * static_cast<float>(i);
            AddSprite(core, std::string(entries[i]) + " Button", "UI_MainMenu_Button.DDS", {0.0f, y, 1.0f}, 1.0f, 1);
            AddLabel(core, std::string(entries[i]) + " Text", entries[i], {0.0f, y - 0.05f, 1.0f}, "Ruda-Bold.ttf", 36,
                     {0.1f, 0.1f, 0.15f, 1.0f}, CENTER);
        }
        ok &= SaveScene(core, out, "MainMenu.scene", "Main Menu");

        core.Shutdown();
        Core::Provide(nullptr);
        globalBus.Clear();
        EventHandlerMap::SetGlobal(nullptr);
        hub.Cleanup();
        EditorHub::SetInstance(nullptr);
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

    // A fresh tree each time, so nothing of an earlier run (or of a game run on it) stays.
    fs::remove_all(out, error);
    fs::create_directories(out, error);
    fs::copy(source, out, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error)
        return Fail("Cannot copy " + source.string() + ": " + error.message()), 1;
    for (const char* folder : {"Fonts", "Scene", "Sprites", "SpritesMetaData", "Animation", "Data"})
        fs::create_directories(out / folder, error);

    for (const FontCopy& font : FONTS)
    {
        fs::copy_file(fonts / font.from, out / "Fonts" / font.to, fs::copy_options::overwrite_existing, error);
        if (error)
            return Fail("Cannot copy the font " + (fonts / font.from).string() + ": " + error.message()), 1;
    }

    const std::string root = out.string() + "/";
    Serializer::SetDataFilePathResolvers(
        [root](const std::string& fileName) {
            return root + Platform::NormalizePath(ResourceFileinfoManager::FolderForFileName(fileName)) + fileName;
        },
        [root](const std::string& relative) { return root + relative; });

    bool ok = GenerateTextures(out);
    ok &= WriteSheets();
    ok &= BuildScenes(out);
    Serializer::SetDataFilePathResolvers({}, {});
    if (!ok)
        return 1;
    std::cout << "[" << SOURCE << "]: Content assembled in " << out.string() << std::endl;
    return 0;
}
