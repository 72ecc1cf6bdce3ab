#pragma once
// Helpers of the component JSON readers and writers. A reader looks each key up as the JSON
// pointer prefix + "/" + key in the shared document; a key that is absent, or holds a value
// of another JSON type, leaves the target as it was.

#include "Architecture/ECS/ECSTypes.h"
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"
#include "Serialization/JsonWriter.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ComponentJson
{
    // The value at prefix + "/" + key in the shared document, or null when absent.
    const rapidjson::Value* Find(const std::string& prefix, const char* key);

    // Set by a caller that has already found the object a reader's prefix names in the shared
    // document: while it lives, on this thread, keys below exactly that prefix are looked up
    // in the object itself. The object must stay in the shared document for the scope's life.
    class ResolvedObject
    {
    public:
        ResolvedObject(const std::string& prefix, const rapidjson::Value& object);
        ~ResolvedObject();
        ResolvedObject(const ResolvedObject&) = delete;
        ResolvedObject& operator=(const ResolvedObject&) = delete;

        // The object for prefix when this scope covers it in the given document, else null.
        const rapidjson::Value* For(const std::string& prefix, const rapidjson::Document* document) const;

    private:
        const std::string& _prefix;
        const rapidjson::Value* _object;
        const rapidjson::Document* _document;
        ResolvedObject* _outer;
    };

    // A JSON number as a float, saturated instead of converted out of range (undefined behaviour).
    float SaturatedFloat(double number);

    // Each returns true when the key was present with the right type and the target was set.
    bool ReadFloat(const std::string& prefix, const char* key, float& out);
    bool ReadInt(const std::string& prefix, const char* key, std::int32_t& out);
    bool ReadUint(const std::string& prefix, const char* key, std::uint32_t& out);
    bool ReadBool(const std::string& prefix, const char* key, bool& out);
    bool ReadString(const std::string& prefix, const char* key, std::string& out);
    // Arrays of two, three or four numbers; a shorter array or a non-number leaves out as it was.
    bool ReadVec2(const std::string& prefix, const char* key, MathLib::Vector2D& out);
    bool ReadVec3(const std::string& prefix, const char* key, MathLib::Vector3D& out);
    bool ReadVec4(const std::string& prefix, const char* key, MathLib::Vector4D& out);
    // An entity handle as an unsigned integer; a handle read is recorded for the load's fix-ups.
    bool ReadHandle(const std::string& prefix, const char* key, ENTITYHANDLE& out);
    // An enumeration stored as an integer.
    template <typename E>
    bool ReadEnum(const std::string& prefix, const char* key, E& out)
    {
        std::int32_t value = 0;
        if (!ReadInt(prefix, key, value))
            return false;
        out = static_cast<E>(value);
        return true;
    }

    // Writers: key (pretty) then the compact value.
    inline void Write(JsonWriter& w, const char* key, float v) { w.Key(key, true).Float(v); }
    inline void Write(JsonWriter& w, const char* key, bool v) { w.Key(key, true).Bool(v); }
    inline void WriteInt(JsonWriter& w, const char* key, std::int32_t v) { w.Key(key, true).Int(v); }
    inline void WriteUint(JsonWriter& w, const char* key, std::uint32_t v) { w.Key(key, true).Uint(v); }
    inline void Write(JsonWriter& w, const char* key, const std::string& v) { w.Key(key, true).String(v); }
    inline void Write(JsonWriter& w, const char* key, const MathLib::Vector2D& v) { w.Key(key, true).Float2(v.x, v.y); }
    inline void Write(JsonWriter& w, const char* key, const MathLib::Vector3D& v)
    {
        w.Key(key, true).Float3(v.x, v.y, v.z);
    }
    inline void Write(JsonWriter& w, const char* key, const MathLib::Vector4D& v)
    {
        w.Key(key, true).Float4(v.x, v.y, v.z, v.w);
    }
}
