// The trigger scripts that change a sprite's texture, with real textures loaded (a texture name
// that is not loaded changes nothing, so these need a GL context): a one-shot player animation
// giving back a plain texture, and a highlight that swaps its texture once per range change.

#include "Managers/ResourceManager/Texture2DResourceManager.h"

#include "Support/GameWindowFixture.h"
#include "Support/GameplayScene.h"
#include "Support/ImageFixtures.h"
#include "Support/SceneComponents.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using TestSupport::Add;
using TestSupport::GameplayScene;

namespace
{
    class TextureScene : public TestSupport::GameWindowFixture
    {
    protected:
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            // A fatal failure in the base SetUp returns only from that function, so without this
            // check the loads below would run with no GL context.
            if (HasFatalFailure())
                return;
            Texture2DResourceManager::SetInstance(&_textures);
            for (const char* name : {"Zuz.png", "Near.png", "Far.png", "Marker.png"})
            {
                const std::filesystem::path path = _dir.Path() / name;
                // The four images are identical: the tests tell textures apart by name or by the
                // manager's entry, not by their pixels.
                TestSupport::WritePng(path, 8, 8, 4, TestSupport::SolidPixels(8, 8, {200, 100, 50, 255}));
                _textures.Load(name, path.string().c_str());
            }
            scene = std::make_unique<GameplayScene>();
        }
        void TearDown() override
        {
            // The order matters: the scene goes first because its sprites use the textures, and
            // the textures are cleared before the base fixture is torn down. googletest calls
            // TearDown even after a failed SetUp; scene is then null and reset does nothing.
            scene.reset();
            _textures.Clear();
            Texture2DResourceManager::SetInstance(nullptr);
            GameWindowFixture::TearDown();
        }

        TestSupport::TempDir _dir;
        Texture2DResourceManager _textures;
        std::unique_ptr<GameplayScene> scene;
    };

    using PlayerAnimTriggerGl = TextureScene;
    using InteractableHighlightScriptGl = TextureScene;
}

TEST_F(PlayerAnimTriggerGl, APlainTextureComesBackAfterTheOneShot)
{
    GameplayScene& s = *scene;
    const Entity player = s.ColliderEntity("PlayerZuz");
    cSprite& sprite = Add<cSprite>(s, player);
    sprite.SetTexture("Zuz.png");
    ASSERT_EQ(sprite.SpriteMetaName, " ") << "a plain texture has no sheet";
    cAnimation& animation = Add<cAnimation>(s, player);
    animation.SetAnimation("Spritesheet_Zuz_Idle.anim");
    const Entity trigger = TestSupport::PanicAnimTrigger(s, player);
    s.Frames(2);
    cTriggerSwitch& sw = *s.Get<cTriggerSwitch>(trigger);
    // The edge is written by hand and lasts for a single update pass. Raising previousState
    // afterwards keeps the frames that follow from starting the one-shot again.
    sw.previousState = OFF;
    sw.currentState = ON;
    s.UpdatePass();
    sw.previousState = ON;
    EXPECT_EQ(s.Get<cSprite>(player)->SpriteMetaName, "SS_Zuz_Panic.sprite");
    // 240 frames are 4 s, which has to outlast the one-shot, since the restored state is read only
    // at the end.
    s.Frames(240);
    const cSprite& back = *s.Get<cSprite>(player);
    EXPECT_EQ(back.TextureName, "Zuz.png");
    EXPECT_EQ(back.texture, _textures.GetTexture("Zuz.png"));
    EXPECT_EQ(back.SpriteMetaName, " ");
    EXPECT_EQ(s.Get<cAnimation>(player)->animationDataName, "Spritesheet_Zuz_Idle.anim");
}

TEST_F(InteractableHighlightScriptGl, SetsTheTextureOncePerRangeChange)
{
    GameplayScene& s = *scene;
    const Entity ball = s.ColliderEntity("LightBall");
    const Entity e = s.ColliderEntity("Highlight", true);
    Add<cTriggerSwitch>(s, e);
    // The marker is in place before the script starts, so a texture set by its Start is noticed as
    // a change.
    Add<cSprite>(s, e).SetTexture("Marker.png");
    auto light = std::make_unique<cLightTrigger>();
    light->lightTriggerEntityName = "LightBall";
    light->inRangeSprite = "Near.png";
    light->outRangeSprite = "Far.png";
    Add<cLightTrigger>(s, e, std::move(light));
    s.AddScripts(e, {"InteractableHighlightScript"});

    // Each frame the texture the script set, if any, is taken and replaced by a marker.
    std::string changes;
    // Records one letter per texture change. A script that set its texture in each frame would add
    // ten N over ten frames in range instead of one, and '?' reveals a texture that is neither of
    // the two.
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i)
        {
            s.Frames(1);
            cSprite& sprite = *s.Get<cSprite>(e);
            if (sprite.TextureName != "Marker.png")
            {
                changes += sprite.TextureName == "Near.png" ? 'N' : sprite.TextureName == "Far.png" ? 'F' : '?';
                sprite.SetTexture("Marker.png");
            }
        }
    };
    run(3);
    EXPECT_EQ(changes, "F") << "Start shows the out-of-range texture";
    s.Touch(e, ball, MathLib::Vector3D(1, 0, 0));
    run(10);
    s.Untouch(e, ball);
    run(10);
    s.Touch(e, ball, MathLib::Vector3D(1, 0, 0));
    run(5);
    EXPECT_EQ(changes, "FNFN");
    // Triggered: frozen, whatever comes and goes.
    s.Get<cLightTrigger>(e)->isTriggered = true;
    // Leaving the range added an F earlier; with isTriggered set it must add nothing.
    s.Untouch(e, ball);
    run(5);
    EXPECT_EQ(changes, "FNFN");
}
