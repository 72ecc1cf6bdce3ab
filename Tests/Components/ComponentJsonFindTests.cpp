// The component readers' key look-up: whether it walks the prefix in place or uses an object
// its caller resolved, it finds exactly what the JSON pointer prefix + "/" + key finds.

#include "GameComponents/Core/ComponentJson.h"
#include "Serialization/Serializer.h"

#include <gtest/gtest.h>
#include <rapidjson/pointer.h>

#include <string>

namespace
{
    // Names a pointer reads differently from a plain member name: escapes, slashes, digits
    // inside arrays, empty names, and an object reached through an array.
    const char* const DOCUMENT = R"({
        "Contents": {
            "ENTITY 1": {
                "class cTransform": {"Position": [1, 2, 3], "Rotate": 0.5, "Rotate": 9, "a/b": 1, "a~b": 2, "": 3},
                "class cCamera": {"0": "zero"}
            }
        },
        "a/b": {"x": 4},
        "a~b": {"x": 5},
        "": {"": {"x": 6}},
        "list": [{"x": 7}, [8, 9]],
        "number": 10
    })";

    const rapidjson::Value* ByPointer(const std::string& prefix, const char* key)
    {
        const std::string path = prefix + "/" + key;
        const rapidjson::Pointer pointer(path.c_str(), path.size());
        return pointer.IsValid() ? pointer.Get(*Serializer::GetDocument()) : nullptr;
    }

    struct Case
    {
        const char* prefix;
        const char* key;
    };
    const Case CASES[] = {
        {"/Contents/ENTITY 1/class cTransform", "Position"},
        {"/Contents/ENTITY 1/class cTransform", "Rotate"}, // the first of two
        {"/Contents/ENTITY 1/class cTransform", "Scale"},  // absent
        {"/Contents/ENTITY 1/class cTransform", "a~1b"},   // escaped slash
        {"/Contents/ENTITY 1/class cTransform", "a~0b"},   // escaped tilde
        {"/Contents/ENTITY 1/class cTransform", "a/b"},    // two tokens
        {"/Contents/ENTITY 1/class cTransform", "a~b"},    // invalid escape
        {"/Contents/ENTITY 1/class cTransform", ""},
        {"/Contents/ENTITY 1/class cTransform/Position", "1"}, // an array element
        {"/Contents/ENTITY 1/class cCamera", "0"},
        {"/Contents/ENTITY 2/class cTransform", "Position"},
        {"/a~1b", "x"},
        {"/a~0b", "x"},
        {"//", "x"},
        {"/list/0", "x"},
        {"/list/1", "0"},
        {"/list/01", "x"},
        {"/number", "x"},
        {"", "number"},
        {"Contents", "ENTITY 1"}, // no leading slash
        {"#/Contents/ENTITY%201/class%20cCamera", "0"},
        {"#/Contents/ENTITY%201/class%20cTransform", "Position"},
    };

    class ComponentJsonFind : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Serializer::ResetDocument();
            ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), DOCUMENT));
        }
        std::unique_lock<Serializer::SharedJsonMutex> _lock = Serializer::LockShared();
    };
}

TEST_F(ComponentJsonFind, WalkingThePrefixFindsWhatThePointerFinds)
{
    for (const Case& c : CASES)
        EXPECT_EQ(ComponentJson::Find(c.prefix, c.key), ByPointer(c.prefix, c.key))
            << "prefix \"" << c.prefix << "\", key \"" << c.key << "\"";
}

TEST_F(ComponentJsonFind, AResolvedObjectAnswersOnlyForItsOwnPrefix)
{
    const std::string prefix = "/Contents/ENTITY 1/class cTransform";
    const rapidjson::Value* object = ByPointer("/Contents/ENTITY 1", "class cTransform");
    ASSERT_NE(object, nullptr);
    {
        const ComponentJson::ResolvedObject resolved(prefix, *object);
        for (const Case& c : CASES)
            EXPECT_EQ(ComponentJson::Find(c.prefix, c.key), ByPointer(c.prefix, c.key))
                << "prefix \"" << c.prefix << "\", key \"" << c.key << "\"";

        float rotate = 0.0f;
        EXPECT_TRUE(ComponentJson::ReadFloat(prefix, "Rotate", rotate));
        EXPECT_EQ(rotate, 0.5f);
        bool wrongType = true;
        EXPECT_FALSE(ComponentJson::ReadBool(prefix, "Rotate", wrongType));
        EXPECT_TRUE(wrongType) << "a value of another type leaves the target";
        std::string absent = "kept";
        EXPECT_FALSE(ComponentJson::ReadString(prefix, "Scale", absent));
        EXPECT_EQ(absent, "kept");
    }
    // The scope ended: the same prefix is walked again and finds the same values.
    EXPECT_EQ(ComponentJson::Find(prefix, "Rotate"), ByPointer(prefix, "Rotate"));
}
