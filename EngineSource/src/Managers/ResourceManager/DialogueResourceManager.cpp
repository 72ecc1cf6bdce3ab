/*
 * Turns text files into lists of lines and keeps them by name. Load stores what ReadDialogFile
 * returns, GetDialogue hands out a pointer into the table, and Unload and Clear move records to
 * _retired so that such pointers keep working. No lock is taken, so loading and removing must not
 * overlap with lookups on another thread.
 */
#include "Managers/ResourceManager/DialogueResourceManager.h"

#include "Debug/Diagnostics.h"
#include "Platform/FileSystem.h"

namespace
{
    const char* const SOURCE = "DialogueResourceManager";
    // A dialogue is what a person reads line by line: the size cap of the small data files and a
    // bound on lines keep a runaway file from filling memory with line records.
    constexpr std::uint64_t MAX_DIALOGUE_FILE_BYTES = 4 * 1024 * 1024;
    constexpr std::size_t MAX_DIALOGUE_LINES = 65536;

    DialogueResourceManager* g_instance = nullptr;
}

void DialogueResourceManager::SetInstance(DialogueResourceManager* instance)
{
    g_instance = instance;
}

DialogueResourceManager* DialogueResourceManager::Get()
{
    return g_instance;
}

void DialogueResourceManager::ReadDialogFile(const std::string& path, DialogueLines& lines)
{
    lines.clear();
    std::string text;
    const Platform::FileRead read = Platform::ReadWholeFile(path, MAX_DIALOGUE_FILE_BYTES, text);
    if (read == Platform::FileRead::NotFound)
    {
        Debug::Diagnostic(SOURCE, "Dialog file does not exist! File given: " + path);
        return;
    }
    if (read != Platform::FileRead::Read)
    {
        Debug::Diagnostic(SOURCE, "Dialog file " + path + " " + Platform::FileReadProblem(read, MAX_DIALOGUE_FILE_BYTES) +
                                      "; it has no lines.");
        return;
    }
    std::size_t start = 0;
    for (;;)
    {
        // Tested before a line is added, so a file of exactly 65,536 lines passes: its last line
        // leaves the loop below. A file with 65,536 line feeds has 65,537 lines and ends here with
        // none.
        if (lines.size() == MAX_DIALOGUE_LINES)
        {
            lines.clear();
            Debug::Diagnostic(SOURCE, "Dialog file " + path + " has more than " +
                                          std::to_string(MAX_DIALOGUE_LINES) + " lines; it has no lines.");
            return;
        }
        // For the bytes a, CR, LF, b: end is 2, "a" is stored without its CR, start becomes 3, and
        // the next search finds no line feed, so "b" is stored and the loop ends.
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// A failed read still stores an empty list, so GetDialogue then gives that list rather than null,
// and the name is not read again until it has been unloaded.
void DialogueResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr || _dialogues.count(name) != 0)
        return;
    DialogueLines lines;
    ReadDialogFile(path, lines);
    _dialogues.emplace(name, std::move(lines));
}

void DialogueResourceManager::Unload(const char* name)
{
    if (name != nullptr)
        _retired.Retire(_dialogues, name);
}

void DialogueResourceManager::Clear()
{
    _retired.RetireAll(_dialogues);
}

std::uint64_t DialogueResourceManager::GetMemoryUsage()
{
    std::uint64_t characters = 0;
    for (const auto& [name, lines] : _dialogues)
        for (const std::string& line : lines)
            characters += line.size();
    return characters;
}

const DialogueLines* DialogueResourceManager::GetDialogue(const std::string& name) const
{
    const auto found = _dialogues.find(name);
    return found == _dialogues.end() ? nullptr : &found->second;
}
