#pragma once
// The game components' JSON bodies as one list of (key, field) per component: the same list
// drives the writer (keys in list order) and the reader, so keys and order are written once.
//
//   template <typename IO, typename C> void Fields(IO& io, C& c) { Field(io, "key", c.key); ... }
//
// Value forms: floats as numbers, signed and unsigned integers as such, enumerations as signed
// integers, entity handles as unsigned integers entered in the load's fix-ups, vectors as
// arrays. The reads go through the ComponentJson helpers, so an absent or wrong-typed key
// leaves the field as it was. Values of the right type but outside their range (enumerations,
// 8-bit bindings) are refused here with one line naming the key.

#include "GameComponents/Core/ComponentJson.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace GameplayJson
{
    // Number of values of a stored enumeration whose values run from 0; specialised per type.
    template <typename E>
    struct EnumCount;

#define GAMEPLAY_ENUM_COUNT(Enum, Count)                                                            \
    template <>                                                                                     \
    struct GameplayJson::EnumCount<Enum>                                                            \
    {                                                                                               \
        static constexpr std::int64_t VALUE = Count;                                                \
    }

    struct Out
    {
        JsonWriter& writer;
    };

    struct In
    {
        const std::string& prefix;
        const char* source; // the component class, for diagnostics
    };

    // Writes the line for a value of the right JSON type that the field cannot hold.
    void ReportOutOfRange(const In& in, const char* key, std::int64_t value, std::int64_t max);

    // Writer side.
    inline void Field(Out& o, const char* key, float v) { ComponentJson::Write(o.writer, key, v); }
    inline void Field(Out& o, const char* key, bool v) { ComponentJson::Write(o.writer, key, v); }
    inline void Field(Out& o, const char* key, const std::string& v) { ComponentJson::Write(o.writer, key, v); }
    inline void Field(Out& o, const char* key, const MathLib::Vector3D& v) { ComponentJson::Write(o.writer, key, v); }
    inline void Field(Out& o, const char* key, const MathLib::Vector4D& v) { ComponentJson::Write(o.writer, key, v); }
    inline void Field(Out& o, const char* key, std::int32_t v) { ComponentJson::WriteInt(o.writer, key, v); }
    inline void Field(Out& o, const char* key, std::uint32_t v) { ComponentJson::WriteUint(o.writer, key, v); }
    inline void Field(Out& o, const char* key, const ENTITYHANDLE& v)
    {
        ComponentJson::WriteUint(o.writer, key, v.handleID);
    }
    template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void Field(Out& o, const char* key, E v)
    {
        ComponentJson::WriteInt(o.writer, key, static_cast<std::int32_t>(v));
    }

    // Reader side.
    inline void Field(In& i, const char* key, float& v) { ComponentJson::ReadFloat(i.prefix, key, v); }
    inline void Field(In& i, const char* key, bool& v) { ComponentJson::ReadBool(i.prefix, key, v); }
    inline void Field(In& i, const char* key, std::string& v) { ComponentJson::ReadString(i.prefix, key, v); }
    inline void Field(In& i, const char* key, MathLib::Vector3D& v) { ComponentJson::ReadVec3(i.prefix, key, v); }
    inline void Field(In& i, const char* key, MathLib::Vector4D& v) { ComponentJson::ReadVec4(i.prefix, key, v); }
    inline void Field(In& i, const char* key, std::int32_t& v) { ComponentJson::ReadInt(i.prefix, key, v); }
    inline void Field(In& i, const char* key, std::uint32_t& v) { ComponentJson::ReadUint(i.prefix, key, v); }
    inline void Field(In& i, const char* key, ENTITYHANDLE& v) { ComponentJson::ReadHandle(i.prefix, key, v); }
    template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void Field(In& i, const char* key, E& v)
    {
        std::int32_t value = 0;
        if (!ComponentJson::ReadInt(i.prefix, key, value))
            return;
        if (value < 0 || value >= EnumCount<E>::VALUE)
        {
            ReportOutOfRange(i, key, value, EnumCount<E>::VALUE - 1);
            return;
        }
        v = static_cast<E>(value);
    }

    // An enumeration stored as an unsigned integer.
    template <typename E>
    void UnsignedEnum(Out& o, const char* key, E v)
    {
        ComponentJson::WriteUint(o.writer, key, static_cast<std::uint32_t>(v));
    }
    template <typename E>
    void UnsignedEnum(In& i, const char* key, E& v)
    {
        std::uint32_t value = 0;
        if (!ComponentJson::ReadUint(i.prefix, key, value))
            return;
        if (value >= EnumCount<E>::VALUE)
        {
            ReportOutOfRange(i, key, value, EnumCount<E>::VALUE - 1);
            return;
        }
        v = static_cast<E>(value);
    }

    // A handle kept as the number read: never entered in the load's fix-ups.
    inline void PlainHandle(Out& o, const char* key, const ENTITYHANDLE& v) { Field(o, key, v); }
    inline void PlainHandle(In& i, const char* key, ENTITYHANDLE& v)
    {
        ComponentJson::ReadUint(i.prefix, key, v.handleID);
    }

    // An entity id written as a signed integer; a negative one is refused.
    void SignedId(Out& o, const char* key, std::uint32_t v);
    void SignedId(In& i, const char* key, std::uint32_t& v);

    // An unsigned count written unsigned and read back only while it fits a signed 32-bit value.
    inline void SignedCount(Out& o, const char* key, std::uint32_t v) { Field(o, key, v); }
    void SignedCount(In& i, const char* key, std::uint32_t& v);

    // An 8-bit key binding as an integer from 0 to 255.
    template <typename B>
    void Byte(Out& o, const char* key, B v)
    {
        static_assert(sizeof(B) == 1, "8-bit bindings only");
        ComponentJson::WriteInt(o.writer, key, static_cast<std::int32_t>(v));
    }
    template <typename B>
    void Byte(In& i, const char* key, B& v)
    {
        static_assert(sizeof(B) == 1, "8-bit bindings only");
        std::int32_t value = 0;
        if (!ComponentJson::ReadInt(i.prefix, key, value))
            return;
        if (value < 0 || value > 255)
        {
            ReportOutOfRange(i, key, value, 255);
            return;
        }
        v = static_cast<B>(value);
    }

    // A float written as an integer when it is whole and fits 32 bits (so stored whole values
    // keep their text), else as the number itself; read from any number.
    void WholeOrNumber(Out& o, const char* key, float v);
    inline void WholeOrNumber(In& i, const char* key, float& v) { Field(i, key, v); }
}

// Defines Serialize<Class> and Deserialize<Class> over the free function template
// Fields(IO&, C&) declared for the class before this macro.
#define GAMEPLAY_COMPONENT_JSON(Class, FieldsFunction)                                              \
    template <>                                                                                     \
    bool Serialize<Class>(JsonWriter & writer, const Class& component)                              \
    {                                                                                               \
        GameplayJson::Out out{writer};                                                              \
        writer.StartObject(true);                                                                   \
        FieldsFunction(out, component);                                                             \
        writer.EndObject(true);                                                                     \
        return true;                                                                                \
    }                                                                                               \
    template <>                                                                                     \
    bool Deserialize<Class>(Class & component, const std::string& prefix)                           \
    {                                                                                               \
        GameplayJson::In in{prefix, #Class};                                                        \
        FieldsFunction(in, component);                                                              \
        return true;                                                                                \
    }
