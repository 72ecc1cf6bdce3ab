/*
 * Moves an entity's id, name, tag and prefab link to and from JSON and registers the component for
 * reflection. Two readers share the six keys that Serialize writes: Deserialize fills a component
 * through ComponentJson, while DeserializeFromDocument searches a document handed to it and needs
 * no component. A key renamed in one of the three has to be renamed in the others.
 */
#include "GameComponents/Core/cEntityInfo.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rapidjson/pointer.h>
#include <rttr/registration>

namespace
{
    const rapidjson::Value* FindIn(const rapidjson::Value& document, const std::string& prefix, const char* key)
    {
        // The path is a JSON Pointer: prefix "/0" and key "Entity Name" give "/0/Entity Name",
        // that member of an array's first element. A path that does not parse gives null, just as
        // an absent value does.
        const std::string path = prefix + "/" + key;
        rapidjson::Pointer pointer(path.c_str(), path.size());
        return pointer.IsValid() ? pointer.Get(document) : nullptr;
    }
}

std::int32_t cEntityInfo::DeserializeFromDocument(const rapidjson::Value& document, const std::string& prefix,
                                                  std::string& name, std::string& tagName, bool& isPrefabOut,
                                                  bool& usingPrefabOut, std::string& prefabNameOut)
{
    // Stays 0 for an unusable id as well: -5 fails IsUint and 3000000000 fails IsInt.
    std::int32_t id = 0;
    // The id is written unsigned; an id beyond the signed range is no id of this engine.
    if (const rapidjson::Value* v = FindIn(document, prefix, "Entity ID"); v && v->IsUint() && v->IsInt())
        id = v->GetInt();
    // From here on, a value of the wrong type is treated like an absent one, so what the caller
    // put into the outputs serves as the defaults.
    if (const rapidjson::Value* v = FindIn(document, prefix, "Entity Name"); v && v->IsString())
        name = v->GetString();
    if (const rapidjson::Value* v = FindIn(document, prefix, "Entity Tags"); v && v->IsString())
        tagName = v->GetString();
    if (const rapidjson::Value* v = FindIn(document, prefix, "isPrefab"); v && v->IsBool())
        isPrefabOut = v->GetBool();
    if (const rapidjson::Value* v = FindIn(document, prefix, "usingPrefab"); v && v->IsBool())
        usingPrefabOut = v->GetBool();
    if (const rapidjson::Value* v = FindIn(document, prefix, "Prefab Name"); v && v->IsString())
        prefabNameOut = v->GetString();
    return id;
}

template <>
bool Serialize<cEntityInfo>(JsonWriter& writer, const cEntityInfo& info)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    WriteUint(writer, "Entity ID", static_cast<std::uint32_t>(info.entityID));
    Write(writer, "Entity Name", info.entityName);
    // Just the tag's name is stored; bitsetIndex is not, and reading leaves it unchanged.
    Write(writer, "Entity Tags", info.entityTags.currentTag);
    Write(writer, "isPrefab", info.isPrefab);
    Write(writer, "usingPrefab", info.usingPrefab);
    Write(writer, "Prefab Name", info.prefabName);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cEntityInfo>(cEntityInfo& info, const std::string& prefix)
{
    using namespace ComponentJson;
    std::uint32_t id = 0;
    // A larger number would not fit the signed field. It is ignored and the component keeps the id
    // it had, whereas DeserializeFromDocument returns 0.
    if (ReadUint(prefix, "Entity ID", id) && id <= static_cast<std::uint32_t>(INT32_MAX))
        info.entityID = static_cast<std::int32_t>(id);
    ReadString(prefix, "Entity Name", info.entityName);
    ReadString(prefix, "Entity Tags", info.entityTags.currentTag);
    ReadBool(prefix, "isPrefab", info.isPrefab);
    ReadBool(prefix, "usingPrefab", info.usingPrefab);
    ReadString(prefix, "Prefab Name", info.prefabName);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cEntityInfo);

// Properties with the reference policy hand out a reference to the field itself; the others hand
// out a copy.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cEntityInfo>("Info Component")
        .constructor(&cEntityInfo::CreateShared)
        .property("entityID", &cEntityInfo::entityID)(policy::prop::as_reference_wrapper)
        .property("entityName", &cEntityInfo::entityName)
        .property("entityTags", &cEntityInfo::entityTags)
        .property("usingPrefab", &cEntityInfo::usingPrefab)(policy::prop::as_reference_wrapper)
        .property("prefabName", &cEntityInfo::prefabName)
        .method("SetEntityTag", &cEntityInfo::SetEntityTag);
}
