/*
 * Checks what rttr reports and does for the math vector types and AnimMetaDataType: lookup by
 * name, property lists, default creation, and property access on a live Vector3D. The tests find
 * types through their registered name strings, so registration must already have happened when
 * they run. Vector3D properties hand out references to the members, while creation hands back a
 * shared pointer.
 */
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"
#include "Serialization/AnimationFiles.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using MathLib::Vector3D;

namespace
{
    // Collects the names in the order rttr lists them, so comparing with an expected vector also
    // pins the order of the properties.
    std::vector<std::string> PropertyNames(const rttr::type& type)
    {
        std::vector<std::string> names;
        for (const rttr::property& property : type.get_properties())
            names.push_back(property.get_name().to_string());
        return names;
    }
}

TEST(MathReflection, VectorTypesAreRegisteredByNameWithTheirProperties)
{
    struct Case
    {
        const char* name;
        rttr::type type;
        std::vector<std::string> properties;
    };
    // AnimMetaDataType expects an empty list: it is registered and can be created, but exposes no
    // properties.
    const Case cases[] = {
        {"Vector2D", rttr::type::get<MathLib::Vector2D>(), {"x", "y"}},
        {"Vector3D", rttr::type::get<MathLib::Vector3D>(), {"x", "y", "z"}},
        {"Vector4D", rttr::type::get<MathLib::Vector4D>(), {"x", "y", "z", "w"}},
        {"AnimMetaDataType", rttr::type::get<AnimMetaDataType>(), {}},
    };
    for (const Case& c : cases)
    {
        const rttr::type found = rttr::type::get_by_name(c.name);
        // A failed lookup ends the test here, since the checks below would have no type to
        // inspect.
        ASSERT_TRUE(found.is_valid()) << c.name;
        EXPECT_EQ(found, c.type) << c.name;
        EXPECT_EQ(PropertyNames(found), c.properties) << c.name;
        EXPECT_TRUE(found.get_methods().empty()) << c.name;
        const rttr::variant created = found.create();
        EXPECT_TRUE(created.is_valid()) << c.name << ": a default constructor is registered";
    }
}

TEST(MathReflection, Vector3DPropertiesReadAndWriteTheMembersInPlace)
{
    const rttr::type type = rttr::type::get_by_name("Vector3D");
    Vector3D v(1.5f, -2.0f, 3.25f);
    // Addresses of the real members, so the checks can tell a reference from a copy that holds the
    // same value.
    float* const members[] = {&v.x, &v.y, &v.z};
    const char* const names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
    {
        const rttr::property property = type.get_property(names[i]);
        ASSERT_TRUE(property.is_valid()) << names[i];

        // Reading yields a reference to the member itself.
        rttr::variant read = property.get_value(v);
        ASSERT_TRUE(read.is_type<std::reference_wrapper<float>>()) << read.get_type().get_name().to_string();
        float& member = read.get_value<std::reference_wrapper<float>>().get();
        EXPECT_EQ(&member, members[i]);
        EXPECT_EQ(member, *members[i]);
        member = 10.0f + i;

        // Writing sets the member in place.
        float written = 20.0f + i;
        // The property's type is a reference wrapper, so the new value goes in through std::ref as
        // well; y, for example, goes from 11 to 21 here.
        EXPECT_TRUE(property.set_value(v, std::ref(written))) << names[i];
        EXPECT_EQ(*members[i], 20.0f + i);
    }
    EXPECT_EQ(v.x, 20.0f);
    EXPECT_EQ(v.y, 21.0f);
    EXPECT_EQ(v.z, 22.0f);
}

TEST(MathReflection, CreatedVectorIsAZeroedSharedPointer)
{
    rttr::variant created = rttr::type::get_by_name("Vector3D").create();
    ASSERT_TRUE(created.is_type<std::shared_ptr<Vector3D>>()) << created.get_type().get_name().to_string();
    const std::shared_ptr<Vector3D> v = created.get_value<std::shared_ptr<Vector3D>>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 0.0f);
    EXPECT_EQ(v->y, 0.0f);
    EXPECT_EQ(v->z, 0.0f);

    rttr::variant colour = rttr::type::get_by_name("Vector4D").create();
    ASSERT_TRUE(colour.is_type<std::shared_ptr<MathLib::Vector4D>>());
    EXPECT_EQ(colour.get_value<std::shared_ptr<MathLib::Vector4D>>()->w, 0.0f);
}
