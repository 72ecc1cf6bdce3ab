// The texture requests over real GL textures: handles 39 and 40 give the texture's id, size and
// its own name; a sprite-data request names both the texture and the sheet.

#include "EditorHub/EditorSubscriptions.h"

#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Support/AssetTreeFixture.h"
#include "Support/GameWindowFixture.h"
#include "Support/HeadlessCore.h"
#include "Support/ImageFixtures.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
    // Runs the requests against textures uploaded to a live GL context. SetUp installs the two
    // managers as the global instances and then subscribes the request handlers. The test loads
    // its assets into those managers, publishes requests through ecs and reads the answers back
    // from the hub by handle.
    class AssetRequestsGl : public TestSupport::GameWindowFixture
    {
    protected:
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            Texture2DResourceManager::SetInstance(&textures);
            SpriteMetaDataResourceManager::SetInstance(&sprites);
            EditorLink::SubscribeEditorRequests();
        }
        // The textures member is destroyed only after TearDown, so it is cleared here, before the
        // base fixture takes the window down: GL objects can only be deleted while their context
        // exists.
        void TearDown() override
        {
            SpriteMetaDataResourceManager::SetInstance(nullptr);
            Texture2DResourceManager::SetInstance(nullptr);
            textures.Clear();
            GameWindowFixture::TearDown();
        }

        TestSupport::HeadlessCore ecs;
        TestSupport::TempDir dir;
        Texture2DResourceManager textures;
        SpriteMetaDataResourceManager sprites;
    };
}

TEST_F(AssetRequestsGl, TextureDetailsNameTheLiveTexture)
{
    ASSERT_TRUE(_glewReady);
    const auto png = dir.Path() / "Sprites/Hero.png";
    std::filesystem::create_directories(png.parent_path());
    // Width and height differ, 4 by 2, so that swapping them in the answer would show.
    TestSupport::WritePng(png, 4, 2, 4, TestSupport::SolidPixels(4, 2, {0, 255, 0, 255}));
    textures.Load("Hero.png", png.string().c_str());
    // The sheet is stored under the texture's own name, so that one name finds a record in both
    // managers for the last request of the test.
    sprites.Load("Hero.png", TestSupport::WriteAsset(dir.Path(), "SpritesMetaData/Hero.png.sprite",
                                                     TestSupport::SpriteText("Hero.png", 2))
                                 .string()
                                 .c_str());
    const Texture* texture = textures.GetTexture("Hero.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetID(), 0u);

    for (EditorHubHandle handle : {Hdl_TEXTURE_INFO, Hdl_SPRITE_TEXTURE_INFO})
    {
        SCOPED_TRACE(EditorHub::GetHandleName(handle));
        // Starts from an entry marked as not valid, so that the details read below have to come
        // from this request.
        ecs.hub.InvalidateData(handle, true, 1);
        if (handle == Hdl_TEXTURE_INFO)
            EXPECT_TRUE(ecs.Request(Editor_UI::OnAnyTextureReq{"Hero.png"}));
        else
            EXPECT_TRUE(ecs.Request(Editor_UI::OnSpriteTextureReq{"Hero.png"}));
        const auto details = ecs.Read<EditorLink::TextureDetails>(handle);
        // Pins the packet's byte size: a change to TextureDetails that makes it larger or smaller
        // fails here.
        EXPECT_EQ(ecs.hub.GetDataSize(handle), 24u);
        EXPECT_EQ(details.id, texture->GetID());
        EXPECT_EQ(details.width, 4);
        EXPECT_EQ(details.height, 2);
        // Compares addresses, not text: the packet points at the string inside the texture, so the
        // name can be read only as long as that texture lives.
        EXPECT_EQ(details.name, &texture->GetName());
    }

    // A sheet named like its texture: both handles.
    ecs.hub.InvalidateData(Hdl_TEXTURE_INFO, true, 1);
    EXPECT_TRUE(ecs.Request(Editor_UI::OnSpriteDataReq{"Hero.png"}));
    EXPECT_EQ(ecs.Read<EditorLink::TextureDetails>(Hdl_TEXTURE_INFO).id, texture->GetID());
    EXPECT_EQ(ecs.Read<SpriteMetaData*>(Hdl_SPRITEMETA_DATA), sprites.GetSpriteMetaData("Hero.png"));
}
