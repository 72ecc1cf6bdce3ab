/*
 * Loads and saves the playback settings of one sound as a flat JSON object. Reading uses a
 * document of its own and takes the members one after another; a failed step sticks in the reader,
 * so the steps after it fail too. Writing fills the shared writer under the serializer lock and
 * saves its text.
 */
#include "Serialization/AudioFiles.h"

#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

namespace Serializer
{
    bool ReadAudioMetaFile(std::int32_t& channelGroup, std::string& audioName, const std::string& path, bool& looping,
                           float& volume, bool& is3D)
    {
        // Set before the file is opened, because the body below does not run for a file that did
        // not parse.
        volume = DEFAULT_AUDIO_VOLUME;
        return Detail::ReadDataFile(path, "audio setting", [&](Detail::DataFileRead& file, JsonReader&) {
            std::string type;
            file.Read("Meta Data Type", &type);
            file.Read("Audio Name", &audioName);
            file.Read("Is Looping", &looping);
            double level = DEFAULT_AUDIO_VOLUME;
            file.Read("Volume", &level);
            volume = static_cast<float>(level);

            // A range problem does not stop the reader: a group of 4 leaves channelGroup as it was
            // and "3D Audio" is still read, but Finish then returns false.
            std::int32_t group = channelGroup;
            if (file.Read("Channel Group", &group))
            {
                // The sound layer indexes its groups with it.
                if (group >= 0 && group < CHANNEL_GROUP_COUNT)
                    channelGroup = group;
                else
                    file.Report("\"Channel Group\" " + std::to_string(group) + " is not a channel group (0 to " +
                                std::to_string(CHANNEL_GROUP_COUNT - 1) + "); it stays " + std::to_string(channelGroup) +
                                ".");
            }
            file.Read("3D Audio", &is3D);
            return file.Finish();
        });
    }

    std::string WriteAudioMetaFile(std::int32_t channelGroup, const std::string& audioName, const std::string& fileName,
                                   bool looping, float volume, bool is3D)
    {
        return Detail::CatchPerFile(fileName, std::string(), [&] {
            // Held until the file is written, since the text passed on belongs to the shared
            // writer.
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
            return Detail::WriteResourceFile(writer.GetString(), fileName);
        });
    }
}
