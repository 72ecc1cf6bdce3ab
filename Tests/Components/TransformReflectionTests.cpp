// The reflected faces of the transform, entity info and hierarchy components, through which the
// editing front end and the timelines change them.

#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Core/EntityTagWrapper.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <functional>
#include <memory>
#include <string>

using MathLib::Vector3D;

// The variant holds a pointer to the component, so what is written or invoked through it lands in
// t itself. The two routes differ: a write through a property touches one member, while a setter
// method carries the change over to the global set as well.
TEST(TransformReflection, PropertiesWriteInPlaceAndMethodsKeepBothSetsInStep)
{
    const rttr::type type = rttr::type::get_by_name("Transform Component");
    ASSERT_TRUE(type.is_valid());
    EXPECT_EQ(type, rttr::type::get<cTransform>());
    for (const char* name : {"transform", "LocalPosition", "LocalScale", "LocalRotation", "ResetGlobalTransform"})
        EXPECT_TRUE(type.get_property(name).is_valid()) << name;
    EXPECT_TRUE(type.create().is_valid());

    cTransform t;
    rttr::variant target(&t);
    // A property reached by reference changes the member alone, as the timelines do.
    rttr::variant position = type.get_property("LocalPosition").get_value(target);
    ASSERT_TRUE(position.is_type<std::reference_wrapper<Vector3D>>());
    // The property yields a std::reference_wrapper and not a copy, so assigning through get()
    // changes t.localPosition without a set_value call.
    position.get_value<std::reference_wrapper<Vector3D>>().get() = Vector3D(4, 5, 1);
    EXPECT_EQ(t.localPosition, Vector3D(4, 5, 1));
    EXPECT_EQ(t.globalPosition, Vector3D(0, 0, 1));

    // invoke gives an invalid variant when the call could not be made, for instance when an
    // argument's type does not match. SetLocalPosition moves the global position by the difference
    // between the new and the old local one: (0, 0) plus (6 - 4, 5 - 5) gives (2, 0).
    ASSERT_TRUE(type.get_method("SetLocalPosition").invoke(target, Vector3D(6, 5, 1)).is_valid());
    EXPECT_EQ(t.localPosition, Vector3D(6, 5, 1));
    EXPECT_EQ(t.globalPosition, Vector3D(2, 0, 1)) << "moved by the change from (4, 5)";
    ASSERT_TRUE(type.get_method("SetLocalRotation").invoke(target, 0.5f).is_valid());
    EXPECT_FLOAT_EQ(t.globalRotation, 0.5f);
    ASSERT_TRUE(type.get_method("SetLocalScale").invoke(target, Vector3D(2, 2, 0)).is_valid());
    EXPECT_EQ(t.globalScale, Vector3D(2, 2, 0));

    t.resetGlobal = true;
    // The reset clears the flag and puts the global position back from (2, 0, 1) to (0, 0, 1); the
    // local position keeps what the setter gave it.
    ASSERT_TRUE(type.get_method("SetResetGlobalTransform").invoke(target).is_valid());
    EXPECT_FALSE(t.resetGlobal);
    EXPECT_EQ(t.globalPosition, Vector3D(0, 0, 1));
    EXPECT_EQ(t.localPosition, Vector3D(6, 5, 1));
}

TEST(TransformReflection, InfoIsReflectedAndTheHierarchyIsNot)
{
    const rttr::type info = rttr::type::get_by_name("Info Component");
    ASSERT_TRUE(info.is_valid());
    for (const char* name : {"entityID", "entityName", "entityTags", "usingPrefab", "prefabName"})
        EXPECT_TRUE(info.get_property(name).is_valid()) << name;
    EXPECT_FALSE(info.get_property("isPrefab").is_valid());
    EXPECT_EQ(info.create().get_type(), rttr::type::get<std::shared_ptr<cEntityInfo>>()) << "handed out shared";

    cEntityInfo entity(7, "Zuz");
    rttr::variant target(&entity);
    EXPECT_TRUE(info.get_property("entityName").set_value(target, std::string("Renamed")));
    EXPECT_EQ(entity.entityName, "Renamed");
    EXPECT_EQ(entity.entityID, 7);

    // rttr gives a type object even for a class without a registration, so the check is on its
    // property list.
    EXPECT_TRUE(rttr::type::get<cHeirachy>().get_properties().empty());
}

TEST(TagReflection, RenamingAndInvalidatingATagReachWrappersMadeByReflection)
{
    const rttr::type type = rttr::type::get_by_name("EntityTagWrapper");
    ASSERT_TRUE(type.is_valid());
    rttr::variant created = type.create();
    ASSERT_TRUE(created.is_type<std::shared_ptr<EntityTagWrapper>>());
    const std::shared_ptr<EntityTagWrapper> made = created.get_value<std::shared_ptr<EntityTagWrapper>>();
    // The index is set without a name. The rename below still reaches this wrapper, which shows
    // that tags are matched by index and not by their old name.
    made->bitsetIndex = 47;

    // A copy read out of a component through its property is a wrapper of its own.
    cEntityInfo info;
    info.entityTags.bitsetIndex = 47;
    info.entityTags.currentTag = "Enemy";
    rttr::variant copied = rttr::type::get<cEntityInfo>().get_property("entityTags").get_value(info);
    ASSERT_TRUE(copied.is_type<EntityTagWrapper>());

    EntityTagWrapper::RenameTag(47, "Boss");
    EXPECT_EQ(made->currentTag, "Boss");
    EXPECT_EQ(info.entityTags.currentTag, "Boss");
    EXPECT_EQ(copied.get_value<EntityTagWrapper>().currentTag, "Boss");

    EntityTagWrapper::InvalidateTag(47);
    // get_value returns a reference into the variant, so the third address stays good for as long
    // as copied holds its value.
    for (const EntityTagWrapper* wrapper : {made.get(), &info.entityTags, &copied.get_value<EntityTagWrapper>()})
    {
        EXPECT_EQ(wrapper->currentTag, "MissingTag");
        EXPECT_EQ(wrapper->bitsetIndex, 1u);
    }
}
