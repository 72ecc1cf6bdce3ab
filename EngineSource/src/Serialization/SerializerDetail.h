#pragma once
// Pieces shared by the reader, the writer and the serializer functions; not for other code.

#include <rapidjson/document.h>

#include "Serialization/Serializer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Serializer::Detail
{
    // Parses strict JSON with the iterative parser, refusing nesting deeper than
    // Serializer::MAX_JSON_DEPTH. On failure the document is null and error says why
    // ("Missing a comma or ']' after an array element. (offset 12)"). Prints nothing.
    bool ParseStrict(rapidjson::Document& document, const char* text, size_t length, std::string& error);
    // The same, parsing into document itself with its own allocator (ParseStrict parses into a
    // fresh document and swaps). For a fresh document over an allocator the caller keeps.
    bool ParseStrictInPlace(rapidjson::Document& document, const char* text, size_t length, std::string& error);

    // How reading a file ended: read; not opened (missing or refused by the system; nothing
    // printed); or refused with one printed line naming the file (not a regular file, above the
    // cap, a read error, a parse error).
    enum class FileLoad
    {
        Read,
        NotOpened,
        Reported,
    };
    // Serializer::ReadJsonFileText, telling its two failures apart; maxBytes is the cap of the
    // file's kind.
    FileLoad ReadFileText(const std::string& path, std::string& text, std::uint64_t maxBytes = MAX_JSON_FILE_BYTES);
    // Serializer::LoadJsonFile, telling its two failures apart.
    FileLoad LoadJsonFileTelling(rapidjson::Document& document, const std::string& path,
                                 std::uint64_t maxBytes = MAX_JSON_FILE_BYTES);
}
