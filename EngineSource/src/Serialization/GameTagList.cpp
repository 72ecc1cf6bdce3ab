/*
 * Keeps a table of tag names whose first slots are fixed by the code and whose remaining slots
 * come from a JSON file. Load sets the fixed slots, lays the file's tags over the user slots and
 * hands the result to the editor. SetTag and RemoveTag change the table alone, so a caller
 * publishes and saves afterwards. Both shift user indexes past the fixed slots, which keeps those
 * out of reach of edits and of the file. Save does not look at the flag Load sets, so the caller
 * asks CanSaveOverFile first.
 */
#include "Serialization/GameTagList.h"

#include "EditorHub/EditorHub.h"
#include "Platform/FileSystem.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include <algorithm>
#include <vector>

namespace
{
    const char* const FIXED_TAGS[GameTagList::FIXED_TAG_COUNT] = {"Untagged", "MissingTag", "ErrorTag"};
    constexpr std::size_t ERROR_TAG_SLOT = 2;

    // A static inside a function is built on first use, so the holder exists even when another
    // file's static initialiser asks for it.
    std::unique_ptr<GameTagList>& Holder()
    {
        static std::unique_ptr<GameTagList> holder;
        return holder;
    }
}

void GameTagList::Load()
{
    for (std::size_t slot = 0; slot < FIXED_TAG_COUNT; ++slot)
        _tags[slot] = FIXED_TAGS[slot];
    // Anything at the path counts: a pipe or a folder there is refused by the read and must not
    // be renamed over at exit.
    const bool existed = Platform::PathExists(Serializer::ResolveRootedPath(TAGS_FILE));
    _canSaveOverFile = Serializer::ReadGameTagsFile(*this) || !existed;
    PublishToEditor();
}

bool GameTagList::Save() const
{
    return Serializer::WriteGameTagsFile(*this);
}

void GameTagList::SetTag(const std::string& name, std::size_t userIndex)
{
    if (userIndex >= USER_TAG_COUNT)
        return;
    _tags[userIndex + FIXED_TAG_COUNT] = name;
}

void GameTagList::RemoveTag(std::size_t userIndex)
{
    if (userIndex >= USER_TAG_COUNT)
        return;
    const auto removed = _tags.begin() + static_cast<std::ptrdiff_t>(userIndex + FIXED_TAG_COUNT);
    // Rotating by one closes the gap and carries the removed text to the end. Removing user index
    // 1 (slot 4) moves slot 5 to 4 and so on up to 31 to 30; slot 31 then holds the removed text
    // until it is cleared.
    std::rotate(removed, removed + 1, _tags.end());
    _tags.back().clear();
}

std::string GameTagList::GetTagName(std::size_t slot) const
{
    return slot < TAG_COUNT ? _tags[slot] : _tags[ERROR_TAG_SLOT];
}

void GameTagList::PublishToEditor() const
{
    EditorHub* hub = EditorHub::Get();
    if (hub == nullptr)
        return;
    // Copies of the texts, never the string objects themselves: the store moves bytes only.
    hub->PublishNameList(Hdl_TAG_LIST, std::vector<std::string>(_tags.begin(), _tags.end()));
}

GameTagList* GameTagList::Get()
{
    return Holder().get();
}

void GameTagList::SetInstance(std::unique_ptr<GameTagList> list)
{
    Holder() = std::move(list);
}

namespace Serializer
{
    bool ReadGameTagsFile(GameTagList& list)
    {
        const std::string path = ResolveRootedPath(GameTagList::TAGS_FILE);
        return Detail::ReadDataFile(path, "tag list", [&](Detail::DataFileRead& file, JsonReader& reader) {
            // Elements before the first one that is not a string are read; only those reach
            // the list, so a bad element never empties a slot.
            std::size_t strings = 0;
            // Counted on the parsed value beforehand, because a failed ReadString leaves tag
            // empty, just like a real empty tag. For ["a", 5, "b"] strings is 1: user index 0
            // takes "a", while indexes 1 and 2 keep their texts.
            if (const rapidjson::Value* tags = file.RootMember("List Of Tags"); tags != nullptr && tags->IsArray())
                while (strings < tags->Size() && (*tags)[strings].IsString())
                    ++strings;

            std::size_t count = 0;
            reader.Member("List Of Tags").StartArray(&count);
            for (std::size_t i = 0; i < count; ++i)
            {
                std::string tag;
                reader.ReadString(&tag);
                if (i < strings)
                    list.SetTag(tag, i);
            }
            reader.EndArray();
            // The surplus needs only a message, since SetTag has already ignored every index from
            // 29 on.
            if (file.Check("List Of Tags") && count > GameTagList::USER_TAG_COUNT)
                file.Report("\"List Of Tags\" holds " + std::to_string(count) + " tags; " +
                            std::to_string(GameTagList::USER_TAG_COUNT) + " fit, the rest were ignored.");
            return file.Finish();
        });
    }

    bool WriteGameTagsFile(const GameTagList& list)
    {
        const std::string path = ResolveRootedPath(GameTagList::TAGS_FILE);
        return Detail::CatchPerFile(path, false, [&] {
            // Held until the file is written, because the text lives in the shared writer.
            auto lock = LockShared();
            ResetWriter();
            JsonWriter& writer = *GetWriter();
            writer.StartObject(true).Key("List Of Tags", true).StartArray(false);
            // Free slots are written as empty strings, so an element's position in the file stays
            // its user index.
            for (std::size_t slot = GameTagList::FIXED_TAG_COUNT; slot < GameTagList::TAG_COUNT; ++slot)
                writer.String(list.GetTagName(slot));
            writer.EndArray(false).EndObject(true);
            return WriteTextFile(writer.GetString(), path);
        });
    }
}
