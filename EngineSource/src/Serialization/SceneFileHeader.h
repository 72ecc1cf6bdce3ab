#pragma once
// The header of a ".scene" file: "Game World" (the world's name), "Number of Entity" and the
// "Contents" object that holds one member per entity. JsonWriter::WriteWorldHeader writes it,
// Serializer::ReadWorldHeader reads it from a loaded document.

#include <cstddef>
#include <string>

namespace Serializer
{
    // Reads the header of the scene file at path: the name into name and the count into count.
    // A member that is absent, of another type, or (the count) negative leaves its output
    // unchanged. True when the header is whole; the first problem is reported as one line
    // naming the file.
    bool ReadSceneFileHeader(const std::string& path, std::string& name, std::size_t& count);
}
