#pragma once
// Identity of an entity: id, name, tag and prefab link. Every entity has one.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Core/EntityTagWrapper.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>

class cEntityInfo : public Component
{
public:
    cEntityInfo() = default;
    cEntityInfo(std::int32_t id, const std::string& name) : entityID(id), entityName(name) {}

    static std::shared_ptr<cEntityInfo> CreateShared() { return std::make_shared<cEntityInfo>(); }

    void SetEntityTag(const std::string& name, std::uint64_t index)
    {
        entityTags.currentTag = name;
        entityTags.bitsetIndex = index;
    }

    // Reads the six keys at prefix + "/" + key of a given document into the outputs (which
    // keep their values for absent keys); returns "Entity ID", 0 when absent.
    static std::int32_t DeserializeFromDocument(const rapidjson::Value& document, const std::string& prefix,
                                                std::string& name, std::string& tagName, bool& isPrefab,
                                                bool& usingPrefab, std::string& prefabName);

    std::int32_t entityID = 0;
    std::string entityName = "Default Entity";
    EntityTagWrapper entityTags;
    bool isPrefab = false;
    bool usingPrefab = true;
    std::string prefabName = "None";
};

DECLARE_COMPONENT(cEntityInfo);
