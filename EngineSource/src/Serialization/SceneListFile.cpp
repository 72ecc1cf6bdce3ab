#include "Serialization/SceneListFile.h"

#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include <cstddef>

namespace Serializer
{
    bool ReadSceneManagerFile(std::vector<std::string>& scenes)
    {
        const std::string path = ResolveRootedPath(SCENE_LIST_FILE);
        return Detail::CatchPerFile(path, false, [&] {
            Detail::DataFileRead file(path, "scene list");
            if (!file.Usable())
                return false;
            JsonReader& reader = file.Reader();
            std::size_t count = 0;
            reader.StartObject().Member("Common Scenes").StartArray(&count);
            scenes.assign(count, std::string());
            for (std::string& scene : scenes)
                reader.ReadString(&scene);
            reader.EndArray();
            file.Check("Common Scenes");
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
