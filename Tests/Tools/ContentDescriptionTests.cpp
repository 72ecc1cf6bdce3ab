// Scene descriptions: templates with parameters, repeats, children, scripts, and the problems
// that stop a description without touching the world.

#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cScriptable.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Support/HeadlessCore.h"
#include "Support/TempDir.h"
#include "Tools/ContentDescription/ContentDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using TestSupport::HeadlessCore;
    using TestSupport::TempDir;

    // Two generated images and two scripts are all the fixture content holds.
    ContentDescription::Options FixtureOptions(const TempDir& dir)
    {
        // The options stand in for the real content: the template folder lies in the test's own
        // directory and the two callbacks answer from fixed names, so no image or script file has
        // to exist.
        ContentDescription::Options options;
        options.templateFolder = dir.Path() / "Templates";
        // The comma operator assigns both sizes and then yields true, all in one return. For an
        // unknown name the callback returns false and leaves width and height as the caller had
        // them, so a caller may read them only after true.
        options.findImage = [](const std::string& name, int& width, int& height) {
            if (name == "Ball.DDS")
                return width = 32, height = 16, true;
            if (name == "Base.DDS")
                return width = 64, height = 64, true;
            return false;
        };
        options.isScript = [](const std::string& name) { return name == "SpriteScript" || name == "BounceScript"; };
        return options;
    }

    // "$x" is a whole value and becomes the number itself, while "${n}" is replaced inside a
    // longer text, so n = 2 gives "ballbase2". The child has a size of its own and no cTransform,
    // the base has a cTransform and no size; the tests rely on both differences.
    const char* const BALL_TEMPLATE = R"({
    "Entities": [
        {
            "Name": "ballbase${n}",
            "cTransform": {"Position": ["$x", 0.5, 1.0]},
            "cSprite": {"Texture Name": "Base.DDS", "Layer": 1},
            "Children": [
                {
                    "Name": "ball${n}",
                    "Tag": "Ball",
                    "cSprite": {"Texture Name": "Ball.DDS", "Size": [8.0, 8.0]},
                    "Scripts": ["SpriteScript"]
                }
            ]
        }
    ]
})";

    // The repeat makes three copies with n = 1, 2, 3. "With" gives the first x and "Step" adds 0.5
    // for each further copy: 0.25, 0.75, 1.25. The plain entity in front shows that the copies
    // follow what was described before them.
    const char* const FIXTURE = R"({
    "Scene": "Fixture.scene",
    "Game World": "Fixture World",
    "Entities": [
        {"Name": "Bar", "cLabel": {"Text": "Bar text"}},
        {"Use": "Ball", "With": {"x": 0.25}, "Repeat": {"Count": 3, "Index": "n", "From": 1, "Step": {"x": 0.5}}}
    ]
})";

    // An entity without a cEntityInfo gives an empty name, so a comparison fails with a readable
    // message instead of reading through null.
    std::string NameOf(World& world, Entity entity)
    {
        const cEntityInfo* info = world.GetComponentManager().GetComponent<cEntityInfo>(entity);
        return info ? info->entityName : "";
    }
}

TEST(ContentDescription, TemplateRepeatAndChildrenBuildTheEntitiesInOrder)
{
    TempDir dir;
    dir.WriteFile("Templates/Ball.json", BALL_TEMPLATE);
    HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    const ContentDescription::Result result =
        ContentDescription::ReadText(world, FIXTURE, "Fixture.json", FixtureOptions(dir));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.sceneFile, "Fixture.scene");
    EXPECT_STREQ(world.GetName(), "Fixture World");

    // Each parent is followed by its child before the next copy starts, so the list is depth first
    // and not all bases and then all balls.
    const std::vector<std::string> names = {"Bar", "ballbase1", "ball1", "ballbase2", "ball2", "ballbase3", "ball3"};
    // The loops below index result.entities up to 6, so a wrong size has to end the test here.
    ASSERT_EQ(result.entities.size(), names.size());
    ComponentManager& components = world.GetComponentManager();
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(NameOf(world, result.entities[i]), names[i]);
        // Ids follow the creation order.
        if (i > 0)
            EXPECT_GT(result.entities[i], result.entities[i - 1]);
    }
    EXPECT_EQ(components.GetComponent<cLabel>(result.entities[0])->Text, "Bar text");

    const float expectedX[] = {0.25f, 0.75f, 1.25f};
    for (int k = 0; k < 3; ++k)
    {
        // Entity 0 is "Bar" and each copy takes two places, so copy k has its base at 1 + 2k and
        // its ball at 2 + 2k; the last copy, k = 2, sits at 5 and 6.
        const Entity base = result.entities[1 + 2 * k];
        const Entity ball = result.entities[2 + 2 * k];
        SCOPED_TRACE(names[1 + 2 * k]);
        const cTransform* transform = components.GetComponent<cTransform>(base);
        ASSERT_NE(transform, nullptr);
        EXPECT_FLOAT_EQ(transform->localPosition.x, expectedX[k]);
        EXPECT_FLOAT_EQ(transform->localPosition.y, 0.5f);
        // The image's size where the description gives none, the given one where it does.
        const cSprite* baseSprite = components.GetComponent<cSprite>(base);
        EXPECT_EQ(baseSprite->layer, 1);
        EXPECT_FLOAT_EQ(baseSprite->size.x, 64.0f);
        const cSprite* ballSprite = components.GetComponent<cSprite>(ball);
        // Dimension keeps the image's own 32 by 16 although the description sets a size of 8 by 8,
        // so the two fields must not be filled from one another.
        EXPECT_FLOAT_EQ(ballSprite->Dimension.x, 32.0f);
        EXPECT_FLOAT_EQ(ballSprite->Dimension.y, 16.0f);
        EXPECT_FLOAT_EQ(ballSprite->size.x, 8.0f);
        // Children sit below their parent in the saved links.
        EXPECT_EQ(components.GetComponent<cHeirachy>(base)->leftChild, ball);
        // The link is checked from both ends, since a parent that knows its child says nothing
        // about the child's own record.
        EXPECT_EQ(components.GetComponent<cHeirachy>(ball)->parent, base);
        EXPECT_EQ(components.GetComponent<cEntityInfo>(ball)->entityTags.currentTag, "Ball");
        const cScriptable* scripts = components.GetComponent<cScriptable>(ball);
        ASSERT_NE(scripts, nullptr);
        EXPECT_EQ(scripts->scriptNames, std::vector<std::string>{"SpriteScript"});
        EXPECT_EQ(scripts->entityID, ball);
        // The signature names what the entity holds.
        EXPECT_TRUE(world.GetSignature(ball).test(COMPONENT_SCRIPTABLE));
        EXPECT_TRUE(world.GetSignature(ball).test(COMPONENT_SPRITE));
        // The template gives the ball no cTransform, so a set bit here would mean that the reader
        // adds components nobody described.
        EXPECT_FALSE(world.GetSignature(ball).test(COMPONENT_TRANSFORM));
    }
}

TEST(ContentDescription, WrittenSceneLoadsBackWithTheSameEntities)
{
    TempDir dir;
    dir.WriteFile("Templates/Ball.json", BALL_TEMPLATE);
    // Without "Step" both copies keep x = 1.5. With two copies, "ball1" and "ballbase1" exist
    // whether the index starts at 0 or at 1, so the lookups below don't depend on the default of
    // "From".
    const std::string text = R"({"Scene": "S.scene", "Game World": "W", "Entities": [
        {"Use": "Ball", "With": {"x": 1.5}, "Repeat": {"Count": 2, "Index": "n"}}]})";
    HeadlessCore ecs;
    const auto result = ContentDescription::ReadText(ecs.WorldAt(0), text, "S.json", FixtureOptions(dir));
    ASSERT_TRUE(result.ok);
    const auto path = dir.Path() / "Scene" / "S.scene";
    ASSERT_TRUE(ContentDescription::WriteScene(ecs.WorldAt(0), path));
    // The world is emptied before the load; otherwise the lookups by name could find the entities
    // ReadText made and the test would pass without a usable file.
    ecs.WorldAt(0).DestroyAllEntities();
    ecs.WorldAt(0).LoadScene(path.string());
    World& world = ecs.WorldAt(0);
    // The entities are looked up by name because the ids in the earlier result belong to the
    // destroyed ones.
    const Entity ball = world.FindEntityByName("ball1");
    const Entity base = world.FindEntityByName("ballbase1");
    ASSERT_NE(ball, 0u);
    // The parent has to be the id found for the loaded base, so the saved link must still join the
    // right pair after the round trip.
    EXPECT_EQ(world.GetComponentManager().GetComponent<cHeirachy>(ball)->parent, base);
    EXPECT_FLOAT_EQ(world.GetComponentManager().GetComponent<cTransform>(base)->localPosition.x, 1.5f);
    EXPECT_EQ(world.GetComponentManager().GetComponent<cSprite>(ball)->TextureName, "Ball.DDS");
}

TEST(ContentDescription, ProblemsNameFileLineAndPathAndLeaveTheWorldAlone)
{
    // One row per problem: a label for the trace, the description to read, and the text its first
    // problem must contain. A new kind of problem needs only a new row.
    struct Case
    {
        const char* what;
        std::string text;
        std::string expected; // a part of the problem line
    };
    const std::vector<Case> cases = {
        {"malformed JSON", "{\n  \"Scene\": \"A.scene\",\n  \"Entities\": [ {\"Name\": \"A\"} \n}", "D.json:4:1: malformed JSON"},
        {"truncated JSON", "{\"Entities\": [", "D.json:1:15: malformed JSON"},
        {"unknown component", "{\"Entities\": [\n{\"Name\": \"A\",\n \"cSprit\": {}}]}",
         "D.json:3: /Entities/0/cSprit: unknown component \"cSprit\""},
        {"unknown member", "{\"Entities\": [{\"Name\": \"A\", \"cSprite\": {\n\"Layr\": 2}}]}",
         "D.json:2: /Entities/0/cSprite/Layr: unknown member \"Layr\""},
        {"wrong type", "{\"Entities\": [{\"Name\": \"A\", \"cSprite\": {\"Layer\": \"two\"}}]}",
         "/Entities/0/cSprite/Layer: the value is a string, not an integer"},
        {"short vector", "{\"Entities\": [{\"Name\": \"A\", \"cTransform\": {\"Position\": [1, 2]}}]}",
         "/Entities/0/cTransform/Position: the array holds 2 values, not 3"},
        {"fraction for an integer", "{\"Entities\": [{\"Name\": \"A\", \"cLabel\": {\"Font Size\": 1.5}}]}",
         "/Entities/0/cLabel/Font Size: the value is a number, not an integer"},
        {"unknown template", "{\"Entities\": [{\"Use\": \"Nope\"}]}", "/Entities/0/Use: unknown template \"Nope\""},
        {"template outside its folder", "{\"Entities\": [{\"Use\": \"../Templates/Ball\"}]}", "unknown template"},
        {"missing parameter", "{\"Entities\": [{\"Use\": \"Ball\", \"With\": {\"n\": 1}}]}",
         "Templates/Ball.json:5: /Entities/0(Ball)/Entities/0/cTransform/Position/0: unknown parameter \"x\""},
        {"unused parameter", "{\"Entities\": [{\"Use\": \"Ball\", \"With\": {\"n\": 1, \"x\": 0, \"y\": 2}}]}",
         "/Entities/0/With/y: unknown parameter \"y\""},
        {"unknown script", "{\"Entities\": [{\"Name\": \"A\", \"Scripts\": [\"SpriteScript\", \"NoScript\"]}]}",
         "/Entities/0/Scripts/1: unknown script \"NoScript\""},
        {"missing image", "{\"Entities\": [{\"Name\": \"A\", \"cSprite\": {\"Texture Name\": \"Gone.DDS\"}}]}",
         "/Entities/0/cSprite/Texture Name: the content has no image \"Gone.DDS\""},
        {"entity without a name", "{\"Entities\": [{\"cSprite\": {}}]}", "/Entities/0: no \"Name\""},
        {"bad repeat count", "{\"Entities\": [{\"Use\": \"Ball\", \"With\": {\"n\": 1, \"x\": 0}, \"Repeat\": {\"Count\": -1}}]}",
         "/Entities/0/Repeat/Count: \"Count\" must be an integer"},
        {"integer beyond 32 bits", "{\"Entities\": [{\"Name\": \"A\", \"cSprite\": {\"Layer\": 5000000000}}]}",
         "/Entities/0/cSprite/Layer: the value 5000000000 is outside -2147483648 to 4294967295"},
        {"reference to no entity", "{\"Entities\": [{\"Name\": \"A\", \"cAttachAttribute\": {\"_attachedEntityID\": \"@B\"}}]}",
         "/Entities/0/cAttachAttribute/_attachedEntityID: no entity of the description is named \"B\""},
        {"reference to a shared name",
         "{\"Entities\": [{\"Name\": \"A\", \"cAttachAttribute\": {\"_attachedEntityID\": \"@B\"}}, {\"Name\": \"B\"}, {\"Name\": \"B\"}]}",
         "2 entities are named \"B\"; a reference needs one"},
    };
    TempDir dir;
    dir.WriteFile("Templates/Ball.json", BALL_TEMPLATE);
    HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    // The name and the entity count are the state that a failed read must leave alone. The count
    // is taken from the world, so the test doesn't assume that a new one is empty.
    world.SetName("Before", WORLD_NAME_NO_NUMBER);
    const std::uint32_t before = world.GetEntityCount();
    // The rows share one world and are each compared with the same starting count, so an entity
    // left behind by one row fails that row and the ones after it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = c.text;
        // Google Test allows one stdout capture at a time. It is closed right after the read and
        // before any ASSERT, which could otherwise leave the function with the capture still open.
        testing::internal::CaptureStdout();
        const auto result = ContentDescription::ReadText(world, text, "D.json", FixtureOptions(dir));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(result.ok);
        // Calling front() on an empty vector is undefined, so an empty list stops the test first.
        ASSERT_FALSE(result.problems.empty());
        // This looks for a part of the line, which is why some rows leave out the file and line
        // and give only the path and the message.
        EXPECT_NE(result.problems.front().find(c.expected), std::string::npos) << result.problems.front();
        EXPECT_NE(output.find("[ContentDescription]: "), std::string::npos);
        EXPECT_EQ(world.GetEntityCount(), before);
        EXPECT_STREQ(world.GetName(), "Before");
    }
}

TEST(ContentDescription, FailedReadRemovesTheEntitiesItMade)
{
    HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    const std::uint32_t before = world.GetEntityCount();
    testing::internal::CaptureStdout();
    // "Good" is valid and comes first, "Bad" holds an unknown component. A reader that stops at
    // the problem without undoing its work would leave "Good" in the world. Empty options are
    // enough, as the text names no template, image or script.
    const auto result = ContentDescription::ReadText(
        world, R"({"Game World": "X", "Entities": [{"Name": "Good"}, {"Name": "Bad", "cNothing": {}}]})", "D.json", {});
    // The captured text is dropped; the call is here to end the capture and keep the expected
    // problem out of the test's output.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(world.GetEntityCount(), before);
    EXPECT_EQ(world.FindEntityByName("Good"), 0u);
}

// A parameter left out of "With" takes the template's default; a given one overrides it.
TEST(ContentDescription, TemplateDefaultsFillOnlyTheParametersWithLeavesOut)
{
    TempDir dir;
    // "name" has no default, so every use must pass it. The default of "scripts" is an array, and
    // "$scripts" standing alone is replaced by that whole array, not by a text.
    dir.WriteFile("Templates/Sign.json", R"({"Defaults": {"text": "Plain", "scripts": ["SpriteScript"]},
        "Entities": [{"Name": "${name}", "cLabel": {"Text": "$text"}, "Scripts": "$scripts"}]})");
    HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    const auto result = ContentDescription::ReadText(world, R"({"Game World": "W", "Entities": [
        {"Use": "Sign", "With": {"name": "A"}},
        {"Use": "Sign", "With": {"name": "B", "text": "Given", "scripts": ["BounceScript"]}}]})",
                                                     "D.json", FixtureOptions(dir));
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.entities.size(), 2u);
    ComponentManager& components = world.GetComponentManager();
    EXPECT_EQ(components.GetComponent<cLabel>(result.entities[0])->Text, "Plain");
    EXPECT_EQ(components.GetComponent<cScriptable>(result.entities[0])->scriptNames, std::vector<std::string>{"SpriteScript"});
    // The second use passes its own text and scripts. Its list holds only "BounceScript", so a
    // given array replaces the default one and isn't appended to it.
    EXPECT_EQ(components.GetComponent<cLabel>(result.entities[1])->Text, "Given");
    EXPECT_EQ(components.GetComponent<cScriptable>(result.entities[1])->scriptNames, std::vector<std::string>{"BounceScript"});
}

// A reference names an entity made before or after the one that holds it, inside a template too;
// a text that starts with "@" stays a text.
TEST(ContentDescription, ReferencesByNameGiveTheNamedEntitysId)
{
    TempDir dir;
    // The parameter is filled in before the name is looked up: with n = 1, "@Target${n}" becomes
    // "@Target1". The holder stands before its target, so the id isn't known yet when the holder
    // is read.
    dir.WriteFile("Templates/Pair.json", R"({"Entities": [
        {"Name": "Holder${n}", "cAttachAttribute": {"_attachedEntityID": "@Target${n}"}},
        {"Name": "Target${n}", "cLabel": {"Text": "@home"}}]})");
    HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    const auto result = ContentDescription::ReadText(world, R"({"Entities": [
        {"Name": "Early", "cAttachAttribute": {"_attachedEntityID": "@Target1"}},
        {"Use": "Pair", "With": {"n": 1}}]})",
                                                     "D.json", FixtureOptions(dir));
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.entities.size(), 3u);
    ComponentManager& components = world.GetComponentManager();
    // The order is Early, Holder1, Target1, so both references must give entity 2. Early lies
    // outside the template and still reaches a name made inside it.
    EXPECT_EQ(components.GetComponent<cAttachAttribute>(result.entities[0])->_attachedEntityID.handleID, result.entities[2]);
    EXPECT_EQ(components.GetComponent<cAttachAttribute>(result.entities[1])->_attachedEntityID.handleID, result.entities[2]);
    // No entity is called "home", so treating this label as a reference would have failed the
    // whole read.
    EXPECT_EQ(components.GetComponent<cLabel>(result.entities[2])->Text, "@home");
}

// A signed field whose default is 0 takes a negative value (effects and fades sit on layers below 0).
TEST(ContentDescription, ANegativeValueOfASignedFieldWithAZeroDefaultIsRead)
{
    HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    // The sprite names no texture, so the empty options, which have no findImage, are enough.
    const auto result = ContentDescription::ReadText(
        world, R"({"Entities": [{"Name": "Fade", "cSprite": {"Layer": -90}}]})", "D.json", {});
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.entities.size(), 1u);
    // The exact value matters: a reader that took a zero default for a sign of an unsigned field
    // would refuse -90 or turn it into a large positive number.
    EXPECT_EQ(world.GetComponentManager().GetComponent<cSprite>(result.entities[0])->layer, -90);
}
