#pragma once
// One component's JSON body as text, and text put into the shared document, for tests of the
// component readers and writers. The caller holds the serializer's lock where it is needed.

#include "Architecture/ECS/Component.h"
#include "Serialization/Serializer.h"

#include <gtest/gtest.h>

#include <string>

namespace TestSupport
{
    // The writer's text for component (the writer is reset first).
    template <typename T>
    std::string WriteComponentText(const T& component)
    {
        Serializer::ResetWriter();
        JsonWriter& writer = *Serializer::GetWriter();
        EXPECT_TRUE(Serialize<T>(writer, component));
        return writer.GetString();
    }

    // Parses text into the shared document (reset first); a parse failure fails the test.
    inline void LoadJsonText(const std::string& text)
    {
        Serializer::ResetDocument();
        ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), text)) << text;
    }
}
