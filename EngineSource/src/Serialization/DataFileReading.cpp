#include "Serialization/DataFileReading.h"

#include "Serialization/DataFilePaths.h"
#include "Serialization/SerializerDetail.h"

namespace Serializer::Detail
{
    namespace
    {
        const char* const SOURCE = "Serializer";

        constexpr std::uint64_t MIB = 1024 * 1024;
        // A clip, a sheet or a table of names is a few kilobytes when written by hand or by a
        // tool; only scenes, tile maps and recordings grow with the level or the play time.
        constexpr std::uint64_t MAX_SMALL_DATA_FILE_BYTES = 4 * MIB;
        constexpr std::uint64_t MAX_TILE_MAP_FILE_BYTES = 64 * MIB;
        constexpr std::uint64_t MAX_RECORDING_FILE_BYTES = 64 * MIB;

        std::uint64_t MaxFileBytes(const std::string& kind)
        {
            if (kind == "scene")
                return MAX_JSON_FILE_BYTES;
            if (kind == "tile map")
                return MAX_TILE_MAP_FILE_BYTES;
            if (kind == "recording")
                return MAX_RECORDING_FILE_BYTES;
            return MAX_SMALL_DATA_FILE_BYTES;
        }
    }

    std::string Quoted(const std::string& text)
    {
        return "\"" + text + "\"";
    }

    std::string WriteResourceFile(const char* text, const std::string& fileName)
    {
        const std::string path = ResolveResourcePath(fileName);
        return WriteTextFile(text, path) ? path : std::string();
    }

    DataFileRead::DataFileRead(const std::string& path, const char* kind, DocumentForm form)
        : _path(path), _kind(kind), _form(form), _root(&_document)
    {
        // One open of the file: the JSON layer tells a file it could not open from one it refused
        // with its own line (not a regular file, too large, a parse error). The shared form reads
        // and parses before it takes the serializer lock, so readers on several threads wait on
        // each other only while the shared document is in use.
        const FileLoad load = LoadJsonFileTelling(_document, path, MaxFileBytes(kind));
        if (_form == DocumentForm::Shared)
        {
            _lock = LockShared();
            ResetDocument();
            GetDocument()->Swap(_document);
            _root = GetDocument();
        }
        if (load == FileLoad::NotOpened)
        {
            Report("the file cannot be opened; nothing was read.");
        }
        else if (load == FileLoad::Reported)
        {
            _usable = false;
            _problem = true;
            _reported = true;
        }
        if (_form == DocumentForm::Shared)
        {
            // A copy, as the shared document may be reset by code running under the recursive lock
            // while the reader lives.
            CurrentReader = std::make_unique<JsonReader>(ToText(*_root, false).c_str());
            _reader = CurrentReader.get();
        }
        else
        {
            // The read's own document lives as long as the reader and is never changed.
            _ownReader = std::make_unique<JsonReader>(*_root);
            _reader = _ownReader.get();
        }
    }

    DataFileRead::~DataFileRead()
    {
        if (_form == DocumentForm::Shared)
            CurrentReader.reset();
    }

    const rapidjson::Value* DataFileRead::RootMember(const char* key) const
    {
        if (!_root->IsObject())
            return nullptr;
        const auto member = _root->FindMember(key);
        return member == _root->MemberEnd() ? nullptr : &member->value;
    }

    bool DataFileRead::HasArray(const char* key) const
    {
        const rapidjson::Value* member = RootMember(key);
        return member != nullptr && member->IsArray();
    }

    std::size_t DataFileRead::ArrayLength(const char* key) const
    {
        return HasArray(key) ? RootMember(key)->Size() : 0;
    }

    bool DataFileRead::Check(const char* member)
    {
        if (!_root->IsObject())
            Report("the file does not hold a JSON object; nothing was read.");
        else if (!_reader->Failed())
            return true;
        else if (RootMember(member) == nullptr)
            Report(Quoted(member) + " is missing; the rest of the " + _kind + " was not read.");
        else
            Report(Quoted(member) + " holds a value of the wrong type or count; the rest of the " + _kind +
                   " was not read.");
        return false;
    }

    void DataFileRead::Report(const std::string& problem)
    {
        _problem = true;
        if (_reported)
            return;
        _reported = true;
        Debug::Diagnostic(SOURCE, Quoted(_path) + ": " + problem);
    }

    bool DataFileRead::Finish()
    {
        // Fails too when the reader does not stand on the root object.
        _reader->EndObject();
        if (_reader->Failed())
            Report("the " + std::string(_kind) + " ends early or holds unexpected values.");
        return !_problem;
    }
}
