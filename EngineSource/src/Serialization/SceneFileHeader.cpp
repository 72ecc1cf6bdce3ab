/*
 * Checks the top-level members of a scene file and hands out its name and entity count. One
 * callback, run by Detail::ReadDataFile, first reports what is wrong with the members and then
 * copies out each usable one, so a damaged header can still yield part of its data.
 */
#include "Serialization/SceneFileHeader.h"

#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

namespace Serializer
{
    // The number of members inside "Contents" is not compared with the count. A false result does
    // not mean both outputs are unchanged: with a count of -1, name is still filled and count is
    // kept.
    bool ReadSceneFileHeader(const std::string& path, std::string& name, std::size_t& count)
    {
        return Detail::ReadDataFile(path, "scene", [&](Detail::DataFileRead& file, JsonReader&) {
            if (!file.Root().IsObject())
            {
                file.Check("Game World"); // reports the missing object, unless the file is missing
                return false;
            }
            const rapidjson::Value* world = file.RootMember("Game World");
            const rapidjson::Value* number = file.RootMember("Number of Entity");
            const rapidjson::Value* contents = file.RootMember("Contents");
            if (world == nullptr || !world->IsString())
                file.Report(world == nullptr ? "\"Game World\" is missing." : "\"Game World\" is not a string.");
            // IsInt refuses 3.0 as well as values outside the int range.
            if (number == nullptr || !number->IsInt())
                file.Report(number == nullptr ? "\"Number of Entity\" is missing."
                                              : "\"Number of Entity\" is not an integer.");
            else if (number->GetInt() < 0)
                file.Report("\"Number of Entity\" is negative (" + std::to_string(number->GetInt()) + ").");
            if (contents == nullptr || !contents->IsObject())
                file.Report("\"Contents\" is missing or not an object.");

            if (world != nullptr && world->IsString())
                name.assign(world->GetString(), world->GetStringLength());
            if (number != nullptr && number->IsInt() && number->GetInt() >= 0)
                count = static_cast<std::size_t>(number->GetInt());
            // A bad "Contents" makes this false even when name and count were both filled.
            return !file.HadProblem();
        });
    }
}
