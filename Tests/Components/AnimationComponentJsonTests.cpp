// JSON bodies and reflection of the animation components: what a new component writes, what
// the readers bind and refuse, and the reflected names the editing front end relies on.

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAnimationAttribute.h"
#include "GameComponents/Core/cMechanim.h"
#include "Serialization/Serializer.h"
#include "Support/AnimationFixtures.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <string>
#include <vector>

namespace
{
    // Serializes one component through the shared writer and returns its text with line breaks and
    // indents taken out. Spaces inside a line stay, so a value of " " survives. It takes no lock
    // itself: the caller has to hold the shared lock, as the fixture below does.
    template <typename T>
    std::string Write(const T& component)
    {
        // The reset comes first, so the text of an earlier call does not end up in front of this
        // one. The writer is fetched only after it.
        Serializer::ResetWriter();
        JsonWriter& writer = *Serializer::GetWriter();
        EXPECT_TRUE(Serialize<T>(writer, component));
        // Without the pretty form's line breaks and indents.
        std::string compact;
        // True from a line break up to the first character that is no space. The text "{", line
        // break, four spaces, "\"Loop\"" thus becomes "{\"Loop\"".
        bool lineStart = false;
        const std::string text = writer.GetString();
        for (const char c : text)
        {
            if (c == '\n')
                lineStart = true;
            else if (!(lineStart && c == ' '))
            {
                lineStart = false;
                compact += c;
            }
        }
        return compact;
    }

    // Parses the text into the shared document, from which Deserialize then reads by paths such as
    // "/A". It returns void because ASSERT_TRUE can only be used in a function that does.
    void Load(const std::string& text)
    {
        Serializer::ResetDocument();
        ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), text));
    }

    // Keeps the order in which reflection lists the properties. Callers compare the whole vector,
    // so a moved, added or renamed property fails, not just a missing one.
    template <typename T>
    std::vector<std::string> PropertyNames()
    {
        std::vector<std::string> names;
        for (const rttr::property& p : rttr::type::get<T>().get_properties())
            names.push_back(p.get_name().to_string());
        return names;
    }

    template <typename T>
    std::vector<std::string> MethodNames()
    {
        std::vector<std::string> names;
        for (const rttr::method& m : rttr::type::get<T>().get_methods())
            names.push_back(m.get_name().to_string());
        return names;
    }

    // Holds the shared lock from construction to the end of the test, because the writer and the
    // document keep their content between the helper calls. Members are destroyed in reverse
    // order, so the lock is released before the assets go.
    class AnimationJson : public ::testing::Test
    {
    protected:
        TestSupport::AnimationAssets assets;
        std::unique_lock<Serializer::SharedJsonMutex> _lock = Serializer::LockShared();
    };
}

TEST_F(AnimationJson, NewComponentsWriteTheirPlaceholders)
{
    EXPECT_EQ(Write(cAnimation()), std::string("{\"Frame Counter\":0,\"Current Animation Duration\":0.0,\"Total Animation "
                                               "Duration\":0.0,\"Loop\":false,\"Play In Reverse\":false,\"Animation Data "
                                               "Name\":\"\\u0000\"}"));
    EXPECT_EQ(Write(cMechanim()), "{\"Curr Anim State Name\":\" \",\"Curr Anim State Index\":0,\"Anim Graph Name\":\" \"}");
    EXPECT_EQ(Write(cAnimationAttribute()), "{\"lockUntilFinish\":false,\"looping\":false,\"spriteName\":\"\","
                                            "\"animationClip\":\"\",\"animatorCondition\":\"\"}");
}

TEST_F(AnimationJson, ReadersBindLongNamesAndKeepFieldsOfTheWrongType)
{
    // The clip has to be registered before the read, since the name is bound to it during
    // Deserialize.
    assets.AddClip("Walk.anim", TestSupport::ClipText(3, true));
    // One document holds four bodies, each read by its own path. Besides good values it has a
    // short name, a negative index and a number in place of a flag. "T" also leaves out two of its
    // keys.
    Load("{\"A\":{\"Frame Counter\":2,\"Animation Data Name\":\"Walk.anim\"},\"S\":{\"Animation Data Name\":\"Run\"},"
         "\"M\":{\"Curr Anim State Name\":\"Walk\",\"Curr Anim State Index\":-3,\"Anim Graph Name\":\"V.animgraph\"},"
         "\"T\":{\"lockUntilFinish\":1,\"looping\":true,\"animatorCondition\":\"Run\"}}");
    cAnimation bound;
    Deserialize<cAnimation>(bound, "/A");
    EXPECT_EQ(bound.frameCounter, 2);
    EXPECT_EQ(bound.clip, assets.clips.GetAnimation("Walk.anim"));

    cAnimation shortName;
    // The clip is set beforehand, so that keeping it can be told from never having had one.
    shortName.clip = bound.clip;
    Deserialize<cAnimation>(shortName, "/S");
    EXPECT_EQ(shortName.animationDataName, "Run");
    EXPECT_EQ(shortName.clip, bound.clip) << "a name of 4 characters binds nothing and keeps the clip";

    cMechanim mechanim;
    Deserialize<cMechanim>(mechanim, "/M");
    EXPECT_EQ(mechanim.GetStateName(), "Walk");
    EXPECT_EQ(mechanim.GetStateIndex(), 0u) << "the index is read only from an unsigned integer";
    EXPECT_EQ(mechanim.GetGraphName(), "V.animgraph");
    // Reading stores the graph's name only. The graph itself stays null and the component is not
    // yet set up.
    EXPECT_FALSE(mechanim.IsSetUp());
    EXPECT_EQ(mechanim.GetGraph(), nullptr);

    cAnimationAttribute attribute;
    Deserialize<cAnimationAttribute>(attribute, "/T");
    EXPECT_FALSE(attribute.lockUntilFinish) << "a flag that is no boolean is not read";
    EXPECT_TRUE(attribute.looping);
    EXPECT_EQ(attribute.animatorCondition, "Run");
}

TEST_F(AnimationJson, ReflectionNamesFollowTheEditorsOrder)
{
    EXPECT_EQ(rttr::type::get<cAnimation>().get_name().to_string(), "Animation Component");
    // These names are separate from the JSON keys: the field written as "Loop" is reflected as
    // "Loop Animation Flag". Renaming one side does not rename the other.
    EXPECT_EQ(PropertyNames<cAnimation>(),
              (std::vector<std::string>{"Animation", "Animation Data Name", "Frame Counter", "Current Animation Duration",
                                        "Total Animation Duration", "Loop Animation Flag", "Play Animation Flag",
                                        "Finished Animation Flag", "Play In Reverse"}));
    // The names are "Set" joined directly to the property name, inner spaces included, as in
    // "SetFrame Counter". The first method of cMechanim differs, with a space after "Set".
    EXPECT_EQ(MethodNames<cAnimation>(),
              (std::vector<std::string>{"SetAnimation", "SetFrame Counter", "SetCurrent Animation Duration",
                                        "SetTotal Animation Duration", "SetLoop Animation Flag", "SetAnimation Data Name"}));
    EXPECT_EQ(rttr::type::get<cMechanim>().get_name().to_string(), "Mechanim Component");
    EXPECT_EQ(MethodNames<cMechanim>(), (std::vector<std::string>{"Set Animation Graph", "SetMechanim State Name"}));
    EXPECT_EQ(rttr::type::get<cAnimationAttribute>().get_name().to_string(), "Animation Attribute Component");
    EXPECT_EQ(PropertyNames<cAnimationAttribute>(),
              (std::vector<std::string>{"lockUntilFinish", "looping", "Sprite", "TextureName", "Animation",
                                        "Animation Data Name"}));
    cAnimationAttribute named;
    named.spriteName = "Zuz.sprite";
    EXPECT_EQ(rttr::type::get<cAnimationAttribute>().get_method("GetTextureID").invoke(named).to_uint32(), 0u);

    // A property reached through reflection is the field itself.
    cAnimation animation;
    // Calling by name gives an invalid variant when the method is missing or the argument does not
    // fit, so validity is checked before the field is.
    ASSERT_TRUE(rttr::type::get<cAnimation>().get_method("SetFrame Counter").invoke(animation, 3).is_valid());
    EXPECT_EQ(animation.frameCounter, 3);
}
