#pragma once
// The dialogue texts of the game: plain-text ".dialog" files, each read as its list of lines.
//
// Format: one dialogue line per text line, read as bytes; a line ends at a line feed, and a
// carriage return right before it is not part of the line. A file that is empty or ends with a
// line break gets one more, empty, line at its end.
//
// Threads: written only by the asset loader after its workers have ended, read afterwards, so
// the table has no lock.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Managers/ResourceManager/ResourceTables.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

using DialogueLines = std::vector<std::string>;

class DialogueResourceManager : public IResourceManager
{
public:
    static void SetInstance(DialogueResourceManager* instance);
    static DialogueResourceManager* Get();

    // A name already stored keeps its lines; otherwise the file's lines are stored (none when
    // it cannot be opened).
    void Load(const char* name, const char* path) override;
    // Both take records out of the table but keep them, as they were, until the manager is
    // destroyed: dialogue components hold pointers to their lines.
    void Unload(const char* name) override;
    void Clear() override;
    // Characters of all stored lines, line breaks not counted.
    std::uint64_t GetMemoryUsage() override;

    // Replaces lines with the file's; reports "Dialog file does not exist! File given: " + path
    // and leaves lines empty when the file cannot be opened; a file that is not a regular file,
    // above 4 MiB or of more than 65,536 lines is reported and gives no lines.
    static void ReadDialogFile(const std::string& path, DialogueLines& lines);

    const DialogueLines* GetDialogue(const std::string& name) const;

private:
    std::unordered_map<std::string, DialogueLines> _dialogues;
    RetiredRecords<std::unordered_map<std::string, DialogueLines>> _retired; // removed, still held
};
