// The UI components: the tween requests (cUiLogic), rect transforms, screen-space label placement
// and the menu controllers' reflection.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/UiTextSystem.h"
#include "Support/ComponentJsonText.h"
#include "Support/HeadlessCore.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rttr/type>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector3D;
    using MathLib::Vector4D;

    void ExpectVec3(const Vector3D& v, float x, float y, float z)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
    }

    // Wraps the component's text in an object under "C", so that the path "/C" leads to it. The
    // lock is taken before the load and held until the component has been read from the loaded
    // document. The component is passed in, not created here, so a test can give it values first
    // and see which ones the reader leaves alone.
    template <typename T>
    void ReadText(T& component, const std::string& text)
    {
        auto lock = Serializer::LockShared();
        TestSupport::LoadJsonText("{\"C\": " + text + "}");
        Deserialize<T>(component, "/C");
    }

    // Goes through the same lock as ReadText; the string is built and returned before the lock is
    // released.
    template <typename T>
    std::string WriteText(const T& component)
    {
        auto lock = Serializer::LockShared();
        return TestSupport::WriteComponentText(component);
    }

    // Used in two ways: as the exact order in which the keys are written, and as the names of the
    // reflected properties. Regen Time, the two anchors and Level Up Flag have no second version,
    // so 13 keys of the first set, 10 of the second and the level-up flag make 24.
    const std::vector<std::string> UI_LOGIC_KEYS = {
        "Delay Time",         "Animate Time",   "Regen Time",         "Activate Flag",     "Reset Flag",
        "Original Position",  "New Position",   "Original Scale",     "New Scale",         "Original Color",
        "New Color",          "Original Anchor", "New Anchor",        "Delay Time2",       "Animate Time2",
        "Activate Flag2",     "Reset Flag2",    "Original Position2", "New Position2",     "Original Scale2",
        "New Scale2",         "Original Color2", "New Color2",        "Level Up Flag"};
}

// The fields set here are a sample from both tween sets. The round trip is judged by writing the
// copy again and comparing the texts, so a saved field that the reader dropped would show once its
// value differs from the default.
TEST(UiTweenComponent, WritesItsKeysInOrderAndReadsThemBack)
{
    cUiLogic source;
    source.DelayTime = 0.5f;
    source.AnimateTime2 = 2.0f;
    source.ResetFlag2 = true;
    source.LevelUpFlag = true;
    source.NewPosition2 = Vector3D(1, 2, 3);
    source.OriginalColor = Vector4D(0.1f, 0.2f, 0.3f, 0.4f);
    source.NewAnchor = Vector3D(0.25f, 0.75f, 0);
    source.delayTimeCounter = 9.0f; // a running tween's counters are not saved
    const std::string text = WriteText(source);

    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_TRUE(document.IsObject()) << text;
    std::vector<std::string> keys;
    // rapidjson keeps members in the order of the text, so this walk gives the order of writing.
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member)
        keys.emplace_back(member->name.GetString());
    EXPECT_EQ(keys, UI_LOGIC_KEYS);
    EXPECT_EQ(document["New Color2"].Size(), 4u);
    EXPECT_EQ(document["Original Anchor"].Size(), 3u);

    cUiLogic copy;
    ReadText(copy, text);
    EXPECT_EQ(WriteText(copy), text);
    EXPECT_TRUE(copy.LevelUpFlag);
    EXPECT_EQ(copy.delayTimeCounter, 0.0f);
}

// The component starts with values unlike the defaults, so a field that was kept can be told from
// one that was reset. The read goes through the world's component storage, as a scene load would
// reach it by component id, and stdout is captured around the whole life of the core to get the
// reader's message.
TEST(UiTweenComponent, AbsentOrWronglyTypedKeysKeepTheirFields)
{
    cUiLogic logic;
    logic.AnimateTime = 3.0f;
    logic.NewScale = Vector3D(2, 2, 2);
    logic.ActivateFlag = true;
    testing::internal::CaptureStdout();
    {
        TestSupport::HeadlessCore ecs;
        World& world = ecs.WorldAt(0);
        const Entity e = world.CreateEntity("Tween", false);
        world.AddComponent<cUiLogic>(e, std::make_unique<cUiLogic>(logic));
        auto lock = Serializer::LockShared();
        // Only "Delay Time" has a usable value. "Animate Time" is a string where a number is
        // needed, "New Scale" has two elements instead of three, and "Activate Flag" is a number
        // where a flag is expected.
        TestSupport::LoadJsonText(
            R"({"C": {"Delay Time": 0.25, "Animate Time": "long", "New Scale": [1, 2], "Activate Flag": 1}})");
        world.GetComponentManager().GetStoragePointer(COMPONENT_UILOGIC)->Deserialize(e, "/C");
        const cUiLogic& read = *world.GetComponentManager().GetComponent<cUiLogic>(e);
        EXPECT_EQ(read.DelayTime, 0.25f);
        EXPECT_EQ(read.AnimateTime, 3.0f);
        ExpectVec3(read.NewScale, 2, 2, 2);
        EXPECT_TRUE(read.ActivateFlag);
        ExpectVec3(read.OriginalAnchor, 0.5f, 0.5f, 0); // absent: the default stays
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("[ComponentJson]"), std::string::npos) << output;
    EXPECT_NE(output.find("Animate Time"), std::string::npos) << output;
}

// The names are looked up as exact strings, and an unknown one gives an invalid property or
// method. Setter names are not uniform: those for positions, scales, colors and anchors contain a
// space ("SetNew Scale2"), while those for times and flags do not ("SetDelayTime2").
TEST(UiTweenComponent, ReflectionHasTheTwentyFourPropertiesAndSetters)
{
    const rttr::type type = rttr::type::get_by_name("UILogic Component");
    ASSERT_TRUE(type.is_valid());
    EXPECT_EQ(type.get_properties().size(), 24u);
    for (const std::string& key : UI_LOGIC_KEYS)
        EXPECT_TRUE(type.get_property(key).is_valid()) << key;
    const char* setters[] = {"SetDelayTime",        "SetAnimateTime",     "SetRegenTime",        "SetActivateFlag",
                             "SetResetFlag",        "SetLevelUpFlag",     "SetOriginal Position", "SetNew Position",
                             "SetOriginal Scale",   "SetNew Scale",       "SetOriginal Color",   "SetNew Color",
                             "SetOriginal Anchor",  "SetNew Anchor",      "SetDelayTime2",       "SetAnimateTime2",
                             "SetActivateFlag2",    "SetResetFlag2",      "SetOriginal Position2", "SetNew Position2",
                             "SetOriginal Scale2",  "SetNew Scale2",      "SetOriginal Color2",  "SetNew Color2"};
    for (const char* name : setters)
        EXPECT_TRUE(type.get_method(name).is_valid()) << name;
    cUiLogic logic;
    // rttr takes the object by reference here, so the setter acts on logic and not on a copy.
    type.get_method("SetOriginal Position").invoke(logic, Vector3D(4, 5, 6));
    type.get_method("SetResetFlag2").invoke(logic, true);
    ExpectVec3(logic.OriginalPosition, 4, 5, 6);
    EXPECT_TRUE(logic.ResetFlag2);
}

TEST(RectTransform, SettersRebuildTheMatrixAndMarkTheChange)
{
    cRectTransform r;
    EXPECT_FALSE(r.isDirty);
    r.SetPosition(Vector3D(3, 4, 1));
    EXPECT_TRUE(r.isDirty);
    r.SetRotation(1.57079633f);
    r.SetScale(Vector3D(2, 5, 0));
    // T x R x S: x goes to (0, 2) by scale and quarter turn, then moves by (3, 4).
    const Vector3D x = r.localMatrix * Vector3D(1, 0, 1);
    // The third component of the input is 1, so the translation applies. The tolerance is needed
    // because the float quarter turn has a cosine that is close to 0 but not exactly 0.
    EXPECT_NEAR(x.x, 3.0f, 1e-5f);
    EXPECT_NEAR(x.y, 6.0f, 1e-5f);
    const Vector3D y = r.localMatrix * Vector3D(0, 1, 1);
    // (0, 1) is scaled to (0, 5), turned to (-5, 0) and moved by (3, 4) to (-2, 4). Scaling after
    // the turn would stretch the other axis and give different numbers.
    EXPECT_NEAR(y.x, -2.0f, 1e-5f);
    EXPECT_NEAR(y.y, 4.0f, 1e-5f);
}

TEST(RectTransform, PivotMovesByTheDimensionsTimesPositionZ)
{
    cRectTransform r;
    r.dimensions = MathLib::Vector2D(200, 100);
    // Position is assigned directly, not through its setter, so the change mark checked below can
    // come only from SetPivot.
    r.Position = Vector3D(1, 2, 1);
    r.SetPivot(Vector3D(1, 1, 0));
    // The position moves by 50 and 25, a quarter of the 200 by 100 dimensions, with Position.z at
    // 1. In the second half z is 0, which makes the product zero: the pivot's change then leaves
    // the position at (1, 2).
    ExpectVec3(r.Position, 51, 27, 1);
    ExpectVec3(r.Pivot, 1, 1, 0);
    EXPECT_TRUE(r.isDirty);

    cRectTransform flat;
    flat.dimensions = MathLib::Vector2D(200, 100);
    flat.Position = Vector3D(1, 2, 0);
    flat.SetPivot(Vector3D(1, 1, 0));
    ExpectVec3(flat.Position, 1, 2, 0);
}

TEST(RectTransform, AnchorIsClampedAndLeavesThePosition)
{
    cRectTransform r;
    r.Position = Vector3D(0.5f, 0.25f, 1);
    const rttr::type type = rttr::type::get_by_name("Rect Transform Component");
    ASSERT_TRUE(type.is_valid());
    // Reached through reflection only, as editing requests and timelines do.
    type.get_method("SetAnchor").invoke(r, Vector3D(1.5f, -0.2f, 0.5f));
    // 1.5 is cut to 1 and -0.2 is raised to 0, while 0.5 already lies in the range and passes
    // through.
    ExpectVec3(r.Anchor, 1, 0, 0.5f);
    ExpectVec3(r.Position, 0.5f, 0.25f, 1);
    EXPECT_TRUE(r.isDirty);
    // The direct write to Position above did not touch the matrix, so 0.5 in its x translation
    // shows that SetAnchor rebuilt it.
    EXPECT_FLOAT_EQ(r.localMatrix.m02, 0.5f);
    for (const char* name : {"Position", "Scale", "Rotation", "Pivot", "Anchor"})
        EXPECT_TRUE(type.get_property(name).is_valid()) << name;
    for (const char* name : {"SetPosition", "SetScale", "SetRotation", "SetPivot"})
        EXPECT_TRUE(type.get_method(name).is_valid()) << name;
}

// The saved key for the Rotation field is "Rotate", unlike its reflected name. A text that says
// "Rotation" is read without effect, so renaming either side would lose the angle of saved scenes.
TEST(RectTransform, JsonUsesRotateAndReadsValuesOnly)
{
    cRectTransform source;
    source.Position = Vector3D(1, 2, 1);
    source.Scale = Vector3D(3, 4, 0);
    source.Pivot = Vector3D(0.5f, 0, 0);
    source.Anchor = Vector3D(0, 1, 0);
    source.Rotation = 0.75f;
    const std::string text = WriteText(source);
    rapidjson::Document document;
    document.Parse(text.c_str());
    std::vector<std::string> keys;
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member)
        keys.emplace_back(member->name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{"Position", "Scale", "Pivot", "Anchor", "Rotate"}));

    cRectTransform copy;
    ReadText(copy, text);
    EXPECT_EQ(WriteText(copy), text);
    // The reader neither rebuilds the matrix nor marks the change.
    EXPECT_FALSE(copy.isDirty);
    // Position.x was read as 1, yet the x translation is still 0: whoever loads a rect transform
    // has to have its matrix rebuilt afterwards.
    EXPECT_EQ(copy.localMatrix.m02, 0.0f);

    cRectTransform misnamed;
    ReadText(misnamed, R"({"Rotation": 1.25, "Position": [0, 0, 1]})");
    EXPECT_EQ(misnamed.Rotation, 0.0f);
}

// Follows one label through the text system: it joins renderEntities as soon as its components are
// added, gets its screen position in Update, and is gone after the Update that follows its
// destruction.
TEST(UiText, LabelsArePlacedFromTheirRectTransformAndJoinTheSnapshot)
{
    TestSupport::HeadlessCore ecs;
    Core& core = ecs.core;
    World& world = ecs.WorldAt(0);
    const Entity e = world.CreateEntity("Label", false);
    auto rect = std::make_unique<cRectTransform>();
    rect->Position = Vector3D(1, 0.5f, 1);
    world.AddComponent<cRectTransform>(e, std::move(rect));
    auto label = std::make_unique<cLabel>();
    label->TextOffset = MathLib::Vector2D(10, -5);
    label->TextExtents = {0.0f, 0.0f, 0.0f, -20.0f};
    world.AddComponent<cLabel>(e, std::move(label));

    std::shared_ptr<UiTextSystem> texts = core.GetSystem<UiTextSystem>();
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->renderEntities.count(e), 1u) << "added entities are drawn before the next update";
    texts->Update();
    const cLabel* placed = world.GetComponentManager().GetComponent<cLabel>(e);
    // The expected numbers work out as 1 * 256 + 10 = 266 and 0.5 * 256 - 5 - 20 = 103, where 10
    // and -5 are the text offset and -20 is the fourth extent.
    EXPECT_FLOAT_EQ(placed->Position.x, 266.0f);
    EXPECT_FLOAT_EQ(placed->Position.y, 103.0f);

    world.DestroyEntity(e, false);
    texts->Update();
    EXPECT_EQ(texts->renderEntities.count(e), 0u);
}

TEST(UiControllers, ReflectionBindsOneHandleSlotEach)
{
    const rttr::type ui = rttr::type::get_by_name("UI Controller");
    ASSERT_TRUE(ui.is_valid());
    EXPECT_EQ(ui.get_properties().size(), 1u);
    cUiController controller;
    // The single property is bound to one fixed element of the handles array, index 15 here and
    // index 1 for the pause menu. Slot 14 is checked to see that the neighbour is untouched.
    // Reordering the slots would silently send the property to another handle.
    EXPECT_TRUE(ui.get_property("Title Screen_Logo").set_value(controller, ENTITYHANDLE{42}));
    EXPECT_EQ(controller.handles[15].handleID, 42u);
    EXPECT_EQ(controller.handles[14].handleID, 0u);
    EXPECT_EQ(ui.get_property("Title Screen_Logo").get_value(controller).get_value<ENTITYHANDLE>().handleID, 42u);

    const rttr::type pause = rttr::type::get_by_name("Pause Menu UI Controller");
    ASSERT_TRUE(pause.is_valid());
    EXPECT_EQ(pause.get_properties().size(), 1u);
    cPauseMenuUiController menu;
    EXPECT_TRUE(pause.get_property("staminaBar").set_value(menu, ENTITYHANDLE{7}));
    EXPECT_EQ(menu.handles[1].handleID, 7u);

    // The factories make default components held by shared pointers.
    const rttr::variant made = ui.create();
    ASSERT_TRUE(made.is_valid());
    EXPECT_TRUE(made.get_type().is_wrapper());
}

// The first core lives in its own block and is destroyed before the second loads the file, so
// nothing can carry over except through the scene. The temporary directory is declared outside and
// outlives both. Handles and menu list are filled before saving, and their emptiness after loading
// shows that only the presence of the components is saved.
TEST(UiControllers, SavedAsEmptyObjectsAndReloadedWithZeroSlots)
{
    TestSupport::TempDir dir;
    const std::string path = (dir.Path() / "Title.scene").string();
    {
        TestSupport::HeadlessCore ecs;
        World& world = ecs.WorldAt(0);
        const Entity e = world.CreateEntity("UiController", false);
        auto controller = std::make_unique<cUiController>();
        controller->handles.fill(ENTITYHANDLE{e});
        controller->menuList = {e, e};
        world.AddComponent<cUiController>(e, std::move(controller));
        auto pause = std::make_unique<cPauseMenuUiController>();
        pause->handles.fill(ENTITYHANDLE{e});
        world.AddComponent<cPauseMenuUiController>(e, std::move(pause));
        ASSERT_TRUE(world.SaveScene(path, true));
    }
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    world.LoadScene(path);
    // The entity is found by name, so the test does not depend on the loaded entity getting its
    // old id.
    const Entity e = world.FindEntityByName("UiController");
    const cUiController* controller = world.GetComponentManager().GetComponent<cUiController>(e);
    const cPauseMenuUiController* pause = world.GetComponentManager().GetComponent<cPauseMenuUiController>(e);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(pause, nullptr);
    for (const ENTITYHANDLE& h : controller->handles)
        EXPECT_EQ(h.handleID, 0u);
    for (const ENTITYHANDLE& h : pause->handles)
        EXPECT_EQ(h.handleID, 0u);
    EXPECT_TRUE(controller->menuList.empty());
}
