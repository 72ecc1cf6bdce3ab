#include "GameComponents/Core/ComponentJson.h"

#include "Serialization/Serializer.h"

#include <rapidjson/pointer.h>

#include <limits>

namespace ComponentJson
{
    const rapidjson::Value* Find(const std::string& prefix, const char* key)
    {
        rapidjson::Document* document = Serializer::GetDocument();
        if (!document)
            return nullptr;
        const std::string path = prefix + "/" + key;
        rapidjson::Pointer pointer(path.c_str(), path.size());
        if (!pointer.IsValid())
            return nullptr;
        return pointer.Get(*document);
    }

    bool ReadFloat(const std::string& prefix, const char* key, float& out)
    {
        const rapidjson::Value* value = Find(prefix, key);
        if (!value || !value->IsNumber())
            return false;
        const double number = value->GetDouble();
        // Saturate instead of converting an out-of-range double (undefined behaviour).
        constexpr double MAX_FLOAT = std::numeric_limits<float>::max();
        out = number > MAX_FLOAT ? std::numeric_limits<float>::max()
              : number < -MAX_FLOAT ? -std::numeric_limits<float>::max()
                                    : static_cast<float>(number);
        return true;
    }

    bool ReadInt(const std::string& prefix, const char* key, std::int32_t& out)
    {
        const rapidjson::Value* value = Find(prefix, key);
        if (!value || !value->IsInt())
            return false;
        out = value->GetInt();
        return true;
    }

    bool ReadUint(const std::string& prefix, const char* key, std::uint32_t& out)
    {
        const rapidjson::Value* value = Find(prefix, key);
        if (!value || !value->IsUint())
            return false;
        out = value->GetUint();
        return true;
    }

    bool ReadBool(const std::string& prefix, const char* key, bool& out)
    {
        const rapidjson::Value* value = Find(prefix, key);
        if (!value || !value->IsBool())
            return false;
        out = value->GetBool();
        return true;
    }

    bool ReadString(const std::string& prefix, const char* key, std::string& out)
    {
        const rapidjson::Value* value = Find(prefix, key);
        if (!value || !value->IsString())
            return false;
        out.assign(value->GetString(), value->GetStringLength());
        return true;
    }

    namespace
    {
        template <unsigned COUNT>
        bool ReadNumbers(const std::string& prefix, const char* key, float (&out)[COUNT])
        {
            const rapidjson::Value* value = Find(prefix, key);
            if (!value || !value->IsArray() || value->Size() < COUNT)
                return false;
            float numbers[COUNT];
            for (unsigned i = 0; i < COUNT; ++i)
            {
                if (!(*value)[i].IsNumber())
                    return false;
                const double number = (*value)[i].GetDouble();
                constexpr double MAX_FLOAT = std::numeric_limits<float>::max();
                numbers[i] = number > MAX_FLOAT ? std::numeric_limits<float>::max()
                             : number < -MAX_FLOAT ? -std::numeric_limits<float>::max()
                                                   : static_cast<float>(number);
            }
            for (unsigned i = 0; i < COUNT; ++i)
                out[i] = numbers[i];
            return true;
        }
    }

    bool ReadVec2(const std::string& prefix, const char* key, MathLib::Vector2D& out)
    {
        float v[2];
        if (!ReadNumbers<2>(prefix, key, v))
            return false;
        out = MathLib::Vector2D(v[0], v[1]);
        return true;
    }

    bool ReadVec3(const std::string& prefix, const char* key, MathLib::Vector3D& out)
    {
        float v[3];
        if (!ReadNumbers<3>(prefix, key, v))
            return false;
        out = MathLib::Vector3D(v[0], v[1], v[2]);
        return true;
    }

    bool ReadVec4(const std::string& prefix, const char* key, MathLib::Vector4D& out)
    {
        float v[4];
        if (!ReadNumbers<4>(prefix, key, v))
            return false;
        out = MathLib::Vector4D(v[0], v[1], v[2], v[3]);
        return true;
    }

    bool ReadHandle(const std::string& prefix, const char* key, ENTITYHANDLE& out)
    {
        if (!ReadUint(prefix, key, out.handleID))
            return false;
        RecordHandleFixup(out);
        return true;
    }
}

bool SerializeEmptyComponent(JsonWriter& writer)
{
    writer.StartObject(true).EndObject(true);
    return true;
}
