/*
 * Saves and reads an entity's three hierarchy links as plain entity numbers, with 0 for none; the
 * live tree node, the display name and the suppressRebuild flag are not written, so a load
 * restores the links alone.
 */
#include "GameComponents/Core/cHeirachy.h"

#include "GameComponents/Core/ComponentJson.h"

template <>
bool Serialize<cHeirachy>(JsonWriter& writer, const cHeirachy& h)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    WriteUint(writer, "Left Child", h.leftChild);
    WriteUint(writer, "Right Sibling", h.rightSibling);
    WriteUint(writer, "Parent", h.parent);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cHeirachy>(cHeirachy& h, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadUint(prefix, "Left Child", h.leftChild);
    ReadUint(prefix, "Right Sibling", h.rightSibling);
    ReadUint(prefix, "Parent", h.parent);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cHeirachy);
