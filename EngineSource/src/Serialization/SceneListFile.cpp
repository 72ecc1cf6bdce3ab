#include "Serialization/SceneListFile.h"

#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include "Debug/Diagnostics.h"
#include "Platform/FileSystem.h"

#include <algorithm>

namespace Serializer
{
    namespace
    {
        // A game's scenes number in the tens; a list far longer is no list of them.
        constexpr std::size_t MAX_COMMON_SCENES = 1024;
        // Names are scene files of the scene folder: a plain name, or one under this folder form.
        const char* const SCENE_FOLDER_FORMS[] = {"Scene\\", "Scene/"};

        // Why name cannot be a scene of the list; empty when it can.
        std::string SceneNameProblem(const std::string& name)
        {
            std::string plain = name;
            for (const char* folder : SCENE_FOLDER_FORMS)
                if (plain.rfind(folder, 0) == 0)
                {
                    plain.erase(0, std::char_traits<char>::length(folder));
                    break;
                }
            std::string why;
            return Platform::IsPlainFileName(plain, why) ? std::string() : why;
        }
    }

    bool ReadSceneManagerFile(std::vector<std::string>& scenes)
    {
        const std::string path = ResolveRootedPath(SCENE_LIST_FILE);
        return Detail::ReadDataFile(path, "scene list", [&](Detail::DataFileRead& file, JsonReader&) {
            const std::size_t count = file.ArrayLength("Common Scenes");
            if (count > MAX_COMMON_SCENES)
            {
                file.Report("\"Common Scenes\" holds " + std::to_string(count) + " names, more than " +
                            std::to_string(MAX_COMMON_SCENES) + "; none were read.");
                return file.Finish();
            }
            std::vector<std::string> read;
            file.ReadList("Common Scenes", read);
            // A name that leaves the scene folder would open a file elsewhere: it is dropped.
            const auto refused = std::remove_if(read.begin(), read.end(), [&](const std::string& name) {
                const std::string why = SceneNameProblem(name);
                if (!why.empty())
                    file.Report("the scene name " + Detail::Quoted(Debug::Printable(name)) + " is refused: " + why + ".");
                return !why.empty();
            });
            read.erase(refused, read.end());
            scenes = std::move(read);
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
