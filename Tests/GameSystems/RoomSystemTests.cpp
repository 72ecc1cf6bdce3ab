// Camera rooms over frames of 1/60 s: what each room type does to the game camera on entry and
// on exit, the layers it lowers and restores, and the inputs it must survive.

#include "GameSystems/RoomSystem.h"

#include "Scripting/CameraScripts.h"
#include "Support/GameplayScene.h"
#include "Support/PlacedEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using TestSupport::GameplayScene;

namespace
{
    // Each test builds its own fixture: a scene holding a player, a camera bound to that player,
    // and the room system taken from the scene's world. Tests add rooms, move the player, then
    // call the system directly, so a room reacts on the next Updates call and not at the move
    // itself.
    struct Rooms
    {
        Rooms()
        {
            scene.Frames(1); // the frame time becomes 1/60 s
            // The player starts far from the rooms placed here, so nothing is entered until a test
            // moves it.
            player = Place("PlayerZuz", MathLib::Vector3D(-50.0f, -50.0f, 1.0f));
            camera = Place("Game Camera Entity", MathLib::Vector3D(0.0f, 0.0f, 1.0f));
            auto component = std::make_unique<cCamera>();
            component->playerEntity.Setter(player);
            component->defaultValue = 1.0f;
            component->orthographicSize = 1.0f;
            scene.world().AddComponent<cCamera>(camera, std::move(component));
            // Non-owning pointer into the world that scene holds; it must not be used after the
            // fixture is gone.
            system = scene.world().GetSystemManager().GetSystem<RoomSystem>().get();
        }

        Entity Place(const std::string& name, const MathLib::Vector3D& at)
        {
            return TestSupport::PlaceEntity(scene.world(), name, at);
        }

        // A room of half-size 2 centred at (10, 10).
        Entity Room(RoomEnum type, MathLib::Vector3D centre = {10.0f, 10.0f, 1.0f})
        {
            // With the default centre the room spans 8 to 12 on both axes. Its camera target, (20,
            // 30), differs from the room centre and from both player positions, so a test can tell
            // which one the camera reached.
            const Entity e = Place("Room", centre);
            auto room = std::make_unique<cRoom>();
            room->RoomType = type;
            room->RoomScale = MathLib::Vector3D(2.0f, 2.0f, 0.0f);
            room->RoomCameraPosition = MathLib::Vector3D(20.0f, 30.0f, 1.0f);
            room->NextCondition = true;
            scene.world().AddComponent<cRoom>(e, std::move(room));
            return e;
        }

        void MovePlayer(MathLib::Vector3D at) { scene.Get<cTransform>(player)->SetGlobalPosition(at, true); }
        void Enter() { MovePlayer({10.0f, 10.0f, 1.0f}); }
        void Leave() { MovePlayer({-50.0f, -50.0f, 1.0f}); }
        // Runs only the room system, without advancing the scene, so each call counts as one more
        // step of the last frame time: 60 updates make one second.
        void Updates(int n)
        {
            for (int i = 0; i < n; ++i)
                system->Update();
        }
        Entity Sprite(const std::string& name, std::int32_t layer)
        {
            const Entity e = Place(name, {0.0f, 0.0f, 1.0f});
            auto sprite = std::make_unique<cSprite>();
            sprite->layer = layer;
            scene.world().AddComponent<cSprite>(e, std::move(sprite));
            return e;
        }

        // Cam and R look the component up on every call and dereference it unchecked, so the
        // entity must still exist and own that component.
        cCamera& Cam() { return *scene.Get<cCamera>(camera); }
        cRoom& R(Entity e) { return *scene.Get<cRoom>(e); }
        MathLib::Vector3D CamAt() { return scene.Get<cTransform>(camera)->GetGlobalPosition(); }

        GameplayScene scene;
        Entity player = 0;
        Entity camera = 0;
        RoomSystem* system = nullptr;
    };

    // Catches the infinity or NaN that a division by a zero duration would leave in the zoom or
    // the position.
    bool Finite(const cCamera& c, const MathLib::Vector3D& p)
    {
        return std::isfinite(c.orthographicSize) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
}

TEST(RoomSystem, EdgeIsOutsideAndARoomWithACornerAtTheOriginIsIgnored)
{
    // One scene at a time: the harness owns the input devices.
    {
        Rooms r;
        const Entity room = r.Room(SwipeLeft);
        // The edge is 10 + 2 = 12, so this pins the bounds test as exclusive on that side.
        r.MovePlayer({12.0f, 10.0f, 1.0f}); // on the right edge
        r.Updates(1);
        EXPECT_FALSE(r.R(room).IsPlayerInRoom);
        EXPECT_EQ(r.Cam().swipeDirection, 0);
    }
    Rooms o;
    // The z of 0 matters: with the default z of 1 the min corner would be (0, 0, 1), not the
    // all-zero corner this case is about. The player then stands at the very centre in x and y, so
    // only that corner can explain the room being ignored.
    const Entity origin = o.Room(SwipeLeft, {2.0f, 2.0f, 0.0f}); // min corner (0, 0, 0)
    o.MovePlayer({2.0f, 2.0f, 1.0f});
    o.Updates(1);
    EXPECT_FALSE(o.R(origin).IsPlayerInRoom);
    EXPECT_EQ(o.Cam().swipeDirection, 0);
}

TEST(RoomSystem, StaticRoomZoomsOverItsTimeAndLeaveReturnsToThePlayer)
{
    Rooms r;
    const Entity room = r.Room(StaticRoom);
    r.R(room).ZoomLevel = 2.0f;
    r.R(room).ZoomTime = 2.0f;
    r.Enter();
    r.Updates(1);
    // The clamped fraction 1/120 of the way from 1 to 2.
    EXPECT_NEAR(r.Cam().orthographicSize, 1.0f + 1.0f / 120.0f, 1e-5f);
    EXPECT_TRUE(r.Cam().lockFollow);
    // 1 + 119 updates make 120, exactly the 2 s of ZoomTime.
    r.Updates(119);
    EXPECT_NEAR(r.Cam().orthographicSize, 2.0f, 1e-4f);
    EXPECT_NEAR(r.CamAt().x, 20.0f, 1e-3f);
    EXPECT_NEAR(r.CamAt().y, 30.0f, 1e-3f);
    EXPECT_FALSE(r.R(room).HasEntered); // keeps entering while inside

    r.Leave();
    // The way back takes the same 2 s, 120 updates, plus one more for the room to finish leaving
    // and release the camera.
    r.Updates(121);
    EXPECT_NEAR(r.Cam().orthographicSize, 1.0f, 1e-4f);
    EXPECT_NEAR(r.CamAt().x, -50.0f, 1e-3f);
    EXPECT_FALSE(r.Cam().lockFollow);
    EXPECT_FALSE(r.R(room).WasInRoom);
}

TEST(RoomSystem, BoomerangGoesOutComesBackAndLeavesInHalfItsTime)
{
    {
        Rooms r;
        const Entity room = r.Room(Boomerang);
        r.R(room).ZoomTime = 1.0f;
        r.R(room).ZoomLevel = 3.0f;
        r.Enter();
        // 60 updates cover the 1 s outward leg; the update after it turns the camera round.
        r.Updates(60);
        EXPECT_NEAR(r.CamAt().x, 20.0f, 1e-3f);
        EXPECT_NEAR(r.Cam().orthographicSize, 3.0f, 1e-3f);
        r.Updates(1);
        EXPECT_TRUE(r.Cam().boomerangReturn);
        // The return leg takes another second and ends at x = 10, where the player stands.
        r.Updates(61);
        EXPECT_NEAR(r.CamAt().x, 10.0f, 1e-3f);
        EXPECT_TRUE(r.R(room).HasPlayed);
    }
    Rooms l;
    const Entity leave = l.Room(Boomerang);
    l.Enter();
    l.Updates(1);
    l.Leave();
    // Half of 2 s is 60 updates. The room must still be leaving after 59 and be done by 61, which
    // brackets the end without depending on how the float time sums at exactly 60.
    l.Updates(59); // ZoomTime 2: done after 1 s
    EXPECT_TRUE(l.R(leave).WasInRoom);
    l.Updates(2);
    EXPECT_FALSE(l.R(leave).WasInRoom);
    EXPECT_FALSE(l.Cam().lockFollow);
}

TEST(RoomSystem, FlagRoomsRaiseOnEntryAndClearOnExit)
{
    // Several room types share fadeToBlack, so a row pairs the type with a pointer to the flag it
    // raises. SwipeDown is the exception: its fade stays up after the player leaves.
    struct Case
    {
        RoomEnum type;
        bool cCamera::*flag;
        bool clearedOnLeave;
    };
    const Case cases[] = {
        {CinematicCamera, &cCamera::showCinematicBars, true}, {CameraShake, &cCamera::shakeCamera, true},
        {UiBlur, &cCamera::uiBlur, true},                     {LevelUpBlur, &cCamera::fadeToBlack, true},
        {FadeToBlack, &cCamera::fadeToBlack, true},           {SwipeDown, &cCamera::fadeToBlack, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // A fresh fixture for each row, since a fadeToBlack left raised by one type would hide a
        // failure in the next.
        Rooms r;
        r.Room(c.type);
        r.Enter();
        r.Updates(2);
        EXPECT_TRUE(r.Cam().*c.flag);
        r.Leave();
        r.Updates(2);
        EXPECT_EQ(r.Cam().*c.flag, !c.clearedOnLeave);
    }
}

TEST(RoomSystem, SwipeLeftSetsThreeAndLeaveClearsIt)
{
    Rooms r;
    r.Room(SwipeLeft);
    r.Enter();
    r.Updates(1);
    EXPECT_EQ(r.Cam().swipeDirection, 3);
    r.Leave();
    r.Updates(1);
    EXPECT_EQ(r.Cam().swipeDirection, 0);
    // Leaving resets the direction but keeps the screen faded, as in the SwipeDown row above.
    EXPECT_TRUE(r.Cam().fadeToBlack);
}

TEST(RoomSystem, PlayOnceBarsShowOnTheFirstEntryOnly)
{
    Rooms r;
    const Entity room = r.Room(CinematicCamera);
    r.R(room).PlayOnce = true;
    r.R(room).DelayTime = 0.5f;
    r.Enter();
    // The 0.5 s delay is 30 updates: the bars are still hidden after 29 and shown by 31.
    r.Updates(29);
    EXPECT_FALSE(r.Cam().showCinematicBars);
    r.Updates(2);
    EXPECT_TRUE(r.Cam().showCinematicBars);
    r.Leave();
    r.Updates(1);
    EXPECT_FALSE(r.Cam().showCinematicBars);
    r.Enter();
    r.Updates(5);
    EXPECT_FALSE(r.Cam().showCinematicBars);
}

TEST(RoomSystem, ShakeHandsItsTimeAndStrengthToTheCameraScript)
{
    Rooms r;
    r.scene.AddScripts(r.camera, {"CameraSmoothDamp"});
    r.scene.Frames(1);
    const Entity room = r.Room(CameraShake);
    // A shake room reuses its zoom fields: ZoomTime becomes the shake duration and ZoomLevel its
    // strength.
    r.R(room).ZoomTime = 1.5f;
    r.R(room).ZoomLevel = 0.3f;
    r.Enter();
    r.Updates(1);
    const CameraSmoothDamp* damp = r.scene.Get<cScriptable>(r.camera)->GetScript<CameraSmoothDamp>();
    // ASSERT rather than EXPECT, because the next lines dereference the pointer and the test must
    // stop here if the script is absent.
    ASSERT_NE(damp, nullptr);
    EXPECT_FLOAT_EQ(damp->_shakeDuration, 1.5f);
    EXPECT_FLOAT_EQ(damp->_shakeStrength, 0.3f);
}

TEST(RoomSystem, FadeDarkensTheFadeSpriteAndOnlyTheLoweringRoomRestores)
{
    Rooms r;
    const Entity fade = r.Sprite("CinematicFade", 5);
    // Starting from alpha 0 lets the alpha be read as progress: 30 updates of a 1 s fade give
    // 30/60 = 0.5. The 0.01 tolerance is smaller than one step of 1/60, so a fade one frame early
    // or late fails.
    r.scene.Get<cSprite>(fade)->SetSpriteColor(MathLib::Vector4D(0.0f, 0.0f, 0.0f, 0.0f));
    const Entity label = r.Place("Label", {0.0f, 0.0f, 1.0f});
    auto l = std::make_unique<cLabel>();
    l->Layer = 4;
    r.scene.world().AddComponent<cLabel>(label, std::move(l));
    const Entity darken = r.Room(FadeToBlack);
    r.R(darken).ZoomTime = 1.0f;
    // A blur room inside the fade room: it lowers nothing while the fade holds the layers, and
    // its leave must not put back label layers it never saved.
    const Entity blur = r.Room(UiBlur, {11.0f, 10.0f, 1.0f});
    // The blur room spans 10.5 to 11.5 in x, inside the fade room's 8 to 12. The player can thus
    // enter it at 11 and leave it at 9 without ever leaving the fade room.
    r.R(blur).RoomScale = MathLib::Vector3D(0.5f, 0.5f, 0.0f);

    // The system prints while it runs; the output is captured and dropped. Google Test allows one
    // stdout capture at a time, so each must be closed by GetCapturedStdout.
    testing::internal::CaptureStdout();
    r.Enter();
    r.Updates(30);
    EXPECT_EQ(r.scene.Get<cSprite>(fade)->layer, -90);
    EXPECT_NEAR(r.scene.Get<cSprite>(fade)->SpriteColor.w, 0.5f, 0.01f);
    EXPECT_EQ(r.system->LayersLoweredBy(), darken);
    r.MovePlayer({11.0f, 10.0f, 1.0f});
    r.Updates(2);
    EXPECT_TRUE(r.Cam().uiBlur);
    EXPECT_EQ(r.scene.Get<cLabel>(label)->Layer, 4);
    r.MovePlayer({9.0f, 10.0f, 1.0f});
    r.Updates(1);
    EXPECT_FALSE(r.Cam().uiBlur);
    EXPECT_EQ(r.scene.Get<cLabel>(label)->Layer, 4);
    // The blur room's exit must not release layers held by the fade room; they come back only when
    // the player leaves that one, and the holder then returns to 0.
    EXPECT_EQ(r.scene.Get<cSprite>(fade)->layer, -90);
    r.Leave();
    r.Updates(1);
    EXPECT_EQ(r.scene.Get<cSprite>(fade)->layer, 5);
    EXPECT_EQ(r.system->LayersLoweredBy(), 0u);
    testing::internal::GetCapturedStdout();
}

TEST(RoomSystem, LevelUpBlurRaisesTotemsParticlesAndThePlayer)
{
    Rooms r;
    auto sprite = std::make_unique<cSprite>();
    sprite->layer = 2;
    r.scene.world().AddComponent<cSprite>(r.player, std::move(sprite));
    const Entity totem = r.Sprite("Totem", 7);
    r.scene.world().AddComponent<cTotemAttribute>(totem, std::make_unique<cTotemAttribute>());
    // A control sprite without the totem attribute, whose layer must stay at 9 throughout.
    const Entity plain = r.Sprite("Plain", 9);
    r.Room(LevelUpBlur);
    testing::internal::CaptureStdout();
    r.Enter();
    r.Updates(2);
    // Reading the capture also ends it, so it has to follow the updates that print.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Line 245"), std::string::npos);
    EXPECT_EQ(r.scene.Get<cSprite>(totem)->layer, -15);
    EXPECT_EQ(r.scene.Get<cSprite>(r.player)->layer, -16);
    EXPECT_EQ(r.scene.Get<cSprite>(plain)->layer, 9);
    r.Leave();
    r.Updates(1);
    EXPECT_EQ(r.scene.Get<cSprite>(totem)->layer, 7);
    EXPECT_EQ(r.scene.Get<cSprite>(r.player)->layer, 2);
}

TEST(RoomSystem, BadInputLeavesTheCameraFinite)
{
    {
        Rooms r; // RoomType above 11
        const Entity room = r.Room(Zoom);
        r.R(room).RoomType = static_cast<RoomEnum>(12);
        r.Enter();
        r.Updates(3);
        EXPECT_EQ(r.CamAt(), MathLib::Vector3D(0.0f, 0.0f, 1.0f));
    }
    {
        Rooms r; // zero times: the transition ends at once
        const Entity zoom = r.Room(Zoom);
        r.R(zoom).ZoomTime = 0.0f;
        r.R(zoom).ZoomLevel = 3.0f;
        r.Enter();
        r.Updates(1);
        EXPECT_FLOAT_EQ(r.Cam().orthographicSize, 3.0f);
        EXPECT_TRUE(Finite(r.Cam(), r.CamAt()));
    }
    {
        Rooms r; // no "CinematicFade" sprite: the flag still rises
        // An entity with the right name but no sprite component: the name lookup can succeed while
        // there is no layer to lower, so no room becomes the holder.
        r.Place("CinematicFade", {0.0f, 0.0f, 1.0f});
        r.Room(FadeToBlack);
        r.Enter();
        r.Updates(2);
        EXPECT_TRUE(r.Cam().fadeToBlack);
        EXPECT_EQ(r.system->LayersLoweredBy(), 0u);
    }
    {
        Rooms r; // no "PlayerZuz"
        const Entity room = r.Room(SwipeUp);
        // From here r.player names a destroyed entity, so Enter, Leave and MovePlayer must not be
        // called in this block.
        r.scene.world().DestroyEntity(r.player, true);
        r.Updates(2);
        EXPECT_FALSE(r.R(room).IsPlayerInRoom);
        EXPECT_EQ(r.Cam().swipeDirection, 0);
    }
    {
        Rooms r; // the camera follows nobody
        // Only the camera's link is cleared; the player still exists and walks into the room. A
        // static room would otherwise lock the follow on its first update.
        r.Cam().playerEntity.Setter(0);
        r.Room(StaticRoom);
        r.Enter();
        r.Updates(3);
        EXPECT_FALSE(r.Cam().lockFollow);
    }
}
