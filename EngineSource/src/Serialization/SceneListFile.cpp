#include "Serialization/SceneListFile.h"

#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

namespace Serializer
{
    bool ReadSceneManagerFile(std::vector<std::string>& scenes)
    {
        const std::string path = ResolveRootedPath(SCENE_LIST_FILE);
        return Detail::ReadDataFile(path, "scene list", [&](Detail::DataFileRead& file, JsonReader&) {
            file.ReadList("Common Scenes", scenes);
            return file.Finish();
        });
    }

    bool WriteSceneManagerFile(const std::vector<std::string>& scenes)
    {
        const std::string path = ResolveRootedPath(SCENE_LIST_FILE);
        return Detail::CatchPerFile(path, false, [&] {
            JsonWriter writer;
            writer.StartObject(true).Key("Common Scenes", true).StartArray(false);
            for (const std::string& scene : scenes)
                writer.String(scene);
            writer.EndArray(false).EndObject(true);
            return WriteTextFile(writer.GetString(), path);
        });
    }
}
