#pragma once
// The game's list of entity tag names, 32 slots: 0 "Untagged", 1 "MissingTag", 2 "ErrorTag",
// then the 29 user tags (user index u is slot u + 3; a free slot is an empty text), and its
// file "Data/GameTags.json". Used on the main thread.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class GameTagList
{
public:
    static constexpr std::size_t TAG_COUNT = 32;
    static constexpr std::size_t FIXED_TAG_COUNT = 3;
    static constexpr std::size_t USER_TAG_COUNT = TAG_COUNT - FIXED_TAG_COUNT;
    static constexpr const char* TAGS_FILE = "Data/GameTags.json";

    // 32 empty slots.
    GameTagList() = default;

    // Sets the three fixed tags, reads the tag file and publishes the list to the editor.
    void Load();
    // Writes the tag file; false when writing failed.
    bool Save() const;
    // True when the last Load read the tag file whole or found none: writing the list back then
    // loses nothing. A file that could not be read must not be replaced by the fixed tags.
    bool CanSaveOverFile() const { return _canSaveOverFile; }

    // User index 0 to 28: slot index + 3 takes name; a larger index does nothing.
    void SetTag(const std::string& name, std::size_t userIndex);
    // User index 0 to 28: removes that tag, the later user tags move down one slot and slot 31
    // becomes empty; a larger index does nothing.
    void RemoveTag(std::size_t userIndex);
    // A copy of the slot's text; "ErrorTag" (slot 2) for 32 or more.
    std::string GetTagName(std::size_t slot) const;

    // Writes the 32 names to EditorHub handle 31 as a name list (a count, then each name in its
    // slot), so the front end holds its own copy of the texts. Nothing without a store.
    void PublishToEditor() const;

    // The program's list; null before the first SetInstance. A new list replaces, and destroys,
    // the one held before.
    static GameTagList* Get();
    static void SetInstance(std::unique_ptr<GameTagList> list);

private:
    std::array<std::string, TAG_COUNT> _tags;
    bool _canSaveOverFile = true;
};

namespace Serializer
{
    // Hands element i of "List Of Tags" to GameTagList::SetTag with i; slots the file does not
    // reach keep their tags. True when the whole file was read without a problem; the first
    // problem is reported as one line naming the file.
    bool ReadGameTagsFile(GameTagList& list);
    // Writes "List Of Tags" with the 29 user slots; false when writing failed.
    bool WriteGameTagsFile(const GameTagList& list);
}
