// JSON bodies and setters of the transform, entity info, hierarchy, camera and light
// components.

#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cGlobalLight.h"
#include "GameComponents/Graphics/cLights.h"
#include "Serialization/Serializer.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <cmath>
#include <string>

namespace
{
    using MathLib::Vector3D;

    template <typename T>
    std::string Write(const T& component)
    {
        Serializer::ResetWriter();
        JsonWriter& writer = *Serializer::GetWriter();
        EXPECT_TRUE(Serialize<T>(writer, component));
        return writer.GetString();
    }

    void Load(const std::string& text)
    {
        Serializer::ResetDocument();
        ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), text));
    }

    class ComponentJson : public ::testing::Test
    {
    protected:
        std::unique_lock<Serializer::SharedJsonMutex> _lock = Serializer::LockShared();
    };
}

TEST(TransformSetters, KeepLocalAndGlobalInStep)
{
    cTransform t;
    t.SetLocalPosition(Vector3D(2, 3, 1));
    EXPECT_EQ(t.globalPosition, Vector3D(2, 3, 1));
    EXPECT_EQ(t.localMatrix.m02, 2.0f);
    EXPECT_EQ(t.localMatrix.m12, 3.0f);

    cTransform g;
    g.dirty = false;
    g.worldMatrix.m02 = 99.0f; // marks whether the world matrix was rebuilt
    g.SetGlobalPosition(g.globalPosition, true);
    EXPECT_TRUE(g.dirty);
    EXPECT_EQ(g.worldMatrix.m02, 99.0f) << "no movement: nothing rebuilt";
    g.SetGlobalPosition(Vector3D(5, 0, 1), false);
    EXPECT_EQ(g.localPosition, Vector3D(0, 0, 1));
    EXPECT_EQ(g.worldMatrix.m02, 5.0f);

    cTransform s;
    s.localScale = Vector3D(0.5f, 0.5f, 0);
    s.SetGlobalScale(Vector3D(2, 2, 0));
    EXPECT_EQ(s.localScale, Vector3D(1, 1, 0));
    cTransform n;
    n.globalScale.x = -1.0f;
    n.SetGlobalScale(Vector3D(3, 1, 0));
    EXPECT_EQ(n.localScale.x, 1.0f);

    cTransform r;
    r.dirty = false;
    r.SetGlobalRotation(1e-8f);
    EXPECT_FALSE(r.dirty);
    EXPECT_EQ(r.localRotation, 1e-8f);

    cTransform reset;
    reset.SetLocalPosition(Vector3D(4, 4, 1));
    reset.resetGlobal = true;
    reset.SetResetGlobalTransform();
    EXPECT_EQ(reset.globalPosition, Vector3D(0, 0, 1));
    EXPECT_EQ(reset.localPosition, Vector3D(4, 4, 1));
    EXPECT_FALSE(reset.resetGlobal);
}

TEST_F(ComponentJson, TransformReadsOnlyThePresentKeys)
{
    cTransform t;
    t.SetLocalPosition(Vector3D(1, 1, 1));
    Load(R"({"T":{"Position":[7.0,8.0,1.0]}})");
    Deserialize<cTransform>(t, "/T");
    EXPECT_EQ(t.localPosition, Vector3D(7, 8, 1));
    EXPECT_EQ(t.globalPosition, Vector3D(1, 1, 1)) << "the global position does not move";

    cTransform s;
    Load(R"({"T":{"Scale":[-1.0,2.0,0.0],"Rotate":"wrong type"}})");
    Deserialize<cTransform>(s, "/T");
    EXPECT_EQ(s.localScale, Vector3D(-1, 2, 0));
    EXPECT_EQ(s.globalScale.x, -1.0f);
    EXPECT_EQ(s.globalScale.y, 1.0f);
    EXPECT_EQ(s.localRotation, 0.0f);

    cTransform source;
    source.SetGlobalPosition(Vector3D(3, -2, 1), true);
    source.SetLocalRotation(0.5f);
    source.SetLocalScale(Vector3D(2, 3, 0));
    Load("{\"T\":" + Write(source) + "}");
    cTransform back;
    Deserialize<cTransform>(back, "/T");
    EXPECT_EQ(back.localPosition, source.localPosition);
    EXPECT_EQ(back.globalPosition, source.globalPosition);
    EXPECT_EQ(back.localScale, source.localScale);
    EXPECT_EQ(back.globalScale, source.globalScale);
    EXPECT_EQ(back.localRotation, source.localRotation);
    EXPECT_EQ(back.globalRotation, source.globalRotation);
}

TEST_F(ComponentJson, EntityInfoAndHierarchy)
{
    cEntityInfo info;
    EXPECT_EQ(Write(info), "{\n    \"Entity ID\":0,\n    \"Entity Name\":\"Default Entity\",\n"
                           "    \"Entity Tags\":\"Untagged\",\n    \"isPrefab\":false,\n"
                           "    \"usingPrefab\":true,\n    \"Prefab Name\":\"None\"\n}");

    info.SetEntityTag("Player", 4);
    Load(R"({"I":{"Entity Name":"Zuz","Entity Tags":"Enemy","Entity ID":-3,"isPrefab":1}})");
    Deserialize<cEntityInfo>(info, "/I");
    EXPECT_EQ(info.entityName, "Zuz");
    EXPECT_EQ(info.entityTags.currentTag, "Enemy");
    EXPECT_EQ(info.entityTags.bitsetIndex, 4u) << "the tag index is not read";
    EXPECT_EQ(info.entityID, 0) << "a negative id is a wrong type";
    EXPECT_FALSE(info.isPrefab);

    std::string name = "keep", tag = "keep", prefab = "keep";
    bool isPrefab = false, usingPrefab = false;
    Load(R"({"I":{"Entity ID":12,"Prefab Name":"Rock"}})");
    EXPECT_EQ(cEntityInfo::DeserializeFromDocument(*Serializer::GetDocument(), "/I", name, tag, isPrefab, usingPrefab, prefab), 12);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(prefab, "Rock");

    // The reflected tag setter changes both parts.
    rttr::variant variant(&info);
    rttr::method setTag = rttr::type::get<cEntityInfo>().get_method("SetEntityTag");
    ASSERT_TRUE(setTag.is_valid());
    setTag.invoke(variant, std::string("Water"), std::uint64_t(7));
    EXPECT_EQ(info.entityTags.currentTag, "Water");
    EXPECT_EQ(info.entityTags.bitsetIndex, 7u);

    cHeirachy h;
    h.leftChild = 3;
    h.rightSibling = 4;
    h.parent = 5;
    h.displayName = "not saved";
    Load("{\"H\":" + Write(h) + "}");
    cHeirachy back;
    Deserialize<cHeirachy>(back, "/H");
    EXPECT_EQ(back.leftChild, 3u);
    EXPECT_EQ(back.rightSibling, 4u);
    EXPECT_EQ(back.parent, 5u);
    EXPECT_TRUE(back.displayName.empty());
}

TEST_F(ComponentJson, LightsClampWhatTheyRead)
{
    Load(R"({"P":{"Radius":-4.0,"Light Color":[2.0,-1.0,0.5,1.0],"Visible":1}})");
    cPointLight point;
    Deserialize<cPointLight>(point, "/P");
    EXPECT_EQ(point.Radius, 0.0f);
    EXPECT_EQ(point.LightColor.x, 1.0f);
    EXPECT_EQ(point.LightColor.y, 0.0f);
    EXPECT_EQ(point.LightColor.z, 0.5f);
    EXPECT_TRUE(point.Visible) << "a non-boolean leaves the field";

    Load(R"({"G":{"Ambience Intensity":-1,"Fog Color":[0.5,0.5],"Lights Blend Mode":3}})");
    cGlobalLight global;
    Deserialize<cGlobalLight>(global, "/G");
    EXPECT_EQ(global.AmbienceIntensity, 0.0f);
    EXPECT_EQ(global.FogColor.w, 0.5f) << "a short array leaves the colour";
    EXPECT_EQ(global.LightsBlendMode, ADDITIVE);
    EXPECT_TRUE(global.isDirty);
}

TEST_F(ComponentJson, CameraReadsIntoItsOwnCamera)
{
    cCamera camera;
    Load(R"({"C":{"Orthographic Size":2.0,"Background Color":[1.5,0.5,0.25,1.0],"Apply Culling":false}})");
    Deserialize<cCamera>(camera, "/C");
    EXPECT_EQ(camera.orthographicSize, 2.0f);
    EXPECT_EQ(camera.camera->zoom, 2.0f);
    EXPECT_EQ(camera.backgroundColor.x, 1.0f);
    EXPECT_FALSE(camera.camera->cullingEnabled);
    EXPECT_TRUE(camera.isDirty);
    EXPECT_EQ(camera.smoothTime, 0.4f);
}
