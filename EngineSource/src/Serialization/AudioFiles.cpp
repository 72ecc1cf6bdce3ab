#include "Serialization/AudioFiles.h"

#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

namespace Serializer
{
    bool ReadAudioMetaFile(std::int32_t& channelGroup, std::string& audioName, const std::string& path, bool& looping,
                           float& volume, bool& is3D)
    {
        volume = DEFAULT_AUDIO_VOLUME;
        return Detail::CatchPerFile(path, false, [&] {
            Detail::DataFileRead file(path, "audio setting");
            if (!file.Usable())
                return false;
            JsonReader& reader = file.Reader();
            std::string type;
            reader.StartObject().Member("Meta Data Type").ReadString(&type);
            file.Check("Meta Data Type");
            reader.Member("Audio Name").ReadString(&audioName);
            file.Check("Audio Name");
            reader.Member("Is Looping").ReadBool(&looping);
            file.Check("Is Looping");
            double level = DEFAULT_AUDIO_VOLUME;
            reader.Member("Volume").ReadDouble(&level);
            volume = static_cast<float>(level);
            file.Check("Volume");

            std::int32_t group = channelGroup;
            reader.Member("Channel Group").ReadInt(&group);
            if (file.Check("Channel Group"))
            {
                // The sound layer indexes its groups with it.
                if (group >= 0 && group < CHANNEL_GROUP_COUNT)
                    channelGroup = group;
                else
                    file.Report("\"Channel Group\" " + std::to_string(group) + " is not a channel group (0 to " +
                                std::to_string(CHANNEL_GROUP_COUNT - 1) + "); it stays " + std::to_string(channelGroup) +
                                ".");
            }
            reader.Member("3D Audio").ReadBool(&is3D);
            file.Check("3D Audio");
            return file.Finish();
        });
    }

    std::string WriteAudioMetaFile(std::int32_t channelGroup, const std::string& audioName, const std::string& fileName,
                                   bool looping, float volume, bool is3D)
    {
        return Detail::CatchPerFile(fileName, std::string(), [&] {
            auto lock = LockShared();
            ResetWriter();
            JsonWriter& writer = *GetWriter();
            writer.StartObject(true);
            writer.Key("Meta Data Type", true).String("Audio Data");
            writer.Key("Audio Name", true).String(audioName);
            writer.Key("Is Looping", true).Bool(looping);
            writer.Key("Volume", true).Float(volume);
            writer.Key("Channel Group", true).Int(channelGroup);
            writer.Key("3D Audio", true).Bool(is3D);
            writer.EndObject(true);
            const std::string path = ResolveResourcePath(fileName);
            return WriteTextFile(writer.GetString(), path) ? path : std::string();
        });
    }
}
