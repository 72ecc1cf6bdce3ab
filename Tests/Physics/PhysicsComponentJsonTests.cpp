// The saved form and the reflection of the rigid body and the collider.

#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cRigidBody.h"
#include "Serialization/Serializer.h"
#include "Support/ComponentJsonText.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <string>
#include <vector>

using MathLib::Vector3D;

namespace
{
    // Turns components into text, reads others from hand-written JSON and reaches both types
    // through rttr by name. Write produces the text and ExpectKeyOrder scans it from left to
    // right, while the reading part fills the shared Serializer document and deserializes from a
    // path in it. Saved keys and reflected names are separate sets of strings, "Angular Velocity"
    // in the file but "AngularVelocity" in rttr, so a rename in one is not caught by the tests of
    // the other.
    template <typename T>
    std::string Write(const T& component)
    {
        return TestSupport::WriteComponentText(component);
    }

    // Each key appears once, in the given order.
    void ExpectKeyOrder(const std::string& text, const std::vector<std::string>& keys)
    {
        // Each search starts where the last hit ended, so a key that comes too early lies behind
        // this position and is not found.
        std::size_t at = 0;
        for (const std::string& key : keys)
        {
            // The quotes are part of the search, so "min" does not match inside "minExtent".
            const std::size_t found = text.find("\"" + key + "\"", at);
            // A failed ASSERT leaves only this helper; the test that called it goes on.
            ASSERT_NE(found, std::string::npos) << key << " in " << text;
            at = found + key.size();
        }
    }
}

TEST(PhysicsComponentJson, WritersKeepTheirKeyOrderAndReadersTheirTypes)
{
    auto lock = Serializer::LockShared();
    cRigidBody body;
    ExpectKeyOrder(Write(body), {"Position", "Scale", "Rotate", "Velocity", "Angular Velocity", "Density",
                                 "Restitution", "Static Friction", "Dynamic Friction", "Gravity Scale", "Body Type",
                                 "isRotatable", "isCullable"});
    cCollider collider;
    const std::string text = Write(collider);
    ExpectKeyOrder(text, {"Position", "Extents", "min", "max", "minExtent", "maxExtent", "Rotation", "Entity ID",
                          "Vertices Count", "Vertices", "Collider Shape", "isTrigger", "isCollided", "Extent Offset"});
    const rapidjson::Document written = Serializer::ParseJson(text);
    // rapidjson asserts when a member is looked up in something that is not an object, so a failed
    // parse has to stop the test here.
    ASSERT_TRUE(written.IsObject()) << text;
    // The shape is saved as its enumeration number; 2 is the AABB, the default shape.
    EXPECT_EQ(written["Collider Shape"].GetInt(), 2);
    EXPECT_EQ(written["Vertices"].Size(), 4u);
    EXPECT_EQ(written["Vertices"][2][0].GetDouble(), -0.5);

    Serializer::ResetDocument();
    // "b" mixes usable values with a string and a vector that is too short; "w" has a fraction for
    // the body type and a number for a flag.
    ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(),
                                      R"({"b":{"isRotatable":1,"Body Type":2,"isCullable":false,"Density":2,
                                         "Gravity Scale":"heavy","Velocity":[1,2]},
                                          "w":{"Body Type":1.5,"isCullable":0}})"));
    cRigidBody read;
    // Starts from the other value, so NonRotatable can only have come from the document.
    read.RotateType = RotateType::Rotatable;
    Deserialize<cRigidBody>(read, "/b");
    EXPECT_EQ(read.RotateType, RotateType::NonRotatable) << "\"isRotatable\": 1 means it does not rotate";
    EXPECT_EQ(read.BodyType, BodyType::Dynamic);
    EXPECT_FALSE(read.isCullable);
    EXPECT_EQ(read.materialData.density, 2.0f);
    EXPECT_EQ(read.GravityScale, 1.0f) << "a string is not a number";
    EXPECT_EQ(read.Velocity, Vector3D()) << "two numbers are not a vector of three";
    cRigidBody wrong;
    Deserialize<cRigidBody>(wrong, "/w");
    // 1.5 is not taken as 1 or 2, so the default stays.
    EXPECT_EQ(wrong.BodyType, BodyType::Static);
    // 0 is not read as false: the flag needs a real JSON boolean.
    EXPECT_TRUE(wrong.isCullable);
}

TEST(PhysicsComponentJson, MaterialSetterKeepsFieldsGivenAsOneThousand)
{
    cRigidBody body;
    // The arguments are density, restitution, static friction and dynamic friction. 1000 means
    // "leave this one", so only the restitution changes.
    body.SetMaterialData(1000.0f, 0.5f, 1000.0f, 1000.0f);
    EXPECT_EQ(body.materialData.density, 1.0f);
    EXPECT_EQ(body.materialData.restitution, 0.5f);
    EXPECT_EQ(body.materialData.frictionStatic, 0.9f);
    body.ClampVelocity(Vector3D(-1, -1, 0), Vector3D(1, 1, 0));
    body.Velocity = Vector3D(5, -5, 3);
    // Only the limits of this call count: y stops at -2, not at the -1 of the call before. z keeps
    // its 3 although both limits give 0 for it, since only x and y are clamped.
    body.ClampVelocity(Vector3D(-1, -2, 0), Vector3D(1, 2, 0));
    EXPECT_EQ(body.Velocity, Vector3D(1, -2, 3));
}

TEST(PhysicsReflection, EditorReachesBodiesAndCollidersByName)
{
    // An unknown name gives an invalid type and no exception, hence the check that follows.
    const rttr::type bodyType = rttr::type::get_by_name("RigidBody Component");
    ASSERT_TRUE(bodyType.is_valid());
    EXPECT_TRUE(bodyType.create().is_valid());
    for (const char* name : {"Velocity", "AngularVelocity", "GravityScale", "materialData", "BodyType", "RotateType",
                             "Transform", "isCullable"})
        EXPECT_TRUE(bodyType.get_property(name).is_valid()) << name;
    cRigidBody body;
    // The variant holds a pointer, so methods invoked through it change this body and not a copy.
    rttr::variant target(&body);
    // rttr reports a wrong number or type of arguments only by an invalid result, so is_valid is
    // what shows that the call took place.
    ASSERT_TRUE(bodyType.get_method("SetMaterialData").invoke(target, 2.0f, 1000.0f, 0.3f, 1000.0f).is_valid());
    EXPECT_EQ(body.materialData.density, 2.0f);
    EXPECT_EQ(body.materialData.frictionStatic, 0.3f);
    ASSERT_TRUE(bodyType.get_method("SetVelocity").invoke(target, Vector3D(1, 2, 0)).is_valid());
    EXPECT_EQ(body.Velocity, Vector3D(1, 2, 0));
    // The numbers matter as well as the names, because the saved form stores enumerations as
    // integers.
    EXPECT_EQ(rttr::type::get_by_name("BodyType").get_enumeration().name_to_value("Kinematic").to_int(), 1);
    EXPECT_EQ(rttr::type::get_by_name("RotateType").get_enumeration().name_to_value("NonRotatable").to_int(), 1);
    EXPECT_TRUE(rttr::type::get_by_name("Massdata").get_property("invInertia").is_valid());
    EXPECT_TRUE(rttr::type::get_by_name("MaterialData").create().is_valid());

    const rttr::type colliderType = rttr::type::get_by_name("Collider");
    ASSERT_TRUE(colliderType.is_valid());
    for (const char* name : {"Position", "Extents", "extentOffset", "rotation", "AABB", "VerticesCount", "radius",
                             "isCollided", "isTrigger", "entityID", "colliderShape", "resetColliderToSprite",
                             "resetColliderToRigidBody"})
        EXPECT_TRUE(colliderType.get_property(name).is_valid()) << name;
    cCollider collider;
    rttr::variant c(&collider);
    ASSERT_TRUE(colliderType.get_method("SetMaxExtent").invoke(c, Vector3D(2, 1, 0)).is_valid());
    EXPECT_EQ(collider.AABB.MaxExtent, Vector3D(2, 1, 0));
    // One past the last real shape, so a shape added to the enumeration has to change this number.
    EXPECT_EQ(rttr::type::get_by_name("ColliderShape").get_enumeration().name_to_value("SHAPE_COUNT").to_int(), 4);
    EXPECT_TRUE(rttr::type::get_by_name("AABB").get_property("MinExtent").is_valid());
}
