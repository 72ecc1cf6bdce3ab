/*
 * Checks that ENTITYHANDLE can be used through rttr alone: an id written by the reflected Setter
 * is read back from the field itself, the reflected property and the reflected Getter.
 */
#include "Architecture/ECS/ECSTypes.h"

#include <gtest/gtest.h>
#include <rttr/type>

TEST(EntityHandle, ReflectedWithItsIdAndSetter)
{
    const rttr::type type = rttr::type::get_by_name("ENTITYHANDLE");
    ASSERT_TRUE(type.is_valid());
    ENTITYHANDLE handle;
    ASSERT_TRUE(type.get_method("Setter").invoke(handle, Entity{42}).is_valid());
    EXPECT_EQ(handle.handleID, 42u);
    const rttr::variant id = type.get_property("handleID").get_value(handle);
    ASSERT_TRUE(id.is_type<Entity>());
    EXPECT_EQ(id.get_value<Entity>(), 42u);
    EXPECT_EQ(type.get_method("Getter").invoke(handle).get_value<Entity>(), 42u);
}
